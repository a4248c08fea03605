// The XEmbed tray's icons against trayer: the tray is walked again only when
// an event says it changed, yet an icon that docks or leaves is seen.
#include "linux/XEmbedTray.h"
#include "common/Desktop.h"
#include "common/TestWindows.h"
#include "common/TrayHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using namespace quillon::platform::linux_;
using quillon::testing::TestWindows;
using quillon::testing::waitFor;

namespace {

TEST(XEmbedTray, WalksTheTrayOnlyWhenItChangesAndSeesIconsComeAndGo)
{
    QUILLON_REQUIRE_DESKTOP();
    auto x = X11Connection::open();
    ASSERT_TRUE(x);
    quillon::testing::TrayHost host(*x);
    if (!host.started)
        GTEST_SKIP() << "trayer is missing (run scripts/install-deps) or another tray host runs";
    Ewmh ewmh(*x);
    X11ClientCache cache(*x, ewmh, ClientInfo::Pid);
    XEmbedTray tray(*x, ewmh);
    // Every walk must follow news of the tray: an event inside the host, or
    // the tray changing hands.
    bool trayNews = false;
    int unexplainedWalks = 0;
    const int token = x->addEventHandler([&](const xcb_generic_event_t* event) {
        if (tray.changedBy(event))
            trayNews = true;
    });
    const auto icons = [&] {
        const auto clients = cache.clients(); // handles the events received so far
        const bool news = std::exchange(trayNews, false);
        const int walks = tray.walkCount();
        auto pids = tray.iconPids(clients ? *clients : std::vector<X11ClientCache::Entry>{});
        if (tray.walkCount() != walks && !news)
            ++unexplainedWalks;
        return pids;
    };
    const auto docked = [&](int32_t pid) {
        const auto pids = icons();
        return std::find(pids.begin(), pids.end(), pid) != pids.end();
    };
    // trayer's panel, a window of the tray owner's client, is managed.
    const uint32_t idMask = xcb_get_setup(x->get())->resource_id_mask;
    const auto panelListed = [&] {
        const xcb_window_t owner = quillon::testing::selectionOwner(*x, "_NET_SYSTEM_TRAY_S0");
        const auto clients = cache.clients();
        return clients && std::any_of(clients->begin(), clients->end(), [&](const auto& c) {
                   return (c->window & ~idMask) == (owner & ~idMask);
               });
    };

    TestWindows first({"--xembed", "--title", "first"});
    ASSERT_TRUE(first.waitForLine("xembed docked"));
    ASSERT_TRUE(waitFor([&] { return panelListed() && docked(first.pid()); }));
    unexplainedWalks = 0; // the host's own windows came meanwhile

    // Windows that come and go change the client lists, not the tray.
    {
        TestWindows others({"--title", "a", "--title", "b"});
        ASSERT_EQ(others.ids.size(), 2u);
        const auto listed = [&] {
            const auto clients = cache.clients();
            return clients && std::any_of(clients->begin(), clients->end(),
                                          [&](const auto& c) { return c->window == others.ids[1]; });
        };
        ASSERT_TRUE(waitFor(listed));
        EXPECT_TRUE(docked(first.pid()));
        others.process().kill();
        ASSERT_TRUE(waitFor([&] { return !listed(); }));
    }
    EXPECT_TRUE(docked(first.pid()));
    EXPECT_EQ(unexplainedWalks, 0) << "the tray was walked with no news of it";

    TestWindows second({"--xembed", "--title", "second"});
    ASSERT_TRUE(second.waitForLine("xembed docked"));
    EXPECT_TRUE(waitFor([&] { return docked(second.pid()); })) << "an icon that docks is seen";
    second.process().kill();
    EXPECT_TRUE(waitFor([&] { return !docked(second.pid()); })) << "an icon that leaves is seen";
    EXPECT_TRUE(docked(first.pid()));
    x->removeEventHandler(token);
}

} // namespace
