/*
 * Desktop tests that drive the notch's sources against live helper processes started through
 * Service: an MPRIS player, a UPower service and a BlueZ service, each steered by text commands
 * and answering with lines the tests wait on. Each test sets up a real or forwarding platform,
 * builds the feature, player client or watcher under test, sends commands, and polls with waitFor
 * until the expected chip, media-key call or report appears. StallMeter measures the longest gap
 * between event-loop turns, so the stall tests can show that no call blocks the main thread. Tests
 * that replace the global platform restore the previous one only after an inner scope has
 * destroyed everything that used it.
 */
#include "common/Desktop.h"
#include "common/Service.h"
#include "fakes/FakeUserDefaults.h"
#include "fakes/ForwardingPlatform.h"
#include "linux/BluezBluetooth.h"
#include "linux/LinuxPlatform.h"
#include "linux/MprisNowPlaying.h"
#include "linux/UPowerSources.h"
#include "linux/X11KeySynth.h"
#include "notch/BatteryMonitor.h"
#include "notch/DeviceChipWatcher.h"
#include "notch/MediaKey.h"
#include "notch/NotchFeature.h"
#include "notch/NotchGeometry.h"
#include "notch/NotchStage.h"
#include "settings/Settings.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

using namespace quillon;
using namespace quillon::platform::linux_;

namespace {

using quillon::testing::Service;

TEST(NotchSourcesDesktop, APlayerStartingAndStoppingShowsAndHidesTheNowPlayingChip)
{
    QUILLON_REQUIRE_DESKTOP();
    LinuxPlatform linuxPlatform;
    platform::Platform* previous = platform::hasPlatform() ? &platform::platform() : nullptr;
    // The inner block below ends the feature and its helpers before the previous platform is put
    // back, so none of them outlives the platform it was built on.
    platform::setPlatform(&linuxPlatform);
    {
        fakes::FakeUserDefaults defaults;
        Settings settings(defaults, QStringLiteral("app.quillon.Quillon"));
        settings.setNotchNowPlaying(true);
        NotchGeometry::drawsWithoutNotch = true;
        BatteryMonitor battery;
        NotchStage stage;
        NotchFeature notch(settings, battery, stage);
        // Activated before the player exists, so the chip must come from seeing the player arrive.
        notch.activate();

        // The player comes after the watching started, and is seen arriving.
        Service player(QStringLiteral("quillon-test-mpris"));
        ASSERT_TRUE(player.started);
        // The command reads "play title|artist"; the chip's title and artist are checked against
        // the two halves.
        ASSERT_TRUE(player.send(QStringLiteral("play Blue in Green|Miles Davis")));
        ASSERT_TRUE(quillon::testing::waitFor([&] { return notch.nowPlayingChip().panel() != nullptr; }));
        EXPECT_EQ(stage.shown(), NotchSource::nowPlaying);
        EXPECT_EQ(notch.nowPlayingChip().state().title, QStringLiteral("Blue in Green"));
        EXPECT_EQ(notch.nowPlayingChip().state().artist, QStringLiteral("Miles Davis"));

        // The pointer over the strip below the notch shows the buttons
        // without taking the focus; a click on one reaches the player.
        notch.nowPlayingChip().onMediaKey = [](MediaKey key) { key.post(); };
        NowPlayingCatcher* panel = notch.nowPlayingChip().panel();
        // interactiveRect is in panel coordinates; mapToGlobal turns its centre into screen
        // coordinates for xdotool, which moves the real pointer.
        const QPoint strip = panel->mapToGlobal(panel->interactiveRect().center().toPoint());
        QProcess::execute("xdotool", {"mousemove", QString::number(strip.x()), QString::number(strip.y())});
        ASSERT_TRUE(quillon::testing::waitFor(
            [&] { return notch.nowPlayingChip().state().phase == NowPlayingChipState::Phase::controls; }));
        NowPlayingCatcher* controls = notch.nowPlayingChip().panel();
        // itemRect is in bar coordinates, and adding the bar's position gives panel coordinates.
        // For example, an item at (10,2) in a bar at (40,0) lands at (50,2) before mapping to the
        // screen.
        const QRectF next = notch.nowPlayingChip()
                                .bar()
                                ->itemRect(QStringLiteral("next"))
                                ->translated(notch.nowPlayingChip().bar()->pos());
        const QPoint click = controls->mapToGlobal(next.center().toPoint());
        QProcess::execute(
            "xdotool", {"mousemove", QString::number(click.x()), QString::number(click.y()), "click", "1"});
        EXPECT_TRUE(player.waitForLine(QStringLiteral("call Next"))) << player.lines.join('\n').toStdString();
        // No window of this process took focus from the hover or the click.
        EXPECT_FALSE(QGuiApplication::focusWindow());
        // The pointer is parked away from the strip before the pause, so hovering plays no part in
        // what follows.
        QProcess::execute("xdotool", {"mousemove", "5", "700"});

        ASSERT_TRUE(player.send(QStringLiteral("pause")));
        EXPECT_TRUE(quillon::testing::waitFor([&] { return notch.nowPlayingChip().panel() == nullptr; }));
        // Hiding must also release every claim the chip held on the stage.
        EXPECT_TRUE(stage.arbiter().claims.empty());

        // A player that leaves while it plays stops the chip.
        ASSERT_TRUE(player.send(QStringLiteral("play Solar|Miles Davis")));
        ASSERT_TRUE(quillon::testing::waitFor([&] { return notch.nowPlayingChip().panel() != nullptr; }));
        // Stopping the player process while it plays must release the claims without a pause
        // first.
        player.stop();
        EXPECT_TRUE(quillon::testing::waitFor([&] { return stage.arbiter().claims.empty(); }));
        notch.deactivate();
    }
    platform::setPlatform(previous);
}

/// The main thread's longest pause between two turns of its event loop, from
/// the meter's making on. A call that waited for a stalled player would hold
/// it for the whole stall (seconds); a loaded machine alone, for far less.
class StallMeter {
public:
    // Ticks come every 5 ms, so a normal gap is a few ms. A 2000 ms freeze waited on would exceed
    // the limit, and ordinary load should stay well below it.
    static constexpr qint64 limitMs = 1000;

