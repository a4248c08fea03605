// The sweep and auto-quit over the real workspace, windows and window events
// of the virtual desktop, with the manual clock; and the sweep in the real
// binary.

#include "common/Desktop.h"
#include "common/QuillonRun.h"
#include "common/TestWindows.h"
#include "common/TrayHost.h"
#include "fakes/ForwardingPlatform.h"
#include "features/autoquit/AutoQuitFeature.h"
#include "features/sweep/SweepEngine.h"
#include "linux/Ewmh.h"
#include "linux/X11Spaces.h"
#include "linux/X11WindowControl.h"
#include "linux/X11WindowEvents.h"
#include "linux/X11WindowServer.h"
#include "linux/X11Workspace.h"
#include "linux/XdgAppDirectory.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"
#include "support/Log.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::linux_::X11Connection;
using testing::TestWindows;
using testing::waitFor;

// Passed to each TestWindows fixture, and kept in step with writeEntries: "Sweep Fixture" with its
// space removed gives "SweepFixture", the second class name here.
const QStringList kSweepFixture{"--class", "sweepfixture,SweepFixture"};
const QStringList kOtherFixture{"--class", "otherfixture,OtherFixture"};

// Writes one .desktop file for each of the three fixtures under dataHome/applications. The id
// becomes the file name and Name is stored as written. StartupWMClass is the name without spaces,
// so "dock-fixture" gets Name=Dock Fixture and StartupWMClass=DockFixture. Failures to open or
// write are not checked.
void writeEntries(const QString& dataHome)
{
    // mkpath makes the whole folder chain; without it each open below would fail on a fresh
    // temporary folder.
    QDir().mkpath(dataHome + "/applications");
    const std::pair<const char*, const char*> entries[] = {{"sweep-fixture", "Sweep Fixture"},
                                                           {"other-fixture", "Other Fixture"},
                                                           {"dock-fixture", "Dock Fixture"}};
    for (const auto& [id, name] : entries) {
        QFile file(dataHome + "/applications/" + id + ".desktop");
        file.open(QIODevice::WriteOnly);
        // QString(name) copies the name because remove() changes the string it is called on.
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=quillon-test-window\n"
                                  "StartupWMClass=%2\n")
                       .arg(name, QString(name).remove(' '))
                       .toUtf8());
    }
}

/// The real X11 windows, events and workspace; the rest (clock, background
/// queue) from the fakes, so the test decides when time passes.
class SweepPlatform final : public fakes::ForwardingPlatform {
public:
    platform::WindowServer& windowServer() override { return server; }
    platform::WindowControl& windowControl() override { return control; }
    platform::WindowEvents& windowEvents() override { return events; }
    platform::Spaces& spaces() override { return spacesImpl; }
    platform::Workspace& workspace() override { return workspaceImpl; }
    platform::AppDirectory& appDirectory() override { return directory; }

    // Each X11 part opens a connection of its own rather than sharing one.
    platform::linux_::X11WindowServer server{X11Connection::open()};
    platform::linux_::X11WindowControl control{X11Connection::open()};
    platform::linux_::X11WindowEvents events{X11Connection::open()};
    platform::linux_::X11Spaces spacesImpl{X11Connection::open()};
    platform::linux_::XdgAppDirectory directory;
    // Declared after directory, and members are built in declaration order, so the workspace gets
    // a reference to an app directory that already exists; swapping the two lines would hand it an
    // unbuilt object.
    platform::linux_::X11Workspace workspaceImpl{X11Connection::open(), directory};
};

class SweepDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUILLON_REQUIRE_DESKTOP();
        // The previous value is kept so TearDown can restore it. The temporary folder is set and
        // filled before the platform is made.
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        writeEntries(m_data.path());
        desktop = std::make_unique<SweepPlatform>();
        settings = std::make_unique<Settings>(desktop->fake.defaults, QStringLiteral("app.quillon.Quillon"));
        // A quit delay of 0.2 s, the same amount runCheck advances the manual clock; changing one
        // without the other breaks every check.
        settings->setQuitDelay(0.2);
        // A global switch, so TearDown turns it off again.
        Log::isDebugEnabled = true;
    }
    // Settings is reset before the platform because it was built from the platform's fake
    // defaults; the environment is restored last.
    void TearDown() override
    {
        Log::isDebugEnabled = false;
        settings.reset();
        desktop.reset();
        qputenv("XDG_DATA_HOME", m_savedDataHome);
    }

    platform::Workspace& workspace() { return desktop->workspaceImpl; }
    // True once the workspace knows an app with this pid and its regular flag equals `regular`. It
    // is false if the app never shows up or the flag never reaches that value before waitFor gives
    // up.
    bool regularApp(int32_t pid, bool regular)
    {
        return waitFor([&] {
            const auto app = workspace().app(pid);
            return app && app->regular == regular;
        });
    }
    std::size_t windowCount(int32_t pid)
    {
        // A failed query (nullopt) counts as zero windows, the same as a closed window.
        return desktop->control.windows(pid).value_or(std::vector<platform::WindowId>{}).size();
    }
    /// Waits for the sweep's check to be scheduled, then lets its delay pass.
    bool runCheck()
    {
        // A pending item on the fake queue is taken as the sweep's scheduled check. Nothing runs
        // until the clock is advanced.
        if (!waitFor([&] { return desktop->fake.queue.pendingCount() > 0; }))
            return false;
        desktop->fake.queue.advance(0.2);
        return true;
    }
    ::testing::AssertionResult checked(const QString& line)
    {
        if (waitFor([&] { return desktop->fake.log.contains(line); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << sweepLog();
    }
    std::string sweepLog() const
    {
        std::string text = "the sweep's log:";
        // One indented line per logged message, in the order logged.
        for (const auto& logged : desktop->fake.log.lines)
            text += "\n  " + logged.message.toStdString();
        return text;
    }
    void close(const TestWindows& windows)
    {
        // Uses the fixture's own connection and only the first of the app's windows; the flush
        // sends the request before the caller starts waiting.
        platform::linux_::Ewmh ewmh(*m_x);
        ewmh.close(windows.ids.front());
        m_x->flush();
    }
    /// Takes a watched app with a window and a tray icon (once it printed
    /// `trayLine`) through the close of its window, up to the sweep's check.
    void closeToTheTray(TestWindows& app, SweepEngine& sweep, const QString& trayLine)
    {
        ASSERT_TRUE(app.waitForLine(trayLine));
        ASSERT_TRUE(waitFor([&] { return sweep.isWatching(app.pid()); })) << sweepLog();
        // The first check runs while the ordinary window is still open.
        ASSERT_TRUE(runCheck()) << sweepLog();
        EXPECT_TRUE(regularApp(app.pid(), true)) << "an ordinary window is open";

        close(app);
        ASSERT_TRUE(waitFor([&] { return windowCount(app.pid()) == 0; }));
        // Once the window is gone, the workspace must count the app as no longer regular, because
        // only its tray icon is left.
        ASSERT_TRUE(regularApp(app.pid(), false)) << "only its tray icon is left";
        // The second check is the one that decides whether the app is kept or ended.
        ASSERT_TRUE(runCheck()) << sweepLog();
    }
    /// Nothing that should not happen happened within a moment.
    static void linger() { testing::nothingHappensFor(500, "an app that stays being ended"); }

    std::unique_ptr<SweepPlatform> desktop;
    std::unique_ptr<Settings> settings;
    // A connection kept for the whole test, used by close() and the tray tests.
    std::unique_ptr<X11Connection> m_x = X11Connection::open();

private:
    // Removed with its contents when the fixture is destroyed, after TearDown has restored
    // XDG_DATA_HOME.
    QTemporaryDir m_data;
    QByteArray m_savedDataHome;
};

TEST_F(SweepDesktop, ClosingTheLastWindowEndsTheAppBySignal)
{
    SweepEngine sweep(*settings);
    sweep.activate();
    TestWindows app(kSweepFixture + QStringList{"--stay", "--title", "doc"});
    ASSERT_TRUE(waitFor([&] { return sweep.isWatching(app.pid()); }));
    ASSERT_TRUE(runCheck());
    // The first check, with the window open, must have logged this line before the window is
    // closed.
    ASSERT_TRUE(checked("Check Sweep Fixture: ax=1"));

    close(app);
    ASSERT_TRUE(waitFor([&] { return windowCount(app.pid()) == 0; }));
    // The check after the last window closed is the one that ends the app.
    ASSERT_TRUE(runCheck());
    ASSERT_TRUE(waitFor([&] { return app.finished(); }));
    // The fixture did not exit on its own: QProcess reports a signal death as a crash, with
    // SIGTERM as the exit code the test reads.
    EXPECT_EQ(app.process().exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(app.process().exitCode(), SIGTERM);
    EXPECT_TRUE(desktop->fake.log.contains("Quitting Sweep Fixture (sweep-fixture)"));
}

TEST_F(SweepDesktop, AnAppWhoseOnlyWindowIsMinimisedStays)
{
    SweepEngine sweep(*settings);
    sweep.activate();
    TestWindows app(kSweepFixture + QStringList{"--stay", "--title", "doc"});
    ASSERT_TRUE(waitFor([&] { return sweep.isWatching(app.pid()); }));
    ASSERT_TRUE(runCheck());
    // Hides the app's only window through the real workspace, then waits for the workspace to
    // report it hidden.
    ASSERT_TRUE(workspace().hide(app.pid()));
    ASSERT_TRUE(waitFor([&] { return workspace().app(app.pid())->hidden; }));
    // Five seconds is many times the 0.2 s delay, so any check that was due has run.
    desktop->fake.queue.advance(5);
    linger();
    EXPECT_FALSE(app.finished());
    // Still one window: the sweep did not even ask it to close.
    EXPECT_EQ(windowCount(app.pid()), 1u) << "not even asked to close";
}

TEST_F(SweepDesktop, AnAppWithOnlyADockWindowIsNeverWatched)
{
    SweepEngine sweep(*settings);
    sweep.activate();
    TestWindows dock({"--class", "dockfixture,DockFixture", "--type", "dock", "--title", "panel"});
    ASSERT_TRUE(waitFor([&] { return workspace().app(dock.pid()).has_value(); }));
    // Expected to resolve, through its DockFixture class, to the dock-fixture entry written in
    // SetUp.
    EXPECT_EQ(workspace().app(dock.pid())->appId, "dock-fixture") << "its entry is shown in menus";
    EXPECT_FALSE(workspace().app(dock.pid())->regular);
    // The watch list is synced directly, so the test need not wait for an event before asking.
    sweep.syncWatchList();
    EXPECT_FALSE(sweep.isWatching(dock.pid()));
}

TEST_F(SweepDesktop, AnAppGoneToTheTrayStaysOnlyWhileSelfBackgroundedAppsAreKept)
{
    QProcess watcher;
    watcher.start(QStringLiteral(QUILLON_TEST_BIN_DIR "/quillon-test-snwatcher"));
    // Each readLine consumes a line, so earlier output is skipped until the watcher prints
    // "ready".
    ASSERT_TRUE(waitFor([&] { return watcher.canReadLine() && watcher.readLine().trimmed() == "ready"; }));
    // The kept case runs first. Each round builds its own engine and fixture, and both are
    // destroyed at the end of the round.
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        settings->setKeepSelfBackgroundedApps(keep);
        SweepEngine sweep(*settings);
        sweep.activate();
        TestWindows app(kSweepFixture + QStringList{"--tray", "--title", "doc"});
        ASSERT_NO_FATAL_FAILURE(closeToTheTray(app, sweep, "tray registered"));
        if (keep) {
            linger();
            EXPECT_FALSE(app.finished());
        } else {
            EXPECT_TRUE(waitFor([&] { return app.finished(); }));
        }
    }
    // Closing its input lets the watcher end; the test waits up to 3 s.
    watcher.closeWriteChannel();
    watcher.waitForFinished(3000);
}

// trayer owns the tray with a hidden window and embeds icons in its panel, a
// window of its own some levels down: an app docked there has gone to the
// tray, whether its icon declares a pid or only the X server knows it, and it
// stays so while the tray host quits and another one starts.
TEST_F(SweepDesktop, AnAppDockedInTheXEmbedTrayIsKeptWhileTheTrayHostRestarts)
{
    // Held by pointer so the host can be destroyed and another started partway through each case.
    auto tray = std::make_unique<testing::TrayHost>(*m_x);
    if (!tray->started)
        GTEST_SKIP() << "trayer is missing (run scripts/install-deps) or another tray host runs";
    settings->setKeepSelfBackgroundedApps(true);
    // The second case starts the fixture with "--net-pid 0" so its window declares no pid.
    const std::pair<const char*, QStringList> cases[] = {{"pid declared", {}},
                                                         {"no _NET_WM_PID", {"--net-pid", "0"}}};
    for (const auto& [name, extra] : cases) {
        SCOPED_TRACE(name);
        SweepEngine sweep(*settings);
        sweep.activate();
        TestWindows app(kSweepFixture + extra + QStringList{"--xembed", "--title", "doc"});
        ASSERT_NO_FATAL_FAILURE(closeToTheTray(app, sweep, "xembed docked"));
        ASSERT_TRUE(checked(QStringLiteral("Check Sweep Fixture: ax=0")));
        EXPECT_FALSE(desktop->fake.log.contains(QStringLiteral("Quitting Sweep Fixture")));

        // The old host's pid is taken before the host is destroyed, to see it leave the workspace.
        const qint64 oldHost = tray->process.processId();
        tray.reset();
        ASSERT_TRUE(
            waitFor([&] { return testing::selectionOwner(*m_x, "_NET_SYSTEM_TRAY_S0") == XCB_NONE; }));
        ASSERT_TRUE(waitFor([&] { return !workspace().app(int32_t(oldHost)); }));
        EXPECT_FALSE(workspace().app(app.pid())->regular) << "no host: its icon waits to dock again";
        tray = std::make_unique<testing::TrayHost>(*m_x);
        ASSERT_TRUE(tray->started);
        // The earlier "xembed docked" line is cleared so the wait sees the docking into the new
        // host.
        app.lines.clear();
        ASSERT_TRUE(app.waitForLine("xembed docked"));
        EXPECT_FALSE(workspace().app(app.pid())->regular);
        linger();
        EXPECT_FALSE(app.finished());
        EXPECT_FALSE(desktop->fake.log.contains(QStringLiteral("Quitting Sweep Fixture")));
    }
}

TEST_F(SweepDesktop, AutoQuitEndsAListedAppLeftInTheBackground)
{
    // One minute, so 30 s is half the time, 120 s is well past it, and 60 s is exactly it.
    settings->setAutoQuitMinutes(1);
    settings->setAutoQuitApps({QStringLiteral("sweep-fixture")});
    AutoQuitFeature autoQuit(*settings);
    autoQuit.activate();
    TestWindows listed(kSweepFixture + QStringList{"--title", "listed"});
    TestWindows other(kOtherFixture + QStringList{"--title", "other"});
    // True when the workspace's frontmost app has this fixture's pid; false if there is no
    // frontmost app.
    const auto inFront = [&](const TestWindows& app) {
        const auto front = workspace().frontmostApp();
        return front && front->pid == app.pid();
    };
    // The window manager gives the focus to the newest window as it is done
    // with it; asked earlier, an activation would be undone by that.
    ASSERT_TRUE(waitFor([&] { return workspace().app(listed.pid()) && inFront(other); }));

    // Back to the front within the minute: it stays.
    ASSERT_TRUE(workspace().activate(listed.pid()));
    ASSERT_TRUE(waitFor([&] { return inFront(listed); }));
    ASSERT_TRUE(workspace().activate(other.pid()));
    ASSERT_TRUE(waitFor([&] { return autoQuit.isArmed(listed.pid()); }));
    // Half the minute passes while armed. Bringing the app back must then disarm it before the 120
    // s below.
    desktop->fake.queue.advance(30);
    ASSERT_TRUE(workspace().activate(listed.pid()));
    ASSERT_TRUE(waitFor([&] { return !autoQuit.isArmed(listed.pid()); }));
    desktop->fake.queue.advance(120);
    linger();
    EXPECT_FALSE(listed.finished());

    // Left in the background: a minute later it is gone.
    ASSERT_TRUE(workspace().activate(other.pid()));
    ASSERT_TRUE(waitFor([&] { return autoQuit.isArmed(listed.pid()); }));
    // Exactly the minute passes with the app in the background, and it must end.
    desktop->fake.queue.advance(60);
    EXPECT_TRUE(waitFor([&] { return listed.finished(); }));
    EXPECT_FALSE(other.finished());
}

TEST(SweepInstance, TheRealBinaryQuitsAnAppWhoseLastWindowClosed)
{
    QUILLON_REQUIRE_DESKTOP();
    QTemporaryDir home;
    // The desktop entries go under the run's home, in its data folder.
    writeEntries(home.path() + "/data");
    // Settings in the store's typed form: the sweep is on with the same 0.2 s delay as the fixture
    // tests, and logging is on so the log can be read.
    testing::QuillonRun quillon(home, QByteArray(R"({"sweep.isEnabled": {"type": "bool", "value": true},
        "sweep.delay": {"type": "double", "value": 0.2},
        "diagnostics.logging": {"type": "bool", "value": true}})"));
    ASSERT_TRUE(quillon.start());
    TestWindows app(kSweepFixture + QStringList{"--stay", "--title", "doc"});
    // The first check's line shows the real binary is watching the window before it is closed.
    ASSERT_TRUE(waitFor([&] { return quillon.log().contains("Check Sweep Fixture: ax=1"); }))
        << quillon.log().toStdString();
    // A connection of its own, separate from the one the running binary uses.
    auto x = X11Connection::open();
    platform::linux_::Ewmh(*x).close(app.ids.front());
    x->flush();
    EXPECT_TRUE(waitFor([&] { return app.finished(); })) << quillon.log().toStdString();
    EXPECT_TRUE(quillon.log().contains("Quitting Sweep Fixture (sweep-fixture)"));
}

// CopyQ, a program nobody here wrote, lives in trayer's panel: its main
// window closed, the real binary's sweep leaves it running.
TEST(SweepInstance, TheRealBinaryKeepsCopyQInTheTrayWhenItsWindowCloses)
{
    QUILLON_REQUIRE_DESKTOP();
    const QString copyq = QStandardPaths::findExecutable(QStringLiteral("copyq"));
    auto x = X11Connection::open();
    testing::TrayHost tray(*x);
    // Both are checked after the host was tried, so a skip still names either cause.
    if (copyq.isEmpty() || !tray.started)
        GTEST_SKIP() << "copyq or trayer is missing (run scripts/install-deps), or another tray host runs";
    QTemporaryDir home;
    testing::QuillonRun quillon(home, QByteArray(R"({"sweep.isEnabled": {"type": "bool", "value": true},
        "sweep.delay": {"type": "double", "value": 0.2},
        "diagnostics.logging": {"type": "bool", "value": true}})"));
    ASSERT_TRUE(quillon.start());
    // Waits for any sweep line in the log before CopyQ starts.
    ASSERT_TRUE(waitFor([&] { return quillon.log().contains("Sweep"); })) << quillon.log().toStdString();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // CopyQ's configuration and data go into the temporary home, away from the user's own.
    env.insert("XDG_CONFIG_HOME", home.path() + "/copyq-config");
    env.insert("XDG_DATA_HOME", home.path() + "/copyq-data");
    QProcess server;
    server.setProcessEnvironment(env);
    server.start(copyq, {});
    ASSERT_TRUE(server.waitForStarted(5000));
    platform::linux_::Ewmh ewmh(*x);
    // Its main window, asked for by its own command line once the server listens.
    const auto mainWindow = [&]() -> std::optional<xcb_window_t> {
        const auto clients = ewmh.clientList(false).value_or(std::vector<xcb_window_t>{});
        for (const auto& info :
             ewmh.clients(clients, platform::linux_::ClientInfo::Pid | platform::linux_::ClientInfo::Type)) {
            if (info.pid == int32_t(server.processId()) &&
                ewmh.kind(info).value_or(platform::WindowKind::standard) == platform::WindowKind::standard)
                return info.window;
        }
        return std::nullopt;
    };
    // Each try without a main window runs "copyq show" once, with up to 5 s to finish, and then
    // looks again.
    ASSERT_TRUE(waitFor([&] {
        if (mainWindow())
            return true;
        QProcess show;
        show.setProcessEnvironment(env);
        show.start(copyq, {"show"});
        show.waitForFinished(5000);
        return mainWindow().has_value();
    })) << quillon.log().toStdString();
    ewmh.close(*mainWindow());
    x->flush();
    ASSERT_TRUE(waitFor([&] { return !mainWindow(); }));
    // 2.5 s covers the 0.2 s delay plus the quit's grace.
    testing::nothingHappensFor(2500, "the sweep quitting CopyQ after its delay and the quit's grace");
    EXPECT_EQ(server.state(), QProcess::Running) << quillon.log().toStdString();
    EXPECT_FALSE(quillon.log().contains("Quitting CopyQ")) << quillon.log().toStdString();
    // The server is terminated by the test so it does not outlive it.
    server.terminate();
    server.waitForFinished(5000);
}

} // namespace
} // namespace quillon
