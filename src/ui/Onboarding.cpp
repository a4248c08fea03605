/*
 * Decides the shape of the Getting Started tour: which panes become steps and in what order,
 * whether a step asks for a permission, the progress fraction and menu label, the permission card
 * for a pane, and the live demo a pane can run. steps(), ask() and need() share needsPermission(),
 * so the steps that ask come first and each gets a matching card. need() and demo() only build
 * descriptions; their actions run later against a SettingsModel and reach the features through
 * model.features.
 */
#include "ui/Onboarding.h"

#include "app/FeatureRegistry.h"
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

bool Onboarding::needsPermission(SettingsPane pane)
{
    // A pane asks when its feature needs Accessibility, when one of its shortcuts needs
    // Accessibility to trigger, or when it is OCR or the shelf; need() builds the card for each of
    // these cases.
    return FeatureRegistry::needsAccessibility(pane) || pane.needsAccessibilityToTrigger() ||
           pane == SettingsPane::ocr || pane == SettingsPane::shelf;
}

std::vector<SettingsPane> Onboarding::steps(const std::vector<SettingsPane>& panes)
{
    std::vector<SettingsPane> result;
    for (const SettingsPane pane : panes) {
        // Panes that are not feature steps are dropped, and every other pane keeps its place from
        // `panes`.
        if (pane != SettingsPane::gettingStarted && pane != SettingsPane::general &&
            pane != SettingsPane::notch && pane != SettingsPane::about)
            result.push_back(pane);
    }
    // Permission steps move to the front and each group keeps its own order: [a, B, c, D], with
    // capitals needing permission, becomes [B, D, a, c].
    std::stable_partition(result.begin(), result.end(), needsPermission);
    return result;
}

Onboarding::Ask Onboarding::ask(SettingsPane pane)
{
    return needsPermission(pane) ? Ask::permission : Ask::nothing;
}

double Onboarding::fraction(int index, int total)
{
    // A tour with no steps counts as finished.
    if (total < 1)
        return 1.0;
    // A negative index counts as the first step, and an index at or past the end counts as done.
    // For total 4, index 0 gives 0.25 and index 3 gives 1.0.
    index = std::max(index, 0);
    if (index >= total)
        return 1.0;
    return double(std::min(total, index + 1)) / total;
}

QString Onboarding::menuLabel(int index, int total)
{
    // k is the index clamped into [0, total], with anything below 1 taken as 0, and n is one more,
    // capped at total. Index 3 of 5 reads "4 of 5", index 0 reads "1 of 5" and index 9 of 5 reads
    // "5 of 5".
    const int k = index < 1 || total < 1 ? 0 : std::min(index, total);
    const int n = std::min(std::max(total, 1), k + 1);
    return QStringLiteral("Getting Started — %1 of %2").arg(n).arg(total);
}

OnboardingPermission::Need OnboardingPermission::need(SettingsPane pane, SettingsModel& model)
{
    using platform::SettingsPage;
    // The card's actions run after this call returns, so they reach the model through a weak
    // pointer, and a refresh after the model is gone does nothing.
    QPointer<SettingsModel> weak(&model);
    if (pane == SettingsPane::ocr) {
        // An X11 session grants capture to every program: no relaunch follows.
        return {QStringLiteral("Screen Recording"),
                QStringLiteral("OCR reads the region you draw off the screen."),
                ScreenRecordingPermission::grantedAtLaunch ||
                    platform::platform().permissions().screenCaptureAllowed(),
                [weak] {
                    // The request action only asks the model to redraw, so the card re-reads the
                    // granted flag.
                    if (weak)
                        weak->refresh();
                },
                [] { SystemSettingsLink::open(SettingsPage::screenCapture); }};
    }
    if (pane == SettingsPane::shelf) {
        return {QStringLiteral("Automation (File Manager)"),
                KeyNames::label(QStringLiteral("Only so r⌘ r⌥ S can stash whatever you have selected in "
                                               "File Manager. Dragging files onto the shelf needs nothing.")),
                platform::platform().permissions().automationConsent() != platform::AutomationConsent::denied,
                [weak] {
                    // The refresh runs from the request's callback, so the card re-reads the
                    // consent once the request reports back.
                    AutomationPermission::request([weak] {
                        if (weak)
                            weak->refresh();
                    });
                },
                [] { SystemSettingsLink::open(SettingsPage::automation); }};
    }
    // Every other pane falls through to Accessibility. This request action captures the permission
    // object by reference rather than through the weak pointer.
    AccessibilityPermission& permission = model.features.permission;
    return {
        QStringLiteral("Accessibility"),
        QStringLiteral("Moving windows and global shortcuts need an X11 session with the XTEST and XInput "
                       "extensions."),
        permission.isGranted(), [&permission] { permission.requestAccess(); },
        [] { SystemSettingsLink::open(SettingsPage::accessibility); }};
}

