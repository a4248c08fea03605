/*
 * Tests SweepEngine, which quits an app once its last window has closed and a delay has passed.
 * The fixture seeds a fake platform with two windows, one per app, holds serial jobs so a window
 * count runs only when settle() releases them, and records the quit names and accessibility
 * failures the engine reports. Tests close a window by removing it from the fake table and sending
 * elementDestroyed, advance the fake queue past the delay, then run the held counts. Table tests
 * call decideQuit directly to pin each outcome, and results are read from the fake workspace's
 * quitted list of pids.
 */
#include "features/sweep/SweepEngine.h"
#include "SweepFixture.h"
#include "support/Log.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::WindowNotification;
using Decision = SweepEngine::Decision;

// Process ids of the two apps; each owns one window in the fake table, and quitted reports these
// same ids.
constexpr int32_t kEditor = 100;
constexpr int32_t kViewer = 200;

// Only id and owning pid are set; every other field keeps its default.
fakes::FakeWindowControl::Window window(platform::WindowId id, int32_t pid)
{
    fakes::FakeWindowControl::Window w;
    w.id = id;
    w.pid = pid;
    return w;
}

class SweepEngineTest : public ::testing::Test, public testing::QuitFixture {
public:
    SweepEngineTest()
    {
        // Debug logging lets the per-check "Check …" lines reach the fake log for assertions; the
        // destructor turns it off again so later tests start without it.
        Log::isDebugEnabled = true;
        // Serial jobs wait until runHeldJobs, so heldJobCount shows whether a count has been
        // queued yet.
        fake.tasksImpl.holdSerialJobs = true;
        fake.windowControlImpl.table = {window(1, kEditor), window(2, kViewer)};
        // Held in a unique_ptr so a test can build a fresh engine over the same settings and fake.
        engine = std::make_unique<SweepEngine>(settings);
        engine->onAppQuit = [this](const QString& name, const std::optional<QIcon>&) {
            quitNames.push_back(name);
        };
        engine->onAccessibilityFailure = [this] { ++failures; };
    }
    ~SweepEngineTest() override { Log::isDebugEnabled = false; }

    /// Switches on and lets the first check of every app record its windows.
    void activateAndSettle()
    {
        engine->activate();
        settle();
    }
    /// Lets every pending check run through its count and decision.
    void settle(double seconds = 2.0)
    {
        fake.queue.advance(seconds);
        fake.tasksImpl.runHeldJobs();
    }
    // Both steps are needed: the table is what a count reads, and the notice is what starts the
    // delay. The ASSERT returns from this helper only, not from the calling test.
    void closeWindow(int32_t pid)
    {
        auto& table = fake.windowControlImpl.table;
        const auto it = std::find_if(table.begin(), table.end(), [&](const auto& w) { return w.pid == pid; });
        ASSERT_NE(it, table.end());
        const platform::WindowId id = it->id;
        table.erase(it);
        fake.windowEventsImpl.send(pid, WindowNotification::elementDestroyed, id);
    }

    std::unique_ptr<SweepEngine> engine;
    std::vector<QString> quitNames;
    int failures = 0;
};

TEST_F(SweepEngineTest, ClosingTheLastWindowQuitsTheAppAfterTheDelay)
{
    activateAndSettle();
    EXPECT_TRUE(fake.workspaceImpl.quitted.empty()) << "apps with windows stay";
    closeWindow(kViewer);
    // The delay is two seconds here: at 1.9 s no count has been queued, and the next 0.1 s reaches
    // it.
    fake.queue.advance(1.9);
    EXPECT_EQ(fake.tasksImpl.heldJobCount(), 0) << "nothing is counted before the delay";
    settle(0.1);
    EXPECT_EQ(fake.workspaceImpl.quitted, std::vector<int32_t>{kViewer});
    EXPECT_EQ(quitNames, std::vector<QString>{QStringLiteral("Viewer")});
    EXPECT_EQ(infoLines(QStringLiteral("Quitting Viewer (org.example.Viewer)")), 1)
        << "the quit reaches the system log at info level";
    // The logged counts are all zero, which is what makes the quit decision.
    EXPECT_TRUE(fake.log.contains(QStringLiteral("Check Viewer: ax=0 other=0 onscreen=0")));
    // Quitting does not end watching; only a termination notice removes the entry.
    EXPECT_TRUE(engine->isWatching(kViewer)) << "the entry stays until the app is reported gone";
    terminate(kViewer);
    EXPECT_FALSE(engine->isWatching(kViewer));
}

