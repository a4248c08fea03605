// The desktops and the primary monitor kept by events against openbox and
// RandR: read once, not again while nothing is announced, and every change
// seen once the root or RandR tells of it.
#include "linux/X11Desktops.h"
#include "common/Desktop.h"

#include <gtest/gtest.h>

using namespace quillon::platform::linux_;
using quillon::testing::run;
using quillon::testing::waitFor;

namespace {

TEST(X11Desktops, AsksOnlyAfterAChangeAndSeesADesktopSwitchAndAPrimaryMonitor)
{
    QUILLON_REQUIRE_DESKTOP();
    auto x = X11Connection::open();
    auto y = X11Connection::open();
    ASSERT_TRUE(x && y);
    Ewmh ewmh(*x), server(*y);
    x->selectEvents(x->root(), X11Desktops::rootMask);
    X11Desktops desktops(*x, ewmh);
    const Ewmh::Desktops first = desktops.desktops();
    ASSERT_GE(first.count, 2u);
    ASSERT_TRUE(first.current);
    const auto quiet = [&] {
        const int reads = desktops.readCount();
        for (int i = 0; i < 20; ++i)
            desktops.desktops();
        return desktops.readCount() == reads;
    };
    EXPECT_TRUE(waitFor(quiet)) << "with nothing announced, twenty reads ask the server nothing";

    const uint32_t start = *first.current;
    const uint32_t target = start == 0 ? 1 : 0;
    server.sendToRoot(y->root(), "_NET_CURRENT_DESKTOP", target, XCB_CURRENT_TIME);
    EXPECT_TRUE(waitFor([&] { return desktops.desktops().current == target; }));

    // A monitor made the primary one on the right half, then deleted.
    const QRect right(960, 0, 960, 1080);
    ASSERT_NE(first.primaryMonitor, right);
    run("xrandr", {"--setmonitor", "*R", "960/254x1080/286+960+0", "none"});
    EXPECT_TRUE(waitFor([&] { return desktops.primaryMonitor() == right; })) << "a monitor set";
    run("xrandr", {"--delmonitor", "R"});
    EXPECT_TRUE(waitFor([&] { return desktops.primaryMonitor() == first.primaryMonitor; })) << "and deleted";

    server.sendToRoot(y->root(), "_NET_CURRENT_DESKTOP", start, XCB_CURRENT_TIME);
    EXPECT_TRUE(waitFor([&] { return desktops.desktops().current == start; }));
    EXPECT_TRUE(waitFor(quiet));
}

} // namespace
