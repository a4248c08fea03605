// The paste menu on a real desktop: it floats over the window the user types
// in without taking the focus from it, and a press on a row reports its slot.
#include "features/clipboard/ClipboardMenu.h"
#include "common/Desktop.h"
#include "common/KeyWindow.h"
#include "common/TopWindows.h"
#include "common/Typist.h"
#include "common/XKeys.h"
#include "linux/Ewmh.h"
#include "linux/LinuxPlatform.h"

#include <QCursor>
#include <gtest/gtest.h>

namespace {

using namespace quillon;
using namespace quillon::platform::linux_;
using quillon::testing::KeyWindow;
using quillon::testing::nothingHappensFor;
using quillon::testing::overrideRedirectWindows;
using quillon::testing::TopWindow;
using quillon::testing::Typist;
using quillon::testing::waitFor;

using namespace quillon::testing::xkeys;

// Asks the server which window holds the keyboard focus, or gives XCB_WINDOW_NONE when no reply
// comes; this is checked beside the window manager's active window.
xcb_window_t inputFocus(X11Connection& x)
{
    XcbReply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
    return reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
}

TEST(ClipboardMenu, FloatsAtThePointerWithoutTakingTheFocus)
{
    QUILLON_REQUIRE_DESKTOP();
    LinuxPlatform linuxPlatform;
    // The earlier platform, if any, is kept so the test can put it back at its end.
    platform::Platform* previous = platform::hasPlatform() ? &platform::platform() : nullptr;
    platform::setPlatform(&linuxPlatform);

    KeyWindow keyWindow;
    ASSERT_TRUE(keyWindow.waitReady());
    const xcb_window_t window = keyWindow.windowId.toUInt();
    Typist typist;
    Ewmh ewmh(typist.x());
    const auto active = [&] { return ewmh.windowValue(typist.x().root(), "_NET_ACTIVE_WINDOW"); };
    ASSERT_EQ(active(), window);

    typist.moveTo(300, 200);
    // The menu places itself by the pointer as Qt sees it, so the test waits until Qt reports
    // 300,200.
    ASSERT_TRUE(waitFor([&] { return QCursor::pos() == QPoint(300, 200); }));
    // Taken before the menu shows, so the count after it can be compared.
    const auto before = overrideRedirectWindows(typist.x());

    ClipboardMenu menu;
    std::vector<int> picks;
    menu.onPick = [&](int slot) { picks.push_back(slot); };
    menu.show({"https://example.org/a", "let x = f(y);", "Meeting notes for Tuesday"}, {false, false, true},
              ClipboardTab::recent);
    // The pointer plus 4 on each axis: 300 + 4 = 304 and 200 + 4 = 204, with the panel 340 wide
    // and 167 tall.
    const QRect expected(304, 204, 340, 167);
    std::optional<TopWindow> shown;
    ASSERT_TRUE(waitFor([&] {
        for (const TopWindow& w : overrideRedirectWindows(typist.x()))
            if (w.geometry == expected)
                shown = w;
        return shown.has_value();
    })) << "no 340 × 167 override-redirect window at the pointer + 4";
    EXPECT_GT(overrideRedirectWindows(typist.x()).size(), before.size());
    EXPECT_EQ(active(), window);
    EXPECT_EQ(inputFocus(typist.x()), window);

    // Typing still reaches the window the user types in.
    typist.tap(xA);
    // The release reaching the key window shows the menu did not take the key.
    EXPECT_TRUE(keyWindow.waitReleased(xA));

    // The second row: rows start 29 below the panel's top, 34 each.
    typist.moveTo(expected.left() + 100, expected.top() + 29 + 34 + 17);
    typist.button(1, true);
    typist.button(1, false);
    EXPECT_TRUE(waitFor([&] { return !picks.empty(); }));
    // The click lands at 204 + 29 + 34 + 17 = 284, the middle of the second row, which reports
    // slot 2.
    EXPECT_EQ(picks, std::vector<int>{2});
    // Gives a late focus change 200 ms to show before the focus is checked again.
    nothingHappensFor(200, "the click on the menu moving the focus");
    EXPECT_EQ(active(), window);
    EXPECT_EQ(inputFocus(typist.x()), window);

    menu.close();
    // Closed means the shown window's id is gone from the override-redirect list.
    EXPECT_TRUE(waitFor([&] {
        for (const TopWindow& w : overrideRedirectWindows(typist.x()))
            if (w.id == shown->id)
                return false;
        return true;
    }));
    platform::setPlatform(previous);
}

} // namespace