    // The clock starts before the timer. Each timeout records the time since the previous turn and
    // restarts the clock, keeping the largest gap seen.
    StallMeter()
    {
        m_gap.start();
        m_tick.setInterval(5);
        QObject::connect(&m_tick, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_gap.restart()); });
        m_tick.start();
    }
    // Includes the gap still open, so a block in progress counts before any timeout fires. For
    // example, with ticks every 5 ms and then 1500 ms blocked, longest() reads 1500 even before
    // the next tick.
    qint64 longest() const { return std::max(m_longest, m_gap.elapsed()); }

private:
    QTimer m_tick;
    QElapsedTimer m_gap;
    qint64 m_longest = 0;
};

// A player that stalls, answers with the wrong types or vanishes mid-call:
// no chip from it, and the main thread never waits for it.
TEST(NotchSourcesDesktop, AStalledGarbledOrVanishingPlayerNeitherFreezesNorShowsAChip)
{
    QUILLON_REQUIRE_DESKTOP();
    LinuxPlatform linuxPlatform;
    platform::Platform* previous = platform::hasPlatform() ? &platform::platform() : nullptr;
    platform::setPlatform(&linuxPlatform);
    {
        fakes::FakeUserDefaults defaults;
        Settings settings(defaults, QStringLiteral("app.quillon.Quillon"));
        settings.setNotchNowPlaying(true);
        BatteryMonitor battery;
        NotchStage stage;
        NotchFeature notch(settings, battery, stage);

        Service player(QStringLiteral("quillon-test-mpris"));
        ASSERT_TRUE(player.started);
        // The player stalls for 2000 ms. Activation and a key posted during that time must both
        // return without waiting for it.
        player.post(QStringLiteral("freeze 2000"));
        {
            StallMeter meter;
            notch.activate(); // reads the stalled player
            MediaKey(MediaKey::next).post();
            EXPECT_FALSE(notch.nowPlayingChip().panel());
            // Waiting for "done freeze" keeps the meter running across the whole stall before its
            // maximum is checked.
            ASSERT_TRUE(player.waitForLine(QStringLiteral("done freeze")));
            EXPECT_LT(meter.longest(), StallMeter::limitMs);
        }

        ASSERT_TRUE(player.send(QStringLiteral("garble")));
        // Gives a wrongly typed status time to produce a chip, if it ever would.
        quillon::testing::nothingHappensFor(300, "a chip for a status of the wrong type");
        EXPECT_FALSE(notch.nowPlayingChip().panel()) << "a status of the wrong type is no playing";

        // It still works once the player makes sense again.
        ASSERT_TRUE(player.send(QStringLiteral("play Solar|Miles Davis")));
        ASSERT_TRUE(quillon::testing::waitFor([&] { return notch.nowPlayingChip().panel() != nullptr; }));

        // Gone while stalled: the chip goes with it.
        player.post(QStringLiteral("freeze 5000"));
        // A fresh meter covers only the second freeze and the player's killing.
        StallMeter meter;
        MediaKey(MediaKey::playPause).post();
        quillon::testing::nothingHappensFor(300, "the main thread waiting for the stalled player");
        EXPECT_LT(meter.longest(), StallMeter::limitMs);
        // The player is killed mid-freeze. The chip must go, and the loop must still not have
        // paused past the limit.
        player.kill();
        EXPECT_TRUE(quillon::testing::waitFor([&] { return notch.nowPlayingChip().panel() == nullptr; }));
        EXPECT_LT(meter.longest(), StallMeter::limitMs);
        notch.deactivate();
    }
    platform::setPlatform(previous);
}

