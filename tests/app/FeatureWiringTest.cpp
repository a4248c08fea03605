/*
 * Checks that the application delegate connects each feature's callbacks to the notch chip, the
 * hint row, the pasteboard, notifications, the settings store and other features. Everything runs
 * against a fake platform whose queue the tests advance by hand. The fixture builds one
 * AppDelegate per launch and drains its queued work. It compares what the notch's chip or hint
 * mount draws with what a separate NotchBarView draws for the expected NotchContent, both
 * flattened into lists of part strings. Timed behaviour is checked by advancing the queue just
 * short of a duration, then past it.
 */
#include "app/AppDelegate.h"
#include "app/FeatureRegistry.h"
#include "fakes/FakePlatform.h"
#include "features/awake/AwakeFeature.h"
#include "features/breaks/BreaksFeature.h"
#include "features/clipboard/ClipboardFeature.h"
#include "features/colorpicker/ColorPickerFeature.h"
#include "features/jump/JumpFeature.h"
#include "features/ocr/OCRFeature.h"
#include "features/snap/SnapFeature.h"
#include "features/snap/SnapHints.h"
#include "features/snap/SnapIcon.h"
#include "features/snippets/SnippetsFeature.h"
#include "features/sweep/SweepEngine.h"
#include "features/swipe/SwipeFeature.h"
#include "notch/NotchBarView.h"
#include "notch/NotchFeature.h"
#include "notch/NotchGeometry.h"
#include "notch/NotchStates.h"
#include "permissions/ScreenRecordingPermission.h"
#include "shelf/ShelfFeature.h"
#include "support/Log.h"
#include "support/Symbols.h"
#include "ui/SettingsWindowController.h"

#include <QDir>
#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace quillon {
namespace {

// What a bar draws, piece by piece: enough to tell two contents apart.
QStringList partsOf(const NotchBarLayout& layout)
{
    // Each part becomes "kind text iconName", so two bars compare equal only when every part's
    // kind, text and icon name match in the same order, left items before right.
    QStringList parts;
    for (const auto& placed : layout.items()) {
        for (const NotchItemPart& part : placed.view.parts)
            parts << QStringLiteral("%1 %2 %3").arg(int(part.kind)).arg(part.text, part.icon.name());
    }
    // A caption, when present, is added last as one "caption <text>" entry from its first part.
    // Checks such as hints().contains("caption press a key to jump") depend on this exact form.
    if (layout.caption())
        parts << "caption " + layout.caption()->view.parts.front().text;
    return parts;
}

// A non-null symbol sets the icon through Symbols::image. A non-null text sets the text and marks
// the item as a value, so item(nullptr, "x") gives a text-only value tile with no icon.
NotchBarItem item(const char* symbol, const char* text = nullptr)
{
    NotchBarItem it;
    if (symbol)
        it.icon = Symbols::image(symbol);
    if (text) {
        it.text = QString::fromUtf8(text);
        it.value = true;
    }
    return it;
}

// Builds content from the two item rows and the optional caption, leaving the fourth member empty.
NotchContent content(std::vector<NotchBarItem> left, std::vector<NotchBarItem> right,
                     std::optional<QString> caption = std::nullopt)
{
    return NotchContent{std::move(left), std::move(right), std::move(caption), std::nullopt};
}

// Public: the table rows reach the helpers.
struct FeatureWiringTest : ::testing::Test {
    // Sets the static switches and the fake screen before any delegate exists: debug logging off,
    // drawing allowed without a notch, one 1440×900 screen, and diagnostics logging stored as on
    // in the standard defaults.
    FeatureWiringTest()
    {
        Log::isDebugEnabled = false;
        NotchGeometry::drawsWithoutNotch = true;
        fake.displaysImpl.setScreens({fakes::makeScreen(QRectF(0, 0, 1440, 900))});
        fake.defaults.standard().set("diagnostics.logging", true);
    }
    // Destroys the delegate first, while the fake platform still exists. Then it puts back the
    // static flags the tests change, including grantedAtLaunch, which one table row sets to true,
    // so the next test starts from the same state.
    ~FeatureWiringTest() override
    {
        app.reset();
        Log::isDebugEnabled = false;
        NotchGeometry::drawsWithoutNotch = true;
        ScreenRecordingPermission::grantedAtLaunch = false;
        ScreenRecordingPermission::didSnapshot = false;
    }
    // Replaces any earlier delegate and launches it with a one-argument list. Draining the queue
    // lets work scheduled during launch run before the test acts.
    AppDelegate& launch()
    {
        app = std::make_unique<AppDelegate>();
        app->applicationDidFinishLaunching({"quillon"});
        fake.queue.drain();
        return *app;
    }
    NotchController& controller() { return app->notch().controller(); }
    /// The pieces of the chip on screen; empty when there is none.
    QStringList chip()
    {
        const auto& mount = controller().chipMount();
        return mount ? partsOf(mount->bar()->layout()) : QStringList();
    }
    // Same as chip(), but for the hint row's mount.
    QStringList hints()
    {
        const auto& mount = controller().hintMount();
        return mount ? partsOf(mount->bar()->layout()) : QStringList();
    }
    /// The pieces `expected` would show at this notch.
    QStringList drawn(const NotchContent& expected)
    {
        // Lays out the expected content on a separate 185×32 bar with the controller's drop value,
        // so its parts can be compared with those of the mounted bar.
        NotchBarView bar(expected, QSizeF(185, 32), NotchController::drop);
        return partsOf(bar.layout());
    }
    /// The chip shows `expected`, and goes after exactly `duration` seconds.
    void expectChip(const NotchContent& expected, double duration)
    {
        EXPECT_EQ(chip(), drawn(expected));
        // The two steps bracket the end. For a duration of 2.5 the queue moves 2.45 s, where the
        // chip must still be the shown source, then one more second to 3.45 s, where it must not
        // be.
        fake.queue.advance(duration - 0.05);
        EXPECT_EQ(app->notchStage().shown(), NotchSource::chip) << "gone too early";
        fake.queue.advance(1);
        EXPECT_NE(app->notchStage().shown(), NotchSource::chip) << "still there";
    }
    void showFeatureHints()
    {
        // Holds the feature leader with the chords' own hint items, the same input a real hold
        // gives. The ASSERT ends only this helper, so a failing caller goes on to its next check.
        app->leaderKeys().onHold(Leader::feature, app->featureChords().hintItems());
        ASSERT_TRUE(controller().hintMount());
    }
    bool hintPulsing()
    {
        const auto& mount = controller().hintMount();
        // Any highlight in the bar's current frame counts as a key pulsing; with no hint mount
        // nothing pulses.
        return mount && !mount->bar()->currentFrame().highlights.empty();
    }
    QString hintCaption()
    {
        const auto& mount = controller().hintMount();
        if (!mount || !mount->bar()->layout().caption())
            return {};
        return mount->bar()->layout().caption()->view.parts.front().text;
    }

