#include "app/FeatureTable.h"

#include "app/AppDelegate.h"
#include "features/autoquit/AutoQuitFeature.h"
#include "features/awake/AwakeFeature.h"
#include "features/breaks/BreaksFeature.h"
#include "features/clipboard/ClipboardFeature.h"
#include "features/colorpicker/ColorPickerFeature.h"
#include "features/focus/FocusFeature.h"
#include "features/jump/JumpFeature.h"
#include "features/ocr/OCRFeature.h"
#include "features/snap/SnapFeature.h"
#include "features/snippets/SnippetsFeature.h"
#include "features/sweep/SweepEngine.h"
#include "features/swipe/SwipeFeature.h"
#include "notch/NotchFeature.h"
#include "notch/NotchStates.h"
#include "shelf/ShelfFeature.h"
#include "support/KeyNames.h"
#include "ui/SettingsModel.h"
#include "ui/panes/AutoQuitPane.h"
#include "ui/panes/AwakePane.h"
#include "ui/panes/BreaksPane.h"
#include "ui/panes/ClipboardPane.h"
#include "ui/panes/ColorPickerPane.h"
#include "ui/panes/FocusPane.h"
#include "ui/panes/JumpPane.h"
#include "ui/panes/NotchPane.h"
#include "ui/panes/OCRPane.h"
#include "ui/panes/ShelfPane.h"
#include "ui/panes/SnapPane.h"
#include "ui/panes/SnippetsPane.h"
#include "ui/panes/SweepPane.h"
#include "ui/panes/SwipePane.h"

