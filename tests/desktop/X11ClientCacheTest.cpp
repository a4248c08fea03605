// The client cache against openbox: every window is read once, and then
// only the window that changed is read again, yet every read sees the change.
#include "linux/X11ClientCache.h"
#include "common/Desktop.h"
#include "common/TestWindows.h"

#include <QProcess>
#include <gtest/gtest.h>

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

} // namespace
