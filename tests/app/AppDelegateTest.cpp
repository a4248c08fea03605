/*
 * Tests AppDelegate's start-up and wiring against a fake platform. Each test presets stored
 * values, launches a delegate with command-line arguments, drains the fake main queue, and then
 * inspects the fakes: status items, log lines, posted notifications, permission handlers, overlay
 * frames and the app shell. The fixture resets the static Log::isDebugEnabled and
 * NotchGeometry::drawsWithoutNotch on setup and teardown, because they outlive each test.
 */
#include "app/AppDelegate.h"
#include "fakes/FakePlatform.h"
#include "features/awake/AwakeFeature.h"
#include "features/colorpicker/ColorPickerFeature.h"
#include "features/focus/FocusFeature.h"
#include "features/ocr/OCRFeature.h"
#include "features/snap/SnapFeature.h"
#include "notch/NotchBarView.h"
#include "notch/NotchFeature.h"
#include "notch/NotchGeometry.h"
#include "notch/NotchStates.h"
#include "notch/NowPlayingController.h"
#include "permissions/ScreenRecordingPermission.h"
#include "support/Log.h"
#include "ui/SettingsWindowController.h"
#include "ui/StatusMenuController.h"

#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace quillon {
namespace {

class AppDelegateTest : public ::testing::Test {
protected:
    AppDelegateTest()
    {
        // Statics shared by every test, set before any delegate exists.
        Log::isDebugEnabled = false;
        NotchGeometry::drawsWithoutNotch = true;
    }
    ~AppDelegateTest() override
    {
        // The delegate goes first, so its teardown still finds the fake platform and runs before
        // the statics are put back.
        delegate.reset();
        Log::isDebugEnabled = false;
        NotchGeometry::drawsWithoutNotch = true;
    }

    /// Stores a value before launch, as an earlier run would have.
    void preset(const QString& key, const platform::PlistValue& value)
    {
        // Written straight into the fake's standard defaults, where launch reads it.
        fake.defaults.standard().set(key, value);
    }
    AppDelegate& launch(const QStringList& arguments = {"quillon"})
    {
        delegate = std::make_unique<AppDelegate>();
        delegate->applicationDidFinishLaunching(arguments);
        // Draining runs what launch defers to the queue, such as the first-run settings window.
        fake.queue.drain();
        return *delegate;
    }
    bool settingsShown() const
    {
        // The window is null until it has been built.
        QWidget* window = delegate->settingsWindow().window();
        return window && window->isVisible();
    }
    bool logged(const QString& text) const { return fake.log.contains(text); }
    int posts(const QString& identifier) const
    {
        // Counts posts per identifier, so a repeated notice is detected.
        return int(std::count_if(fake.notifications.posts.begin(), fake.notifications.posts.end(),
                                 [&](const auto& p) { return p.identifier == identifier; }));
    }
    // Requires at least one status item; back() on an empty vector is undefined.
    fakes::FakeStatusItem& statusItem() { return *fake.statusBarImpl.items.back(); }

