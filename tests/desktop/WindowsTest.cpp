// The window, workspace and application layer against openbox on the
// virtual desktop, with windows of our own test program.
#include "common/Desktop.h"
#include "common/TestWindows.h"
#include "linux/Ewmh.h"
#include "linux/LinuxPlatform.h"
#include "support/FileLog.h"
#include "windows/WindowActivator.h"
#include "windows/WindowCensus.h"
#include "windows/WindowList.h"
#include "windows/WindowObserver.h"
#include "windows/WindowSpaces.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace quillon;
using platform::linux_::Ewmh;
using platform::linux_::X11Connection;
using quillon::testing::TestWindows;
using quillon::testing::waitFor;

namespace {

// Fixture for the window tests. It points XDG_DATA_HOME at a temporary directory holding one
// desktop entry, installs a LinuxPlatform as the platform, and opens a separate X connection with
// an Ewmh reader so the tests can check the window manager's own view against what the platform
// reports.
class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUILLON_REQUIRE_DESKTOP();
        // Kept so TearDown can put the caller's data home back once the test is over.
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        // Like Debian's xterm (app id debian-xterm, windows saying XTerm): the
        // entry's name matches neither the window class nor the program.
        QDir().mkpath(m_data.path() + "/applications");
        // The file's base name is the app id the first test expects, and Name is the app name it
        // expects, although the test windows' class and program name match neither.
        QFile entry(m_data.path() + "/applications/quillon-fixture-tool.desktop");
        entry.open(QIODevice::WriteOnly);
        entry.write("[Desktop Entry]\nType=Application\nName=Fixture Tool\nIcon=utilities-terminal\n"
                    "Exec=quillon-test-window --title Tool\nNoDisplay=true\n");
        entry.close();
        // The data home and its entry are in place before the platform is made, so whatever the
        // platform reads from the applications directory includes the fixture entry.
        m_platform = std::make_unique<platform::linux_::LinuxPlatform>();
        platform::setPlatform(m_platform.get());
        // A connection of the test's own, apart from the platform's, used to read and write root
        // properties directly.
        m_x = X11Connection::open();
        m_ewmh = std::make_unique<Ewmh>(*m_x);
    }
    void TearDown() override
    {
        // The platform goes first, while the temporary data home still exists; the directory
        // itself is removed when the fixture is destroyed after TearDown.
        m_platform.reset();
        qputenv("XDG_DATA_HOME", m_savedDataHome);
    }

    // Ids the window manager lists as clients; an unreadable list gives an empty vector, so
    // managed() then fails for any non-empty set of windows.
    std::vector<platform::WindowId> clients()
    {
        return m_ewmh->clientList(false).value_or(std::vector<uint32_t>{});
    }
    // True only when every id of `windows` is in the client list; for a set with no ids,
    // std::all_of makes it true at once.
    bool managed(const TestWindows& windows)
    {
        const auto list = clients();
        return std::all_of(windows.ids.begin(), windows.ids.end(), [&](platform::WindowId id) {
            return std::find(list.begin(), list.end(), id) != list.end();
        });
    }
    // Linear scan of the full window list for `id`; nullopt when the list cannot be read or does
    // not hold that window.
    std::optional<platform::WindowEntry> entry(platform::WindowId id)
    {
        for (const auto& e :
             windowList(WindowListOption::all).value_or(std::vector<platform::WindowEntry>{})) {
            if (e.id == id)
                return e;
        }
        return std::nullopt;
    }
    // The root's _NET_ACTIVE_WINDOW, or 0 when the property is missing, which equals no test
    // window's id.
    uint32_t activeWindow() { return m_ewmh->windowValue(m_x->root(), "_NET_ACTIVE_WINDOW").value_or(0); }

    std::unique_ptr<platform::linux_::LinuxPlatform> m_platform;
    std::unique_ptr<X11Connection> m_x;
    std::unique_ptr<Ewmh> m_ewmh;

private:
    QTemporaryDir m_data;
    QByteArray m_savedDataHome;
};

