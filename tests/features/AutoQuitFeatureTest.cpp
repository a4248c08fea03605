/*
 * Table-driven test of AutoQuitFeature. Each row's script runs on a fresh rig built on QuitFixture
 * with a simulated clock, and the pids passed to the fake workspace's quit() are then compared
 * with the row's list. Scripts switch the feature on with activate(), move the front app, advance
 * time in minutes and change settings, calling applySettings() where the feature must read them
 * again. The rows cover arming only in the background, the exact deadline, disarming and rearming,
 * list modes, apps that end or launch later, the file manager and switching off.
 */
#include "features/autoquit/AutoQuitFeature.h"
#include "SweepFixture.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

constexpr int32_t kEditor = 100; // in front at the start
constexpr int32_t kViewer = 200;
constexpr int32_t kPlayer = 300;
constexpr int32_t kClock = 400; // starts after switch-on and never takes the focus

struct AutoQuitRig : testing::QuitFixture {
    AutoQuitRig()
    {
        // Player is added in the background (last argument false, as launchClock passes its
        // inFront), so it is armed as soon as the feature is on and listed.
        fake.workspaceImpl.apps.push_back(app(kPlayer, "org.example.Player", "Player", false));
        // Ten minutes of idle time, so rows that advance a total of exactly 10 minutes after an
        // app leaves the front reach its deadline.
        settings.setAutoQuitMinutes(10);
    }
    void listOnly(const QStringList& ids) { setList(SettingsKeys::autoQuitApps, ids); }
    // The queue counts seconds: 9.99 minutes is 599.4 s.
    void advanceMinutes(double minutes) { fake.queue.advance(minutes * 60); }
    /// A program starting, told as the desktop tells it.
    void launchClock(bool inFront)
    {
        fake.workspaceImpl.apps.push_back(app(kClock, "org.example.Clock", "Clock", inFront));
        // The app is pushed before the notice, so the feature's lookups by pid find it while
        // handling `launched`.
        fake.workspaceImpl.send(platform::AppNotice::launched, fake.workspaceImpl.apps.back());
    }

    // Declared after the base class, whose `settings` is built first, so the feature can take it
    // at construction.
    AutoQuitFeature feature{settings};
};

