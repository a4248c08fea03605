/*
 * Tests the tour demonstrations that features offer per settings pane: which panes have one,
 * whether it needs its feature switched on, what its watch-for text says, and what running it does
 * at the notch and in the clipboard picker. The fixture forces the notch geometry to draw without
 * a notch and deactivates the notch on teardown. Each test activates the notch or the clipboard
 * itself, runs a demo against the model, then advances or drains the fake queue to see chips, hint
 * rows and pickers appear and go.
 */
#include "UiFixture.h"

#include "features/clipboard/ClipboardFeature.h"
#include "notch/BarTexts.h"
#include "notch/NotchFeature.h"
#include "notch/NotchGeometry.h"
#include "settings/SettingsKeys.h"
#include "support/Log.h"
#include "ui/tour/Tour.h"

namespace quillon {
namespace {

using P = SettingsPane;

struct TourDemosTest : ::testing::Test, testing::UiFixture {
    // Set here and again in the destructor, so every test both starts and ends with the notch
    // drawn without a notch.
    TourDemosTest() { NotchGeometry::drawsWithoutNotch = true; }
    ~TourDemosTest() override
    {
        app->notch().deactivate();
        NotchGeometry::drawsWithoutNotch = true;
    }
    NotchController& controller() { return app->notch().controller(); }
    // A failed ASSERT here returns only from this helper, so the calling test carries on after the
    // failure is recorded.
    void run(SettingsPane pane)
    {
        const auto demo = model->features.tourDemo(pane);
        ASSERT_TRUE(demo) << pane.rawValue().toStdString();
        demo->run(*model);
    }
    // An empty list when no hint row is mounted keeps equality checks meaningful instead of
    // dereferencing a missing mount.
    QStringList hints()
    {
        const auto& mount = controller().hintMount();
        return mount ? testing::barTexts(mount->bar()) : QStringList();
    }
    QStringList chip()
    {
        const auto& mount = controller().chipMount();
        return mount ? testing::barTexts(mount->bar()) : QStringList();
    }
};

TEST_F(TourDemosTest, TableOfPanes)
{
    // Panes whose cards offer no demonstration at all.
    for (const SettingsPane pane : {P::tour, P::general, P::shelf, P::focus, P::notch, P::about})
        EXPECT_FALSE(model->features.tourDemo(pane)) << pane.rawValue().toStdString();
    // Each case gives the pane, whether its demo needs the feature switched on, and a fragment
    // that must appear in its watch-for text.
    const std::tuple<SettingsPane, bool, const char*> cases[] = {
        {P::snap, false, "the real one, from holding Super + Alt."},
        {P::jump, false, "each on the letter that jumps to it"},
        {P::colorPicker, false, "already copied"},
        {P::clipboard, true, "the same one holding Ctrl + V opens."},
        {P::snippets, true, "press Return, the text is pasted"},
        {P::ocr, true, "Esc cancels"},
        {P::breaks, false, "Esc twice leaves early"},
        {P::swipe, false, "Which desktop you landed on"},
        {P::awake, false, "A running session"},
        {P::sweep, false, "never happens silently"},
        {P::autoQuit, false, "never happens silently"},
    };
    for (const auto& [pane, needsOn, watch] : cases) {
        const auto demo = model->features.tourDemo(pane);
        ASSERT_TRUE(demo) << pane.rawValue().toStdString();
        EXPECT_EQ(demo->needsFeatureOn, needsOn) << pane.rawValue().toStdString();
        // A substring check, so the wording around each fragment may change without breaking the
        // table.
        EXPECT_TRUE(demo->watchFor.contains(QString::fromUtf8(watch))) << demo->watchFor.toStdString();
    }
}

TEST_F(TourDemosTest, SnapHintsBadgeTheArrowKeysAndGoByThemselves)
{
    app->notch().activate();
    run(P::snap);
    EXPECT_EQ(hints(), (QStringList{"←", "Left", "→", "Right", "↑", "Top", "↓", "Bottom",
                                    "snap · release to place"}));
    // One tick past the chip duration is the first moment the row must already be gone.
    fake.queue.advance(TourDemos::chipDuration + 1);
    EXPECT_FALSE(controller().hintMount()) << "no chord is held, so the row must go by itself";

    // The notch's snap hints switched off: nothing.
    settings().set(false, SettingsKeys::notchSnapHints);
    // With the snap-hints setting off, the same demo mounts nothing, even with the notch active.
    run(P::snap);
    EXPECT_FALSE(controller().hintMount());
}

TEST_F(TourDemosTest, ChipsOnlyWhileTheNotchIsOn)
{
    // The notch is still inactive here, so none of these demos may mount a chip or a hint row.
    for (const SettingsPane pane : {P::colorPicker, P::awake, P::sweep, P::snap, P::swipe}) {
        run(pane);
        EXPECT_FALSE(controller().chipMount()) << pane.rawValue().toStdString();
        EXPECT_FALSE(controller().hintMount()) << pane.rawValue().toStdString();
    }
    app->notch().activate();
    run(P::colorPicker);
    EXPECT_TRUE(chip().contains("#5B5BD6")) << chip().join('|').toStdString();
    fake.queue.advance(TourDemos::chipDuration + 1);
    EXPECT_FALSE(controller().chipMount()) << "a chip lasts 2.5 s";

    // Sweep shows a chip only once the quit-chips setting is on; the next lines check both states.
    run(P::sweep);
    EXPECT_FALSE(controller().chipMount()) << "quit chips are off unless switched on";
    settings().set(true, SettingsKeys::sweepQuitChips);
    run(P::sweep);
    EXPECT_TRUE(chip().join(' ').contains("Preview")) << chip().join('|').toStdString();
    // Lets the sweep chip expire before the auto-quit check, so a leftover chip cannot pass for a
    // new one.
    fake.queue.advance(TourDemos::chipDuration + 1);
    settings().set(false, SettingsKeys::sweepQuitChips);
    run(P::autoQuit);
    EXPECT_FALSE(controller().chipMount()) << "quit chips switched off";
}

TEST_F(TourDemosTest, FeatureDemosNeedTheFeatureActive)
{
    // The check reads the picker's debug line from the fake log, so debug logging is turned on
    // here and off again at the end.
    Log::isDebugEnabled = true;
    ASSERT_FALSE(app->clipboard().isActive());
    // The clipboard feature is off, so the demo must not open its picker.
    run(P::clipboard);
    EXPECT_FALSE(fake.log.contains("Clipboard: picker opened"));
    app->clipboard().activate();
    run(P::clipboard);
    EXPECT_TRUE(fake.log.contains("Clipboard: picker opened"));
    app->clipboard().deactivate();
    Log::isDebugEnabled = false;
}

TEST_F(TourDemosTest, TheClipboardDemoOnAFreshInstallShowsSamplesThatNeverEnterTheHistory)
{
    ClipboardFeature& clipboard = app->clipboard();
    clipboard.activate();
    ASSERT_TRUE(clipboard.store().pickerOrdered().empty());
    run(P::clipboard);
    // Draining runs the queued work that opens the picker and fills its entries.
    fake.queue.drain();
    ASSERT_TRUE(clipboard.showsSamples());
    ASSERT_FALSE(clipboard.menuEntries().empty());
    EXPECT_TRUE(clipboard.menuEntries().front().text.startsWith("Sample"));
    const int writes = fake.pasteboardImpl.writes;
    // Picking an entry while samples are shown must neither write the pasteboard nor add to the
    // store; both counts are compared next.
    clipboard.menu().onPick(1);
    fake.queue.drain();
    EXPECT_EQ(fake.pasteboardImpl.writes, writes) << "a sample is never put on the clipboard";
    EXPECT_TRUE(clipboard.store().pickerOrdered().empty()) << "nor into the history";

    // With a history, the demo shows it.
    clipboard.store().ingest("copied for real");
    // Once the store holds a real entry, the demo shows the history instead of samples.
    run(P::clipboard);
    fake.queue.drain();
    EXPECT_FALSE(clipboard.showsSamples());
    clipboard.deactivate();
}

} // namespace
} // namespace quillon