TEST_F(WindowsTest, ListCensusAndWorkspaceSeeTheWindowsWithTheirProcessAndApp)
{
    // A wrong _NET_WM_PID: the X server's own knowledge of the client must win.
    TestWindows windows({"--title", "first", "--title", "second", "--net-pid", "1"});
    // Nothing below is checked until openbox has managed both windows, or the list and census
    // could still be empty.
    ASSERT_TRUE(waitFor([&] { return managed(windows); }));

    const auto first = entry(windows.ids[0]);
    ASSERT_TRUE(first);
    // The pid comes from the X server's knowledge of the client, not the 1 the window writes into
    // _NET_WM_PID.
    EXPECT_EQ(first->pid, windows.pid());
    EXPECT_EQ(first->layer, 0);
    EXPECT_EQ(first->title, QString("first"));
    EXPECT_TRUE(first->onScreen);
    ASSERT_TRUE(first->bounds);
    EXPECT_GT(first->bounds->width(), 320) << "the frame is included";
    EXPECT_GT(first->bounds->height(), 200);
    // value_or(0) makes a missing alpha fail the check instead of passing unnoticed.
    EXPECT_DOUBLE_EQ(first->alpha.value_or(0), 1.0);
    const auto list = *windowList(WindowListOption::onScreenOnly);
    // The on-screen list runs front to back, and the second window, mapped later, is stacked above
    // the first.
    EXPECT_EQ(list.front().id, windows.ids[1]) << "front to back: the later window is on top";

    EXPECT_EQ(WindowCensus::onScreenWindowCount(windows.pid()), 2);
    EXPECT_EQ(WindowCensus::otherSpaceWindowCount(windows.pid()), 0);
    EXPECT_EQ(WindowCensus::keepAliveWindowCount(windows.pid()), 2);
    // Pid 1 is the one the windows claim; no window is counted for it, since the claimed pid is
    // never used.
    EXPECT_EQ(WindowCensus::keepAliveWindowCount(1), 0);

    auto& workspace = platform::platform().workspace();
    const auto app = workspace.app(windows.pid());
    ASSERT_TRUE(app);
    // The app is matched to the fixture's desktop entry even though the entry's name matches
    // neither the window class nor the program.
    EXPECT_EQ(app->appId, "quillon-fixture-tool");
    EXPECT_EQ(app->name, "Fixture Tool");
    EXPECT_TRUE(app->regular);
    EXPECT_FALSE(workspace.app(1)) << "the pid a window claims is not taken for granted";
}

TEST_F(WindowsTest, WorkspaceAnnouncesLaunchActivationAndKnowsBackgroundApps)
{
    auto& workspace = platform::platform().workspace();
    // The handler is added before any window exists so the launch notices of both processes are
    // recorded.
    std::vector<std::pair<platform::AppNotice, int32_t>> notices;
    workspace.addHandler([&](platform::AppNotice notice, const platform::RunningApp& app) {
        notices.emplace_back(notice, app.pid);
    });
    TestWindows dock({"--title", "panel", "--type", "dock", "--class", "quillon-panel,QuillonPanel"});
    TestWindows windows({"--title", "main"});
    ASSERT_TRUE(waitFor([&] { return workspace.app(windows.pid()) && workspace.app(dock.pid()); }));
    // A dock window alone, with no menu entry, leaves the process a background app.
    EXPECT_FALSE(workspace.app(dock.pid())->regular) << "only a dock and no menu entry: a background app";
    EXPECT_TRUE(workspace.app(windows.pid())->regular) << "an ordinary window makes it regular";
    EXPECT_TRUE(
        std::count(notices.begin(), notices.end(), std::pair(platform::AppNotice::launched, windows.pid())));

    ASSERT_TRUE(workspace.activate(windows.pid()));
    ASSERT_TRUE(
        waitFor([&] { return workspace.frontmostApp() && workspace.frontmostApp()->pid == windows.pid(); }));
    EXPECT_TRUE(
        std::count(notices.begin(), notices.end(), std::pair(platform::AppNotice::activated, windows.pid())));

    ASSERT_TRUE(workspace.hide(windows.pid()));
    EXPECT_TRUE(waitFor([&] { return workspace.app(windows.pid())->hidden; }));
    // Exactly one notice of a kind for this pid: a repeated announcement fails the check as well
    // as a missing one.
    const auto told = [&](platform::AppNotice notice) {
        return std::count(notices.begin(), notices.end(), std::pair(notice, windows.pid())) == 1;
    };
    EXPECT_TRUE(waitFor([&] { return told(platform::AppNotice::hidden); })) << "minimising is announced";
    // Hidden means minimised, so none of its windows counts as on screen until it is unhidden.
    EXPECT_EQ(WindowCensus::onScreenWindowCount(windows.pid()), 0);
    ASSERT_TRUE(workspace.unhide(windows.pid()));
    EXPECT_TRUE(waitFor([&] { return !workspace.app(windows.pid())->hidden; }));
    EXPECT_TRUE(waitFor([&] { return told(platform::AppNotice::unhidden); }));
    EXPECT_EQ(WindowCensus::onScreenWindowCount(windows.pid()), 1);
}