namespace {

using Demo = OnboardingDemo::Demo;

/// A timed chip at the notch, only while the notch is on.
void showChip(SettingsModel& model, const NotchContent& content)
{
    NotchFeature& notch = model.features.notch;
    // While the notch is off, nothing is shown and nothing is kept for later.
    if (notch.isActive())
        notch.controller().showChip(content, OnboardingDemo::chipDuration, true);
}

NotchBarItem hint(const QString& text, const QString& badge)
{
    NotchBarItem item;
    item.text = text;
    item.badge = badge;
    return item;
}

// needsFeatureOn defaults to false; only the clipboard, snippets and OCR demos pass true.
Demo made(std::function<void(SettingsModel&)> run, const QString& watchFor, bool needsFeatureOn = false)
{
    return {std::move(run), watchFor, needsFeatureOn};
}

} // namespace

std::optional<OnboardingDemo::Demo> OnboardingDemo::demo(SettingsPane pane)
{
    // Every pane without a case here answers nullopt, which means it has no demo.
    switch (SettingsPane::Case(pane)) {
    case SettingsPane::snap:
        return made(
            [](SettingsModel& model) {
                NotchFeature& notch = model.features.notch;
                // The demo returns early when the notch is off or snap hints are turned off, so it
                // never shows a strip the real feature would not.
                if (!notch.isActive() || !model.features.settings.notchSnapHints())
                    return;
                // The arrows are the keys that snap to the top and bottom
                // halves; U and J would be the top-left and bottom-left corners.
                NotchContent content;
                content.left = {hint(QStringLiteral("Left"), QStringLiteral("\u2190")),
                                hint(QStringLiteral("Right"), QStringLiteral("\u2192"))};
                content.right = {hint(QStringLiteral("Top"), QStringLiteral("\u2191")),
                                 hint(QStringLiteral("Bottom"), QStringLiteral("\u2193"))};
                content.caption = QStringLiteral("snap \u00b7 release to place");
                // No chord is held, so no release would take the row down.
                notch.showHintRow(content, chipDuration);
            },
            QStringLiteral("The hint strip at the notch \u2014 the real one, from holding ") +
                KeyNames::label(QStringLiteral("\u2303\u2325")) + QStringLiteral("."));
    case SettingsPane::jump:
        return made(
            [](SettingsModel& model) {
                // This calls the notch feature directly with the jump feature's command-leader
                // items; unlike showChip, it makes no notch-active check.
                model.features.notch.showLeaderHints(model.features.jump.hintItems(Leader::command),
                                                     QStringLiteral("press a key to jump"), chipDuration);
            },
            QStringLiteral("Your own apps, each on the letter that jumps to it."));
    case SettingsPane::colorPicker:
        return made(
            [](SettingsModel& model) {
                showChip(model, NotchStates::colorChip(QStringLiteral("#5B5BD6"),
                                                       QColor::fromRgbF(0.357f, 0.357f, 0.839f)));
            },
            QStringLiteral("The picked colour, already copied \u2014 that's the whole interaction."));
    case SettingsPane::clipboard:
        // This demo and the next two pass true, marking that they open the real picker or capture,
        // which needs the feature on.
        return made([](SettingsModel& model) { model.features.clipboard.showPicker(); },
                    QStringLiteral("The real picker, at your cursor \u2014 the same one hold-") +
                        KeyNames::label(QStringLiteral("\u2318V")) + QStringLiteral(" opens."),
                    true);
    case SettingsPane::snippets:
        return made([](SettingsModel& model) { model.features.snippets.showPicker(); },
                    QStringLiteral("The picker: type a name, press \u23ce, the text is pasted."), true);
    case SettingsPane::ocr:
        return made([](SettingsModel& model) { model.features.ocr.trigger(); },
                    QStringLiteral("Draw a box over any text on screen \u2014 Esc cancels."), true);
    case SettingsPane::breaks:
        return made([](SettingsModel& model) { model.features.breaks.preview(); },
                    QStringLiteral("A real break screen for a few seconds. Esc twice leaves early."));
    case SettingsPane::swipe:
        return made([](SettingsModel& model) { model.features.notch.showSpaceChip(2); },
                    QStringLiteral("Which desktop you landed on, with no sliding animation."));
    case SettingsPane::awake:
        return made([](SettingsModel& model) { showChip(model, NotchStates::sessionChip(true, 30)); },
                    QStringLiteral("A running session, and when it ends."));
    case SettingsPane::sweep:
    // Auto-quit shares the sweep demo, including the sweepQuitChips gate and the sweep pane's
    // icon.
    case SettingsPane::autoQuit:
        return made(
            [](SettingsModel& model) {
                if (!model.features.settings.sweepQuitChips())
                    return;
                showChip(model, NotchStates::appQuitChip(SettingsPane(SettingsPane::sweep).icon(),
                                                         QStringLiteral("Preview")));
            },
            QStringLiteral("You're told what was quit \u2014 it never happens silently."));
    default:
        return std::nullopt;
    }
}

} // namespace quillon
