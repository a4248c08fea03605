/*
 * Tests BreakOverlay, which puts a BreakPanel on each screen, counts down on all of them together,
 * and holds the keyboard through a key tap while a break runs. A break ends through the skip or
 * End Break pill, snooze, Esc pressed twice, or the time running out, and each end reports one
 * BreakOutcome to the callback given to show(). The fixture installs two fake screens and records
 * outcomes. The tests drive the fake queue's clock and the fake key interceptor, checking panel
 * styling, the skip delay, replacement and dismissal, backdrops, and that panels go only after the
 * keyboard is released.
 */
#include "features/breaks/BreakOverlay.h"
#include "fakes/FakePlatform.h"
#include "features/breaks/BreakPanel.h"
#include "platform/KeyFlags.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

class BreakOverlayTest : public ::testing::Test {
protected:
    BreakOverlayTest()
    {
        // Two screens side by side: the second, 1920×1080, begins at x 1440, where the first ends.
        fake.displaysImpl.screenList = {
            fakes::makeScreen(QRectF(0, 0, 1440, 900)),
            fakes::makeScreen(QRectF(1440, 0, 1920, 1080), 25, QStringLiteral("b"))};
    }
    void show(int seconds, double skipDelay)
    {
        // Every break uses the same prompt. Each outcome is appended, so a count above one would
        // show a double completion.
        overlay.show(seconds, BreakOverlay::prompts[1], skipDelay,
                     [this](BreakOutcome outcome) { outcomes.push_back(outcome); });
    }
    // Reads the fake overlay registry rather than panels(), so panels still fading out or waiting
    // for the keyboard count as shown.
    bool anyShown() const { return !fake.overlays.shownWindows().empty(); }

public:
    fakes::FakePlatform fake;
    BreakOverlay overlay;
    std::vector<BreakOutcome> outcomes;
};

TEST_F(BreakOverlayTest, APanelPerScreenCountsDownTogetherAndCompletes)
{
    // A 20 s break with a 5 s skip delay.
    show(20, 5);
    ASSERT_EQ(overlay.panels().size(), 2u);
    for (QWidget* panel : overlay.panels()) {
        const auto* record = fake.overlays.find(panel);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->style.level, 25);
        EXPECT_FALSE(record->style.clickThrough) << "the pills take clicks";
        EXPECT_TRUE(record->shown);
    }
    EXPECT_EQ(fake.overlays.find(overlay.panels()[1])->frame, QRectF(1440, 0, 1920, 1080));
    EXPECT_EQ(overlay.countdownTexts(), (std::vector<QString>{"00:20", "00:20"}));
    // During the skip delay the skip pill is disabled and snooze sits at alpha 0.4. After 5 s,
    // skip is enabled at full alpha.
    EXPECT_FALSE(overlay.skipButtons()[0]->isEnabled());
    EXPECT_DOUBLE_EQ(overlay.snoozeButtons()[1]->alpha(), 0.4);
    EXPECT_TRUE(overlay.keyTap().isArmed());
    ASSERT_EQ(fake.interceptorImpl.taps.size(), 1u);
    // The single tap covers the whole keyboard, not just chosen keys.
    EXPECT_TRUE(fake.interceptorImpl.taps.begin()->second.keys.wholeKeyboard);

    fake.queue.advance(5);
    EXPECT_EQ(overlay.countdownTexts(), (std::vector<QString>{"00:15", "00:15"}));
    EXPECT_TRUE(overlay.skipButtons()[1]->isEnabled());
    EXPECT_DOUBLE_EQ(overlay.skipButtons()[0]->alpha(), 1.0);
    fake.queue.advance(10);
    // With 5 s left the skip pill reads End Break.
    EXPECT_EQ(overlay.skipButtons()[0]->title(), QStringLiteral("End Break"));
    fake.queue.advance(5);
    EXPECT_EQ(outcomes, std::vector{BreakOutcome::completed});
    EXPECT_TRUE(overlay.panels().empty());
    EXPECT_FALSE(overlay.keyTap().isArmed());
    // Panels leave an empty panels() at once, but fade before leaving the screen. One more second
    // finishes the fade.
    fake.queue.advance(1);
    EXPECT_FALSE(anyShown()) << "faded out and gone";
}