TEST_F(WindowsTest, ObserverReportsAClosedWindow)
{
    TestWindows windows({"--title", "stays", "--title", "goes"});
    ASSERT_TRUE(waitFor([&] { return managed(windows); }));
    // The observer watches only this pid's windows and reports title changes besides its own
    // sweeps.
    WindowObserver observer(windows.pid(), SweepStrategy::efficient,
                            {platform::WindowNotification::titleChanged});
    int changes = 0;
    observer.onWindowsChanged = [&] { ++changes; };
    observer.start();
    ASSERT_TRUE(observer.isObserving());
    // Starting the observer reports once at once, before anything changes.
    EXPECT_EQ(changes, 1);

    windows.command("title 0 renamed");
    ASSERT_TRUE(waitFor([&] { return changes >= 2; }));
    // A rename may be told more than once (the window has two title
    // properties): what counts is a report that comes once the window is gone.
    std::optional<int> leftWhenTold;
    // From here each report records how many windows the process still keeps alive at that moment;
    // earlier rename reports are no longer counted.
    observer.onWindowsChanged = [&] { leftWhenTold = WindowCensus::keepAliveWindowCount(windows.pid()); };
    ASSERT_TRUE(platform::platform().windowControl().close(windows.ids[1]));
    // Only a report made after the second window has gone sees a count of 1.
    EXPECT_TRUE(waitFor([&] { return leftWhenTold == 1; })) << (leftWhenTold ? *leftWhenTold : -1);
}

TEST_F(WindowsTest, WindowsOnAnotherDesktopCountAsOnAnotherSpaceButStickyOnesDoNot)
{
    auto& spaces = platform::platform().spaces();
    ASSERT_TRUE(spaces.available());
    ASSERT_GE(spaces.count(), 2);
    // Spaces are numbered from 1 here, while switchTo and the desktop command take a 0-based
    // index: desktop 1 is space 2.
    ASSERT_EQ(spaces.activeSpace(), 1u);
    TestWindows windows({"--title", "elsewhere", "--title", "everywhere", "--title", "here"});
    ASSERT_TRUE(waitFor([&] { return managed(windows); }));
    windows.command("desktop 0 1");
    windows.command("sticky 1");
    ASSERT_TRUE(waitFor([&] {
        const auto a = entry(windows.ids[0]);
        const auto b = entry(windows.ids[1]);
        // The moved window lists only space 2; the sticky one lists more than one space, which is
        // how it is seen on every desktop.
        return a && b && a->spaces == std::vector<uint64_t>{2} && b->spaces && b->spaces->size() > 1;
    }));
    EXPECT_EQ(WindowCensus::otherSpaceWindowCount(windows.pid()), 1);
    // The sticky window and the one left on space 1 are on screen; the moved window is not.
    EXPECT_EQ(WindowCensus::onScreenWindowCount(windows.pid()), 2);
    auto& windowSpaces = WindowSpaces::shared();
    EXPECT_TRUE(windowSpaces.symbolsResolved());
    EXPECT_TRUE(windowSpaces.isOnOtherSpace(windows.ids[0], 1));
    EXPECT_FALSE(windowSpaces.isOnOtherSpace(windows.ids[1], 1));
    EXPECT_EQ(windowSpaces.otherSpace(windows.ids[0], 1), 2u);

    // Switching makes the window's Space the active one.
    int notices = 0;
    const int token = spaces.addChangeHandler([&] { ++notices; });
    ASSERT_TRUE(spaces.switchTo(1));
    EXPECT_TRUE(waitFor([&] { return spaces.activeSpace() == 2; }));
    EXPECT_GE(notices, 1);
    EXPECT_TRUE(waitFor([&] { return WindowCensus::otherSpaceWindowCount(windows.pid()) == 1; }))
        << "now the window left on the first Space is elsewhere";
    // Indexes run from 0 to count minus 1, so count itself is refused.
    EXPECT_FALSE(spaces.switchTo(spaces.count()));
    // Going back to the first desktop leaves later tests starting on space 1, which they assert.
    ASSERT_TRUE(spaces.switchTo(0));
    EXPECT_TRUE(waitFor([&] { return spaces.activeSpace() == 1; }));
    spaces.removeChangeHandler(token);
}