TEST(NotchSourcesDesktop, MediaKeysGoToThePlayerOrElseToTheKeyboard)
{
    QUILLON_REQUIRE_DESKTOP();
    X11KeySynth synth;
    // Posting first goes to MPRIS players. The lambda is the fallback that synthesizes a keyboard
    // media key through X11KeySynth when no player takes the key.
    MprisNowPlaying mpris([&](platform::MediaKeys::Key key) { return synth.postMediaKey(key); });
    {
        Service player(QStringLiteral("quillon-test-mpris"), {QStringLiteral("keys")});
        ASSERT_TRUE(player.started);
        ASSERT_TRUE(player.send(QStringLiteral("pause")));
        // With no handler added, the key is asked of the players present, and the paused one gets
        // it.
        mpris.post(platform::MediaKeys::Key::playPause); // no one watches: the paused player
        EXPECT_TRUE(player.waitForLine(QStringLiteral("call PlayPause")));
        // Watched, the keys go to the player the music follows.
        bool playing = false;
        // A handler makes MprisNowPlaying track reported states; the token is needed to remove the
        // handler later.
        const int token = mpris.addHandler([&](const platform::PlayerNotification& n) {
            playing = n.playerState == QLatin1String("Playing");
        });
        ASSERT_TRUE(player.send(QStringLiteral("play Nardis|Bill Evans")));
        ASSERT_TRUE(quillon::testing::waitFor([&] { return playing; }));
        mpris.post(platform::MediaKeys::Key::previous);
        EXPECT_TRUE(player.waitForLine(QStringLiteral("call Previous")));
        mpris.removeHandler(token);
    }

    // No player: the keyboard's media key, press and release, to the focused window.
    Service window(QStringLiteral("quillon-test-keywindow"));
    ASSERT_TRUE(window.started);
    mpris.post(platform::MediaKeys::Key::next);
    // X keycodes are evdev codes plus 8, so the key window reports KEY_NEXTSONG + 8.
    const QString next = QString::number(KEY_NEXTSONG + 8);
    EXPECT_TRUE(window.waitForLine(QStringLiteral("press ") + next)) << window.lines.join('\n').toStdString();
    EXPECT_TRUE(window.waitForLine(QStringLiteral("release ") + next))
        << window.lines.join('\n').toStdString();
}

TEST(NotchSourcesDesktop, MediaKeysGoToThePlayerThatPlayedLast)
{
    QUILLON_REQUIRE_DESKTOP();
    int keyboardKeys = 0;
    // Counts keyboard fallbacks and reports success, so the test can tell when a key went to no
    // player.
    MprisNowPlaying mpris([&](platform::MediaKeys::Key) { return ++keyboardKeys > 0; });
    // The extra arguments "one" and "two" run two separately named players side by side.
    Service one(QStringLiteral("quillon-test-mpris"), {QStringLiteral("one")});
    Service two(QStringLiteral("quillon-test-mpris"), {QStringLiteral("two")});
    ASSERT_TRUE(one.started && two.started);

    // Unwatched: asked of each player, the one playing wins over a paused one.
    ASSERT_TRUE(one.send(QStringLiteral("pause")));
    ASSERT_TRUE(two.send(QStringLiteral("play Nardis|Bill Evans")));
    mpris.post(platform::MediaKeys::Key::next);
    EXPECT_TRUE(two.waitForLine(QStringLiteral("call Next"))) << two.lines.join('\n').toStdString();
    ASSERT_TRUE(two.send(QStringLiteral("stop")));
    mpris.post(platform::MediaKeys::Key::next);
    EXPECT_TRUE(one.waitForLine(QStringLiteral("call Next"))) << "the paused one";
    ASSERT_TRUE(one.send(QStringLiteral("stop")));
    mpris.post(platform::MediaKeys::Key::next);
    // With both players stopped, the key falls back to the keyboard, and the count becomes exactly
    // 1.
    EXPECT_TRUE(quillon::testing::waitFor([&] { return keyboardKeys == 1; })) << "no player is sent it";

    // Watched: the last one that reported Playing, though both are paused now.
    QString state;
    const int token = mpris.addHandler(
        [&](const platform::PlayerNotification& n) { state = n.playerState.value_or(QString()); });
    ASSERT_TRUE(two.send(QStringLiteral("play Solar|Miles Davis")));
    ASSERT_TRUE(quillon::testing::waitFor([&] { return state == QLatin1String("Playing"); }));
    ASSERT_TRUE(two.send(QStringLiteral("pause")));
    ASSERT_TRUE(quillon::testing::waitFor([&] { return state == QLatin1String("Paused"); }));
    ASSERT_TRUE(one.send(QStringLiteral("play Nardis|Bill Evans")));
    // Each wait on state confirms that the change was reported before the next command. That makes
    // "one" the last player to report Playing, so it gets the key even though both end paused.
    ASSERT_TRUE(quillon::testing::waitFor([&] { return state == QLatin1String("Playing"); }));
    ASSERT_TRUE(one.send(QStringLiteral("pause")));
    ASSERT_TRUE(quillon::testing::waitFor([&] { return state == QLatin1String("Paused"); }));
    mpris.post(platform::MediaKeys::Key::playPause);
    EXPECT_TRUE(one.waitForLine(QStringLiteral("call PlayPause"))) << one.lines.join('\n').toStdString();
    EXPECT_FALSE(two.lines.contains(QStringLiteral("call PlayPause")));
    mpris.removeHandler(token);
}