TEST_F(BreakOverlayTest, PillsAndEscEndTheBreakWithTheirOutcome)
{
    struct Row {
        const char* name;
        int seconds;
        std::function<void(BreakOverlayTest&)> act;
        BreakOutcome outcome;
    };
    const Row table[] = {
        {"Skip with time left", 20, [](BreakOverlayTest& t) { t.overlay.skipButtons()[1]->click(); },
         BreakOutcome::skipped},
        {"End Break of a 5 s break", 5, [](BreakOverlayTest& t) { t.overlay.skipButtons()[0]->click(); },
         BreakOutcome::completed},
        {"Snooze", 20, [](BreakOverlayTest& t) { t.overlay.snoozeButtons()[0]->click(); },
         BreakOutcome::snoozed},
        {"Esc twice, during the skip delay", 20,
         [](BreakOverlayTest& t) {
             // Key 53 is the Esc of these rows. Two presses 0.3 s apart end the break as skipped.
             t.fake.interceptorImpl.press(53);
             t.fake.queue.advance(0.3);
             t.fake.interceptorImpl.press(53);
             t.fake.queue.drain();
         },
         BreakOutcome::skipped},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        outcomes.clear();
        // No skip delay, so every pill works at once. The fixture is reused across rows, so each
        // row must end with no panels.
        show(row.seconds, 0);
        row.act(*this);
        EXPECT_EQ(outcomes, std::vector{row.outcome});
        EXPECT_TRUE(overlay.panels().empty());
    }
}

TEST_F(BreakOverlayTest, KeysAreSwallowedAndCtrlAltEscGivesTheKeyboardBack)
{
    show(60, 5);
    EXPECT_TRUE(fake.interceptorImpl.press(0)) << "a letter is swallowed";
    // Esc held with command, twice 0.2 s apart, does not count as Esc twice.
    fake.interceptorImpl.press(53, platform::KeyFlags::command);
    fake.queue.advance(0.2);
    fake.interceptorImpl.press(53, platform::KeyFlags::command);
    fake.queue.drain();
    EXPECT_TRUE(outcomes.empty()) << "Esc with Super counts for nothing";
    // Control+option+Esc is let through, returning false. It releases the key tap but leaves the
    // break and its panels running.
    EXPECT_FALSE(fake.interceptorImpl.press(53, platform::KeyFlags::control | platform::KeyFlags::option));
    fake.queue.drain();
    EXPECT_FALSE(overlay.keyTap().isArmed());
    EXPECT_EQ(overlay.panels().size(), 2u) << "the break goes on";
}

TEST_F(BreakOverlayTest, OneCompletionAcrossDismissReplacementAndNoScreens)
{
    show(20, 0);
    // dismiss() reports no outcome and removes panels at once, with no fade.
    overlay.dismiss();
    EXPECT_TRUE(overlay.panels().empty());
    EXPECT_FALSE(anyShown()) << "gone at once";
    show(20, 0);
    // Showing again replaces the running break. Its callback is dropped, so after 31 s only the 30
    // s break reports completed.
    show(30, 0);
    EXPECT_EQ(overlay.countdownTexts().front(), QStringLiteral("00:30"));
    fake.queue.advance(31);
    EXPECT_EQ(outcomes, std::vector{BreakOutcome::completed}) << "the replaced break has no outcome";

    outcomes.clear();
    // With no screens, show() reports completed at once and never arms the tap.
    fake.displaysImpl.screenList.clear();
    show(20, 0);
    EXPECT_EQ(outcomes, std::vector{BreakOutcome::completed}) << "no screens: completed at once";
    EXPECT_FALSE(overlay.keyTap().isArmed());
}