TEST_F(WindowsTest, SpacesResolveAgainWhenTheWindowManagerChangesWhatItSupports)
{
    auto& spaces = platform::platform().spaces();
    ASSERT_TRUE(spaces.available());
    const auto supported = m_ewmh->atoms(m_x->root(), "_NET_SUPPORTED");
    std::vector<xcb_atom_t> without;
    // The window manager's supported atoms minus _NET_WM_DESKTOP, as if it had stopped supporting
    // per-window desktops.
    for (const xcb_atom_t a : supported) {
        if (a != m_x->atom("_NET_WM_DESKTOP"))
            without.push_back(a);
    }
    auto publish = [&](const std::vector<xcb_atom_t>& atoms) {
        xcb_change_property(m_x->get(), XCB_PROP_MODE_REPLACE, m_x->root(), m_x->atom("_NET_SUPPORTED"),
                            XCB_ATOM_ATOM, 32, uint32_t(atoms.size()), atoms.data());
        m_x->flush();
    };
    publish(without);
    // The result is kept rather than asserted at once so the full list is published again before
    // any assertion can end the test and leave the root property broken for later tests.
    const bool sawUnavailable = waitFor([&] { return !spaces.available(); });
    publish(supported);
    ASSERT_TRUE(sawUnavailable);
    // The snapshot taken while unsupported still holds the reason it gave.
    EXPECT_EQ(spaces.snapshot()->reason, "window manager does not report workspaces");
    EXPECT_TRUE(waitFor([&] { return spaces.available(); }));
    EXPECT_EQ(spaces.activeSpace(), 1u);
}

TEST_F(WindowsTest, RaiseWindowActivatesTheWindowWhoseInitialMatches)
{
    TestWindows windows(
        {"--title", "a.txt \u2014 Editor", "--title", "Browser", "--title", "b.txt \u2014 Editor"});
    // The window manager focuses new windows as it maps them; wait until it
    // has done so, or that focus could land after our raise.
    ASSERT_TRUE(waitFor([&] { return managed(windows) && activeWindow() == windows.ids.back(); }));
    // One hint per distinct name after the dash, keyed by its first letter in lower case: two
    // Editor windows share the hint "e".
    const std::vector<WindowActivator::Hint> hints{{"e", "Editor"}, {"b", "Browser"}};
    EXPECT_EQ(WindowActivator::titleHints({windows.pid()}), hints);

    WindowActivator::raiseWindow({windows.pid()}, "b");
    EXPECT_TRUE(waitFor([&] { return activeWindow() == windows.ids[1]; }));
    WindowActivator::raiseWindow({windows.pid()}, "e");
    EXPECT_TRUE(waitFor([&] { return activeWindow() == windows.ids[0]; }));
    // Asking for "e" again while an Editor window is active moves on to the next Editor window,
    // the third, not back to the first.
    WindowActivator::raiseWindow({windows.pid()}, "e");
    EXPECT_TRUE(waitFor([&] { return activeWindow() == windows.ids[2]; }))
        << "the next window with that letter";
    // The window manager may tell of the new active window before it has
    // published the stacking that puts it on top.
    EXPECT_TRUE(waitFor([&] {
        const auto list = windowList(WindowListOption::onScreenOnly);
        return list && !list->empty() && list->front().id == windows.ids[2];
    })) << "the window activated is not in front";
}