    // Declared before app, so it is built first and is still alive while the delegate is torn
    // down.
    fakes::FakePlatform fake;
    // Empty between launches; launch() fills it and tests reset it to drop the delegate.
    std::unique_ptr<AppDelegate> app;
};

// Every feature callback the delegate connects, fired once: the chip, hint
// row or other feature's action it is connected to.
TEST_F(FeatureWiringTest, EveryFeatureCallbackReachesWhatItIsConnectedTo)
{
    // Each row fires one callback on a freshly launched delegate and checks the result after the
    // queue has drained. Both functions get the fixture, so they can reach its fakes and helpers.
    struct Row {
        const char* name;
        std::function<void(FeatureWiringTest&, AppDelegate&)> fire;
        std::function<void(FeatureWiringTest&, AppDelegate&)> check;
    };
    // Copied into the sweep rows so that fire and check use the same icon. The symbol must
    // resolve, since the result is dereferenced directly.
    const QIcon appIcon = *Symbols::image("doc.fill");
    const Row rows[] = {
        {"sweep: Accessibility failure re-reads the trust",
         [](auto& t, AppDelegate& a) {
             // Snap is switched on first, so the check can see the failed trust read switch it off
             // again when the settings are reconciled.
             a.settings().setSnapEnabled(true);
             t.fake.permissionsImpl.trusted = false;
             a.sweep().onAccessibilityFailure();
         },
         [](auto& t, AppDelegate& a) {
             EXPECT_FALSE(a.permission().isGranted());
             EXPECT_FALSE(a.snap().isActive()) << "reconciled";
             EXPECT_EQ(t.fake.notifications.posts.back().identifier, "accessibility-lost");
         }},
        {"now playing: its buttons post media keys",
         [](auto&, AppDelegate& a) { a.notch().nowPlayingChip().onMediaKey(MediaKey::next); },
         [](auto& t, AppDelegate&) {
             // Exactly one key must have been posted; the loop clears the posted list before each
             // launch.
             EXPECT_EQ(t.fake.mediaKeysImpl.posted, std::vector{platform::MediaKeys::Key::next});
         }},
        {"swipe: the workspace chip, answered",
         [](auto&, AppDelegate& a) { EXPECT_TRUE(a.swipe().onSpaceSwitched(3)); },
         [](auto& t, AppDelegate&) {
             // The row's fire checks that the callback returns true, taking the switch. Here the
             // chip must show space 3 for spaceChipDuration.
             t.expectChip(NotchStates::spaceChip(3), NotchFeature::spaceChipDuration);
         }},
        {"awake: session chip", [](auto&, AppDelegate& a) { a.awake().onSessionChange(true, 30); },
         [](auto& t, AppDelegate&) { t.expectChip(NotchStates::sessionChip(true, 30), 2.5); }},
        {"leader: hold delay from the settings",
         [](auto&, AppDelegate& a) { a.settings().setNotchHintDelay(0.45); },
         [](auto&, AppDelegate& a) { EXPECT_DOUBLE_EQ(a.leaderKeys().holdDelay(), 0.45); }},
        {"leader: feature hints with their caption", [](auto& t, AppDelegate&) { t.showFeatureHints(); },
         [](auto& t, AppDelegate& a) {
             // The expected hints carry the caption "features", the same caption the shelf test
             // expects when a chord changes nothing.
             EXPECT_EQ(t.hints(),
                       t.drawn(NotchStates::leaderHints(a.featureChords().hintItems(), "features")));
         }},
        {"leader: command hints say how to jump",
         [](auto&, AppDelegate& a) { a.leaderKeys().onHold(Leader::command, {item(nullptr, "x")}); },
         [](auto& t, AppDelegate&) { EXPECT_TRUE(t.hints().contains("caption press a key to jump")); }},
        {"leader: option hints say to choose",
         [](auto&, AppDelegate& a) { a.leaderKeys().onHold(Leader::option, {item(nullptr, "x")}); },
         [](auto& t, AppDelegate&) { EXPECT_TRUE(t.hints().contains("caption choose window")); }},
        {"leader: release drops the hints",
         [](auto& t, AppDelegate& a) {
             t.showFeatureHints();
             a.leaderKeys().onRelease();
         },
         [](auto& t, AppDelegate& a) {
             // Hints leave after a delay, so one second passes before the mount must be gone and
             // the stage must show some other source.
             t.fake.queue.advance(1);
             EXPECT_FALSE(t.controller().hintMount());
             EXPECT_NE(a.notchStage().shown(), NotchSource::hints);
         }},
        {"chords: the pressed key pulses",
         [](auto& t, AppDelegate& a) {
             t.showFeatureHints();
             // The key pressed must be one of the hint items, so the bar has a tile to highlight.
             a.featureChords().onHintPress("F");
         },
         [](auto& t, AppDelegate&) { EXPECT_TRUE(t.hintPulsing()); }},
        {"chords: media keys are posted",
         [](auto&, AppDelegate& a) { a.featureChords().onMediaKey(MediaKey::previous); },
         [](auto& t, AppDelegate&) {
             EXPECT_EQ(t.fake.mediaKeysImpl.posted, std::vector{platform::MediaKeys::Key::previous});
         }},
        {"chords: now playing follows its switch",
         [](auto&, AppDelegate& a) { a.settings().setNotchNowPlaying(true); },
         [](auto&, AppDelegate& a) { EXPECT_TRUE(a.featureChords().isNowPlayingLive()); }},
        {"chords and jump: snippets live while switched on",
         [](auto&, AppDelegate& a) { a.settings().setSnippetsEnabled(true); },
         [](auto&, AppDelegate& a) {
             // Turning the switch off in the same row must drop both the chord and the single ":"
             // trailing command hint. Both are therefore read live, not cached at launch.
             EXPECT_TRUE(a.featureChords().isSnippetsLive());
             const auto trailing = a.jump().trailingCommandHints();
             ASSERT_EQ(trailing.size(), 1u);
             EXPECT_EQ(trailing[0].badge, ":");
             EXPECT_EQ(trailing[0].icon->name(), "text.append");
             a.settings().setSnippetsEnabled(false);
             EXPECT_FALSE(a.featureChords().isSnippetsLive());
             EXPECT_TRUE(a.jump().trailingCommandHints().empty());
         }},
        {"chords: the snippet picker takes the hints down",
         [](auto& t, AppDelegate& a) {
             t.showFeatureHints();
             a.featureChords().onSnippetPicker();
         },
         [](auto& t, AppDelegate&) {
             t.fake.queue.advance(1);
             EXPECT_FALSE(t.controller().hintMount());
         }},
        {"snippets: copied without paste", [](auto&, AppDelegate& a) { a.snippets().onCopiedWithoutPaste(); },
         [](auto& t, AppDelegate&) { t.expectChip(NotchStates::snippetCopiedChip(), 2.5); }},
        {"ocr: text with the history off: pasteboard only",
         [](auto&, AppDelegate& a) { a.ocr().onText("Invoice 42"); },
         [](auto& t, AppDelegate& a) {
             // With clipboard history off, the text goes only to the pasteboard, which is cleared
             // once before the write, and the history store stays empty.
             EXPECT_EQ(t.fake.pasteboardImpl.text, "Invoice 42");
             EXPECT_EQ(t.fake.pasteboardImpl.clears, 1);
             EXPECT_TRUE(a.clipboard().store().entries.empty());
             t.expectChip(NotchStates::ocrChip("Invoice 42"), AppDelegate::ocrChipDuration);
         }},
        {"ocr: text with the history on: pasteboard and history",
         [](auto&, AppDelegate& a) {
             a.settings().setClipboardEnabled(true);
             a.ocr().onText("Invoice 42");
         },
         [](auto& t, AppDelegate& a) {
             // With history on, the same text also becomes the store's only entry.
             EXPECT_EQ(t.fake.pasteboardImpl.text, "Invoice 42");
             ASSERT_EQ(a.clipboard().store().entries.size(), 1u);
             EXPECT_EQ(a.clipboard().store().entries[0].text, "Invoice 42");
         }},
        {"ocr: nothing recognised", [](auto&, AppDelegate& a) { a.ocr().onEmpty(); },
         [](auto& t, AppDelegate&) { t.expectChip(NotchStates::ocrChip(QString()), 4.5); }},
        {"ocr: capture not allowed", [](auto&, AppDelegate& a) { a.ocr().onPermissionNeeded(); },
         [](auto& t, AppDelegate&) { t.expectChip(NotchStates::ocrPermissionChip(), 2.5); }},
        {"ocr: relaunch needed but capture was allowed at launch",
         [](auto&, AppDelegate& a) {
             // Set before the callback so it reads capture as granted at launch; the destructor
             // puts it back.
             ScreenRecordingPermission::grantedAtLaunch = true;
             a.ocr().onRelaunchNeeded();
         },
         [](auto& t, AppDelegate&) { t.expectChip(NotchStates::ocrRestartChip(), 2.5); }},
        {"colour picker: the colour chip",
         [](auto&, AppDelegate& a) { a.colorPicker().onColor("#1E90FF", QColor("#1E90FF")); },
         [](auto& t, AppDelegate&) {
             t.expectChip(NotchStates::colorChip("#1E90FF", QColor("#1E90FF")), 2.5);
         }},
        {"sweep: a quit app with quit chips on",
         [appIcon](auto&, AppDelegate& a) {
             // The quit-chip setting decides the result: the same quit gives a chip here and no
             // chip in the next row.
             a.settings().setSweepQuitChips(true);
             a.sweep().onAppQuit("Files", appIcon);
         },
         [appIcon](auto& t, AppDelegate&) { t.expectChip(NotchStates::appQuitChip(appIcon, "Files"), 2.5); }},
        {"sweep: a quit app with quit chips off",
         [appIcon](auto&, AppDelegate& a) {
             a.settings().setSweepQuitChips(false);
             a.sweep().onAppQuit("Files", appIcon);
         },
         [](auto& t, AppDelegate&) { EXPECT_TRUE(t.chip().isEmpty()); }},
        {"breaks: the warning a minute before", [](auto&, AppDelegate& a) { a.breaks().onPreWarn(); },
         [](auto& t, AppDelegate&) {
             // Built directly rather than through NotchStates: an eye icon on the left and a "1m"
             // value on the right.
             t.expectChip(content({item("eye.fill")}, {item(nullptr, "1m")}), 2.5);
         }},
        {"breaks: countdown ticks in a live chip, its end dismisses it",
         [](auto&, AppDelegate& a) { a.breaks().onCountdownTick(42, true); },
         [](auto& t, AppDelegate& a) {
             // A live chip has no timer, so expectChip is not used. It must be active until
             // onCountdownEnd, and a second later the stage must show some other source.
             EXPECT_EQ(t.chip(), t.drawn(NotchStates::breakCountdown(42, true)));
             EXPECT_TRUE(t.controller().liveChipActive());
             a.breaks().onCountdownEnd();
             EXPECT_FALSE(t.controller().liveChipActive());
             t.fake.queue.advance(1);
             EXPECT_NE(a.notchStage().shown(), NotchSource::liveChip);
         }},
        {"breaks: the overlay holds the shelf shut",
         [](auto&, AppDelegate& a) { a.breaks().onOverlayVisible(true); },
         [](auto&, AppDelegate& a) {
             // The shelf stays suppressed only while the overlay is visible, and hiding the
             // overlay releases it.
             EXPECT_TRUE(a.shelf().controller().suppressed);
             a.breaks().onOverlayVisible(false);
             EXPECT_FALSE(a.shelf().controller().suppressed);
         }},
        {"breaks: done", [](auto&, AppDelegate& a) { a.breaks().onBreakDone(); },
         [](auto& t, AppDelegate&) {
             t.expectChip(content({item("eye.fill")}, {item(nullptr, "Done")}), 2.5);
         }},
        {"snap: chord held over a window that snaps",
         [](auto&, AppDelegate& a) { a.snap().onChordHold(true); },
         [](auto& t, AppDelegate&) {
             // The snap hints are the SnapHints tiles under the release caption.
             auto [left, right] = SnapHints::items();
             EXPECT_EQ(t.hints(), t.drawn(content(left, right, "snap \u00b7 release to place")));
         }},
        {"snap: hints shown after timed hints are not taken down by their timer",
         [](auto&, AppDelegate& a) {
             // Timed hints with a 1 s lifetime come first. Two seconds later the snap hints that
             // replaced them must still be up, so the old timer must not remove them.
             a.notch().showLeaderHints({item(nullptr, "x")}, std::nullopt, 1.0);
             a.snap().onChordHold(true);
         },
         [](auto& t, AppDelegate&) {
             t.fake.queue.advance(2);
             EXPECT_TRUE(t.hints().contains("caption snap \u00b7 release to place"));
         }},
        {"snap: chord held over a window that does not, shortcuts off",
         [](auto&, AppDelegate& a) {
             // With shortcuts off, a window that cannot snap still gets a caption-only notice in
             // the hint row; the next row shows that a window that can snap gets no hints at all.
             a.settings().setSnapKeyboardShortcuts(false);
             a.snap().onChordHold(false);
         },
         [](auto& t, AppDelegate&) {
             EXPECT_TRUE(t.hints().contains("caption Snap: window not supported"));
         }},
        {"snap: shortcuts off, a window that snaps: no hints",
         [](auto&, AppDelegate& a) {
             a.settings().setSnapKeyboardShortcuts(false);
             a.snap().onChordHold(true);
         },
         [](auto& t, AppDelegate&) { EXPECT_FALSE(t.controller().hintMount()); }},
        {"snap: chord released drops the hints",
         [](auto&, AppDelegate& a) {
             a.snap().onChordHold(true);
             a.snap().onChordRelease();
         },
         [](auto& t, AppDelegate&) {
             t.fake.queue.advance(1);
             EXPECT_FALSE(t.controller().hintMount());
         }},
        {"clipboard: a history that cannot be saved is told once",
         [](auto&, AppDelegate& a) {
             // A directory at the history path makes every save fail. Two ingests check that the
             // failure is told once, not once per ingest.
             const QString history = a.clipboard().store().fileURL();
             QFile::remove(history);
             QDir().mkpath(history); // a folder where the file should be
             a.clipboard().store().ingest("one");
             a.clipboard().store().ingest("two");
         },
         [](auto& t, AppDelegate& a) {
             // Naming the file it could not save.
             const QString told = "Clipboard history can't be saved to " + a.clipboard().store().fileURL() +
                                  ": it cannot be replaced (Is a directory)";
             t.expectChip(NotchStates::noticeChip(told), AppDelegate::noticeDuration);
             // Gone from the notch, the next change that fails says so again;
             // one more while that shows is not queued behind it.
             a.clipboard().store().ingest("three");
             // Half a second after a third failure the notice shows again. A fourth failure while
             // it shows must not queue a second copy, so after noticeDuration + 1 the chip is
             // empty.
             t.fake.queue.advance(0.5);
             EXPECT_EQ(t.chip(), t.drawn(NotchStates::noticeChip(told)));
             a.clipboard().store().ingest("four");
             t.fake.queue.advance(AppDelegate::noticeDuration + 1);
             EXPECT_TRUE(t.chip().isEmpty()) << "told twice";
             // Removes the directory so that later rows and tests can save the history again.
             QDir(a.clipboard().store().fileURL()).removeRecursively();
         }},
        {"snippets: snippets that cannot be saved are told",
         [](auto&, AppDelegate& a) {
             // Read first: a folder found there by a read is moved aside.
             a.snippets().store().all();
             // The directory is made after the read, so the save below meets it and fails.
             QDir().mkpath(a.snippets().store().fileURL());
             a.snippets().store().save({QUuid::createUuid(), "sig", "Regards"});
         },
         [](auto& t, AppDelegate& a) {
             t.expectChip(NotchStates::noticeChip("Snippets can't be saved to " +
                                                  a.snippets().store().fileURL() +
                                                  ": it cannot be replaced (Is a directory)"),
                          AppDelegate::noticeDuration);
             QDir(a.snippets().store().fileURL()).removeRecursively();
         }},
        {"settings: settings that cannot be saved are told",
         [](auto& t, AppDelegate&) {
             // Calls the fake defaults' failure handler directly, as a failed settings save would,
             // with the message text the notice must show.
             t.fake.defaults.saveFailureHandler("Settings can't be saved: because");
         },
         [](auto& t, AppDelegate&) {
             t.expectChip(NotchStates::noticeChip("Settings can't be saved: because"),
                          AppDelegate::noticeDuration);
         }},
        {"shelf: a shelf folder it cannot use is told",
         [](auto&, AppDelegate& a) { a.shelf().controller().store().onFolderRefused("it is a link"); },
         [](auto& t, AppDelegate& a) {
             // The notice names the store's directory followed by the reason it was given.
             t.expectChip(NotchStates::noticeChip("The shelf can't use its folder " +
                                                  a.shelf().controller().store().directory() +
                                                  ": it is a link"),
                          AppDelegate::noticeDuration);
         }},
        {"jump: the jumped-to key pulses",
         [](auto& t, AppDelegate& a) {
             t.showFeatureHints();
             // Jump presses pulse the same hint row that the feature chords use.
             a.jump().onHintPress("A");
         },
         [](auto& t, AppDelegate&) { EXPECT_TRUE(t.hintPulsing()); }},
        {"jump: a jump to a workspace shows its number",
         [](auto&, AppDelegate& a) { a.jump().onSpaceJumped(4); },
         [](auto& t, AppDelegate&) {
             t.expectChip(NotchStates::spaceChip(4), NotchFeature::spaceChipDuration);
         }},
        {"snap: a shortcut pulses its key on the snap hints",
         [](auto&, AppDelegate& a) {
             a.snap().onChordHold(true);
             // leftHalf has a key among the snap tiles, so its shortcut pulses; the next row uses
             // leftThird, which has none, and nothing pulses.
             a.snap().onShortcut(SnapPosition::leftHalf);
         },
         [](auto& t, AppDelegate&) { EXPECT_TRUE(t.hintPulsing()); }},
        {"snap: a shortcut without a key pulses nothing",
         [](auto&, AppDelegate& a) {
             a.snap().onChordHold(true);
             a.snap().onShortcut(SnapPosition::leftThird);
         },
         [](auto& t, AppDelegate&) { EXPECT_FALSE(t.hintPulsing()); }},
    };
    // All rows share one fake platform, so only the values rows change are put back before each
    // launch: keyboard shortcuts on, trust granted, an empty pasteboard and no posted keys. The
    // delegate is reset after every check.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fake.defaults.standard().set("snap.keyboardShortcuts", true);
        fake.permissionsImpl.trusted = true;
        fake.pasteboardImpl = {};
        fake.mediaKeysImpl.posted.clear();
        launch();
        row.fire(*this, *app);
        // Draining before the check lets work queued by fire run first, so the checks see the
        // settled state.
        fake.queue.drain();
        row.check(*this, *app);
        app.reset();
    }
}

