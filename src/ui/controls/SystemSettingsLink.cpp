/*
 * open asks the platform to open a settings page and, when it cannot, shows a non-blocking
 * information message using explanation's text for that page. available reports whether the
 * platform can open the page at all. opener returns a callable only in that case, so callers can
 * omit the button by testing whether it is empty.
 */
#include "ui/controls/SystemSettingsLink.h"

#include "platform/Platform.h"

#include <QMessageBox>

namespace quillon {

QString SystemSettingsLink::explanation(platform::SettingsPage page)
{
    using platform::SettingsPage;
    switch (page) {
    case SettingsPage::accessibility:
    // Accessibility and screen capture share one message pointing to the X11 session.
    case SettingsPage::screenCapture:
        return QStringLiteral(
            "There is nothing to grant in the settings. Log in to an X11 (Xorg) session: it "
            "has the XTEST and XInput extensions that reading keys, typing, moving windows "
            "and capturing the screen need.");
    case SettingsPage::notifications:
        return QStringLiteral("Notifications are shown by your desktop's notification service. Start it "
                              "(most desktops start one at login) and try again.");
    case SettingsPage::filesAndFolders:
        return QStringLiteral("Make your screenshot folder readable by your account, for example with your "
                              "file manager's Properties → Permissions.");
    case SettingsPage::automation:
        return QStringLiteral("Nothing needs granting on Linux: no consent is asked before Quillon talks to "
                              "your file manager.");
    case SettingsPage::loginItems:
        return QStringLiteral("Nothing needs granting on Linux: launch at login takes effect at once and "
                              "never waits for approval.");
    }
    // Reached only for a value outside the listed pages, in which case the message is empty.
    return {};
}

bool SystemSettingsLink::available(platform::SettingsPage page)
{
    return platform::platform().systemSettings().canOpen(page);
}

std::function<void()> SystemSettingsLink::opener(platform::SettingsPage page, QWidget* parent)
{
    if (!available(page))
        return {};
    // The parent is held through a QPointer. If the parent is deleted before the click, open
    // receives a null parent and the message appears without an owner.
    return [page, parent = QPointer<QWidget>(parent)] { open(page, parent); };
}

void SystemSettingsLink::open(platform::SettingsPage page, QWidget* parent)
{
    if (platform::platform().systemSettings().open(page))
        return;
    // Not exec(): the settings window keeps running while the note is up.
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("No settings page to open"),
                                explanation(page), QMessageBox::Ok, parent);
    // The box deletes itself when closed, since nothing else holds the pointer.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace quillon
