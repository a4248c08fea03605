/*
 * Tracks whether the desktop trusts the app with keyboard and pointer access, keeps the last
 * answer and tells `onChange` only when it really changes. The constructor reads the state once.
 * `startMonitoring` registers a trust-change handler, and each notice it hears triggers the
 * delayed polls. `requestAccess`, `promptOnce`, `refresh` and those polls all pass their answer
 * through `apply`, which drops repeats. The handler and the polls hold `m_self` weakly, so any
 * that run after destruction do nothing.
 */
#include "permissions/AccessibilityPermission.h"

#include "platform/Platform.h"
#include "support/Log.h"

namespace quillon {

AccessibilityPermission::AccessibilityPermission()
    : m_isGranted(platform::platform().permissions().accessibilityTrusted())
    , m_self(std::make_shared<AccessibilityPermission*>(this))
{
}

AccessibilityPermission::~AccessibilityPermission()
{
    // A handler exists to remove only if `startMonitoring` ran.
    if (m_token)
        platform::platform().permissions().removeTrustChangeHandler(*m_token);
}

QString AccessibilityPermission::title()
{
    return QStringLiteral("Keyboard and pointer access");
}

void AccessibilityPermission::apply(bool granted)
{
    if (granted == m_isGranted)
        return;
    m_isGranted = granted;
    Log::debug([&] {
        return QStringLiteral("Accessibility permission changed: ")
               + (granted ? QStringLiteral("true") : QStringLiteral("false"));
    });
    // The state is stored even when no `onChange` is set, so `isGranted` stays current.
    if (onChange)
        onChange(granted);
}

void AccessibilityPermission::startMonitoring()
{
    // A second call keeps the one handler; a second handler would double every round of polls.
    if (m_token)
        return;
    std::weak_ptr<AccessibilityPermission*> weak = m_self;
    m_token = platform::platform().permissions().addTrustChangeHandler([weak] {
        if (auto self = weak.lock())
            (*self)->scheduleRechecks();
    });
}

// A further notice schedules three more polls without cancelling the pending
// ones; apply() keeps onChange to real changes however many polls run.
void AccessibilityPermission::scheduleRechecks()
{
    std::weak_ptr<AccessibilityPermission*> weak = m_self;
    for (const double delay : recheckDelays) {
        platform::platform().mainQueue().after(delay, [weak] {
            if (auto self = weak.lock())
                (*self)->apply(platform::platform().permissions().accessibilityTrusted());
        });
    }
}

void AccessibilityPermission::requestAccess()
{
    apply(platform::platform().permissions().requestAccessibility());
}

void AccessibilityPermission::promptOnce()
{
    if (m_isGranted)
        return;
    requestAccess();
    // The trust request runs on every ungranted call; only opening the settings page is limited to
    // once per run.
    if (m_didOpenSettings)
        return;
    m_didOpenSettings = true;
    platform::platform().systemSettings().open(platform::SettingsPage::accessibility);
}

void AccessibilityPermission::refresh() { apply(platform::platform().permissions().accessibilityTrusted()); }

} // namespace quillon
