// Keep-awake's assertions against a logind of ours on the private system bus
// and the X server's screen saver.

#include "BuildInfoValues.h"
#include "common/Desktop.h"
#include "common/HeldKeys.h"
#include "common/QuillonRun.h"
#include "common/Service.h"
#include "common/TestWindows.h"
#include "common/Typist.h"
#include "fakes/ForwardingPlatform.h"
#include "features/awake/AwakeFeature.h"
#include "features/awake/SleepAssertion.h"
#include "linux/LogindPowerAssertions.h"
#include "linux/QtDisplays.h"
#include "linux/UDisksVolumes.h"
#include "linux/X11Connection.h"
#include "linux/X11Workspace.h"
#include "linux/XdgAppDirectory.h"
#include "notch/BatteryMonitor.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"

#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <xcb/screensaver.h>

#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>

namespace quillon {
namespace {

using testing::nothingHappensFor;
using testing::waitFor;
using Kind = SleepAssertion::Kind;

// Overrides only powerAssertions, so the SleepAssertion objects made while this platform exists go
// through the real logind and desktop-inhibitor code, while everything else stays as
// ForwardingPlatform provides it.
class AwakePlatform final : public fakes::ForwardingPlatform {
public:
    platform::PowerAssertions& powerAssertions() override { return assertions; }
    platform::linux_::LogindPowerAssertions assertions;
};

/// The test logind and the lines it printed.
struct TestLogind {
    // Launches the helper from the test binary directory and blocks until it prints "ready".
    // started records whether that happened within waitFor's limit, so each test asserts on it
    // before relying on the bus.
    TestLogind()
    {
        process.start(QStringLiteral(QUILLON_TEST_BIN_DIR "/quillon-test-logind"));
        started = waitForLine("ready");
    }
    ~TestLogind()
    {
        // Closes the helper's stdin and waits up to three seconds for it to finish. It is killed
        // only if it is still running after that, so a stuck helper cannot outlive the test.
        process.closeWriteChannel();
        if (!process.waitForFinished(3000))
            process.kill();
    }
    // Each poll moves every complete line the helper has written into lines, trimmed, and succeeds
    // once any line collected so far equals wanted exactly. Because lines only grows, waiting a
    // second time for a line already seen returns at once. A half-written line stays in the
    // process buffer until its newline arrives.
    bool waitForLine(const QString& wanted)
    {
        return waitFor([&] {
            while (process.canReadLine())
                lines << QString::fromUtf8(process.readLine()).trimmed();
            return lines.contains(wanted);
        });
    }
    QProcess process;
    QStringList lines;
    bool started = false;
};

/// The feature with the delegate's reconcile played by hand, over whatever
/// platform the test installed.
struct AwakeRig {
    // The settings are built over the fake platform's defaults under the app id. The platform is
    // held by reference, so it must outlive the rig.
    explicit AwakeRig(fakes::ForwardingPlatform& desktop)
        : desktop(desktop)
        , settings(desktop.fake.defaults, QStringLiteral("app.quillon.Quillon"))
    {
    }
    // Runs the same steps the delegate would, in its order. Draining first runs whatever the fake
    // platform has queued before the feature is asked. The enabled setting then chooses between
    // activate and deactivate, and the triggers are applied last.
    void reconcile()
    {
        desktop.fake.queue.drain();
        if (settings.isAwakeEnabled())
            awake.activate();
        else
            awake.deactivate();
        awake.applyTriggers();
    }
    /// Reconciles until the session is (or is not) active.
    bool heldWhile(bool active)
    {
        // Triggers come from other processes, so one reconcile may be too early. This reconciles
        // on every poll and returns false if waitFor's limit passes before isActive matches.
        return waitFor([&] {
            reconcile();
            return awake.isActive() == active;
        });
    }
    // Members are built in declaration order, so settings and battery exist before awake's
    // initializer takes them.
    fakes::ForwardingPlatform& desktop;
    Settings settings;
    BatteryMonitor battery;
    AwakeFeature awake{settings, battery};
};

TEST(KeepAwakeDesktop, BothKindsTakeAnIdleBlockInhibitorAndAChangeOverlaps)
{
    QUILLON_REQUIRE_DESKTOP();
    // The helper must be on the private bus before the platform is made, so the assertions see a
    // logind to talk to.
    TestLogind logind;
    ASSERT_TRUE(logind.started);
    AwakePlatform desktop;
    {
        SleepAssertion assertion;
        ASSERT_TRUE(
            assertion.acquire(Kind::keepDisplayOn, QStringLiteral("Quillon is keeping this computer awake")));
        ASSERT_TRUE(logind.waitForLine("inhibit 1 idle block Quillon is keeping this computer awake"));
        // Changing the kind of a held assertion must open the new inhibitor before closing the old
        // one. With both kinds the logind sees "idle block"; only the why text differs.
        ASSERT_TRUE(assertion.acquire(Kind::allowDisplaySleep, QStringLiteral("why")));
        ASSERT_TRUE(logind.waitForLine("released 1"));
        // indexOf returns -1 when the line is missing, so the check above keeps the ordering check
        // below from passing on an absent line.
        const int opened = int(logind.lines.indexOf("inhibit 2 idle block why"));
        EXPECT_GE(opened, 0);
        EXPECT_LT(opened, logind.lines.indexOf("released 1")) << "the new one before the old one goes";
        assertion.release();
        EXPECT_TRUE(logind.waitForLine("released 2"));
    }
    // Runs over every line collected while the assertion lived, including its final release.
    for (const QString& line : logind.lines)
        EXPECT_FALSE(line.contains(" sleep ")) << "never a sleep inhibitor: " << line.toStdString();
}

/// Whether every cookie the inhibit services handed out was given back.
bool allGivenBack(const testing::Service& services)
{
    // filter matches "inhibit " anywhere in a line, so "uninhibit ..." lines come back too; the
    // startsWith check skips them. For "inhibit pm 1 Quillon|why", words[1] is "pm" and words[2]
    // is "1", so the pair needs "uninhibit pm 1". With no inhibit lines at all the result is true.
    for (const QString& line : services.lines.filter(QStringLiteral("inhibit "))) {
        if (!line.startsWith(QStringLiteral("inhibit ")))
            continue;
        const QStringList words = line.split(' ');
        if (!services.lines.contains(QStringLiteral("uninhibit %1 %2").arg(words[1], words[2])))
            return false;
    }
    return true;
}

TEST(KeepAwakeDesktop, TheDesktopsInhibitServicesHoldTheirKindAndAChangeOverlaps)
{
    QUILLON_REQUIRE_DESKTOP();
    // Owns the power-management, session and screen-saver inhibit names on the bus. The helper
    // numbers its cookies across all three services, so the first acquire gets 1, 2 and 3 and the
    // change gets 4 and 5.
    testing::Service services(QStringLiteral("quillon-test-inhibit"), {"pm", "gnome", "screensaver"});
    ASSERT_TRUE(services.started);
    AwakePlatform desktop; // no logind: the X server and the desktop's services
    const auto& inhibitors = desktop.assertions.desktopInhibitors();
    using Service = platform::linux_::DesktopInhibitors::Service;
    // The platform learns of the services asynchronously, so the test waits until all three are
    // known before acquiring.
    ASSERT_TRUE(waitFor([&] {
        return inhibitors.isPresent(Service::powerManagement) && inhibitors.isPresent(Service::gnomeSession) &&
               inhibitors.isPresent(Service::screenSaver);
    })) << "known from the bus's name list";
    const QString why = QStringLiteral("Quillon is keeping this computer awake");
    {
        SleepAssertion assertion;
        ASSERT_TRUE(assertion.acquire(Kind::keepDisplayOn, why));
        EXPECT_TRUE(services.waitForLine("inhibit pm 1 Quillon|" + why));
        // The trailing number is the flag field of the session inhibit: 12 while the display must
        // stay on, 4 after the change below.
        EXPECT_TRUE(services.waitForLine("inhibit gnome 2 app.quillon.Quillon|0|" + why + "|12"))
            << "suspend and idle";
        EXPECT_TRUE(services.waitForLine("inhibit screensaver 3 Quillon|" + why));

        // Moving to allowDisplaySleep re-asks the power manager and the session, getting cookies 4
        // and 5, and only drops the screen saver's cookie 3.
        ASSERT_TRUE(assertion.acquire(Kind::allowDisplaySleep, why));
        EXPECT_TRUE(services.waitForLine("uninhibit screensaver 3"));
        EXPECT_TRUE(waitFor([&] {
            // The short wait here is used only to collect more lines; its result is ignored. The
            // two uninhibit lines may arrive in either order, so the condition checks both in the
            // collected list.
            services.waitForLine("uninhibit", 50);
            return services.lines.contains("uninhibit pm 1") && services.lines.contains("uninhibit gnome 2");
        }));
        const QStringList& lines = services.lines;
        // indexOf with a regular expression gives the first matching line, so the new pm inhibit
        // (cookie 4) must be logged before cookie 1 is given back.
        EXPECT_LT(lines.indexOf(QRegularExpression("^inhibit pm 4 ")), lines.indexOf("uninhibit pm 1"))
            << "the new one before the old one goes";
        EXPECT_LT(lines.indexOf(QRegularExpression("^inhibit gnome 5 .*\\|4$")), lines.indexOf("uninhibit gnome 2"))
            << "suspend only while the display may sleep";
        EXPECT_EQ(lines.filter(QRegularExpression("^inhibit screensaver")).size(), 1)
            << "the screen saver is not asked while the display may sleep";
    }
    // The assertion's scope has closed, so cookies 4 and 5 must be given back too. Each poll
    // collects a little more output before checking the pairs.
    EXPECT_TRUE(waitFor([&] {
        services.waitForLine("uninhibit", 50);
        return allGivenBack(services);
    })) << services.lines.join('\n').toStdString();
}

TEST(KeepAwakeDesktop, ACookieThatComesAfterTheReleaseIsGivenBackAtOnce)
{
    QUILLON_REQUIRE_DESKTOP();
    testing::Service services(QStringLiteral("quillon-test-inhibit"), {"pm"});
    ASSERT_TRUE(services.started);
    // The service now answers each Inhibit only after 1500 ms. This lets the release below happen
    // before any cookie has arrived.
    ASSERT_TRUE(services.send("delay 1500"));
    AwakePlatform desktop;
    using Service = platform::linux_::DesktopInhibitors::Service;
    ASSERT_TRUE(waitFor([&] { return desktop.assertions.desktopInhibitors().isPresent(Service::powerManagement); }));
    SleepAssertion assertion;
    QElapsedTimer asking;
    asking.start();
    // Timing the acquire against 1000 ms, less than the delay, shows that acquire returns before
    // the service answers.
    ASSERT_TRUE(assertion.acquire(Kind::allowDisplaySleep, QStringLiteral("why")))
        << "the power manager alone is enough while the display may sleep";
    EXPECT_LT(asking.elapsed(), 1000) << "nobody waits for the desktop's answer";
    assertion.release();
    ASSERT_TRUE(services.waitForLine("inhibit pm 1 "));
    // Cookie 1 only arrives after the release. It must then be given back without any further
    // call.
    EXPECT_TRUE(services.waitForLine("uninhibit pm 1")) << services.lines.join('\n').toStdString();

    // Refusals and nonsense hold nothing and give nothing back.
    ASSERT_TRUE(services.send("delay 0"));
    // A pending D-Bus call has a watcher under the inhibitors object. When none is left, every
    // answer has been handled.
    const auto answered = [&] {
        return desktop.assertions.desktopInhibitors().findChildren<QDBusPendingCallWatcher*>().isEmpty();
    };
    QStringList refused;
    for (const char* answer : {"error", "malformed"}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(services.send(QStringLiteral("answer ") + answer));
        ASSERT_TRUE(assertion.acquire(Kind::allowDisplaySleep, QStringLiteral("why")));
        ASSERT_TRUE(services.waitForLine("inhibit pm "));
        // The third word of the just-read "inhibit pm N ..." line is the cookie the service would
        // have given, had it not refused or garbled the answer.
        refused << services.lines.last().section(' ', 2, 2);
        // Released once the answer is in: its call's watcher is gone then.
        ASSERT_TRUE(waitFor(answered));
        // Restores normal answers before the release, so the next round and the final acquire see
        // a working service.
        ASSERT_TRUE(services.send("answer cookie"));
        assertion.release();
    }
    // Whatever is given back goes out on the one connection before the next
    // Inhibit, so it would be told before that one.
    ASSERT_TRUE(assertion.acquire(Kind::allowDisplaySleep, QStringLiteral("why")));
    ASSERT_TRUE(services.waitForLine("inhibit pm "));
    // Any stray uninhibit for a refused cookie would have been sent before the last Inhibit, so it
    // would already be among the lines read by now.
    for (const QString& cookie : refused)
        EXPECT_FALSE(services.lines.contains("uninhibit pm " + cookie))
            << services.lines.join('\n').toStdString();
    assertion.release();
}

TEST(KeepAwakeDesktop, AnInhibitServiceThatStartsWhileHeldIsAsked)
{
    QUILLON_REQUIRE_DESKTOP();
    AwakePlatform desktop;
    SleepAssertion assertion;
    // The assertion is taken while no inhibit service is on the bus, so the later arrival must be
    // noticed and asked on its own.
    ASSERT_TRUE(assertion.acquire(Kind::keepDisplayOn, QStringLiteral("why")));
    testing::Service services(QStringLiteral("quillon-test-inhibit"), {"screensaver"});
    ASSERT_TRUE(services.started);
    EXPECT_TRUE(services.waitForLine("inhibit screensaver 1 Quillon|why"));
    // Restarted: its inhibitors went with it, so it is asked again.
    ASSERT_TRUE(services.send("drop screensaver"));
    ASSERT_TRUE(services.send("own screensaver"));
    EXPECT_TRUE(services.waitForLine("inhibit screensaver 2 Quillon|why"));
    assertion.release();
    EXPECT_TRUE(services.waitForLine("uninhibit screensaver 2"));
}

TEST(KeepAwakeDesktop, TheDisplayKindHoldsOffTheScreenSaver)
{
    QUILLON_REQUIRE_DESKTOP();
    AwakePlatform desktop; // no logind here: the X server alone
    auto x = platform::linux_::X11Connection::open();
    ASSERT_TRUE(x);
    const auto saverOn = [&] {
        // Queries the X screen-saver extension on the root window. A missing reply counts as off,
        // and the reply is freed with std::free because xcb allocates replies with malloc.
        auto cookie = xcb_screensaver_query_info(x->get(), x->root());
        auto* info = xcb_screensaver_query_info_reply(x->get(), cookie, nullptr);
        const bool on = info && info->state == XCB_SCREENSAVER_STATE_ON;
        std::free(info);
        return on;
    };
    // Sets a one-second saver timeout and cycle, so the two-second wait below would see the saver
    // start if nothing held it off.
    testing::run("xset", {"s", "1", "1"});
    {
        SleepAssertion assertion;
        ASSERT_TRUE(assertion.acquire(Kind::keepDisplayOn, QStringLiteral("why")));
        // A suspension leaves a saver that already runs on: one input first.
        xcb_force_screen_saver(x->get(), XCB_SCREEN_SAVER_RESET);
        x->flush();
        nothingHappensFor(2000, "the screen saver coming on past its one-second timeout");
        EXPECT_FALSE(saverOn()) << "the saver stays off past its timeout";
        // Without a logind only the screen-saver path can work, and it does not serve the
        // display-may-sleep kind. The failed change must leave the assertion holding its earlier
        // kind.
        EXPECT_FALSE(assertion.acquire(Kind::allowDisplaySleep, QStringLiteral("why")))
            << "without logind nothing keeps the computer awake while the display may sleep";
        EXPECT_EQ(assertion.kind(), Kind::keepDisplayOn);
    }
    EXPECT_TRUE(waitFor(saverOn)) << "released: the saver comes on";
    // Turns the saver off and resets it so later tests start with the screen awake.
    testing::run("xset", {"s", "off"});
    xcb_force_screen_saver(x->get(), XCB_SCREEN_SAVER_RESET);
    x->flush();
}

TEST(KeepAwakeDesktop, ARunningTriggerAppHoldsASessionNamingIt)
{
    QUILLON_REQUIRE_DESKTOP();
    QTemporaryDir data;
    // XDG_DATA_HOME points at a temporary directory holding one desktop entry. Its file name is
    // the trigger id, its Name gives the reason text, and its StartupWMClass matches the class the
    // test window gets.
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QDir().mkpath(data.path() + "/applications");
    QFile entry(data.path() + "/applications/awake-fixture.desktop");
    entry.open(QIODevice::WriteOnly);
    entry.write("[Desktop Entry]\nType=Application\nName=Awake Fixture\nExec=quillon-test-window\n"
                "StartupWMClass=AwakeFixture\n");
    entry.close();
    {
        // The real workspace; the assertions and the clock from the fakes.
        struct TriggerPlatform final : fakes::ForwardingPlatform {
            // Only the workspace and the app directory are real here. Power assertions still come
            // from the fake, which is why the end check reads the fake's held list.
            platform::Workspace& workspace() override { return workspaceImpl; }
            platform::AppDirectory& appDirectory() override { return directory; }
            platform::linux_::XdgAppDirectory directory;
            // Declared after directory, so the directory is already built when the workspace is
            // given it.
            platform::linux_::X11Workspace workspaceImpl{platform::linux_::X11Connection::open(), directory};
        } desktop;
        AwakeRig rig(desktop);
        rig.settings.setAwakeTriggerApps({QStringLiteral("awake-fixture")});
        rig.reconcile();
        EXPECT_FALSE(rig.awake.isActive());
        // The class argument gives the window the instance name "awakefixture" and the class
        // "AwakeFixture", which matches the entry's StartupWMClass.
        testing::TestWindows app({"--class", "awakefixture,AwakeFixture", "--title", "work"});
        EXPECT_TRUE(rig.heldWhile(true));
        EXPECT_TRUE(rig.awake.startedByTrigger());
        EXPECT_EQ(rig.awake.activeTriggerReason(), QStringLiteral("Awake Fixture is running"));
        app.process().terminate();
        EXPECT_TRUE(rig.heldWhile(false));
        // When the trigger's session ends, the fake must hold no power assertion at all.
        EXPECT_TRUE(desktop.fake.powerAssertionsImpl.held.empty());
    }
    // The platform and its app directory have been destroyed by this point, so the old value is
    // restored only after nothing reads the variable any more.
    qputenv("XDG_DATA_HOME", savedDataHome);
}

TEST(KeepAwakeDesktop, AnExternalMonitorHoldsASession)
{
    QUILLON_REQUIRE_DESKTOP();
    struct MonitorPlatform final : fakes::ForwardingPlatform {
        platform::Displays& displays() override { return displaysImpl; }
        platform::linux_::QtDisplays displaysImpl;
    } desktop;
    AwakeRig rig(desktop);
    Settings& settings = rig.settings;
    AwakeFeature& awake = rig.awake;
    // A laptop panel over the left half of the screen, then a second monitor.
    testing::run("xrandr", {"--setmonitor", "eDP-1", "960/254x1080/286+0+0", "screen"});
    settings.setAwakeOnExternalDisplay(true);
    EXPECT_TRUE(waitFor([&] {
        const auto screens = desktop.displaysImpl.screens();
        return screens.size() == 1 && screens.front().builtIn;
    }));
    rig.reconcile();
    EXPECT_FALSE(awake.isActive()) << "the built-in panel alone starts nothing";
    // A second monitor on the right half, with no output, counts as external and should start a
    // session with the external-display reason.
    testing::run("xrandr", {"--setmonitor", "HDMI-1", "960/254x1080/286+960+0", "none"});
    EXPECT_TRUE(rig.heldWhile(true));
    EXPECT_EQ(awake.activeTriggerReason(), QStringLiteral("an external display is connected"));
    testing::run("xrandr", {"--delmonitor", "HDMI-1"});
    EXPECT_TRUE(rig.heldWhile(false));
    // Deletes the panel monitor as well, so the X screen is as it was before the test.
    testing::run("xrandr", {"--delmonitor", "eDP-1"});
}

TEST(KeepAwakeDesktop, AnExternalDriveMountedHoldsASession)
{
    QUILLON_REQUIRE_DESKTOP();
    testing::Service udisks(QStringLiteral("quillon-test-udisks"));
    ASSERT_TRUE(udisks.started);
    // Mounted before anyone watched: learnt from the first question.
    ASSERT_TRUE(udisks.send(QStringLiteral("add sda1 1 0")));
    ASSERT_TRUE(udisks.send(QStringLiteral("mount sda1 /")));
    struct VolumePlatform final : fakes::ForwardingPlatform {
        platform::Volumes& volumes() override { return volumesImpl; }
        platform::linux_::UDisksVolumes volumesImpl;
    } desktop;
    int notices = 0;
    // Counts change notices so the test can check they fire when the external drive mounts.
    desktop.volumesImpl.addChangeHandler([&] { ++notices; });
    EXPECT_TRUE(waitFor([&] { return desktop.volumesImpl.mounted().size() == 1; }));
    const auto root = desktop.volumesImpl.mounted();
    ASSERT_EQ(root.size(), 1u);
    EXPECT_EQ(root.front().mountPoint, QStringLiteral("/")) << "the closing NUL is not part of the path";
    EXPECT_EQ(root.front().internal, true);

    AwakeRig rig(desktop);
    Settings& settings = rig.settings;
    AwakeFeature& awake = rig.awake;
    settings.setAwakeOnDriveMounted(true);
    rig.reconcile();
    EXPECT_FALSE(awake.isActive()) << "the system's own disk starts nothing";

    ASSERT_TRUE(udisks.send(QStringLiteral("add sdc1 0 1")));
    ASSERT_TRUE(udisks.send(QStringLiteral("mount sdc1 /run/media/recovery")));
    // Waiting for two mounts shows the hidden one is seen, so its not starting a session is a real
    // decision and not a late update.
    EXPECT_TRUE(waitFor([&] { return desktop.volumesImpl.mounted().size() == 2; }));
    rig.reconcile();
    EXPECT_FALSE(awake.isActive()) << "a hidden filesystem starts nothing";

    const int before = notices;
    ASSERT_TRUE(udisks.send(QStringLiteral("add sdb1 0 0")));
    ASSERT_TRUE(udisks.send(QStringLiteral("mount sdb1 /run/media/backup")));
    EXPECT_TRUE(rig.heldWhile(true));
    EXPECT_GT(notices, before);
    EXPECT_EQ(awake.activeTriggerReason(), QStringLiteral("an external drive is mounted"));
    ASSERT_TRUE(udisks.send(QStringLiteral("unmount sdb1")));
    EXPECT_TRUE(rig.heldWhile(false));

    // Mounting again re-arms the trigger, so the removal below is tested while the drive is
    // mounted.
    ASSERT_TRUE(udisks.send(QStringLiteral("mount sdb1 /run/media/backup")));
    EXPECT_TRUE(rig.heldWhile(true));
    ASSERT_TRUE(udisks.send(QStringLiteral("remove sdb1")));
    EXPECT_TRUE(rig.heldWhile(false)) << "a drive pulled out while mounted";
}

// The real binary, logging, once its settings window is up: no tray runs
// here, so the window opens at launch, and a leader held while it takes the
// focus would be cut short.
void startForChords(testing::QuillonRun& quillon)
{
    // ASSERT in a void helper only returns from the helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test too.
    ASSERT_TRUE(quillon.start());
    ASSERT_TRUE(waitFor([&] { return quillon.log().contains("Feature Notch: ON"); }))
        << quillon.log().toStdString();
    ASSERT_TRUE(quillon.waitForSettingsWindow());
}

// Turns on logging in the launched binary, which startForChords needs for its "Feature Notch: ON"
// log line.
const QByteArray loggingSettings = R"({"diagnostics.logging": {"type": "bool", "value": true}})";

TEST(KeepAwakeDesktop, TheChordInTheRealBinaryHoldsOneIdleInhibitor)
{
    QUILLON_REQUIRE_DESKTOP();
    TestLogind logind;
    ASSERT_TRUE(logind.started);
    QTemporaryDir home;
    testing::QuillonRun quillon(home, loggingSettings);
    ASSERT_NO_FATAL_FAILURE(startForChords(quillon));
    // X key codes of the physical keys (evdev code + 8).
    constexpr uint8_t xRightCtrl = 105, xRightAlt = 108, xA = 38;
    // The macro is a string literal, so the path is joined at compile time, giving
    // ".../config/Quillon/<app id>.json".
    const QString settingsFile = home.path() + "/config/Quillon/" QUILLON_APP_ID ".json";
    testing::Typist typist;
    const auto chord = [&] {
        // The optional lets the leader keys be pressed inside holdLeader's callback while the held
        // keys live past it, until A is tapped and the lambda ends.
        std::optional<testing::HeldKeys> leader;
        ASSERT_TRUE(quillon.holdLeader("feature", [&] {
            leader.emplace(typist, std::vector<uint8_t>{xRightCtrl, xRightAlt});
        })) << quillon.log().toStdString();
        typist.tap(xA);
    };
    chord();
    ASSERT_TRUE(logind.waitForLine("inhibit 1 idle block Quillon is keeping this computer awake"))
        << logind.lines.join('\n').toStdString() << "\n" << quillon.log().toStdString();
    EXPECT_TRUE(waitFor([&] { return testing::storedBool(settingsFile, "awake.isEnabled") == true; }));
    chord();
    EXPECT_TRUE(logind.waitForLine("released 1")) << logind.lines.join('\n').toStdString();
    EXPECT_TRUE(waitFor([&] { return testing::storedBool(settingsFile, "awake.isEnabled") == false; }));
    // The logind helper logs "released" and not "uninhibit", so this filter counts inhibits alone.
    // Two chords must give one inhibit and one release.
    EXPECT_EQ(logind.lines.filter("inhibit ").size(), 1) << "exactly one inhibitor";
}

// The feature chord fires whichever other Alt is down too: left Alt, then
// right Ctrl and right Alt (what xdotool's keydown of the right keys sends),
// then A flips keep-awake, every time; also where right Alt is AltGr.
TEST(KeepAwakeDesktop, TheChordWithLeftAltAlsoDownFlipsItEveryTime)
{
    QUILLON_REQUIRE_DESKTOP();
    // X key codes of the physical keys (evdev code + 8).
    constexpr uint8_t xLeftAlt = 64, xRightCtrl = 105, xRightAlt = 108, xA = 38;
    // Runs once with the default layout and once with right Alt as AltGr. Each pass has its own
    // logind, home and binary, so keep-awake starts off each time.
    for (const QString& option : {QString(), QStringLiteral("lv3:ralt_switch")}) {
        SCOPED_TRACE(option.isEmpty() ? "right Alt as Alt" : "right Alt as AltGr");
        std::optional<testing::KeyboardOptions> layout;
        if (!option.isEmpty())
            layout.emplace(option);
        TestLogind logind;
        ASSERT_TRUE(logind.started);
        QTemporaryDir home;
        testing::QuillonRun quillon(home, loggingSettings);
        ASSERT_NO_FATAL_FAILURE(startForChords(quillon));
        const QString settingsFile = home.path() + "/config/Quillon/" QUILLON_APP_ID ".json";
        testing::Typist typist;
        const int rounds = 5;
        int flipped = 0;
        for (int round = 1; round <= rounds; ++round) {
            {
                std::optional<testing::HeldKeys> held;
                ASSERT_TRUE(quillon.holdLeader("feature", [&] {
                    held.emplace(typist, std::vector<uint8_t>{xLeftAlt, xRightCtrl, xRightAlt});
                })) << quillon.log().toStdString();
                typist.tap(xA);
            }
            // Starting from off, odd rounds should turn keep-awake on and even rounds turn it off
            // again.
            const bool on = round % 2 == 1;
            const bool flips =
                waitFor([&] { return testing::storedBool(settingsFile, "awake.isEnabled") == on; });
            EXPECT_TRUE(flips) << "round " << round << "\n" << quillon.log().toStdString();
            flipped += flips;
            // After one missed flip the expected value for later rounds would be off by one, so
            // the loop stops there.
            if (!flips)
                break;
        }
        // Prints the count of successful flips next to the test results.
        std::cout << "keep-awake flipped by left Alt + right Ctrl + right Alt + A"
                  << (option.isEmpty() ? "" : " (AltGr)") << ": " << flipped << " of " << rounds << std::endl;
    }
}

} // namespace
} // namespace quillon