TEST(AutoQuitFeature, ArmCancelAndFireSequences)
{
    struct Row {
        const char* name;
        std::function<void(AutoQuitRig&)> script;
        std::vector<int32_t> quit;
    };
    const Row table[] = {
        {"the registered defaults quit nothing",
         [](AutoQuitRig& r) {
             // Removes the 10-minute value set by the rig, so only the registered defaults apply.
             // With no list set either, a full day passes with no quit.
             r.settings.defaults().remove(SettingsKeys::autoQuitMinutes);
             r.feature.activate();
             r.bringToFront(kViewer);
             r.advanceMinutes(24 * 60);
         },
         {}},
        {"a background app quits when its idle time is up, not before",
         [](AutoQuitRig& r) {
             r.listOnly({"org.example.Viewer"});
             r.feature.activate();
             // 9.99 plus 0.01 lands on the 10-minute mark: nothing before it, the quit at it.
             r.advanceMinutes(9.99);
             EXPECT_TRUE(r.fake.workspaceImpl.quitted.empty());
             r.advanceMinutes(0.01);
         },
         {kViewer}},
        {"0 minutes counts as 1",
         [](AutoQuitRig& r) {
             // A zero setting is raised to one minute, which the log line below shows as 1m.
             r.settings.setAutoQuitMinutes(0);
             r.listOnly({"org.example.Viewer"});
             r.feature.activate();
             r.advanceMinutes(0.99);
             EXPECT_TRUE(r.fake.workspaceImpl.quitted.empty());
             r.advanceMinutes(0.01);
             EXPECT_EQ(r.infoLines(QStringLiteral("AutoQuit: quitting org.example.Viewer after 1m idle")), 1);
         },
         {kViewer}},
        {"the front app is not armed until it is deactivated",
         [](AutoQuitRig& r) {
             r.listOnly({"org.example.Editor"});
             r.feature.activate();
             // Thirty minutes in front arm nothing. Bringing Player forward sends Editor to the
             // background, and its 10 minutes start from then.
             r.advanceMinutes(30);
             EXPECT_TRUE(r.fake.workspaceImpl.quitted.empty());
             r.bringToFront(kPlayer);
             r.advanceMinutes(10);
         },
         {kEditor}},
        {"coming back within the idle time disarms; leaving again starts afresh",
         [](AutoQuitRig& r) {
             r.listOnly({"org.example.Editor"});
             r.feature.activate();
             r.bringToFront(kPlayer);
             r.advanceMinutes(9);
             // Returning after 9 minutes cancels the deadline. The second departure starts a full
             // 10 again: 9.5 plus 0.5 minutes.
             r.bringToFront(kEditor);
             r.advanceMinutes(20);
             EXPECT_TRUE(r.fake.workspaceImpl.quitted.empty());
             r.bringToFront(kPlayer);
             r.advanceMinutes(9.5);
             EXPECT_TRUE(r.fake.workspaceImpl.quitted.empty());
             r.advanceMinutes(0.5);
         },
         {kEditor}},
        {"lowering the minutes keeps running deadlines",
         [](AutoQuitRig& r) {
             r.listOnly({"org.example.Viewer"});
             r.feature.activate();
             // The idle time drops to 1 minute after Viewer is already armed. The deadline set at
             // 10 minutes stands: no quit at minute 9, the quit at minute 10.
             r.settings.setAutoQuitMinutes(1);
             r.feature.applySettings();
             r.advanceMinutes(9);
             EXPECT_TRUE(r.fake.workspaceImpl.quitted.empty());
             r.advanceMinutes(1);
         },
         {kViewer}},
        {"a list-mode switch re-evaluates every timer at once",
         [](AutoQuitRig& r) {
             r.listOnly({"org.example.Viewer"});
             r.feature.activate();
             r.advanceMinutes(5);
             // At minute 5 the mode flips to excluding Viewer. Viewer is disarmed, and Player is
             // newly armed with a deadline 10 minutes after the switch, at minute 15.
             r.setString(SettingsKeys::autoQuitListMode, QStringLiteral("excludeListed"));
             r.setList(SettingsKeys::autoQuitExcludedApps, {"org.example.Viewer"});
             r.feature.applySettings();
             EXPECT_FALSE(r.feature.isArmed(kViewer));
             EXPECT_TRUE(r.feature.isArmed(kPlayer));
             r.advanceMinutes(9.9);
             EXPECT_TRUE(r.fake.workspaceImpl.quitted.empty())
                 << "the player's idle time began at the switch";
             r.advanceMinutes(0.1);
         },
         {kPlayer}},
        {"an app that ends is forgotten",
         [](AutoQuitRig& r) {
             r.listOnly({"org.example.Viewer"});
             r.feature.activate();
             r.terminate(kViewer);
             r.advanceMinutes(60);
         },
         {}},
        {"an app that came forward unnoticed is not quit",
         [](AutoQuitRig& r) {
             r.listOnly({"org.example.Viewer"});
             r.feature.activate();
             // Marks Viewer active without any notice, so the feature must check the current state
             // before quitting.
             r.find(kViewer)->active = true;
             r.advanceMinutes(60);
         },
         {}},
        {"the file manager is never armed",
         [](AutoQuitRig& r) {
             r.setString(SettingsKeys::autoQuitListMode, QStringLiteral("excludeListed"));
             // In exclude mode Player would be armed, but as the file manager it is skipped. Only
             // Viewer quits, after 10 minutes.
             r.fake.appDirectoryImpl.fileManager = QStringLiteral("org.example.Player");
             r.feature.activate();
             r.advanceMinutes(10);
         },
         {kViewer}},
        {"an app started after switch-on that never comes to the front quits after the minutes",
         [](AutoQuitRig& r) {
             r.listOnly({"org.example.Clock"});
             r.feature.activate();
             r.advanceMinutes(4);
             // Clock launches in the background at minute 4, so its deadline is minute 14, not 10
             // minutes after switch-on.
             r.launchClock(false);
             r.advanceMinutes(9.99);
             EXPECT_TRUE(r.fake.workspaceImpl.quitted.empty()) << "the count starts at its launch";
             // Told again (its first window after a tray icon): the deadline stands.
             r.fake.workspaceImpl.send(platform::AppNotice::launched, *r.find(kClock));
             r.advanceMinutes(0.01);
         },
         {kClock}},
        {"an app started after switch-on is disarmed when it comes to the front",
         [](AutoQuitRig& r) {
             r.listOnly({"org.example.Clock"});
             r.feature.activate();
             r.launchClock(false);
             r.advanceMinutes(5);
             r.bringToFront(kClock);
             r.advanceMinutes(30);
         },
         {}},
        {"an app started in front is armed only once it leaves",
         [](AutoQuitRig& r) {
             r.listOnly({"org.example.Clock"});
             r.feature.activate();
             // Clears Editor's active flag directly, so the Clock launched in front is the only
             // active app.
             r.find(kEditor)->active = false;
             r.launchClock(true);
             r.advanceMinutes(30);
             EXPECT_TRUE(r.fake.workspaceImpl.quitted.empty());
             r.bringToFront(kEditor);
             r.advanceMinutes(10);
         },
         {kClock}},
        {"switching off cancels every timer",
         [](AutoQuitRig& r) {
             r.listOnly({"org.example.Viewer", "org.example.Player"});
             r.feature.activate();
             // After deactivate, neither the armed Player nor Viewer, which leaves the front next,
             // is quit in an hour.
             r.feature.deactivate();
             r.bringToFront(kViewer);
             r.advanceMinutes(60);
         },
         {}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // Each row gets its own rig, so no timers or recorded quits carry over between rows.
        AutoQuitRig rig;
        row.script(rig);
        EXPECT_EQ(rig.fake.workspaceImpl.quitted, row.quit);
    }
}

} // namespace
} // namespace quillon