TEST_F(SweepEngineTest, WatchRuleLeavesOutWhatMustNeverBeQuit)
{
    struct Row {
        const char* name;
        std::function<void(platform::RunningApp&, QuitFixture&)> change;
        bool watched;
    };
    const Row table[] = {
        {"regular app", [](auto&, auto&) {}, true},
        {"background app", [](auto& a, auto&) { a.regular = false; }, false},
        {"this process", [](auto& a, auto&) { a.pid = ::getpid(); }, false},
        {"no app id", [](auto& a, auto&) { a.appId.clear(); }, false},
        {"the file manager", [](auto& a, auto& f) { f.fake.appDirectoryImpl.fileManager = a.appId; }, false},
        {"excluded", [](auto& a, auto& f) { f.setList(SettingsKeys::sweepListedApps, {a.appId}); }, false},
        {"only listed, not listed",
         [](auto&, auto& f) { f.setString(SettingsKeys::sweepListMode, QStringLiteral("onlyListed")); },
         false},
        {"only listed, listed",
         [](auto& a, auto& f) {
             f.setString(SettingsKeys::sweepListMode, QStringLiteral("onlyListed"));
             f.setList(SettingsKeys::sweepOnlyListedApps, {a.appId});
         },
         true},
        {"unknown mode reads as excluding, listed",
         [](auto& a, auto& f) {
             f.setString(SettingsKeys::sweepListMode, QStringLiteral("allOfThem"));
             f.setList(SettingsKeys::sweepListedApps, {a.appId});
         },
         false},
    };
    // Each row gets its own QuitFixture so one row's settings or file-manager change cannot leak
    // into the next.
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        QuitFixture f;
        auto& app = f.fake.workspaceImpl.apps[1];
        row.change(app, f);
        SweepEngine sweep(f.settings);
        sweep.activate();
        EXPECT_EQ(sweep.isWatching(app.pid), row.watched);
        // Also when it arrives later.
        sweep.deactivate();
        // The later copy needs a new pid to count as a different process, except for the
        // own-process row, whose pid must stay equal to getpid to be left out.
        auto later = app;
        if (later.pid != ::getpid())
            later.pid += 1000;
        sweep.activate();
        f.fake.workspaceImpl.apps.push_back(later);
        // The launched notice takes the path for an app that appears after activation, which must
        // apply the same rule.
        f.fake.workspaceImpl.send(platform::AppNotice::launched, later);
        EXPECT_EQ(sweep.isWatching(later.pid), row.watched);
    }
}

TEST_F(SweepEngineTest, DecisionTable)
{
    // ax, other and onScreen are window counts; nullopt stands for a count that could not be
    // taken.
    struct Row {
        const char* name;
        bool hasHadWindow;
        std::optional<int> ax, other, onScreen;
        std::function<void(platform::RunningApp&, QuitFixture&)> change;
        Decision expected;
        int failures = 0;
    };
    const auto none = [](auto&, auto&) {};
    const Row table[] = {
        {"last window closed", true, 0, 0, 0, none, Decision::quit},
        {"never had a window", false, 0, 0, 0, none, Decision::keep},
        {"still has a window", true, 1, std::nullopt, std::nullopt, none, Decision::keep},
        {"a window on another workspace", true, 0, 1, 0, none, Decision::keep},
        {"a window on screen the census missed", true, 0, 0, 1, none, Decision::keep},
        {"workspaces unknown", true, 0, std::nullopt, 0, none, Decision::quit},
        {"windows unreadable", true, std::nullopt, std::nullopt, std::nullopt, none, Decision::keep, 1},
        {"hidden", true, 0, 0, 0, [](auto& a, auto&) { a.hidden = true; }, Decision::stop},
        {"terminated", true, 0, 0, 0, [](auto& a, auto&) { a.pid = -1; }, Decision::stop},
        {"lost its app id", true, 0, 0, 0, [](auto& a, auto&) { a.appId.clear(); }, Decision::keep},
        {"became the file manager", true, 0, 0, 0,
         [](auto& a, auto& f) { f.fake.appDirectoryImpl.fileManager = a.appId; }, Decision::keep},
        {"went to the tray, kept", true, 0, 0, 0, [](auto& a, auto&) { a.regular = false; }, Decision::keep},
        {"went to the tray, not kept", true, 0, 0, 0,
         [](auto& a, auto& f) {
             a.regular = false;
             f.settings.setKeepSelfBackgroundedApps(false);
         },
         Decision::quit},
        {"excluded since", true, 0, 0, 0,
         [](auto& a, auto& f) { f.setList(SettingsKeys::sweepListedApps, {a.appId}); }, Decision::keep},
        {"only listed since, listed", true, 0, 0, 0,
         [](auto& a, auto& f) {
             f.setString(SettingsKeys::sweepListMode, QStringLiteral("onlyListed"));
             f.setList(SettingsKeys::sweepOnlyListedApps, {a.appId});
         },
         Decision::quit},
        {"only listed since, not listed", true, 0, 0, 0,
         [](auto&, auto& f) { f.setString(SettingsKeys::sweepListMode, QStringLiteral("onlyListed")); },
         Decision::keep},
        {"unknown mode, listed", true, 0, 0, 0,
         [](auto& a, auto& f) {
             f.setString(SettingsKeys::sweepListMode, QStringLiteral("sometimes"));
             f.setList(SettingsKeys::sweepListedApps, {a.appId});
         },
         Decision::keep},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        QuitFixture f;
        // With jobs held, only the direct decideQuit calls below make decisions.
        f.fake.tasksImpl.holdSerialJobs = true; // the engine's own first checks never run
        SweepEngine sweep(f.settings);
        int failed = 0;
        sweep.onAccessibilityFailure = [&] { ++failed; };
        sweep.activate();
        ASSERT_TRUE(sweep.isWatching(kViewer));
        if (row.hasHadWindow) {
            // A first call that sees one window marks the viewer as having had a window; rows with
            // hasHadWindow false skip it, so a later zero count keeps the app.
            EXPECT_EQ(sweep.decideQuit(kViewer, 1, std::nullopt, std::nullopt), Decision::keep);
        }
        auto* app = f.find(kViewer);
        row.change(*app, f);
        EXPECT_EQ(sweep.decideQuit(kViewer, row.ax, row.other, row.onScreen), row.expected);
        EXPECT_EQ(failed, row.failures);
        // A quit decision also issues exactly one quit; every other decision issues none.
        EXPECT_EQ(f.fake.workspaceImpl.quitted.size(), row.expected == Decision::quit ? 1u : 0u);
    }
}

