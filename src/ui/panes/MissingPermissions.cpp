/*
 * Works out which permissions the enabled features still lack, each with an optional request
 * action and an optional button that opens the matching system settings page. permissionRowActions
 * builds the callbacks, holding the pane and model weakly. missingRequired checks the settings
 * against PermissionFacts in a fixed order: Accessibility, Send Keystrokes, Screen Recording,
 * Automation, Notifications, then Files & Folders. Either callback of an entry may be empty.
 */
#include "ui/panes/MissingPermissions.h"

#include "core/FeatureFacts.h"
#include "core/SettingsPane.h"
#include "permissions/AccessibilityPermission.h"
#include "permissions/AutomationPermission.h"
#include "permissions/NotificationPermission.h"
#include "platform/Platform.h"
#include "settings/Settings.h"
#include "support/KeyNames.h"
#include "ui/SettingsModel.h"
#include "ui/controls/SystemSettingsLink.h"

#include <QPointer>
#include <QWidget>

namespace quillon {

namespace {

// Decodes the UTF-8 literal and passes it through KeyNames::label before it is shown.
QString text(const char* words)
{
    return KeyNames::label(QString::fromUtf8(words));
}

} // namespace

std::function<void()> permissionOpener(const PermissionActions& actions, platform::SettingsPage page)
{
    // No button where the desktop has no page to open.
    if (!SystemSettingsLink::available(page))
        return {};
    // The opener holds its own copy of the open action, and does nothing if that action is empty.
    return [open = actions.open, page] {
        if (open)
            open(page);
    };
}

PermissionActions permissionRowActions(QWidget& pane, SettingsModel& model,
                                       std::function<void()> afterAutomation,
                                       std::function<void()> afterNotifications)
{
    // The actions may outlive the pane: each holds it weakly.
    QPointer<QWidget> self(&pane);
    QPointer<SettingsModel> weakModel(&model);
    // Refreshing is a no-op once the model is gone.
    const auto refresh = [weakModel] {
        if (weakModel)
            weakModel->refresh();
    };
    PermissionActions actions;
    actions.requestAccessibility = [weakModel, refresh] {
        if (!weakModel)
            return;
        weakModel->features.permission.requestAccess();
        refresh();
    };
    // Calls the platform directly, so it needs no model check; its refresh is still weak.
    actions.requestPostEvents = [refresh] {
        platform::platform().permissions().requestPostEvents();
        refresh();
    };
    // Nothing on this desktop asks for capture: looking again is the request.
    actions.requestScreenCapture = refresh;
    actions.requestAutomation = [after = std::move(afterAutomation)] {
        AutomationPermission::request(after);
    };
    actions.requestNotifications = [after = std::move(afterNotifications)] {
        // The granted flag is ignored; the follow-up runs whatever the answer.
        NotificationPermission::request([after](bool) {
            if (after)
                after();
        });
    };
    actions.open = [self](platform::SettingsPage page) { SystemSettingsLink::open(page, self); };
    return actions;
}

// Gives the titles in SettingsPane::features() order, for example "needed by A, B". With no such
// pane the text ends after "needed by ".
QString accessibilityNeededBy()
{
    QStringList titles;
    for (const SettingsPane pane : SettingsPane::features()) {
        if (pane.needsAccessibility() || pane.needsAccessibilityToTrigger())
            titles << pane.title();
    }
    return QStringLiteral("needed by ") + titles.join(QStringLiteral(", "));
}

std::vector<PermissionNeed> missingRequired(const PermissionFacts& facts, const Settings& settings,
                                            const PermissionActions& actions)
{
    using platform::SettingsPage;
    std::vector<PermissionNeed> needs;
    // The same predicate that decides whether the features ask for access at
    // all, so this list never disagrees with them.
    if (!facts.accessibility && FeatureFacts::needsAccessibilityNow(settings)) {
        needs.push_back({AccessibilityPermission::title(), accessibilityNeededBy(),
                         actions.requestAccessibility,
                         permissionOpener(actions, SettingsPage::accessibility)});
    }
    // Either paste feature needs Send Keystrokes; it opens the Accessibility page.
    if ((settings.isClipboardEnabled() || settings.isSnippetsEnabled()) && !facts.postEvents) {
        needs.push_back({QStringLiteral("Send Keystrokes"),
                         text("replays ⌘V so Clipboard & Snippets can paste"), actions.requestPostEvents,
                         permissionOpener(actions, SettingsPage::accessibility)});
    }
    // Listed only when neither the launch-time fact nor the current one shows capture access.
    if (settings.isOCREnabled() && !facts.screenCaptureAtLaunch && !facts.screenCapture) {
        needs.push_back({QStringLiteral("Screen Recording"),
                         text("OCR reads the region you select off the screen"), actions.requestScreenCapture,
                         permissionOpener(actions, SettingsPage::screenCapture)});
    }
    // Only an explicit denial adds Automation; any other consent state does not.
    if (settings.isShelfEnabled() && facts.automation == platform::AutomationConsent::denied) {
        needs.push_back({text("Automation (File Manager)"),
                         text("Shelf stashes the current File Manager selection"), actions.requestAutomation,
                         permissionOpener(actions, SettingsPage::automation)});
    }
    const bool wantsNotifications = settings.isAwakeEnabled() || settings.isSweepEnabled();
    // Only notDetermined gets a request action; a non-granted status that has already been decided
    // gets only the settings link.
    if (wantsNotifications && facts.notifications != platform::NotificationStatus::granted) {
        needs.push_back({QStringLiteral("Notifications"),
                         text("so Quillon can alert you when a permission is lost or a limit is hit"),
                         facts.notifications == platform::NotificationStatus::notDetermined
                             ? actions.requestNotifications
                             : std::function<void()>(),
                         permissionOpener(actions, SettingsPage::notifications)});
    }
    // No request action exists for folder access, only the link.
    if (settings.shelfAutoScreenshots() && !facts.screenshotFolderReadable) {
        needs.push_back({QStringLiteral("Files & Folders"),
                         text("Shelf auto-stashes new screenshots from your capture folder"),
                         {},
                         permissionOpener(actions, SettingsPage::filesAndFolders)});
    }
    return needs;
}

} // namespace quillon
