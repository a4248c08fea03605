/*
 * Test double for the permission checks: each grant is a public flag the test sets, and each
 * request or trust read bumps a counter the test can assert on. Trust-change handlers sit in an
 * Observers list and fire only when the test calls notifyTrustChange, so a test can flip `trusted`
 * first and announce it later.
 */
#pragma once

#include "platform/Permissions.h"
#include "support/Observers.h"

namespace quillon::fakes {

/// Settable grants. setTrusted() only changes the answer, as the desktop
/// would before it says anything; notifyTrustChange() sends the notice.
class FakePermissions final : public platform::Permissions {
public:
    bool accessibilityTrusted() override
    {
        // Counted apart from accessibilityRequests, so a test can tell plain reads from requests.
        ++trustReads;
        return trusted;
    }
    bool requestAccessibility() override
    {
        ++accessibilityRequests;
        return trusted;
    }
    int addTrustChangeHandler(std::function<void()> handler) override
    {
        return m_handlers.add(std::move(handler));
    }
    void removeTrustChangeHandler(int token) override { m_handlers.remove(token); }
    bool screenCaptureAllowed() override { return screenCapture; }
    bool requestAutomation() override
    {
        ++automationRequests;
        return automation;
    }

    platform::AutomationConsent automationConsent() override { return consent; }
    bool postEventsAllowed() override { return postEvents; }
    bool requestPostEvents() override
    {
        ++postEventRequests;
        return postEvents;
    }
    bool grantsCanBeAsked() const override { return askable; }
    bool askable = true;

    void notifyTrustChange() { m_handlers.notify(); }
    // Number of trust handlers the Observers list holds right now.
    std::size_t trustHandlerCount() const { return m_handlers.size(); }

    bool trusted = true;
    bool screenCapture = true;
    bool automation = true;
    bool postEvents = true;
    int postEventRequests = 0;
    platform::AutomationConsent consent = platform::AutomationConsent::notApplicable;
    int trustReads = 0;
    int accessibilityRequests = 0;
    int automationRequests = 0;

private:
    Observers<> m_handlers;
};

} // namespace quillon::fakes