TEST_F(SweepEngineTest, NothingIsDecidedWhileSwitchedOff)
{
    activateAndSettle();
    engine->deactivate();
    // Once switched off, any count, even all zero, stops the check and quits nothing.
    EXPECT_EQ(engine->decideQuit(kViewer, 0, 0, 0), Decision::stop);
    EXPECT_TRUE(fake.workspaceImpl.quitted.empty());
}

TEST_F(SweepEngineTest, AWindowChangeDuringTheDelayStartsItAgain)
{
    activateAndSettle();
    closeWindow(kViewer);
    // The focus change at 1.5 s restarts the delay, so it now ends at 3.5 s: nothing is queued at
    // 3.4 s, and settle(0.1) reaches the end.
    fake.queue.advance(1.5);
    fake.windowEventsImpl.send(kViewer, WindowNotification::focusedWindowChanged, 0);
    fake.queue.advance(1.9);
    EXPECT_EQ(fake.tasksImpl.heldJobCount(), 0);
    settle(0.1);
    EXPECT_EQ(fake.workspaceImpl.quitted, std::vector<int32_t>{kViewer});
}

TEST_F(SweepEngineTest, PendingCheckIsCalledOff)
{
    struct Row {
        const char* name;
        std::function<void(SweepEngineTest&)> action;
    };
    const Row table[] = {
        // A window that opens and closes unannounced: only the call-off
        // can keep the app.
        {"the app comes to the front with a new window",
         [](auto& t) {
             auto& table = t.fake.windowControlImpl.table;
             table.push_back(window(3, kViewer));
             t.bringToFront(kViewer);
             // The window is gone again before any count, so a count would see zero; only calling
             // off the pending check keeps the app.
             table.pop_back();
         }},
        {"the app ends", [](auto& t) { t.terminate(kViewer); }},
        {"the strategy changes",
         [](auto& t) {
             t.setString(SettingsKeys::sweepStrategy, QStringLiteral("thorough"));
             t.engine->syncWatchList();
         }},
        {"the app is excluded",
         [](auto& t) {
             t.setList(SettingsKeys::sweepListedApps, {QStringLiteral("org.example.Viewer")});
             t.engine->syncWatchList();
         }},
        {"the sweep is switched off", [](auto& t) { t.engine->deactivate(); }},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        SweepEngineTest& t = *this;
        // The engine, apps, windows and quit list are rebuilt each row so earlier rows leave
        // nothing behind.
        t.engine = std::make_unique<SweepEngine>(t.settings);
        t.fake.workspaceImpl.apps = {app(kEditor, "org.example.Editor", "Editor", true),
                                     app(kViewer, "org.example.Viewer", "Viewer", false)};
        t.fake.windowControlImpl.table = {window(1, kEditor), window(2, kViewer)};
        t.fake.workspaceImpl.quitted.clear();
        t.activateAndSettle();
        t.closeWindow(kViewer);
        // One second in, halfway through the delay, so each action lands while the check is
        // pending.
        fake.queue.advance(1);
        row.action(t);
        // Two long settles give any delay restarted by the action, and its count, the time to
        // finish.
        settle(10);
        settle(10);
        EXPECT_TRUE(t.fake.workspaceImpl.quitted.empty());
    }
}