    fakes::FakePlatform fake;
    std::unique_ptr<AppDelegate> delegate;
};

// What must already hold, and what must not yet, at three points of start-up.
TEST_F(AppDelegateTest, StartUpRunsItsStepsInOrder)
{
    // Diagnostics logging on, so the log gets a header and reconcile lines.
    preset("diagnostics.logging", true);
    struct Moment {
        bool permissionWatched = false;
        std::vector<bool> made;
        bool settingsShown = false;
        platform::Appearance appearance = platform::Appearance::light;
    };
    auto moment = [&] {
        // A snapshot of four facts at the moment the icon is set.
        Moment m;
        m.permissionWatched = fake.permissionsImpl.trustHandlerCount() > 0;
        for (const SettingsPane pane : SettingsPane::features())
            m.made.push_back(delegate->hasFeature(pane));
        m.settingsShown =
            delegate->settingsWindow().window() && delegate->settingsWindow().window()->isVisible();
        m.appearance = fake.appShellImpl.current;
        return m;
    };
    std::vector<Moment> moments;
    std::vector<std::vector<bool>> madeWhenItemMade;
    // Records which features exist at the moment the status item is made.
    fake.statusBarImpl.onMakeItem = [&] {
        std::vector<bool> made;
        for (const SettingsPane pane : SettingsPane::features())
            made.push_back(delegate->hasFeature(pane));
        madeWhenItemMade.push_back(made);
    };
    // Each icon change takes a snapshot; launch sets the icon exactly twice.
    fake.statusBarImpl.onIconSet = [&](const QIcon&) { moments.push_back(moment()); };

    // The dark appearance option is applied only after reconcile, which the second snapshot
    // checks.
    launch({"quillon", "--appearance", "dark"});

    // The status item comes first, before the wiring makes any feature, so
    // the tray host docks it while the rest starts.
    ASSERT_EQ(madeWhenItemMade.size(), 1u);
    // The item came before any feature.
    EXPECT_EQ(std::count(madeWhenItemMade[0].begin(), madeWhenItemMade[0].end(), true), 0);
    // Its first icon, then reconcile's: by then the permission is watched and
    // every feature exists (the walk made auto-quit); the options come after,
    // and the first-run window on the loop's next turn.
    ASSERT_EQ(moments.size(), 2u);
    EXPECT_FALSE(moments[0].permissionWatched);
    EXPECT_TRUE(moments[1].permissionWatched);
    // All 14 panes of SettingsPane::features exist by reconcile's icon.
    EXPECT_EQ(std::count(moments[1].made.begin(), moments[1].made.end(), true), 14);
    EXPECT_FALSE(moments[1].settingsShown);
    EXPECT_EQ(moments[1].appearance, platform::Appearance::light);
    // Shown only after the drain in launch, not at reconcile time.
    EXPECT_TRUE(settingsShown());
    EXPECT_EQ(fake.appShellImpl.current, platform::Appearance::dark);

    // The launch header opens the log; reconcile's lines follow it.
    ASSERT_FALSE(fake.log.lines.empty());
    // The streamed message is printed when the check fails.
    EXPECT_TRUE(fake.log.lines.front().message.startsWith("Quillon "))
        << fake.log.lines.front().message.toStdString();
    EXPECT_TRUE(logged("Feature Notch: ON"));
}

TEST_F(AppDelegateTest, SessionHeaderOnlyWithDiagnosticsOn)
{
    // Without the diagnostics preset nothing at all is logged.
    launch();
    EXPECT_TRUE(fake.log.lines.empty());
    // Switching diagnostics on opens a session of its own.
    delegate->settings().setDiagnosticsLogging(true);
    ASSERT_FALSE(fake.log.lines.empty());
    EXPECT_TRUE(fake.log.lines.front().message.startsWith("Diagnostics on \u2014 Quillon "));
}

TEST_F(AppDelegateTest, SettingsOpenOnFirstRunUnlessAFeaturePaneIsOn)
{
    struct Row {
        QStringList switchedOn;
        bool opens;
    };
    // A feature pane switched on suppresses the first-run window; keep-awake alone does not, but
    // keep-awake with auto-quit does.
    const Row table[] = {
        {{}, true},
        {{"awake.isEnabled"}, true}, // keep-awake alone does not count
        {{"snap.isEnabled"}, false},
        {{"autoQuit.isEnabled", "awake.isEnabled"}, false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.switchedOn.join(',').toStdString());
        // A fresh fake platform and delegate per row, so stored values do not carry over between
        // rows.
        fakes::FakePlatform platform;
        for (const QString& key : row.switchedOn)
            platform.defaults.standard().set(key, true);
        AppDelegate app;
        app.applicationDidFinishLaunching({"quillon"});
        // The tray icon is up at once; the window waits for the loop's next
        // turn, so building it never holds the icon back.
        EXPECT_FALSE(platform.statusBarImpl.items.empty());
        EXPECT_FALSE(app.settingsWindow().window()) << "the window was built before the loop turned";
        platform.queue.drain();
        QWidget* window = app.settingsWindow().window();
        // Compares the row's expectation with the window after the queue has run.
        EXPECT_EQ(window && window->isVisible(), row.opens);
    }
}

TEST_F(AppDelegateTest, WithoutATrayHostSettingsOpenAtLaunch)
{
    // Snap being on would normally keep the window closed; a missing tray host opens it anyway.
    preset("snap.isEnabled", true);
    fake.statusBarImpl.available = false;
    preset("diagnostics.logging", true);
    launch();
    EXPECT_TRUE(settingsShown());
    EXPECT_TRUE(logged("No system tray: opening the settings window"));
}

TEST_F(AppDelegateTest, AMissingTrayHostIsLoggedOnAFirstRunToo)
{
    // No preset, so this is a first run, which opens the window regardless; the missing tray must
    // still be logged.
    fake.statusBarImpl.available = false;
    preset("diagnostics.logging", true);
    launch();
    EXPECT_TRUE(settingsShown());
    EXPECT_TRUE(logged("No system tray: opening the settings window"));
}

TEST_F(AppDelegateTest, ReconcilesOnEverySettingsChangeAndShowsToggleChips)
{
    preset("diagnostics.logging", true);
    // One screen, so the notch has somewhere to show chips.
    fake.displaysImpl.setScreens({fakes::makeScreen(QRectF(0, 0, 1440, 900))});
    launch();
    NotchController& chips = delegate->notch().controller();
    // The first toggle report after launch only records states.
    EXPECT_FALSE(chips.chipMount()) << "no toggle chips at launch";

    delegate->settings().setFocusEnabled(true);
    EXPECT_TRUE(delegate->focus().isActive());
    EXPECT_TRUE(logged("Feature Focus: ON"));
    ASSERT_TRUE(chips.chipMount());
    EXPECT_TRUE(chips.chipMount()->bar()->layout().keys().contains("On"));
    EXPECT_EQ(delegate->notchStage().shown(), NotchSource::chip);
    // One unit past the chip's duration.
    fake.queue.advance(NotchFeature::chipDuration + 1);
    EXPECT_NE(delegate->notchStage().shown(), NotchSource::chip) << "the chip goes after its time";

    // Only the alpha: pushed again, nothing logged, no chip.
    fake.log.lines.clear();
    // A change that flips no feature: reconcile runs, but logs nothing and shows no chip.
    delegate->settings().set(0.5, "focus.alpha");
    EXPECT_TRUE(fake.log.lines.empty());
    EXPECT_NE(delegate->notchStage().shown(), NotchSource::chip);

    // Keep-awake shows a chip of its own (the session chip, captioned
    // "awake"), not a toggle chip.
    fake.log.lines.clear();
    delegate->awake().toggleQuick();
    EXPECT_TRUE(delegate->awake().isActive());
    ASSERT_TRUE(chips.chipMount());
    EXPECT_TRUE(chips.chipMount()->bar()->layout().keys().contains("On"));
}

TEST_F(AppDelegateTest, KeepAwakeFromTheMenuFlipsItsSwitchAndTheIcon)
{
    launch();
    // The plain icon; an active keep-awake session switches it to "menubar.session".
    EXPECT_EQ(statusItem().icon().name(), "menubar");
    delegate->statusMenu().onToggleAwake();
    EXPECT_TRUE(delegate->settings().isAwakeEnabled());
    EXPECT_TRUE(delegate->awake().isActive());
    EXPECT_EQ(statusItem().icon().name(), "menubar.session");
    delegate->awake().toggleQuick();
    EXPECT_FALSE(delegate->awake().isActive());
    EXPECT_EQ(statusItem().icon().name(), "menubar");
}

TEST_F(AppDelegateTest, SpacesWarningIsPostedOncePerRun)
{
    // The fake's workspace reporting is switched off here; the next test keeps the default and
    // gets no notice.
    fake.spacesImpl.set(false, 0, 0);
    launch();
    delegate->settings().setSweepEnabled(true);
    fake.queue.drain();
    ASSERT_EQ(posts("spaces-api-unavailable"), 1);
    EXPECT_EQ(fake.notifications.posts.back().title, "Quillon: limited window detection");
    EXPECT_TRUE(fake.notifications.posts.back().body.contains("does not report workspaces"));

    // Switching sweep off and on again in the same run must not post a second notice.
    delegate->settings().setSweepEnabled(false);
    delegate->settings().setSweepEnabled(true);
    fake.queue.drain();
    EXPECT_EQ(posts("spaces-api-unavailable"), 1);
}

TEST_F(AppDelegateTest, NoSpacesWarningWhenTheWindowManagerReportsWorkspaces)
{
    launch();
    delegate->settings().setSweepEnabled(true);
    fake.queue.drain();
    EXPECT_EQ(posts("spaces-api-unavailable"), 0);
}

TEST_F(AppDelegateTest, LosingAccessibilityPausesWhatNeedsItAndSaysSo)
{
    preset("diagnostics.logging", true);
    // Snap needs Accessibility; the color picker does not. The leader keys run while trust is
    // held.
    preset("snap.isEnabled", true);
    preset("colorPicker.isEnabled", true);
    launch();
    ASSERT_TRUE(delegate->snap().isActive());
    ASSERT_TRUE(delegate->leaderKeys().isRunning());

    // Trust is revoked and the change announced; advancing the queue lets the delegate react.
    fake.permissionsImpl.trusted = false;
    fake.permissionsImpl.notifyTrustChange();
    fake.queue.advance(5);
    EXPECT_FALSE(delegate->snap().isActive());
    EXPECT_FALSE(delegate->leaderKeys().isRunning());
    EXPECT_TRUE(logged("Feature Snap: OFF \u2014 needs Accessibility"));
    ASSERT_EQ(posts("accessibility-lost"), 1);
    EXPECT_EQ(fake.notifications.posts.back().title, "Quillon: keyboard and pointer access lost");
    EXPECT_TRUE(fake.notifications.posts.back().body.contains("X11 session"));

    // Restoring trust brings the paused parts back.
    fake.permissionsImpl.trusted = true;
    fake.permissionsImpl.notifyTrustChange();
    fake.queue.advance(5);
    EXPECT_TRUE(delegate->snap().isActive());
    EXPECT_TRUE(delegate->leaderKeys().isRunning());
}

TEST_F(AppDelegateTest, NoAccessibilityNoticeWhenNothingNeedsIt)
{
    // Only the color picker is on, and it does not need Accessibility, so losing trust posts
    // nothing and it keeps running.
    preset("colorPicker.isEnabled", true);
    launch();
    fake.permissionsImpl.trusted = false;
    fake.permissionsImpl.notifyTrustChange();
    fake.queue.advance(5);
    EXPECT_EQ(posts("accessibility-lost"), 0);
    EXPECT_TRUE(delegate->colorPicker().isActive());
}

TEST_F(AppDelegateTest, GeometryNoticeOnlyWhenTheNotchlessDrawingChanges)
{
    int notices = 0;
    // The notifier is static and outlives the test, so the connection is removed at the end.
    QObject::connect(&NotchGeometry::notifier(), &NotchGeometryNotifier::didChange, [&] { ++notices; });
    preset("notch.onNotchlessDisplays", false);
    launch();
    // The fixture left the drawing on; the preset turns it off, which is one change.
    EXPECT_EQ(notices, 1) << "the drawing starts on, so a setting that is off changes it";
    EXPECT_FALSE(NotchGeometry::drawsWithoutNotch);
    // Reconciling again with no change sends no notice.
    delegate->reconcile();
    EXPECT_EQ(notices, 1);
    delegate->settings().setNotchOnNotchlessDisplays(true);
    EXPECT_EQ(notices, 2);
    EXPECT_TRUE(NotchGeometry::drawsWithoutNotch);
    QObject::disconnect(&NotchGeometry::notifier(), nullptr, nullptr, nullptr);
}

TEST_F(AppDelegateTest, ReopenAndTheMenuOpenSettings)
{
    preset("snap.isEnabled", true);
    launch();
    ASSERT_FALSE(settingsShown());
    EXPECT_TRUE(delegate->applicationShouldHandleReopen());
    EXPECT_TRUE(settingsShown());
    // Closed so the menu entry can be seen to open it again.
    delegate->settingsWindow().window()->close();

    QMenu* menu = statusItem().menu;
    ASSERT_TRUE(menu);
    QStringList titles;
    // actions() also holds separators, so the raw index used below differs from the position in
    // titles.
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            titles << action->text();
    }
    // A shortcut follows its title after a tab, in the one chord notation.
    EXPECT_EQ(titles, (QStringList{"Keep Awake", "Settings\u2026\tCtrl + ,", "Quit Quillon\tCtrl + Q"}))
        << "no update framework, no update entry";
    menu->actions()[2]->trigger();
    EXPECT_TRUE(settingsShown());
    // The last action quits; the fake shell counts terminations.
    menu->actions().last()->trigger();
    EXPECT_EQ(fake.appShellImpl.terminations, 1);

