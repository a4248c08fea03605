/*
 * Posts desktop notifications through the platform's notification service. Each post first asks
 * for authorization, posts only when it is granted, and reports the outcome to an optional
 * callback. postTransient also schedules a removal by identifier.
 */
#include "support/Notifier.h"

#include "platform/Platform.h"
#include "support/Log.h"

namespace quillon {

void Notifier::post(const QString& identifier, const QString& title, const QString& body)
{
    post(identifier, title, body, nullptr);
}

void Notifier::post(const QString& identifier, const QString& title, const QString& body,
                    std::function<void(bool taken)> taken)
{
    // Notifications are addressed by the application id; a build without one
    // has nothing to post as.
    if (platform::platform().buildInfo().appId.isEmpty()) {
        // The callback still gets an answer, at once, with false.
        if (taken)
            taken(false);
        return;
    }
    platform::platform().userNotifications().request(
        [identifier, title, body, taken](bool granted, const std::optional<QString>& error) {
            if (error)
                Log::error(QStringLiteral("Notification authorization failed: ") + *error);
            else if (granted)
                platform::platform().userNotifications().post(identifier, title, body);
            // An authorization error counts as not taken even when granted is set.
            if (taken)
                taken(granted && !error);
        });
}

void Notifier::postTransient(const QString& identifier, const QString& title, const QString& body,
                             double lifetime)
{
    post(identifier, title, body);
    // The timer starts now, not when authorization answers, and the removal goes by identifier
    // alone.
    platform::platform().mainQueue().after(
        lifetime, [identifier] { platform::platform().userNotifications().remove(identifier); });
}

} // namespace quillon