TEST_F(FeatureWiringTest, WithTheNotchOffNothingShowsButTheActionHappens)
{
    launch();
    // Switched off after launch, so the features are live but the notch is not.
    app->notch().deactivate();
    app->ocr().onText("serial 7");
    app->awake().onSessionChange(true, 10);
    app->leaderKeys().onHold(Leader::feature, app->featureChords().hintItems());
    app->snap().onChordHold(false);
    // The OCR text still reaches the pasteboard even though no chip or hint mount was made.
    EXPECT_EQ(fake.pasteboardImpl.text, "serial 7");
    EXPECT_FALSE(controller().chipMount());
    EXPECT_FALSE(controller().hintMount());
    // What the person must act on still reaches them, as a notification.
    fake.defaults.saveFailureHandler("Settings can't be saved: because");
    fake.queue.drain();
    ASSERT_FALSE(fake.notifications.posts.empty());
    EXPECT_EQ(fake.notifications.posts.back().body, "Settings can't be saved: because");
    // The failure went out as a notification only; no chip was mounted for it.
    EXPECT_FALSE(controller().chipMount());
}

TEST_F(FeatureWiringTest, CallbacksAnswerTheirDefaultsOnceTheDelegateIsGone)
{
    launch();
    // Each callback is copied out of the delegate before it is destroyed. The copies must stay
    // callable and give fallback answers.
    auto delay = app->leaderKeys().holdDelay;
    auto spaceChip = app->swipe().onSpaceSwitched;
    auto snippetsLive = app->featureChords().isSnippetsLive;
    auto trailing = app->jump().trailingCommandHints;
    auto text = app->ocr().onText;
    app->settings().setNotchHintDelay(0.6);
    app.reset();
    // The result is 0.2 rather than the 0.6 set above, so once the delegate is gone the copy no
    // longer reads the settings.
    EXPECT_DOUBLE_EQ(delay(), 0.2);
    EXPECT_FALSE(spaceChip(2));
    EXPECT_FALSE(snippetsLive());
    EXPECT_TRUE(trailing().empty());
    text("late");
    // The late text is dropped: the pasteboard fake holds no text at all.
    EXPECT_FALSE(fake.pasteboardImpl.text);
}