    // A left click pops up the menu.
    statusItem().click();
    EXPECT_EQ(statusItem().menuPopUps, 1);
    // A right click starts keep-awake and opens nothing.
    statusItem().contextClick();
    EXPECT_TRUE(delegate->awake().isActive());
    EXPECT_EQ(statusItem().menuPopUps, 1);
}

TEST_F(AppDelegateTest, SettingsSnapshotWritesTheListedPanesAndQuits)
{
    QTemporaryDir dir;
    const QString out = dir.path() + "/shots";
    preset("snap.isEnabled", true);
    const QStringList storedBefore = fake.defaults.standard().storedKeys();
    // "bogus" names no pane and is skipped; only snap and jump get files.
    launch({"quillon", "--settings-png", out, "snap,bogus,jump"});
    // Nothing quits before the captures are written.
    EXPECT_EQ(fake.appShellImpl.terminations, 0);
    // Beside a running Quillon it must start nothing of its own.
    EXPECT_TRUE(fake.statusBarImpl.items.empty()) << "a second tray icon";
    // No trust handler is installed in the snapshot run.
    EXPECT_EQ(fake.permissionsImpl.trustHandlerCount(), 0);
    EXPECT_FALSE(delegate->snap().isActive()) << "reconcile started a feature";
    // Both panes are taller than the window: each gets a bottom capture too.
    fake.queue.advance(SettingsWindowController::snapshotStartDelay +
                       5 * SettingsWindowController::snapshotPaneDelay);
    // entryList sorts by name, which fixes this order.
    EXPECT_EQ(QDir(out).entryList(QDir::Files),
              (QStringList{"jump-bottom.png", "jump.png", "snap-bottom.png", "snap.png"}));
    EXPECT_EQ(fake.appShellImpl.terminations, 1);
    QImage shot(out + "/snap.png");
    EXPECT_FALSE(shot.isNull());
    // The snapshot run leaves stored settings untouched.
    EXPECT_EQ(fake.defaults.standard().storedKeys(), storedBefore) << "the snapshot run wrote settings";
}

