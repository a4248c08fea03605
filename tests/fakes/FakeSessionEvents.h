/*
 * Session-notice source driven by the test: handlers register for a token, and send passes one
 * notice to each handler registered at that moment.
 */
#pragma once

#include "platform/SessionEvents.h"
#include "support/Observers.h"

namespace quillon::fakes {

/// Notices the test sends.
class FakeSessionEvents final : public platform::SessionEvents {
public:
    int addHandler(std::function<void(platform::SessionNotice)> handler) override
    {
        return m_handlers.add(std::move(handler));
    }
    void removeHandler(int token) override { m_handlers.remove(token); }
    void send(platform::SessionNotice notice) { m_handlers.notify(notice); }
    // Lets a test check that handlers were removed again.
    bool hasHandlers() const { return !m_handlers.empty(); }

private:
    Observers<platform::SessionNotice> m_handlers;
};

} // namespace quillon::fakes
