// The break screen against the X server and openbox: a panel on each of two
// monitors, the whole keyboard taken (the window manager's keys included),
// Esc twice, Ctrl+Alt+Esc, a click on Skip, and a keyboard another client
// holds when the break begins.
#include "common/Desktop.h"
#include "common/KeyWindow.h"
#include "common/SplitScreen.h"
#include "common/TopWindows.h"
#include "common/Typist.h"
#include "common/XKeys.h"
#include "fakes/ForwardingPlatform.h"
#include "features/breaks/BreakOverlay.h"
#include "features/breaks/BreakPanel.h"
#include "linux/Ewmh.h"
#include "linux/QtDisplays.h"
#include "linux/X11KeyInterceptor.h"
#include "linux/X11OverlayWindows.h"
#include "linux/X11ScreenCapture.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing;
using platform::linux_::Ewmh;
using platform::linux_::X11Connection;

namespace {

using namespace quillon::testing::xkeys;

// Forwards everything to the fake platform except displays, overlay windows, key interception and
// screen capture, which use the real X11 implementations, so the overlay maps real windows and
// takes real grabs.
class BreakPlatform final : public fakes::ForwardingPlatform {
public:
    platform::Displays& displays() override { return displaysImpl; }
    platform::OverlayWindows& overlayWindows() override { return overlays; }
    platform::KeyInterceptor& keyInterceptor() override { return interceptor; }
    platform::ScreenCapture& screenCapture() override { return capture; }

    platform::linux_::QtDisplays displaysImpl;
    platform::linux_::X11OverlayWindows overlays;
    platform::linux_::X11KeyInterceptor interceptor;
    platform::linux_::X11ScreenCapture capture;
};

class BreakOverlayDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SplitScreen is made before the platform, and the wait needs two screens. The panel
        // checks assume two 960×1080 monitors, at x 0 and x 960.
        QUILLON_REQUIRE_DESKTOP();
        m_split = std::make_unique<SplitScreen>();
        m_platform = std::make_unique<BreakPlatform>();
        ASSERT_TRUE(waitFor([&] { return m_platform->displaysImpl.screens().size() == 2; }));
        m_x = X11Connection::open();
        m_ewmh = std::make_unique<Ewmh>(*m_x);
        m_window = std::make_unique<KeyWindow>();
        ASSERT_TRUE(m_window->waitReady());
        // The active window is recorded before the break, so a test can show it is unchanged and
        // that openbox saw no Alt+Tab.
        m_active = m_ewmh->windowValue(m_x->root(), "_NET_ACTIVE_WINDOW");
        m_overlay = std::make_unique<BreakOverlay>();
    }
    void TearDown() override
    {
        // Objects go in the reverse of their creation order, the overlay first.
        m_overlay.reset();
        m_window.reset();
        m_platform.reset();
        m_split.reset();
    }

    void show(double skipDelay = 0)
    {
        // Shows a break with 60 and the first prompt; each outcome the overlay reports is appended
        // to outcomes. skipDelay defaults to 0, and the Skip test expects its button to be enabled
        // right away.
        m_overlay->show(60, BreakOverlay::prompts[0], skipDelay,
                        [this](BreakOutcome outcome) { outcomes.push_back(outcome); });
    }
    /// Waits with the fake main queue drained as it goes: the overlay's key
    /// handling is posted there.
    bool settle(const std::function<bool()>& condition)
    {
        // Without draining, key handling posted to the fake queue would never run, and conditions
        // on outcomes or the grab would time out.
        return waitFor([&] {
            m_platform->fake.queue.drain();
            return condition();
        });
    }
    bool panelsMapped()
    {
        // Counts override-redirect windows whose geometry matches either half of the 1920×1080
        // split; a count of two means a panel on each monitor.
        int covering = 0;
        for (const TopWindow& w : overrideRedirectWindows(*m_x))
            covering += w.geometry == QRect(0, 0, 960, 1080) || w.geometry == QRect(960, 0, 960, 1080);
        return covering == 2;
    }
    bool panelsGone()
    {
        // Any window still on one of those halves means a panel remains.
        for (const TopWindow& w : overrideRedirectWindows(*m_x)) {
            if (w.geometry == QRect(0, 0, 960, 1080) || w.geometry == QRect(960, 0, 960, 1080))
                return false;
        }
        return true;
    }
    void escTwice()
    {
        typist.tap(xEscape);
        typist.tap(xEscape);
    }

    std::unique_ptr<SplitScreen> m_split;
    std::unique_ptr<BreakPlatform> m_platform;
    std::unique_ptr<X11Connection> m_x;
    std::unique_ptr<Ewmh> m_ewmh;
    std::unique_ptr<KeyWindow> m_window;
    std::optional<xcb_window_t> m_active;
    std::unique_ptr<BreakOverlay> m_overlay;
    Typist typist;
    std::vector<BreakOutcome> outcomes;
};

