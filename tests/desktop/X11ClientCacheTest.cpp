// The client cache against openbox: every window is read once, and then
// only the window that changed is read again, yet every read sees the change.
#include "linux/X11ClientCache.h"
#include "common/Desktop.h"
#include "common/TestWindows.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quillon::platform::linux_;
using quillon::testing::TestWindows;
using quillon::testing::waitFor;

namespace {

TEST(X11ClientCache, ReadsAgainOnlyTheWindowThatChangedAndSeesEachChange)
{
    QUILLON_REQUIRE_DESKTOP();
    auto x = X11Connection::open();
    ASSERT_TRUE(x);
    Ewmh ewmh(*x);
    X11ClientCache cache(*x, ewmh,
                         ClientInfo::Pid | ClientInfo::Title | ClientInfo::Frame | ClientInfo::Desktop);
    QStringList arguments;
    for (int i = 0; i < 10; ++i)
        arguments << "--title" << QStringLiteral("Window %1").arg(i);
    TestWindows windows(arguments);
    ASSERT_EQ(windows.ids.size(), 10u);
    const auto info = [&](int n) { return cache.client(windows.ids[size_t(n)]).value_or(ClientInfo()); };
    ASSERT_TRUE(waitFor([&] { return info(9).title == QString("Window 9") && info(9).viewable; }));
    EXPECT_EQ(info(3).pid, windows.pid());

    const auto quiet = [&] {
        const int before = cache.readCount();
        cache.stacking();
        return cache.readCount() == before;
    };
    ASSERT_TRUE(waitFor(quiet)) << "the windows settle once the window manager has placed them";
    const int settled = cache.readCount();

    windows.command("title 4 Renamed");
    ASSERT_TRUE(waitFor([&] { return info(4).title == QString("Renamed"); }));
    // Both names change at once; their events may be handled apart.
    EXPECT_LE(cache.readCount() - settled, 2) << "one of ten windows changed";
    EXPECT_EQ(info(5).title, QString("Window 5"));

    const QRect before = info(2).frame.value_or(QRect());
    QProcess::execute("xdotool", {"windowmove", QString::number(windows.ids[2]), "700", "500"});
    ASSERT_TRUE(waitFor([&] { return info(2).frame && info(2).frame->topLeft() != before.topLeft(); }));
    EXPECT_EQ(info(2).frame->size(), before.size());

    windows.command("desktop 6 1");
    ASSERT_TRUE(waitFor([&] { return info(6).desktop == 1u && !info(6).viewable; }));
    EXPECT_TRUE(info(7).viewable);

    windows.process().kill();
    const auto listed = [&](xcb_window_t window) {
        const auto stacking = cache.stacking();
        return stacking && std::any_of(stacking->begin(), stacking->end(),
                                       [&](const X11ClientCache::Entry& c) { return c->window == window; });
    };
    EXPECT_TRUE(waitFor([&] {
        return std::none_of(windows.ids.begin(), windows.ids.end(), listed) && !cache.client(windows.ids[0]);
    })) << "closed windows leave";
}

// The lists are read again only when the root announces a change, so a read
// must never answer from a list it missed a change of: each step below is
// first seen through a connection of the test's own, asking the server, and
// then read once from the cache, with no waiting.
TEST(X11ClientCache, ReadsTheListsOnlyWhenToldYetSeesAWindowComeChangeAndGo)
{
    QUILLON_REQUIRE_DESKTOP();
    auto x = X11Connection::open();
    auto y = X11Connection::open();
    ASSERT_TRUE(x && y);
    Ewmh ewmh(*x), server(*y);
    X11ClientCache cache(*x, ewmh, ClientInfo::Pid | ClientInfo::Title);
    TestWindows before({"--title", "Before"});
    ASSERT_EQ(before.ids.size(), 1u);
    const auto listed = [&](xcb_window_t window) {
        const auto clients = cache.clients();
        return clients && std::any_of(clients->begin(), clients->end(),
                                      [&](const X11ClientCache::Entry& c) { return c->window == window; });
    };
    ASSERT_TRUE(waitFor([&] { return listed(before.ids[0]); }));
    const auto quiet = [&] {
        const int lists = cache.listReadCount(), windows = cache.readCount();
        for (int i = 0; i < 20; ++i) {
            cache.stacking();
            cache.clients();
            cache.client(before.ids[0]);
        }
        return cache.listReadCount() == lists && cache.readCount() == windows && !cache.hasChanges();
    };
    EXPECT_TRUE(waitFor(quiet)) << "with nothing announced, sixty reads read neither a list nor a window";

    std::unique_ptr<TestWindows> window;
    xcb_window_t id = XCB_WINDOW_NONE;
    // In both lists or in neither: the window manager writes one after the other.
    const auto serverLists = [&](xcb_window_t w, bool wanted) {
        for (const bool stacking : {false, true}) {
            const auto list = server.clientList(stacking);
            if (!list || (std::find(list->begin(), list->end(), w) != list->end()) != wanted)
                return false;
        }
        return true;
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        /// The change as the server has it.
        std::function<bool()> done;
        /// The change as the cache tells it.
        std::function<bool()> seen;
    };
    const Step steps[] = {
        {"comes",
         [&] {
             window = std::make_unique<TestWindows>(QStringList{"--title", "Comes"});
             id = window->ids.at(0);
         },
         [&] { return serverLists(id, true); },
         [&] { return listed(id) && cache.client(id) && cache.client(id)->title == QString("Comes"); }},
        {"changes", [&] { window->command("title 0 Changed"); },
         [&] { return server.title(id) == QString("Changed"); },
         [&] { return cache.client(id) && cache.client(id)->title == QString("Changed"); }},
        {"goes", [&] { window->process().kill(); }, [&] { return serverLists(id, false); },
         [&] { return !listed(id) && !cache.client(id) && listed(before.ids[0]); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        ASSERT_TRUE(waitFor(step.done));
        cache.catchUpWithServer();
        EXPECT_TRUE(step.seen());
    }
}

} // namespace