// The chord actions with the feature hints up, where their captions go.
TEST_F(FeatureWiringTest, ChordActionsToggleAndConfirmUnderTheHints)
{
    // Each row gives a chord key, the defaults key it toggles, and the caption it shows when
    // turned on.
    struct Row {
        FeatureChords::Key key;
        const char* setting;
        const char* caption;
    };
    const Row rows[] = {
        {FeatureChords::Key::awake, "awake.isEnabled", "Awake: on"},
        {FeatureChords::Key::focus, "focus.isEnabled", "Focus: on"},
        {FeatureChords::Key::breaks, "breaks.isEnabled", "Breaks: on"},
    };
    launch();
    // Each key runs twice. The first run stores true and shows the caption; the second stores
    // false and shows it with "on" replaced by "off". replace changes every "on", so each caption
    // must contain "on" only once.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.caption);
        showFeatureHints();
        app->runFeatureKey(row.key);
        EXPECT_TRUE(fake.defaults.standard().boolForKey(row.setting)) << "stored through the settings";
        EXPECT_EQ(hintCaption(), row.caption);
        app->runFeatureKey(row.key);
        EXPECT_FALSE(fake.defaults.standard().boolForKey(row.setting));
        EXPECT_EQ(hintCaption(), QString(row.caption).replace("on", "off"));
    }
    // The toggles went through the store: reconcile switched the features.
    app->runFeatureKey(FeatureChords::Key::awake);
    // The awake toggle ends switched on, and the feature is now active.
    EXPECT_TRUE(app->awake().isActive());
}