TEST_F(SweepEngineTest, AnAppThatEndsOrHidesWhileCountedIsLeftAlone)
{
    struct Row {
        const char* name;
        std::function<void(platform::RunningApp&)> change;
    };
    const Row table[] = {
        {"ends", [](auto& a) { a.pid = -1; }},
        {"hides", [](auto& a) { a.hidden = true; }},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        QuitFixture f;
        f.fake.tasksImpl.holdSerialJobs = true;
        f.fake.windowControlImpl.table = {window(2, kViewer)};
        SweepEngine sweep(f.settings);
        sweep.activate();
        // The first count runs here and records the viewer's one window.
        f.fake.queue.advance(2);
        f.fake.tasksImpl.runHeldJobs();
        f.fake.windowControlImpl.table.clear();
        f.fake.windowEventsImpl.send(kViewer, WindowNotification::elementDestroyed, 2);
        f.fake.queue.advance(2);
        // The delay has run out and its count is queued but not yet run, so the change below lands
        // mid-count.
        ASSERT_EQ(f.fake.tasksImpl.heldJobCount(), 1) << "the count is under way";
        row.change(*f.find(kViewer));
        // The decision re-reads the app after counting, so an app that ended or hid is not quit.
        f.fake.tasksImpl.runHeldJobs();
        EXPECT_TRUE(f.fake.workspaceImpl.quitted.empty());
    }
}

TEST_F(SweepEngineTest, AStrategyChangeRebuildsObserversAndForgetsPastWindows)
{
    activateAndSettle();
    const auto observersBefore = fake.windowEventsImpl.observers;
    closeWindow(kViewer);
    setString(SettingsKeys::sweepStrategy, QStringLiteral("thorough"));
    engine->syncWatchList();
    EXPECT_TRUE(fake.log.contains(QStringLiteral("Sweep strategy → thorough, rebuilding observers")));
    for (const auto& [token, observer] : fake.windowEventsImpl.observers)
        EXPECT_FALSE(observersBefore.count(token)) << "every observer is new";
    EXPECT_TRUE(fake.windowEventsImpl.isRegistered(WindowNotification::elementDestroyed,
                                                   platform::WindowEvents::application));
    // The first checks after the rebuild see the editor's window but none for the viewer, whose
    // closed window was forgotten.
    settle();
    EXPECT_TRUE(fake.workspaceImpl.quitted.empty())
        << "the viewer has shown no window since it was watched again";
    // The editor's first check after the rebuild records its window again.
    closeWindow(kEditor);
    settle();
    EXPECT_EQ(fake.workspaceImpl.quitted, std::vector<int32_t>{kEditor});
}

TEST_F(SweepEngineTest, WeirdDelaysCheckAtOnce)
{
    // A negative or NaN delay is read as no delay, so the count follows the close at once.
    for (const double delay : {-5.0, std::nan("")}) {
        SCOPED_TRACE(delay);
        QuitFixture f;
        f.fake.windowControlImpl.table = {window(2, kViewer)};
        f.settings.setQuitDelay(delay);
        SweepEngine sweep(f.settings);
        sweep.activate();
        // Without held jobs, draining lets the first count run and record the viewer's window.
        f.fake.queue.drain();
        f.fake.windowControlImpl.table.clear();
        f.fake.windowEventsImpl.send(kViewer, WindowNotification::elementDestroyed, 2);
        // The close's check and count run within this drain, with no time advanced.
        f.fake.queue.drain();
        EXPECT_EQ(f.fake.workspaceImpl.quitted, std::vector<int32_t>{kViewer});
    }
}

} // namespace
} // namespace quillon

namespace quillon {
namespace {

TEST_F(SweepEngineTest, AnActivationHeardAfterTheLastWindowClosedCallsNothingOff)
{
    // The activation of the window that then closed, heard late.
    activateAndSettle();
    closeWindow(kViewer);
    fake.queue.advance(1);
    // The activation arrives after the close; it must not call off the pending check.
    bringToFront(kViewer);
    // settle's two seconds carry the time past the delay that began at the close, so the quit
    // still happens.
    settle();
    EXPECT_EQ(fake.workspaceImpl.quitted, std::vector<int32_t>{kViewer});
}

TEST_F(SweepEngineTest, AnAppActivatedBeforeItsFirstCountIsStillCounted)
{
    // A new app takes the focus as its window maps: its first count must not
    // be lost, or closing that window would never quit it.
    engine->activate();
    bringToFront(kViewer);
    settle();
    closeWindow(kViewer);
    settle();
    EXPECT_EQ(fake.workspaceImpl.quitted, std::vector<int32_t>{kViewer});
}

} // namespace
} // namespace quillon