// The keyboard goes back on one X connection and the panels go on another;
// a key typed the moment the panels are gone must reach the window, so they
// go only once the keyboard is back. A break shown meanwhile keeps its own.
TEST_F(BreakOverlayTest, ThePanelsGoOnlyOnceTheKeyboardIsBack)
{
    // No compositor, so nothing fades. The interceptor holds each keyboard release until
    // finishReleases(), which lets the test see the state in between.
    fake.overlays.translucentWindows = false;
    fake.interceptorImpl.holdReleases = true;
    struct Row {
        const char* name;
        std::function<void(BreakOverlayTest&)> end;
        std::vector<BreakOutcome> outcomes;
    };
    const Row table[] = {
        {"Esc twice",
         [](BreakOverlayTest& t) {
             t.fake.interceptorImpl.press(53);
             t.fake.interceptorImpl.press(53);
             t.fake.queue.drain();
         },
         {BreakOutcome::skipped}},
        {"Snooze",
         [](BreakOverlayTest& t) { t.overlay.snoozeButtons()[1]->click(); },
         {BreakOutcome::snoozed}},
        {"the time up", [](BreakOverlayTest& t) { t.fake.queue.advance(21); }, {BreakOutcome::completed}},
        {"dismissed", [](BreakOverlayTest& t) { t.overlay.dismiss(); }, {}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        outcomes.clear();
        show(20, 0);
        ASSERT_TRUE(anyShown());
        row.end(*this);
        EXPECT_EQ(outcomes, row.outcomes);
        EXPECT_FALSE(overlay.keyTap().isArmed());
        EXPECT_TRUE(fake.interceptorImpl.taps.empty()) << "the keyboard is given back first";
        EXPECT_TRUE(anyShown()) << "the panels wait for the keyboard";
        // The lingering panel's pill is clicked to show a second outcome is never reported.
        overlay.snoozeButtons()[0]->click();
        EXPECT_EQ(outcomes, row.outcomes) << "a pill on a lingering panel does nothing";
        fake.interceptorImpl.finishReleases();
        EXPECT_FALSE(anyShown());
        EXPECT_TRUE(overlay.panels().empty());
    }

    // A break ended by its skip pill, then a new one shown before the release finishes. Finishing
    // the release must not remove the new break's panels or its tap.
    show(20, 0);
    overlay.skipButtons()[0]->click();
    show(30, 0);
    fake.interceptorImpl.finishReleases();
    EXPECT_EQ(overlay.panels().size(), 2u) << "the next break's panels stay";
    EXPECT_TRUE(overlay.keyTap().isArmed());
    EXPECT_TRUE(anyShown());
}

TEST_F(BreakOverlayTest, EachPanelHasItsScreensCaptureAsBackdropOrPlainDark)
{
    // The second screen's capture fails.
    fake.screenCaptureImpl.images[QStringLiteral("b")] = QImage(10, 10, QImage::Format_RGB32);
    show(20, 0);
    ASSERT_EQ(overlay.panels().size(), 2u);
    // Both screens are captured, once each.
    EXPECT_EQ(fake.screenCaptureImpl.captureCount, 2);
    // The first screen's capture is used as its backdrop. The second's 10×10 image does not fit
    // its screen, so that panel is plain dark.
    EXPECT_TRUE(static_cast<BreakPanel*>(overlay.panels()[0])->hasBackdrop());
    EXPECT_FALSE(static_cast<BreakPanel*>(overlay.panels()[1])->hasBackdrop())
        << "a wrong size is never stretched";
}

TEST_F(BreakOverlayTest, WithoutACompositorThePanelsComeAndGoAtOnce)
{
    fake.overlays.translucentWindows = false;
    show(20, 0);
    // Without translucent windows, panels show at full opacity at once, and snooze removes them
    // with no fade.
    EXPECT_DOUBLE_EQ(overlay.panels()[0]->windowOpacity(), 1.0);
    overlay.snoozeButtons()[0]->click();
    EXPECT_FALSE(anyShown());
}

} // namespace
} // namespace quillon