// A chord whose change cannot be saved: its chip and the notice both come
// while the hints are up. The chip keeps the slot behind the hints; the
// notice waits until the hints are gone and the chip has had its time, then
// shows for its own full time.
TEST_F(FeatureWiringTest, ANoticeMetUnderTheHintsShowsAfterTheChordsChipForItsFullTime)
{
    launch();
    const QString text = "Settings can't be saved: the disk is full";
    const QStringList notice = drawn(NotchStates::noticeChip(text));
    // The chip that turning focus on shows, drawn for comparison once the hints are gone.
    const QStringList focusOn = drawn(FeatureRegistry::toggleChip(SettingsPane::focus, true));
    // Focus is turned on at the start of each round and off again at its end, so the second round
    // starts from the same state and must show the notice again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        showFeatureHints();
        app->runFeatureKey(FeatureChords::Key::focus);
        // The same failure is reported twice; only one notice may come of it.
        fake.defaults.saveFailureHandler(text);
        fake.defaults.saveFailureHandler(text);
        fake.queue.advance(1);
        EXPECT_TRUE(chip().isEmpty()) << "nothing but the hints while they are up";

        // After release: 0.5 s later the chord's chip shows. After chipDuration the notice shows,
        // and it stays until 0.5 s before the end of noticeDuration, measured from when it
        // appeared.
        app->leaderKeys().onRelease();
        fake.queue.advance(0.5);
        EXPECT_EQ(chip(), focusOn) << "the chord's chip first";
        fake.queue.advance(NotchFeature::chipDuration);
        EXPECT_EQ(chip(), notice) << "then the notice";
        fake.queue.advance(AppDelegate::noticeDuration - 0.5);
        EXPECT_EQ(chip(), notice) << "for its full time";
        fake.queue.advance(1);
        EXPECT_TRUE(chip().isEmpty()) << "once: the same notice twice is not queued twice";
        app->runFeatureKey(FeatureChords::Key::focus);
    }
}