namespace quillon {

namespace {

using Demo = TourDemos::Demo;
constexpr double chipDuration = TourDemos::chipDuration;

/// A timed chip at the notch, only while the notch is on.
void showChip(SettingsModel& model, const NotchContent& content)
{
    NotchFeature& notch = model.features.notch;
    if (notch.isActive())
        notch.controller().showChip(content, chipDuration, true);
}

NotchBarItem hint(const QString& text, const QString& badge)
{
    NotchBarItem item;
    item.text = text;
    item.badge = badge;
    return item;
}

Demo made(std::function<void(SettingsModel&)> run, const QString& watchFor, bool needsFeatureOn = false)
{
    return {std::move(run), watchFor, needsFeatureOn};
}

template <typename View> std::function<PaneView*(SettingsModel&)> page()
{
    return [](SettingsModel& model) -> PaneView* { return new View(model); };
}

Demo snapDemo()
{
    return made(
        [](SettingsModel& model) {
            NotchFeature& notch = model.features.notch;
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
}

/// Sweep and Auto-Quit show the same chip: what was quit.
Demo quitDemo()
{
    return made(
        [](SettingsModel& model) {
            if (!model.features.settings.sweepQuitChips())
                return;
            showChip(model, NotchStates::appQuitChip(SettingsPane(SettingsPane::sweep).icon(),
                                                     QStringLiteral("Preview")));
        },
        QStringLiteral("You're told what was quit \u2014 it never happens silently."));
}

std::vector<FeatureRow> makeRows()
{
    return {
        {SettingsPane::snap,
         [](AppDelegate& app) {
             return std::make_unique<SnapFeature>(app.settings(), app.modifiers(), app.drags(),
                                                  app.hotKeys());
         },
         page<SnapPane>(), snapDemo()},
        {SettingsPane::jump,
         [](AppDelegate& app) { return std::make_unique<JumpFeature>(app.settings(), app.leaderKeys()); },
         page<JumpPane>(),
         made(
             [](SettingsModel& model) {
                 model.features.notch.showLeaderHints(model.features.jump.hintItems(Leader::command),
                                                      QStringLiteral("press a key to jump"), chipDuration);
             },
             QStringLiteral("Your own apps, each on the letter that jumps to it."))},
        {SettingsPane::colorPicker,
         [](AppDelegate& app) { return std::make_unique<ColorPickerFeature>(app.hotKeys()); },
         page<ColorPickerPane>(),
         made(
             [](SettingsModel& model) {
                 showChip(model, NotchStates::colorChip(QStringLiteral("#5B5BD6"),
                                                        QColor::fromRgbF(0.357f, 0.357f, 0.839f)));
             },
             QStringLiteral("The picked colour, already copied \u2014 that's the whole interaction."))},
        {SettingsPane::clipboard,
         [](AppDelegate& app) {
             auto feature = std::make_unique<ClipboardFeature>(app.settings(), app.modifiers());
             feature->store().saveReport().setHandler(app.noticeHandler());
             feature->onNotice = app.noticeHandler();
             return feature;
         },
         page<ClipboardPane>(),
         made(
             [](SettingsModel& model) {
                 // A fresh install has no history yet: the demonstration shows
                 // what the picker will hold.
                 model.features.clipboard.showPickerWithSamples(
                     {QStringLiteral("Sample: the meeting moved to Thursday, 10:00"),
                      QStringLiteral("Sample: https://example.org/quillon"),
                      QStringLiteral("Sample: what you copy shows up here")});
             },
             QStringLiteral("The real picker, at your cursor \u2014 the same one holding ") +
                 KeyNames::label(QStringLiteral("\u2318V")) + QStringLiteral(" opens."),
             true)},
        {SettingsPane::snippets,
         [](AppDelegate& app) {
             auto feature = std::make_unique<SnippetsFeature>(app.settings());
             feature->store().saveReport().setHandler(app.noticeHandler());
             feature->onNotice = app.noticeHandler();
             return feature;
         },
         page<SnippetsPane>(),
         made([](SettingsModel& model) { model.features.snippets.showPicker(); },
              QStringLiteral("The picker: type a name, press Return, the text is pasted."), true)},
        {SettingsPane::ocr, [](AppDelegate&) { return std::make_unique<OCRFeature>(); }, page<OCRPane>(),
         made([](SettingsModel& model) { model.features.ocr.trigger(); },
              QStringLiteral("Draw a box over any text on screen \u2014 Esc cancels."), true)},
        {SettingsPane::shelf,
         [](AppDelegate& app) {
             auto feature = std::make_unique<ShelfFeature>(app.settings(), app.drags(), app.notchStage());
             feature->controller().store().onFolderRefused =
                 app.noticeHandler(QStringLiteral("The shelf can't use its folder %1: ")
                                       .arg(feature->controller().store().directory()));
             feature->controller().onNotice = app.noticeHandler();
             return feature;
         },
         page<ShelfPane>(), std::nullopt},
        {SettingsPane::focus, [](AppDelegate& app) { return std::make_unique<FocusFeature>(app.settings()); },
         page<FocusPane>(), std::nullopt},
        {SettingsPane::breaks,
         [](AppDelegate& app) { return std::make_unique<BreaksFeature>(app.settings()); }, page<BreaksPane>(),
         made([](SettingsModel& model) { model.features.breaks.preview(); },
              QStringLiteral("A real break screen for a few seconds. Esc twice leaves early."))},
        {SettingsPane::swipe, [](AppDelegate& app) { return std::make_unique<SwipeFeature>(app.settings()); },
         page<SwipePane>(),
         made([](SettingsModel& model) { model.features.notch.showSpaceChip(2); },
              QStringLiteral("Which desktop you landed on, with no sliding animation."))},
        {SettingsPane::awake,
         [](AppDelegate& app) {
             auto feature = std::make_unique<AwakeFeature>(app.settings(), app.battery());
             feature->onNotice = app.noticeHandler();
             return feature;
         },
         page<AwakePane>(),
         made([](SettingsModel& model) { showChip(model, NotchStates::sessionChip(true, 30)); },
              QStringLiteral("A running session, and when it ends."))},
        {SettingsPane::notch,
         [](AppDelegate& app) {
             return std::make_unique<NotchFeature>(app.settings(), app.battery(), app.notchStage());
         },
         page<NotchPane>(), std::nullopt},
        {SettingsPane::sweep, [](AppDelegate& app) { return std::make_unique<SweepEngine>(app.settings()); },
         page<SweepPane>(), quitDemo()},
        {SettingsPane::autoQuit,
         [](AppDelegate& app) { return std::make_unique<AutoQuitFeature>(app.settings()); },
         page<AutoQuitPane>(), quitDemo()},
    };
}

} // namespace

const std::vector<FeatureRow>& featureRows()
{
    static const std::vector<FeatureRow> rows = makeRows();
    return rows;
}

const FeatureRow* featureRow(SettingsPane pane)
{
    for (const FeatureRow& row : featureRows()) {
        if (row.pane == pane)
            return &row;
    }
    return nullptr;
}

} // namespace quillon