TEST_F(AppDelegateTest, TheNowPlayingBarAndAChipFollowTheScreenWhenItChanges)
{
    preset("notch.nowPlaying", true);
    fake.displaysImpl.setScreens({fakes::makeScreen(QRectF(0, 0, 1920, 1080))});
    AppDelegate& app = launch();
    // The frame the fake overlay recorded for that window.
    auto frameOf = [&](const QWidget* window) { return *fake.overlays.find(window)->frame; };
    // Where the notch column of a bar's window sits, and its top edge (y up).
    auto notchCentre = [&](const QWidget* window, const NotchBarView& bar) {
        // From the window's left edge, adds the bar's caption overhang and left content width plus
        // fixed offsets; the test expects the screen's horizontal centre, 960 on a 1920-wide
        // screen.
        return frameOf(window).x() + bar.captionLeftOverhang() + 14 + bar.leftContentWidth() + 60;
    };
    // y grows upward, so the top edge is y plus height, equal to the screen height when the bar
    // sits at the top.
    auto top = [&](const QWidget* window) { return frameOf(window).y() + frameOf(window).height(); };

    fake.nowPlayingImpl.play("Song", "Band");
    ASSERT_TRUE(app.notch().nowPlayingChip().panel());
    EXPECT_DOUBLE_EQ(notchCentre(app.notch().nowPlayingChip().panel(), *app.notch().nowPlayingChip().bar()),
                     960);
    // A screen change while playing must move the panel: centre 640 and top 800 on a 1280 by 800
    // screen.
    fake.displaysImpl.setScreens({fakes::makeScreen(QRectF(0, 0, 1280, 800))});
    const NowPlayingCatcher* panel = app.notch().nowPlayingChip().panel();
    ASSERT_TRUE(panel);
    EXPECT_DOUBLE_EQ(notchCentre(panel, *app.notch().nowPlayingChip().bar()), 640);
    EXPECT_DOUBLE_EQ(top(panel), 800);

    // A chip takes the notch from now playing, and moves in place too.
    app.notch().controller().showChip(NotchStates::spaceChip(2), 5, false);
    ASSERT_TRUE(app.notch().controller().chipMount());
    const QWidget* chip = app.notch().controller().chipMount()->bar()->window();
    fake.displaysImpl.setScreens({fakes::makeScreen(QRectF(0, 0, 1920, 1200))});
    ASSERT_TRUE(app.notch().controller().chipMount());
    // The same chip window is kept and moved, not rebuilt.
    EXPECT_EQ(app.notch().controller().chipMount()->bar()->window(), chip);
    EXPECT_DOUBLE_EQ(notchCentre(chip, *app.notch().controller().chipMount()->bar()), 960);
    EXPECT_DOUBLE_EQ(top(chip), 1200);
}