// Hints that come while a notice shows cut it short: it shows again, in
// full, once they are gone.
TEST_F(FeatureWiringTest, ANoticeCutShortByTheHintsShowsAgainInFull)
{
    launch();
    const QString text = "Settings can't be saved: the disk is full";
    const QStringList notice = drawn(NotchStates::noticeChip(text));
    fake.defaults.saveFailureHandler(text);
    fake.queue.advance(0.5);
    ASSERT_EQ(chip(), notice);
    // By now 3.5 s of the notice have passed; the hints then take the notch.
    fake.queue.advance(3);
    showFeatureHints();
    EXPECT_TRUE(chip().isEmpty());
    // A whole noticeDuration passes under the hints without the notice showing, and that time does
    // not count against it.
    fake.queue.advance(AppDelegate::noticeDuration);
    EXPECT_TRUE(chip().isEmpty()) << "not over the hints";
    app->leaderKeys().onRelease();
    fake.queue.advance(0.5);
    EXPECT_EQ(chip(), notice);
    // Counted from when it shows again, the notice keeps its full noticeDuration.
    fake.queue.advance(AppDelegate::noticeDuration - 0.5);
    EXPECT_EQ(chip(), notice) << "for its full time";
    fake.queue.advance(1);
    EXPECT_TRUE(chip().isEmpty());
}