// The forwarding platform is overridden only for power and Bluetooth, which the monitor and
// watcher below reach, with real UPower and BlueZ clients.
class PowerPlatform final : public fakes::ForwardingPlatform {
public:
    platform::PowerSources& powerSources() override { return power; }
    platform::Bluetooth& bluetooth() override { return bluez; }
    // The path given points nowhere; the first check relies on this to see no kernel battery.
    UPowerSources power{QStringLiteral("/nonexistent")};
    BluezBluetooth bluez;
};

TEST(NotchSourcesDesktop, UPowerReportsThePresentBatteryAndItsChanges)
{
    QUILLON_REQUIRE_DESKTOP();
    PowerPlatform platform;
    BatteryMonitor monitor;
    EXPECT_FALSE(monitor.currentState()) << "no UPower and no kernel battery";

    Service upower(QStringLiteral("quillon-test-upower"));
    ASSERT_TRUE(upower.started);
    // The reading is asked without waiting: it comes as a change.
    std::vector<BatteryMonitor::State> seen;
    int owner = 0;
    monitor.add(&owner, [&](BatteryMonitor::State state) { seen.push_back(state); });
    ASSERT_TRUE(quillon::testing::waitFor([&] { return !seen.empty(); }));
    // The first field is on-battery, as the change after "on-battery true" shows, and the second
    // is the percentage.
    EXPECT_EQ(seen.back(), (BatteryMonitor::State{false, 80}));
    EXPECT_EQ(monitor.currentState(), (BatteryMonitor::State{false, 80}));
    seen.clear();
    ASSERT_TRUE(upower.send(QStringLiteral("on-battery true")));
    ASSERT_TRUE(quillon::testing::waitFor([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.back(), (BatteryMonitor::State{true, 80}));
    ASSERT_TRUE(upower.send(QStringLiteral("percent 19.5")));
    // 19.5 percent is reported as 19, so the fraction is dropped rather than rounded.
    EXPECT_TRUE(quillon::testing::waitFor([&] { return seen.back() == BatteryMonitor::State{true, 19}; }));
    monitor.remove(&owner);
}

// A UPower slow to answer holds nothing: the main loop runs on, and the
// reading arrives when it arrives.
TEST(NotchSourcesDesktop, ASlowUPowerNeverHoldsTheMainThread)
{
    QUILLON_REQUIRE_DESKTOP();
    PowerPlatform platform;
    Service upower(QStringLiteral("quillon-test-upower"),
                   {QStringLiteral("--reply-delay-ms"), QStringLiteral("2000")});
    ASSERT_TRUE(upower.started);
    BatteryMonitor monitor;
    std::vector<BatteryMonitor::State> seen;
    int owner = 0;
    monitor.add(&owner, [&](BatteryMonitor::State state) { seen.push_back(state); });
    EXPECT_FALSE(monitor.currentState()) << "nothing known yet, and nothing waited for";
    bool ticked = false;
    // The reply is delayed by 2000 ms. A 50 ms timer firing with nothing seen yet shows the loop
    // turned while the reading was pending.
    QTimer::singleShot(50, [&] { ticked = true; });
    ASSERT_TRUE(quillon::testing::waitFor([&] { return ticked; }));
    EXPECT_TRUE(seen.empty()) << "the loop ran while the answer was pending";
    ASSERT_TRUE(quillon::testing::waitFor([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.back(), (BatteryMonitor::State{false, 80}));
    monitor.remove(&owner);
}

TEST(NotchSourcesDesktop, ABlueZDeviceConnectingIsReportedWithItsBattery)
{
    QUILLON_REQUIRE_DESKTOP();
    PowerPlatform platform;
    Service bluez(QStringLiteral("quillon-test-bluez"));
    ASSERT_TRUE(bluez.started);
    // The command reads "add address percent name"; the report's name and 64 percent come from it.
    ASSERT_TRUE(bluez.send(QStringLiteral("add 12:34:56:78:9A:BC 64 Studio Headphones")));

    DeviceChipWatcher watcher;
    struct Report {
        QString name;
        std::optional<int> percent;
        bool connected;
    };
    std::vector<Report> reports;
    watcher.onChip = [&](const std::optional<QIcon>&, const QString& name, std::optional<int> percent,
                         bool connected) {
        reports.push_back({name, percent, connected});
    };
    watcher.start();
    ASSERT_TRUE(bluez.send(QStringLiteral("connect 12:34:56:78:9A:BC")));
    // The battery read is queued on the platform's fake queue. Advancing by batteryDelay runs it
    // at once, so exactly one report exists right after.
    ASSERT_TRUE(quillon::testing::waitFor([&] { return platform.fake.queue.pendingCount() > 0; }));
    platform.fake.queue.advance(DeviceChipWatcher::batteryDelay);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].name, QStringLiteral("Studio Headphones"));
    EXPECT_EQ(reports[0].percent, 64);
    EXPECT_TRUE(reports[0].connected);

    ASSERT_TRUE(bluez.send(QStringLiteral("disconnect 12:34:56:78:9A:BC")));
    ASSERT_TRUE(quillon::testing::waitFor([&] { return reports.size() == 2; }));
    EXPECT_FALSE(reports[1].connected);
    EXPECT_EQ(reports[1].name, QStringLiteral("Studio Headphones"));
    watcher.stop();
}

TEST(NotchSourcesDesktop, ADeviceConnectedBeforeWatchingIsNotReportedWhenItChanges)
{
    QUILLON_REQUIRE_DESKTOP();
    PowerPlatform platform;
    Service bluez(QStringLiteral("quillon-test-bluez"));
    ASSERT_TRUE(bluez.started);
    ASSERT_TRUE(bluez.send(QStringLiteral("add 12:34:56:78:9A:BC 64 Old Headphones")));
    ASSERT_TRUE(bluez.send(QStringLiteral("connect 12:34:56:78:9A:BC")));

    DeviceChipWatcher watcher;
    std::vector<std::pair<QString, bool>> reports;
    watcher.onChip = [&](const std::optional<QIcon>&, const QString& name, std::optional<int>,
                         bool connected) { reports.emplace_back(name, connected); };
    watcher.start();
    // Renaming the device that was already connected is no connection.
    ASSERT_TRUE(bluez.send(QStringLiteral("rename 12:34:56:78:9A:BC Renamed Headphones")));
    ASSERT_TRUE(bluez.send(QStringLiteral("add 12:34:56:78:9A:BD 50 New Mouse")));
    ASSERT_TRUE(bluez.send(QStringLiteral("connect 12:34:56:78:9A:BD")));
    ASSERT_TRUE(quillon::testing::waitFor([&] { return platform.fake.queue.pendingCount() > 0; }));
    platform.fake.queue.advance(DeviceChipWatcher::batteryDelay);
    // On failure, the lambda spells out every report so the message shows what was wrongly
    // announced.
    ASSERT_EQ(reports.size(), 1u) << [&] {
        std::string said;
        for (const auto& [name, connected] : reports)
            said += name.toStdString() + (connected ? " connected; " : " gone; ");
        return said;
    }();
    EXPECT_EQ(reports[0], std::make_pair(QStringLiteral("New Mouse"), true));

    // Nor is its disconnection reported: it never connected while watched.
    ASSERT_TRUE(bluez.send(QStringLiteral("disconnect 12:34:56:78:9A:BC")));
    ASSERT_TRUE(bluez.send(QStringLiteral("disconnect 12:34:56:78:9A:BD")));
    ASSERT_TRUE(quillon::testing::waitFor([&] { return reports.size() >= 2; }));
    // The old device's disconnect is sent first. Had it been reported, it would sit at reports[1]
    // instead of the mouse, or make the count exceed 2.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], std::make_pair(QStringLiteral("New Mouse"), false));
    watcher.stop();
}

} // namespace