TEST_F(BreakOverlayDesktop, ItCoversEachMonitorTakesEveryKeyAndEscTwiceEndsIt)
{
    show();
    ASSERT_TRUE(settle([&] { return panelsMapped(); }));
    // The grab is polled on its own, since it can come after the panels map.
    ASSERT_TRUE(settle([&] { return m_platform->interceptor.holdsWholeKeyboard(); }));
    EXPECT_EQ(m_ewmh->windowValue(m_x->root(), "_NET_ACTIVE_WINDOW"), m_active);

    // Sends A, then Alt+Tab (the window manager's switch key), then Esc twice. None of them may
    // reach the key window, and only the double Esc ends the break.
    typist.tap(xA);
    typist.key(xAlt, true);
    typist.tap(xTab);
    typist.key(xAlt, false);
    escTwice();
    // Exactly one outcome, skipped, is expected; the outcome count is printed on failure.
    ASSERT_TRUE(settle([&] { return outcomes == std::vector{BreakOutcome::skipped}; })) << outcomes.size();
    EXPECT_TRUE(settle([&] { return panelsGone(); }));
    EXPECT_FALSE(m_platform->interceptor.holdsWholeKeyboard());
    EXPECT_EQ(m_window->count("press", xA), 0);
    EXPECT_EQ(m_window->count("press", xTab), 0);
    EXPECT_EQ(m_window->count("press", xEscape), 0);
    EXPECT_EQ(m_ewmh->windowValue(m_x->root(), "_NET_ACTIVE_WINDOW"), m_active) << "openbox saw no Alt+Tab";

    // The ungrab is on its way to the server from another connection than
    // the typist's, which the server may hear first.
    ASSERT_TRUE(m_window->waitGrabsReleased());
    typist.tap(xB);
    EXPECT_TRUE(m_window->waitReleased(xB)) << "the next key reaches the window";
    EXPECT_EQ(m_window->count("press", xB), 1);
}

TEST_F(BreakOverlayDesktop, CtrlAltEscGivesTheKeyboardBackWhileThePanelsStay)
{
    show();
    ASSERT_TRUE(settle([&] { return panelsMapped() && m_platform->interceptor.holdsWholeKeyboard(); }));
    // Ctrl+Alt+Esc disarms the key tap and hands the keyboard back. The panels stay up and no
    // outcome is reported.
    typist.key(xCtrl, true);
    typist.key(xAlt, true);
    typist.tap(xEscape);
    typist.key(xAlt, false);
    typist.key(xCtrl, false);
    ASSERT_TRUE(settle([&] { return !m_overlay->keyTap().isArmed(); }));
    EXPECT_FALSE(m_platform->interceptor.holdsWholeKeyboard());
    ASSERT_TRUE(m_window->waitGrabsReleased());
    typist.tap(xB);
    EXPECT_TRUE(m_window->waitReleased(xB));
    EXPECT_TRUE(panelsMapped());
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(BreakOverlayDesktop, AClickOnSkipEndsTheBreak)
{
    show();
    ASSERT_TRUE(settle([&] { return panelsMapped(); }));
    // Index 1 is the skip button on the second panel; the x check confirms it sits on the right
    // monitor before XTest moves the pointer there and clicks.
    PillButton* skip = m_overlay->skipButtons().at(1);
    ASSERT_TRUE(skip->isEnabled());
    const QPoint centre = skip->mapToGlobal(skip->rect().center());
    EXPECT_GE(centre.x(), 960) << "on the second monitor's card";
    typist.moveTo(centre.x(), centre.y());
    typist.button(1, true);
    typist.button(1, false);
    ASSERT_TRUE(settle([&] { return outcomes == std::vector{BreakOutcome::skipped}; }));
    EXPECT_TRUE(settle([&] { return panelsGone(); }));
}

TEST_F(BreakOverlayDesktop, AKeyboardHeldByAnotherClientIsTakenOnceItLetsGo)
{
    // A second X connection grabs the keyboard on the root window before the break starts. The
    // break still shows its panels, but the interceptor does not hold the keyboard yet.
    auto other = X11Connection::open();
    platform::linux_::XcbReply<xcb_grab_keyboard_reply_t> grabbed(
        xcb_grab_keyboard_reply(other->get(),
                                xcb_grab_keyboard(other->get(), 1, other->root(), XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr));
    ASSERT_TRUE(grabbed && grabbed->status == XCB_GRAB_STATUS_SUCCESS);
    show();
    ASSERT_TRUE(settle([&] { return panelsMapped(); })) << "the break shows meanwhile";
    EXPECT_FALSE(m_platform->interceptor.holdsWholeKeyboard());

    // The flush sends the ungrab at once. The interceptor then takes the keyboard with no further
    // call to show.
    xcb_ungrab_keyboard(other->get(), XCB_CURRENT_TIME);
    xcb_flush(other->get());
    ASSERT_TRUE(settle([&] { return m_platform->interceptor.holdsWholeKeyboard(); }));
    escTwice();
    EXPECT_TRUE(settle([&] { return outcomes == std::vector{BreakOutcome::skipped}; }));
}

} // namespace