TEST_F(FeatureWiringTest, ProfileChordsSwitchSayAlreadyOrSayTheProfileCannotOpen)
{
    // Diagnostics on in both profiles, so the switch line is written.
    fake.defaults.suite("app.quillon.Quillon.profile2")->set("diagnostics.logging", true);
    launch();
    showFeatureHints();
    // Profile 1 is active at launch, so its chord only says so and writes no switch line.
    app->runFeatureKey(FeatureChords::Key::profile1);
    EXPECT_EQ(hintCaption(), "Profile 1 already active");
    EXPECT_FALSE(fake.log.contains("Settings profile: switched to"));

    app->runFeatureKey(FeatureChords::Key::profile2);
    EXPECT_EQ(app->settings().profile(), Settings::Profile::two);
    EXPECT_EQ(hintCaption(), "Switched to Profile 2");
    EXPECT_TRUE(fake.log.contains("Settings profile: switched to Profile 2"));
    app->runFeatureKey(FeatureChords::Key::profile1);
    EXPECT_EQ(hintCaption(), "Switched to Profile 1");

    // A second profile the defaults refuse: no switch, and no confirmation of one.
    fake.defaults.refusedSuites.insert(app->settings().suiteName() + ".profile2");
    // Cleared so the contains check below sees only the lines written by this attempt.
    fake.log.lines.clear();
    app->runFeatureKey(FeatureChords::Key::profile2);
    EXPECT_EQ(app->settings().profile(), Settings::Profile::one);
    EXPECT_EQ(hintCaption(), "Profile 2 could not be opened");
    EXPECT_FALSE(fake.log.contains("Settings profile: switched to"));
}

