/*
 * Runs quillon with now playing turned on next to a test MPRIS player, has the player announce a
 * track, and checks where the resulting bar window sits. SetUp records the override-redirect
 * windows already present, so bar() only considers windows created afterwards and picks the widest
 * one at y 0. The first test checks that a 300-character title keeps the bar within half of a
 * 1920-pixel screen. The second shrinks the screen, then adds and removes a monitor, and expects
 * the bar's centre to follow the screen's centre each time.
 */
#include "common/Desktop.h"
#include "common/QuillonRun.h"
#include "common/Service.h"
#include "common/SmallerMode.h"
#include "common/TopWindows.h"

#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <set>

using namespace quillon;
using namespace quillon::platform::linux_;
using quillon::testing::SmallerMode;
using quillon::testing::TopWindow;

namespace {

// The real quillon with now playing on, beside our test MPRIS player.
class NowPlayingBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUILLON_REQUIRE_DESKTOP();
        x = X11Connection::open();
        ASSERT_TRUE(x);
        // Windows that exist before quillon starts are remembered so that bar() never mistakes
        // them for quillon's.
        for (const auto& w : quillon::testing::overrideRedirectWindows(*x))
            before.insert(w.id);
        // A feature on: no first-run settings window.
        quillon.emplace(home, QByteArray(R"({"notch.nowPlaying": {"type": "bool", "value": true}, )"
                                         R"("diagnostics.logging": {"type": "bool", "value": true}, )"
                                         R"("colorPicker.isEnabled": {"type": "bool", "value": true}})"));
        ASSERT_TRUE(quillon->start());
        player.emplace(QStringLiteral("quillon-test-mpris"));
        ASSERT_TRUE(player->started);
    }

    /// Quillon's widest new window at the top of the screen.
    std::optional<TopWindow> bar()
    {
        std::optional<TopWindow> widest;
        for (const auto& w : quillon::testing::overrideRedirectWindows(*x)) {
            // Only new windows touching the top edge count, and the widest wins, so smaller top
            // windows are passed over.
            if (!before.count(w.id) && w.geometry.y() == 0 &&
                (!widest || w.geometry.width() > widest->geometry.width()))
                widest = w;
        }
        return widest;
    }

    std::unique_ptr<X11Connection> x;
    std::set<xcb_window_t> before;
    QTemporaryDir home;
    std::optional<quillon::testing::QuillonRun> quillon;
    std::optional<quillon::testing::Service> player;
};

TEST_F(NowPlayingBar, ALongTitleIsCutSoTheBarStaysWithinHalfTheScreen)
{
    // "A very long title " is 18 characters, so 17 repeats give 306, which is cut to 300.
    const QString title = QString("A very long title ").repeated(17).left(300);
    ASSERT_TRUE(player->send("play " + title + "|Band"));
    std::optional<TopWindow> shown;
    ASSERT_TRUE(quillon::testing::waitFor([&] {
        shown = bar();
        // A width above 400 is taken as the sign that the caption has been laid out, not just the
        // notch.
        return shown && shown->geometry.width() > 400; // the caption is out
    })) << "no now-playing bar with its title; log:\n"
        << quillon->log().toStdString() << player->lines.join('\n').toStdString();
    EXPECT_LE(shown->geometry.width(), 1920 / 2);
    EXPECT_GE(shown->geometry.x(), 0);
    EXPECT_LE(shown->geometry.right(), 1919);
}

/// The middle of a window, in whole pixels.
int centreOf(const TopWindow& w)
{
    return w.geometry.x() + w.geometry.width() / 2;
}

TEST_F(NowPlayingBar, FollowsTheScreenWhenItsSizeOrMonitorsChange)
{
    ASSERT_TRUE(player->send("play Solar|Miles Davis"));
    ASSERT_TRUE(quillon::testing::waitFor([&] { return bar().has_value(); }));
    // offset keeps the bar's own shift from the screen centre. For example, a centre at 970 gives
    // 10, and later checks expect the screen centre plus 10.
    const int offset = centreOf(*bar()) - 960; // the wings differ; the notch is centred
    {
        SmallerMode mode;
        ASSERT_TRUE(mode.switched) << "xrandr could not switch the virtual screen";
        EXPECT_TRUE(quillon::testing::waitFor([&] {
            // The smaller mode is taken to be 1280 wide, so its centre is 640. The 2-pixel margin
            // allows for rounding in centreOf.
            return bar() && std::abs(centreOf(*bar()) - offset - 640) <= 2;
        })) << "the bar stayed at x "
            << (bar() ? bar()->geometry.x() : -1);
    }
    // Once mode's destructor has restored the screen, the bar should return to 960 plus offset.
    EXPECT_TRUE(
        quillon::testing::waitFor([&] { return bar() && std::abs(centreOf(*bar()) - offset - 960) <= 2; }));

    // A monitor added beside the screen and removed again leaves the bar on
    // the primary one. Quillon logs each change of the displays it sees.
    const auto displaysNow = [&] {
        // Takes the first two words after the last "Displays changed: " in the log, for example "2
        // display(s)".
        return quillon->log().split("Displays changed: ").last().section(' ', 0, 1);
    };
    ASSERT_EQ(QProcess::execute("xrandr", {"--setmonitor", "extra", "640/300x400/200+1280+0", "none"}), 0);
    ASSERT_TRUE(quillon::testing::waitFor([&] { return displaysNow() == "2 display(s)"; }))
        << quillon->log().toStdString();
    ASSERT_EQ(QProcess::execute("xrandr", {"--delmonitor", "extra"}), 0);
    ASSERT_TRUE(quillon::testing::waitFor([&] { return displaysNow() == "1 display(s)"; }))
        << quillon->log().toStdString();
    EXPECT_TRUE(quillon::testing::waitFor([&] {
        return bar() && std::abs(centreOf(*bar()) - offset - 960) <= 2;
    })) << "the bar is at x "
        << (bar() ? bar()->geometry.x() : -1);
    // Quillon must still be running after all the display changes.
    EXPECT_EQ(quillon->process.state(), QProcess::Running);
}

} // namespace
