/*
 * Holds the tour's fixed rules and its permission requests. steps filters and orders the settings
 * panes into the tour's steps. needsPermission decides both that order and, through ask, whether a
 * step's card asks for a permission. fraction and menuLabel turn a step index and a step count
 * into the header's progress and the menu's wording. TourPermission::need reads, when it is
 * called, which grant a step needs, whether it is held, and how to request it or open its settings
 * page.
 */
#include "ui/tour/Tour.h"

#include "features/breaks/BreaksFeature.h"
#include "features/clipboard/ClipboardFeature.h"
#include "features/jump/JumpFeature.h"
#include "features/ocr/OCRFeature.h"
#include "features/snippets/SnippetsFeature.h"
#include "notch/NotchFeature.h"
#include "notch/NotchStates.h"
#include "permissions/AccessibilityPermission.h"
#include "permissions/AutomationPermission.h"
#include "permissions/ScreenRecordingPermission.h"
#include "platform/Platform.h"
#include "settings/Settings.h"
#include "support/KeyNames.h"
#include "support/Symbols.h"
#include "ui/SettingsModel.h"
#include "ui/controls/SystemSettingsLink.h"

#include <QPointer>
#include <algorithm>

namespace quillon {

bool Tour::needsPermission(SettingsPane pane)
{
    return pane.needsAccessibility() || pane.needsAccessibilityToTrigger() ||
           pane == SettingsPane::ocr || pane == SettingsPane::shelf;
}

std::vector<SettingsPane> Tour::steps(const std::vector<SettingsPane>& panes)
{
    std::vector<SettingsPane> result;
    for (const SettingsPane pane : panes) {
        // The tour, general, notch and about panes never become steps; every other pane keeps its
        // place from `panes`.
        if (pane != SettingsPane::tour && pane != SettingsPane::general && pane != SettingsPane::notch &&
            pane != SettingsPane::about)
            result.push_back(pane);
    }
    // The partition keeps the given order inside each group: panes A and B without a permission
    // and C with one come out as C, A, B.
    std::stable_partition(result.begin(), result.end(), needsPermission);
    return result;
}

Tour::Ask Tour::ask(SettingsPane pane)
{
    return needsPermission(pane) ? Ask::permission : Ask::nothing;
}

double Tour::fraction(int index, int total)
{
    // No steps counts as fully done, a negative index as the first step, and any index at or past
    // the end as done. Otherwise a step counts as done through itself: index 3 of 14 gives 4/14,
    // about 0.29.
    if (total < 1)
        return 1.0;
    index = std::max(index, 0);
    if (index >= total)
        return 1.0;
    return double(std::min(total, index + 1)) / total;
}

QString Tour::menuLabel(int index, int total)
{
    // Index 0 and below read as step 1, index 3 of 14 gives k = 3 and "4 of 14", and an index past
    // the end is held at "14 of 14".
    const int k = index < 1 || total < 1 ? 0 : std::min(index, total);
    const int n = std::min(std::max(total, 1), k + 1);
    return QStringLiteral("Getting Started — %1 of %2").arg(n).arg(total);
}

TourPermission::Need TourPermission::need(SettingsPane pane, SettingsModel& model)
{
    using platform::SettingsPage;
    // The ocr and shelf callbacks hold only this guarded pointer, so an answer that arrives after
    // the model is gone does nothing.
    QPointer<SettingsModel> weak(&model);
    // Capture counts as granted if it was granted at launch or the platform allows it now; its
    // request only refreshes the model, so the card reads the grant again.
    if (pane == SettingsPane::ocr) {
        // An X11 session grants capture to every program: no relaunch follows.
        return {QStringLiteral("Screen Recording"),
                QStringLiteral("OCR reads the region you draw off the screen."),
                ScreenRecordingPermission::grantedAtLaunch ||
                    platform::platform().permissions().screenCaptureAllowed(),
                [weak] {
                    if (weak)
                        weak->refresh();
                },
                SystemSettingsLink::opener(SettingsPage::screenCapture)};
    }
    if (pane == SettingsPane::shelf) {
        // Any consent other than denied counts as granted. The request passes a callback that
        // refreshes the model once it is answered.
        return {QStringLiteral("Automation (File Manager)"),
                KeyNames::label(QStringLiteral("Only so r⌘ r⌥ S can stash whatever you have selected in "
                                               "File Manager. Dragging files onto the shelf needs nothing.")),
                platform::platform().permissions().automationConsent() != platform::AutomationConsent::denied,
                [weak] {
                    AutomationPermission::request([weak] {
                        if (weak)
                            weak->refresh();
                    });
                },
                SystemSettingsLink::opener(SettingsPage::automation)};
    }
    // Every other step needs Accessibility; its request goes straight to the model's permission
    // object, and the pane's Grant handler refreshes the model after calling it.
    AccessibilityPermission& permission = model.features.permission;
    return {
        AccessibilityPermission::title(),
        QStringLiteral("Moving windows and global shortcuts need an X11 session with the XTEST and XInput "
                       "extensions."),
        permission.isGranted(), [&permission] { permission.requestAccess(); },
        SystemSettingsLink::opener(SettingsPage::accessibility)};
}

} // namespace quillon