TEST_F(WindowsTest, RaiseAnswersLaterOnceTheWindowIsActive)
{
    TestWindows windows({"--title", "one", "--title", "two"});
    ASSERT_TRUE(waitFor([&] { return managed(windows) && activeWindow() == windows.ids.back(); }));
    auto& control = platform::platform().windowControl();
    std::vector<std::pair<platform::WindowId, bool>> answers;
    control.raise(windows.ids[0], [&](bool raised) { answers.emplace_back(windows.ids[0], raised); });
    // The raise only sends its request; the answer comes from a later event once the window
    // manager has acted.
    EXPECT_TRUE(answers.empty()) << "the raise returns before the window manager acts";
    ASSERT_TRUE(waitFor([&] { return !answers.empty(); }));
    EXPECT_EQ(answers[0], std::make_pair(platform::WindowId(windows.ids[0]), true));
    EXPECT_EQ(activeWindow(), windows.ids[0]);

    // A window that is no window of the desktop's: false, later.
    control.raise(m_x->root(), [&](bool raised) { answers.emplace_back(0, raised); });
    EXPECT_EQ(answers.size(), 1u);
    ASSERT_TRUE(waitFor([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers[1], std::make_pair(platform::WindowId(0), false));

    // The news that the window is active already waits to be read as the
    // raise asks which window is active (here one written by this test, as
    // if the window manager had just acted): still later, never inside it.
    const xcb_window_t second = windows.ids[1];
    // Written directly to the root, as the window manager would, so the window is already active
    // when the raise asks.
    xcb_change_property(m_x->get(), XCB_PROP_MODE_REPLACE, m_x->root(), m_x->atom("_NET_ACTIVE_WINDOW"),
                        XCB_ATOM_WINDOW, 32, 1, &second);
    ASSERT_EQ(activeWindow(), second);
    control.raise(second, [&](bool raised) { answers.emplace_back(second, raised); });
    // Even when the window is already active, the callback is never run from inside raise().
    EXPECT_EQ(answers.size(), 2u) << "answered inside the raise";
    ASSERT_TRUE(waitFor([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers[2], std::make_pair(platform::WindowId(second), true));
}

// A move is told apart from a restack, once the window list shows it: the
// dimming reads the list when told and cuts its overlay to what it reads.
TEST_F(WindowsTest, TheWindowServerTellsOfMovesApartFromRestacks)
{
    TestWindows windows({"--title", "one", "--title", "two"});
    ASSERT_TRUE(waitFor([&] { return managed(windows) && activeWindow() == windows.ids.back(); }));
    auto& server = platform::platform().windowServer();
    int restacks = 0;
    int moves = 0;
    std::optional<QRectF> listedAtMove;
    const int stackingToken = server.addStackingHandler([&] { ++restacks; });
    // Reads the list at the moment of each move notice, to show that the list already holds the
    // new bounds when the notice arrives.
    const int moveToken = server.addMoveHandler([&] {
        ++moves;
        if (const auto e = entry(windows.ids[0]))
            listedAtMove = e->bounds;
    });

    // The outer optional tells whether the callback has run; the inner one is the frame it
    // reports, empty when the window could not be placed.
    std::optional<std::optional<QRectF>> placed;
    platform::platform().windowControl().setFrame(windows.ids[0], QRectF(300, 200, 400, 300),
                                                  [&](std::optional<QRectF> frame) { placed = frame; });
    ASSERT_TRUE(waitFor([&] { return placed.has_value(); }));
    ASSERT_TRUE(*placed);
    EXPECT_TRUE(waitFor([&] { return listedAtMove == **placed; }))
        << "listed " << (listedAtMove ? listedAtMove->x() : -1) << ","
        << (listedAtMove ? listedAtMove->y() : -1);

    // A raise restacks and moves nothing.
    const int movesBefore = moves;
    const int restacksBefore = restacks;
    // A null callback: only the restack and the active window are watched here.
    platform::platform().windowControl().raise(windows.ids[0], nullptr);
    ASSERT_TRUE(waitFor([&] { return restacks > restacksBefore && activeWindow() == windows.ids[0]; }));
    // A raise changes the stacking order but not the window's position, so no move notice is sent.
    EXPECT_EQ(moves, movesBefore);

    // Both handlers capture this test's locals by reference, so they are removed before those
    // locals go away.
    server.removeMoveHandler(moveToken);
    server.removeStackingHandler(stackingToken);
}

TEST_F(WindowsTest, PoliteQuitClosesTheWindowsAndTheProcessEnds)
{
    auto& workspace = platform::platform().workspace();
    std::vector<int32_t> terminated;
    workspace.addHandler([&](platform::AppNotice notice, const platform::RunningApp& app) {
        if (notice == platform::AppNotice::terminated)
            terminated.push_back(app.pid);
    });
    TestWindows windows({"--title", "one", "--title", "two"});
    const int32_t pid = windows.pid();
    // Both windows must be managed before the quit, or it closes only the first.
    ASSERT_TRUE(waitFor([&] {
        const auto list = platform::platform().windowControl().windows(pid);
        return workspace.app(pid).has_value() && list && list->size() == 2;
    }));
    ASSERT_TRUE(workspace.quit(pid));
    ASSERT_TRUE(waitFor([&] { return windows.finished(); }));
    // A normal exit shows the program closed on its own after its windows closed, with no signal
    // sent.
    EXPECT_EQ(windows.process().exitStatus(), QProcess::NormalExit) << "it closed by itself, no signal";
    // Exactly one terminated notice, for this pid and no other.
    EXPECT_TRUE(waitFor([&] { return terminated == std::vector<int32_t>{pid}; }));
    EXPECT_FALSE(workspace.app(pid));
}

TEST_F(WindowsTest, AnAppLeftWithoutWindowsAfterQuitIsAskedBySignal)
{
    auto& workspace = platform::platform().workspace();
    // --stay keeps the process running after its window is closed, so the polite quit alone cannot
    // end it.
    TestWindows windows({"--title", "only", "--stay"});
    ASSERT_TRUE(waitFor([&] { return workspace.app(windows.pid()).has_value(); }));
    ASSERT_TRUE(workspace.quit(windows.pid()));
    ASSERT_TRUE(waitFor([&] { return windows.finished(); }));
    // With no windows left after the quit, the workspace falls back to SIGTERM, which QProcess
    // reports as a crash.
    EXPECT_EQ(windows.process().exitStatus(), QProcess::CrashExit) << "ended by SIGTERM";
    EXPECT_EQ(windows.process().exitCode(), SIGTERM);
}

// Programs without a desktop entry: xclock gives its icon only as a WM_HINTS
// pixmap, and a GTK script runs in python3, which has an entry of its own;
// the keycaps show the clock's picture and the script's class.
TEST_F(WindowsTest, PlainXProgramsShowTheirHintsIconAndScriptsTheirClassNotTheInterpreter)
{
    auto& workspace = platform::platform().workspace();
    const QString xclock = QStandardPaths::findExecutable(QStringLiteral("xclock"));
    ASSERT_FALSE(xclock.isEmpty()) << "xclock is missing; run scripts/install-deps";
    QProcess clock;
    clock.start(xclock, {});
    QProcess script;
    script.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral(QUILLON_SOURCE_DIR "/tests/tools/gtk-dragsource.py"), QStringLiteral("/tmp")});
    ASSERT_TRUE(waitFor([&] {
        const auto a = workspace.app(int32_t(clock.processId()));
        const auto b = workspace.app(int32_t(script.processId()));
        // The script's name is filled in by a later step, so the wait holds out for a name
        // starting with Gtk.
        return a && b && !a->name.isEmpty() && b->name.startsWith(QLatin1String("Gtk"));
    })) << workspace.app(int32_t(script.processId())).value_or(platform::RunningApp{}).name.toStdString();

    const auto clockApp = *workspace.app(int32_t(clock.processId()));
    EXPECT_EQ(clockApp.name, "XClock");
    const QIcon icon = workspace.icon(clockApp);
    ASSERT_FALSE(icon.isNull()) << "the WM_HINTS icon pixmap";
    // The first size the icon offers, or 48 by 48 when it lists none.
    const QImage image = icon.pixmap(icon.availableSizes().value(0, QSize(48, 48))).toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qAlpha(image.pixel(x, y)) > 0 && qGray(image.pixel(x, y)) < 64;
    EXPECT_GT(dark, 10) << "the clock's drawing";

    const auto scriptApp = *workspace.app(int32_t(script.processId()));
    // The script's class: capitalised for the name, lower case for the app id, and never python3.
    EXPECT_EQ(scriptApp.name, "Gtk-dragsource.py");
    EXPECT_EQ(scriptApp.appId, "gtk-dragsource.py");
    // Both programs are killed because neither ends on its own, and the waits keep them from
    // outliving the test.
    clock.kill();
    script.kill();
    clock.waitForFinished(5000);
    script.waitForFinished(5000);
}

} // namespace
