#pragma once

#include <QString>

#include <functional>

namespace quillon {

/// Posts the system's user notifications. Called on the main thread.
class Notifier {
public:
    Notifier() = delete;

    /// Shows a notification once the desktop allows notifications; replaces
    /// an earlier one with the same identifier.
    static void post(const QString& identifier, const QString& title, const QString& body);
    /// The same; `taken` hears whether the desktop takes notifications (a
    /// server answered) and so was handed this one.
    static void post(const QString& identifier, const QString& title, const QString& body,
                     std::function<void(bool taken)> taken);
    /// Posts, then takes the notification away after `lifetime` seconds.
    static void postTransient(const QString& identifier, const QString& title, const QString& body,
                              double lifetime);
};

} // namespace quillon