TEST_F(AppDelegateTest, CallbacksDoNothingOnceTheDelegateIsGone)
{
    launch();
    // Copies of the menu callbacks outlive the delegate; once it is gone, the toggle does nothing
    // and the duration reads 0.
    auto toggle = delegate->statusMenu().onToggleAwake;
    auto duration = delegate->statusMenu().awakeDuration;
    delegate.reset();
    toggle();
    EXPECT_EQ(duration(), 0);
}

TEST_F(AppDelegateTest, TheNowPlayingButtonsPostMediaKeysAndARelaunchNeedReachesTheNotch)
{
    fake.displaysImpl.setScreens({fakes::makeScreen(QRectF(0, 0, 1440, 900))});
    AppDelegate& app = launch();
    app.notch().nowPlayingChip().onMediaKey(MediaKey::playPause);
    EXPECT_EQ(fake.mediaKeysImpl.posted,
              std::vector<platform::MediaKeys::Key>{platform::MediaKeys::Key::playPause});

    // Reset so the prompt may show: capture is granted now but was not at launch, which is the
    // case that needs a relaunch.
    ScreenRecordingPermission::grantedAtLaunch = false;
    ScreenRecordingPermission::restartPromptDismissed = false;
    fake.permissionsImpl.screenCapture = true;
    app.ocr().onRelaunchNeeded();
    EXPECT_TRUE(app.notch().restartPrompt().panel());
    // Closed so no panel is left open when the delegate is destroyed.
    app.notch().restartPrompt().close();
}

} // namespace
} // namespace quillon