TEST_F(FeatureWiringTest, ShelfChordOnlyWhileTheShelfIsOnAndNothingWasAdded)
{
    launch();
    showFeatureHints();
    app->runFeatureKey(FeatureChords::Key::shelf);
    // With the shelf off the caption stays "features" and no chip is pending.
    EXPECT_EQ(hintCaption(), "features") << "shelf off: nothing";
    EXPECT_FALSE(controller().hasPendingChip());

    app->settings().setShelfEnabled(true);
    // The hints are shown again after the shelf is turned on, so the chord runs with them up.
    showFeatureHints();
    app->runFeatureKey(FeatureChords::Key::shelf);
    EXPECT_EQ(hintCaption(), "Shelf \u2014 drag a file to start");
    // The chip waits for the hints to go, then stays 1.2 s.
    EXPECT_TRUE(controller().hasPendingChip());
    app->leaderKeys().onRelease();
    // 0.6 s after release the pending chip shows: a dimmed tray tile with the drag caption.
    fake.queue.advance(0.6);
    NotchBarItem tray = item("tray.full");
    tray.dimmed = true;
    EXPECT_EQ(chip(), drawn(content({tray}, {}, "drag a file to start")));
}

TEST_F(FeatureWiringTest, ShelfChordInTheFileManagerHintsOnceTheSelectionAnswersEmpty)
{
    launch();
    app->settings().setShelfEnabled(true);
    fake.fileManagerSelectionImpl.frontmost = true;
    // Reads are held, so the chord's query stays unanswered until answer() is called.
    fake.fileManagerSelectionImpl.holdReads = true;
    showFeatureHints();
    app->runFeatureKey(FeatureChords::Key::shelf);
    EXPECT_EQ(hintCaption(), "features") << "the selection has not answered yet";
    // Once the selection answers with nothing selected, the chord shows the shelf caption.
    fake.fileManagerSelectionImpl.answer();
    EXPECT_EQ(hintCaption(), "Shelf \u2014 drag a file to start");
}

TEST_F(FeatureWiringTest, ToolChordsTakeTheHintsDown)
{
    launch();
    // Each tool chord takes the hints down within a second.
    for (const FeatureChords::Key key : {FeatureChords::Key::ocr, FeatureChords::Key::clipboard}) {
        showFeatureHints();
        app->runFeatureKey(key);
        fake.queue.advance(1);
        EXPECT_FALSE(controller().hintMount());
    }
    // The settings chord runs without hints and opens the settings window.
    app->runFeatureKey(FeatureChords::Key::settings);
    EXPECT_TRUE(app->settingsWindow().window()->isVisible());
}

TEST_F(FeatureWiringTest, SnapHintTilesCarryTheirKeysAndGlyphs)
{
    const auto [left, right] = SnapHints::items();
    QStringList keys;
    for (const auto* side : {&left, &right}) {
        for (const NotchBarItem& tile : *side) {
            // A tile without a badge shows up as "?", so it breaks the key list comparison instead
            // of being skipped.
            keys << tile.badge.value_or("?");
            EXPECT_TRUE(tile.icon) << tile.badge->toStdString();
            // Snap tiles are icon-and-key only: no text, pulse key, value or dimming.
            EXPECT_FALSE(tile.text || tile.pulseKey || tile.value || tile.dimmed);
        }
    }
    // Eleven keys, left row then right, in the order the tiles are laid out.
    EXPECT_EQ(keys, (QStringList{"\u2190", "\u2192", "\u2191", "\u2193", "\u23ce", "U", "I", "J", "K", "C",
                                 "\u232b"}));
    EXPECT_EQ(right.back().icon->name(), "arrow.uturn.backward");
    // keys() must hold as many entries as there are tiles.
    EXPECT_EQ(SnapHints::keys().size(), 11u);
    // Every position has a glyph: a screen glyph for a target area, else its symbol.
    for (const SnapPosition position : allSnapPositions) {
        EXPECT_TRUE(SnapIcon::image(position).has_value());
        // Exactly one of targetArea and symbolImage is present for each position.
        EXPECT_EQ(SnapIcon::targetArea(position).has_value(), !SnapIcon::symbolImage(position).has_value());
    }
}

} // namespace
} // namespace quillon
