/*
 * Exercises the shelf controller, its key table and the shelf feature on the fake platform. The
 * fixture owns a store in a temporary directory, a drag watcher and a notch stage, and builds a
 * fresh controller over them for each case. Tests drive the fake pointer, drag probe, key
 * interceptor, pasteboard and file manager selection. They then check the controller's open and
 * collapsing state, the notch arbiter's claims and takeovers, and what the store holds. Time moves
 * only when a test drains or advances the fake queue, so every delay and animation is reached by
 * exact steps.
 */
#include "shelf/ShelfController.h"
#include "ShelfWidgets.h"
#include "input/DragWatcher.h"
#include "input/KeyCodes.h"
#include "notch/NotchBarView.h"
#include "notch/NotchGeometry.h"
#include "notch/NotchStage.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"
#include "shelf/ActionStrip.h"
#include "shelf/CellsView.h"
#include "shelf/DropPlateView.h"
#include "shelf/HoverButton.h"
#include "shelf/ScreenshotThumbnail.h"
#include "shelf/ShelfCatcher.h"
#include "shelf/ShelfFeature.h"
#include "shelf/ShelfKeys.h"
#include "shelf/ShelfLayout.h"
#include "shelf/ShelfView.h"
#include "support/Log.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quillon;

namespace {

using platform::KeyFlags::command;
using platform::KeyFlags::control;
using platform::KeyFlags::option;
using platform::KeyFlags::shift;
using Event = DragWatcher::Event;

/// The controller on the fake platform: one 1440 × 900 screen whose notch is
/// synthesised at (660, 875, 120, 25), y up.
class ShelfControllerTest : public quillon::testing::ShelfWidgets {
protected:
    // Installs the single plain screen before any controller exists, and makes the files folder
    // that `file()` writes into.
    ShelfControllerTest()
    {
        fake.displaysImpl.screenList = {fakes::makeScreen(QRectF(0, 0, 1440, 900))};
        QDir().mkpath(dir.path() + "/files");
    }
    ~ShelfControllerTest() override
    {
        // Teardown order: the controller goes first, one second of fake time lets its pending
        // timers and animations run out, and the posted deferred deletes are then delivered so
        // windows scheduled with deleteLater are freed before the fixture's members go.
        controller.reset();
        fake.queue.advance(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Replaces any earlier controller with a new one over the fixture's store, drag watcher and
    // stage; it starts switched off.
    ShelfController& make()
    {
        controller = std::make_unique<ShelfController>(store, drags, stage);
        return *controller;
    }
    // Same as `make()`, then switched on, which is the state most tests need before anything can
    // show.
    ShelfController& enabled()
    {
        make().setEnabled(true);
        return *controller;
    }
    // Writes a real file under files/ whose content is its own name and returns its file URL. A
    // second call with the same name rewrites that file. A failed open is recorded as a test
    // failure, but the URL is still returned.
    QUrl file(const QString& name)
    {
        QFile f(dir.path() + "/files/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name.toUtf8());
        return QUrl::fromLocalFile(f.fileName());
    }
    // Adds `items` separate one-file items straight to the store, bypassing the controller. Names
    // follow the store's current size, so two calls on an empty store give stash0.txt, then
    // stash1.txt.
    void stash(int items)
    {
        for (int i = 0; i < items; ++i)
            store.add({file(QString("stash%1.txt").arg(store.items().size()))});
    }
    QRectF notch() const { return QRectF(660, 875, 120, 25); }
    /// One screen with a physical notch at (650, 868, 140, 32), y up.
    void useNotchedScreen()
    {
        // The two auxiliary areas stop at x 650 and start at x 790, leaving a 140-point gap. With
        // a 32-point safe area that gives the physical notch rect (650, 868, 140, 32).
        platform::Screen screen = fakes::makeScreen(QRectF(0, 0, 1440, 900));
        screen.safeAreaTop = 32;
        screen.auxiliaryTopLeftArea = QRectF(0, 868, 650, 32);
        screen.auxiliaryTopRightArea = QRectF(790, 868, 650, 32);
        fake.displaysImpl.screenList = {screen};
    }
    // Only starts the drag with one file of type text/uri-list; nothing reaches the controller
    // until a `dragTo` posts a move.
    void startFileDrag() { fake.dragProbeImpl.startDrag({file("dragged.png")}, {"text/uri-list"}); }
    /// A move of the drag to `to`, and what it posts.
    void dragTo(const QPointF& to)
    {
        // The position is set before the phase is reported so the drag event sees the new point;
        // draining then runs whatever the move posted.
        fake.pointerImpl.position = to;
        fake.pointerImpl.drag(platform::DragPhase::dragged);
        fake.queue.drain();
    }
    void endDragAt(const QPointF& at)
    {
        fake.pointerImpl.position = at;
        fake.pointerImpl.drag(platform::DragPhase::ended);
        fake.queue.drain();
    }
    /// Lets every animation finish.
    void settle() { fake.queue.advance(1); }
    /// Opens the shelf with a file drag that comes to the notch.
    void openByDrag()
    {
        // The first move lands far from the notch so the cue shows. The second move goes into the
        // notch's centre, which is within reach, and `settle()` finishes the opening.
        startFileDrag();
        dragTo({200, 200});
        dragTo(notch().center());
        settle();
        ASSERT_TRUE(controller->isOpen());
    }
    // True while any of the shelf's three notch entries (bridge claim, cue claim, expanded
    // takeover) is still in the arbiter; used to prove a full release.
    bool shelfClaims() const
    {
        const NotchArbiter& a = stage.arbiter();
        return a.claims.count(NotchSource::shelfBridge) || a.claims.count(NotchSource::shelfCue) ||
               a.takeovers.count(NotchTakeover::shelfExpanded);
    }

    // Declaration order matters: the store is built from `dir`'s path, so `dir` must come first.
    QTemporaryDir dir;
    ShelfStore store{dir.path() + "/Shelf"};
    DragWatcher drags;
    NotchStage stage;
    std::unique_ptr<ShelfController> controller;
};

// ---- The state machine ----

TEST_F(ShelfControllerTest, AFileDragShowsTheCueAndOpensWithinReachOfIt)
{
    // Each row places the pointer relative to the chip's frame and says whether that point is
    // within reach.
    struct Row {
        const char* what;
        // From the chip's frame: x from its left edge, y from its bottom edge.
        double dx, dy;
        bool opens;
    };
    // The first four rows bracket the 44-point reach on the left and below: 44 points opens, 45
    // does not.
    const Row rows[] = {
        {"44 points left of the chip", -44, 10, true},
        {"45 points left of the chip", -45, 10, false},
        {"44 points below the chip", 30, -44, true},
        {"45 points below the chip", 30, -45, false},
        {"over the chip", 30, 10, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts over: the old controller is dropped and its leftovers run out before a
        // new one is switched on.
        controller.reset();
        settle();
        enabled();
        startFileDrag();
        dragTo({200, 200});
        ASSERT_TRUE(controller->cueShowing());
        ASSERT_TRUE(controller->chipPanel());
        // While the cue shows, the cue's claim wins the notch.
        EXPECT_EQ(stage.arbiter().winner(), NotchSource::shelfCue);
        const QRectF chip = controller->chipFrame();
        // The cue hangs 22 points below the notch.
        EXPECT_DOUBLE_EQ(chip.y(), notch().y() - 22);
        // One move from (200, 200) straight to the row's point. For example, the "45 left" row
        // lands at chip.x − 45, which is just out of reach.
        dragTo({chip.x() + row.dx, chip.y() + row.dy});
        EXPECT_EQ(controller->isOpen(), row.opens);
        if (row.opens) {
            // Opening swaps the cue claim for the expanded takeover, removes the chip window and
            // grabs the shelf's keys.
            EXPECT_TRUE(stage.arbiter().takeovers.count(NotchTakeover::shelfExpanded));
            EXPECT_FALSE(controller->chipPanel()) << "the chip gives way to the open shelf";
            EXPECT_TRUE(controller->keysArmed());
        }
    }
}

TEST_F(ShelfControllerTest, WithoutAChipTheReachIsAroundTheNotchAndNeverAboveIt)
{
    // Holding the hints claim first keeps the cue from ever showing, so reach falls back to the
    // notch's own rect.
    enabled();
    // Another source holds the notch, so the cue never shows.
    stage.claim(NotchSource::hints);
    startFileDrag();
    dragTo({200, 200});
    EXPECT_FALSE(controller->chipPanel());
    // The notch's bottom is 875 + 25 = 900 in y-up coordinates, so y 901 is above it. That point
    // does not open, even though it is 10 points inside horizontally.
    dragTo({notch().x() + 10, notch().bottom() + 1});
    EXPECT_FALSE(controller->isOpen()) << "above the notch";
    // The left edge brackets the same 44-point reach as the chip: x − 45 misses and x − 44 opens.
    dragTo({notch().x() - 45, notch().y() + 5});
    EXPECT_FALSE(controller->isOpen());
    dragTo({notch().x() - 44, notch().y() + 5});
    EXPECT_TRUE(controller->isOpen());
}

TEST_F(ShelfControllerTest, TheDragGoingTwentyPointsBeyondClosesAndComingBackReopens)
{
    enabled();
    openByDrag();
    const QRectF frame = controller->shelfPanelFrame();
    // 15 points beyond the panel's right edge is still inside the 20-point margin, so the shelf
    // stays open.
    dragTo({frame.right() + 15, frame.center().y()});
    settle();
    EXPECT_TRUE(controller->isOpen()) << "15 points out";
    // 25 points beyond starts the collapse at once. After it finishes, the still-running drag
    // brings the cue back, and moving into the notch reopens the shelf.
    dragTo({frame.right() + 25, frame.center().y()});
    EXPECT_TRUE(controller->isCollapsing());
    settle();
    EXPECT_FALSE(controller->isOpen());
    EXPECT_TRUE(controller->cueShowing()) << "the drag goes on: the cue again";
    // The same drag coming back within reach opens it again.
    dragTo(notch().center());
    settle();
    EXPECT_TRUE(controller->isOpen());
}

TEST_F(ShelfControllerTest, ADragEndingOverTheShelfLeavesItOpenElsewhereClosesIt)
{
    struct Row {
        const char* what;
        bool overShelf;
        double dragOutEndedAgo; // seconds; negative = none
        bool staysOpen;
    };
    // A drag ending over the shelf keeps it open. Ending elsewhere closes it unless the shelf's
    // own cards were dragged out less than 0.3 s before; the 0.2 and 0.31 rows bracket that
    // window.
    const Row rows[] = {
        {"ended over the shelf", true, -1, true},
        {"ended elsewhere", false, -1, false},
        {"ended elsewhere 0.2 s after a drag-out", false, 0.2, true},
        {"ended elsewhere 0.31 s after a drag-out", false, 0.31, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        controller.reset();
        settle();
        enabled();
        openByDrag();
        const QRectF frame = controller->shelfPanelFrame();
        if (row.dragOutEndedAgo >= 0)
            controller->view()->cells().dragOutEndedAt = fake.queue.uptime() - row.dragOutEndedAgo;
        endDragAt(row.overShelf ? frame.center() : QPointF(100, 100));
        settle();
        EXPECT_EQ(controller->isOpen(), row.staysOpen);
        // In every row, the end of the drag clears the file-drag flag and the cue.
        EXPECT_FALSE(controller->fileDragActive());
        EXPECT_FALSE(controller->cueShowing());
    }
}

TEST_F(ShelfControllerTest, DragsAreIgnoredWhileTheCardsDragOutAndJustAfter)
{
    stash(1);
    enabled();
    controller->expand();
    settle();
    CellsView& cells = controller->view()->cells();
    // While cards are being dragged out of the shelf, an incoming drag is not treated as a file
    // drag, and the drop zones stay off.
    cells.isDraggingOut = true;
    startFileDrag();
    dragTo({200, 200});
    EXPECT_FALSE(controller->fileDragActive());
    EXPECT_FALSE(controller->view()->dragState().externalDragActive);
    cells.isDraggingOut = false;
    // Set to 0.2 s ago, the drag-out is still inside the window, so a new drag is still ignored.
    // After advancing 0.15 s it is 0.35 s old, and the next drag counts.
    cells.dragOutEndedAt = fake.queue.uptime() - 0.2;
    startFileDrag();
    dragTo({200, 200});
    EXPECT_FALSE(controller->fileDragActive()) << "0.2 s after";
    fake.queue.advance(0.15);
    startFileDrag();
    dragTo({200, 200});
    EXPECT_TRUE(controller->fileDragActive());
    // When the shelf is already open, a file drag turns on its drop zones and shows the drop plate
    // instead of the cue.
    EXPECT_TRUE(controller->view()->dragState().externalDragActive) << "the open shelf shows the drop zones";
    EXPECT_FALSE(controller->view()->dropPlate().isHidden());
}

TEST_F(ShelfControllerTest, LeavingThroughTheGapClosesAfterAMomentAndReturningReopens)
{
    stash(1);
    enabled();
    controller->expand();
    settle();
    ASSERT_TRUE(controller->isOpen());
    const QRectF frame = controller->shelfPanelFrame();
    ShelfView& view = *controller->view();
    fake.pointerImpl.position = {frame.right() + 5, frame.center().y()};
    // The exit is delivered directly with the pointer 5 points outside. The following `moveTo`
    // calls go through the move monitor the open shelf holds.
    view.onMouseExited();
    fake.pointerImpl.moveTo({frame.right() + 15, frame.center().y()});
    settle();
    EXPECT_TRUE(controller->isOpen()) << "15 points: within the gap";
    fake.pointerImpl.moveTo({frame.right() + 25, frame.center().y()});
    // Past the 20-point margin the collapse waits briefly: not yet after 0.07 s, under way after
    // 0.09 s. Keys are disarmed as soon as it starts.
    fake.queue.advance(0.07);
    EXPECT_FALSE(controller->isCollapsing());
    fake.queue.advance(0.02);
    EXPECT_TRUE(controller->isCollapsing()) << "0.08 s after going 20 points beyond";
    EXPECT_FALSE(controller->keysArmed());
    // Back in during the close animation: it opens again.
    view.onMouseEntered();
    EXPECT_FALSE(controller->isCollapsing());
    EXPECT_TRUE(controller->keysArmed());
    settle();
    EXPECT_TRUE(controller->isOpen());
    // After the reopen there is still exactly one move monitor and one mouse-down monitor, so
    // reopening does not stack monitors.
    EXPECT_EQ(fake.pointerImpl.moveMonitorCount(), 1);
    EXPECT_EQ(fake.pointerImpl.mouseDownMonitorCount(), 1);
}

// A grab is the server's only once its request is through: keys grabbed
// after the shelf showed could miss a Ctrl+X typed as soon as it was on
// screen, which would reach the window below.
TEST_F(ShelfControllerTest, ItsKeysAreGrabbedBeforeTheShelfShows)
{
    stash(1);
    enabled();
    // Left empty unless the shelf window is shown, so the check can tell "never shown" apart from
    // "shown without the grab".
    std::optional<bool> cutHeld;
    // Samples the interceptor at the moment the shelf's window is shown. Other overlay windows,
    // such as the chip, are filtered out by the cast.
    fake.overlays.onShow = [&](QWidget& window) {
        if (dynamic_cast<ShelfView*>(&window))
            cutHeld = fake.interceptorImpl.holds(uint16_t(KeyCode::x), command);
    };
    controller->expand();
    settle();
    // Cleared so later shows cannot overwrite the sample or call into the lambda's captured
    // locals.
    fake.overlays.onShow = {};
    ASSERT_TRUE(controller->isOpen());
    EXPECT_EQ(cutHeld, std::optional(true));
}

TEST_F(ShelfControllerTest, AClickOutsideClosesButNotOneOnOurOwnWindows)
{
    stash(1);
    enabled();
    controller->expand();
    settle();
    const QRectF frame = controller->shelfPanelFrame();
    // Half a point outside the panel's edge still counts as the panel, because of the 1-point rim.
    fake.pointerImpl.position = {frame.center().x(), frame.y() - 0.5}; // within the 1-point rim
    fake.pointerImpl.press({1, false});
    fake.pointerImpl.position = {100, 100};
    // A press with true as its second field is one on our own window; at (100, 100) it does not
    // close. Neither does the following press with 3 as its first field.
    fake.pointerImpl.press({1, true}); // our context menu
    fake.pointerImpl.press({3, false});
    settle();
    EXPECT_TRUE(controller->isOpen());
    // Only this plain press outside closes the shelf.
    fake.pointerImpl.press({1, false});
    settle();
    EXPECT_FALSE(controller->isOpen());
}

TEST_F(ShelfControllerTest, SevenItemsAreAsWideAsSixAndTheSideTermFollowsTheFiles)
{
    // A notch only 10 points wide, so the widths below come from the items rather than from the
    // notch.
    const QRectF narrow(0, 875, 10, 25);
    make();
    store.add({file("a.txt")});
    // One item gives 32 + 62 + 44 = 138 points. Two items give 32 + 124 + 18 + 76 = 250, because
    // the side term changes with the file count.
    EXPECT_DOUBLE_EQ(controller->shelfFrame(narrow, 0).width(), 32 + 62 + 44);
    store.add({file("b.txt")});
    EXPECT_DOUBLE_EQ(controller->shelfFrame(narrow, 0).width(), 32 + 2 * 62 + 18 + 76);
    stash(4);
    // After four more items there are six. A seventh leaves the width unchanged.
    const double six = controller->shelfFrame(narrow, 0).width();
    stash(1);
    EXPECT_DOUBLE_EQ(controller->shelfFrame(narrow, 0).width(), six);
    // The height is the notch's 25, plus 96, plus the 20 passed in. The bottom equals the notch's
    // bottom, so in y-up the panel grows down from the screen's top edge.
    EXPECT_DOUBLE_EQ(controller->shelfFrame(narrow, 20).height(), 25 + 96 + 20);
    EXPECT_DOUBLE_EQ(controller->shelfFrame(narrow, 0).bottom(), narrow.bottom()) << "hangs from the top";
}

TEST_F(ShelfControllerTest, TheBridgeShowsWhileItHoldsFilesAndYieldsToTheHints)
{
    enabled();
    // An empty shelf shows no chip, even when switched on.
    EXPECT_FALSE(controller->chipPanel()) << "empty: nothing";
    // Adding through the controller claims the bridge, shows the chip 14 points below the notch
    // (the cue hung 22), and leaves the shelf closed.
    controller->add({file("one.txt")});
    EXPECT_EQ(stage.arbiter().winner(), NotchSource::shelfBridge);
    ASSERT_TRUE(controller->chipBar());
    EXPECT_DOUBLE_EQ(controller->chipFrame().y(), notch().y() - 14);
    EXPECT_FALSE(controller->isOpen()) << "stashing does not open";
    const auto* record = fake.overlays.find(controller->chipPanel());
    ASSERT_TRUE(record);
    // The chip window is at level 26 and takes clicks; the open panel, checked below, is at level
    // 27.
    EXPECT_EQ(record->style.level, 26);
    EXPECT_FALSE(record->style.clickThrough);
    EXPECT_TRUE(record->shown);

    // A hints claim makes the chip yield. Its window is removed only once the bar's closing has
    // run, hence the `settle()` before that check.
    stage.claim(NotchSource::hints);
    EXPECT_TRUE(controller->chipYielding());
    settle();
    EXPECT_FALSE(controller->chipPanel()) << "withdrawn once its bar has closed";
    // On release the chip comes straight back without waiting on time.
    stage.release(NotchSource::hints);
    EXPECT_FALSE(controller->chipYielding());
    EXPECT_TRUE(controller->chipPanel()) << "back";

    // A click on the chip opens the shelf; closing brings the chip back.
    controller->chipPanel()->onActivate();
    fake.queue.drain();
    ASSERT_TRUE(controller->isOpen());
    const auto* panel = fake.overlays.find(controller->view());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->style.level, 27);
    EXPECT_EQ(panel->frame, controller->shelfPanelFrame());
    // After closing, the bridge wins the notch again and the chip is back.
    controller->collapse();
    settle();
    EXPECT_FALSE(controller->isOpen());
    EXPECT_EQ(stage.arbiter().winner(), NotchSource::shelfBridge);
    EXPECT_TRUE(controller->chipPanel());
}

// The leader's hints hold the notch while the chord's stash comes in: the
// chip, claimed but never shown, shows once they go.
TEST_F(ShelfControllerTest, AStashWhileTheHintsShowBringsTheChipOnceTheyGo)
{
    enabled();
    // The claim exists before the item arrives, so the chip is claimed but never shown. Releasing
    // the hints alone must bring it up.
    stage.claim(NotchSource::hints);
    controller->add({file("chord.txt")});
    fake.queue.drain();
    EXPECT_FALSE(controller->chipPanel());
    stage.release(NotchSource::hints);
    EXPECT_EQ(stage.arbiter().winner(), NotchSource::shelfBridge);
    ASSERT_TRUE(controller->chipPanel()) << "the chip shows without another notch event";
    EXPECT_TRUE(fake.overlays.find(controller->chipPanel())->shown);
}

TEST_F(ShelfControllerTest, HoverCountsOnlyOnceThePointerMovesOverTheChip)
{
    stash(1);
    enabled();
    ShelfCatcher* chip = controller->chipPanel();
    ASSERT_TRUE(chip);
    // An enter event without movement happens when the chip is mapped under a resting pointer, so
    // it alone must not open.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(chip, &enter);
    fake.queue.drain();
    EXPECT_FALSE(controller->isOpen()) << "mapped under a resting pointer";
    // The first real move over the chip, one point to the right, opens the shelf.
    QMouseEvent move(QEvent::MouseMove, QPointF(6, 5), QPointF(6, 5), QPointF(6, 5), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(chip, &move);
    fake.queue.drain();
    EXPECT_TRUE(controller->isOpen());
}

TEST_F(ShelfControllerTest, WhileSuppressedNothingOpensTheShelf)
{
    stash(1);
    enabled();
    // Suppression blocks all three ways in: reach during a drag, a chip click, and the chord.
    controller->suppressed = true;
    startFileDrag();
    dragTo(notch().center());
    EXPECT_FALSE(controller->isOpen()) << "reach";
    endDragAt({100, 100});
    controller->chipPanel()->onActivate();
    fake.queue.drain();
    EXPECT_FALSE(controller->isOpen()) << "chip";
    // The chord still reports that it was handled while suppressed; it just does nothing visible.
    EXPECT_TRUE(controller->hotkeyInvoked());
    EXPECT_FALSE(controller->isOpen()) << "chord";
    controller->suppressed = false;
    // With suppression off, the same chord opens the shelf: it is closed and holds one item, and
    // the file manager is not in front.
    EXPECT_TRUE(controller->hotkeyInvoked());
    EXPECT_TRUE(controller->isOpen());
}

TEST_F(ShelfControllerTest, SwitchingOffLetsGoOfEverything)
{
    struct Row {
        const char* what;
        std::function<void()> reach;
    };
    // Each row leaves the controller in a different phase. The "opening" and "closing" rows stop
    // 0.05 s into their animations.
    const Row rows[] = {
        {"open", [this] { openByDrag(); }},
        {"opening",
         [this] {
             startFileDrag();
             dragTo(notch().center());
             fake.queue.advance(0.05);
         }},
        {"closing",
         [this] {
             openByDrag();
             controller->collapse();
             fake.queue.advance(0.05);
         }},
        {"mid-drag with the cue",
         [this] {
             startFileDrag();
             dragTo({200, 200});
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        controller.reset();
        settle();
        // The screen is reset each row to the plain one the fixture starts with.
        fake.displaysImpl.screenList = {fakes::makeScreen(QRectF(0, 0, 1440, 900))};
        stash(1);
        enabled();
        row.reach();
        ShelfView* view = controller->view();
        // When a shelf view exists, a cut of its first card is staged against the current
        // pasteboard change count, so a paste monitor is active before the switch-off.
        if (view)
            view->onCutStaged({view->cells().items().front().id}, fake.pasteboardImpl.changeCount());
        // Switching off must drop every claim, key tap, paste listener and pointer monitor, close
        // the shelf, remove the chip and forget the cut, in any of the phases above.
        controller->setEnabled(false);
        EXPECT_FALSE(shelfClaims());
        EXPECT_TRUE(fake.interceptorImpl.taps.empty());
        EXPECT_EQ(fake.keyEventsImpl.listenerCount(), 0) << "paste monitor";
        EXPECT_EQ(fake.pointerImpl.moveMonitorCount(), 0);
        EXPECT_EQ(fake.pointerImpl.mouseDownMonitorCount(), 0);
        EXPECT_EQ(fake.pointerImpl.dragMonitorCount(), 0);
        EXPECT_FALSE(controller->isOpen());
        EXPECT_FALSE(controller->chipPanel());
        EXPECT_TRUE(controller->cutItemIDs().isEmpty());
        settle();
        // Checked after `settle()`, so no overlay comes back from a pending animation either.
        EXPECT_TRUE(fake.overlays.shownWindows().empty());
    }
}

TEST_F(ShelfControllerTest, TheHapticPlaysAtMostOncePerThreeTenthsOfASecond)
{
    stash(1);
    enabled();
    controller->expand();
    settle();
    // The count is taken after opening, so anything the opening played is left out.
    const int before = fake.hapticsImpl.count;
    ShelfView& view = *controller->view();
    // Two hovers in a row play once. 0.29 s later nothing plays. At 0.31 s after the first hover
    // the second haptic plays.
    view.onDragHover();
    view.onDragHover();
    EXPECT_EQ(fake.hapticsImpl.count, before + 1);
    fake.queue.advance(0.29);
    view.onDragHover();
    EXPECT_EQ(fake.hapticsImpl.count, before + 1);
    fake.queue.advance(0.02);
    view.onDragHover();
    EXPECT_EQ(fake.hapticsImpl.count, before + 2);
    // With haptics turned off, no hover plays, however long after.
    controller->hapticsEnabled = false;
    fake.queue.advance(1);
    view.onDragHover();
    EXPECT_EQ(fake.hapticsImpl.count, before + 2);
}

TEST_F(ShelfControllerTest, ANotchedScreenGetsADropTargetThatGrowsWithTheCue)
{
    useNotchedScreen();
    const QRectF physical(650, 868, 140, 32);
    enabled();
    ASSERT_TRUE(controller->dropTarget());
    // While idle, the drop target covers exactly the physical notch and sits at level 27, like the
    // open panel.
    EXPECT_EQ(controller->dropTargetFrame(), physical);
    EXPECT_EQ(fake.overlays.find(controller->dropTarget())->style.level, 27);
    startFileDrag();
    dragTo({200, 200});
    const QRectF chip = controller->chipFrame();
    // While the cue shows, the target covers the chip plus 44 points left, right and below (y − 44
    // in y-up). Only the height grows by 44, because nothing is added above the screen's top. The
    // width grows by 88, 44 on each side.
    EXPECT_EQ(controller->dropTargetFrame(),
              QRectF(chip.x() - 44, chip.y() - 44, chip.width() + 88, chip.height() + 44));
    endDragAt({200, 200});
    EXPECT_EQ(controller->dropTargetFrame(), physical);
    // A drag entering it opens the shelf; a drop adds and opens.
    controller->dropTarget()->onDrop({file("dropped.txt")});
    fake.queue.drain();
    EXPECT_EQ(store.items().size(), 1);
    EXPECT_TRUE(controller->isOpen());

    // A notch geometry change closes the open shelf at once too.
    NotchGeometry::notifier().post();
    EXPECT_FALSE(controller->isOpen());
    EXPECT_EQ(controller->dropTargetFrame(), physical);
    controller->expand();
    ASSERT_TRUE(controller->isOpen());

    // Without the physical notch the target goes.
    fake.displaysImpl.setScreens({fakes::makeScreen(QRectF(0, 0, 1440, 900))});
    EXPECT_FALSE(controller->dropTarget());
    EXPECT_FALSE(controller->isOpen()) << "the screen change closes at once";
}

TEST_F(ShelfControllerTest, TheOpenShelfsCallbacksAddRemoveAndDropOut)
{
    stash(2);
    enabled();
    // A drop on the chip adds without opening.
    controller->chipPanel()->onDrop({file("chip.txt")});
    EXPECT_EQ(store.items().size(), 3);
    EXPECT_FALSE(controller->isOpen());
    controller->expand();
    settle();
    ShelfView& view = *controller->view();
    const QList<ShelfItem> items = store.items();

    // Files already on the shelf pulse their card.
    view.onAdd({items[0].urls.front(), file("new.txt")});
    EXPECT_EQ(store.items().size(), 4);
    EXPECT_TRUE(view.cells().pulsedIDs.isEmpty()) << "the new file is no duplicate";
    // Giving the origin path recorded for item 3 again is recognised as already on the shelf, and
    // that card alone pulses.
    view.onAdd({QUrl::fromLocalFile(store.items()[3].origins.value(0))});
    EXPECT_EQ(view.cells().pulsedIDs, QSet<QUuid>{store.items()[3].id});

    // A drag-out taken elsewhere removes its items 3 s later, only when asked to.
    view.onDragOutAccepted({items[1].id});
    fake.queue.advance(3.1);
    EXPECT_EQ(store.items().size(), 4);
    controller->removeOnDragOut = true;
    // With the option on, removal lands between 2.9 s and 3.1 s later, and the shelf stays open
    // because three items remain.
    view.onDragOutAccepted({items[1].id});
    fake.queue.advance(2.9);
    EXPECT_EQ(store.items().size(), 4);
    fake.queue.advance(0.2);
    EXPECT_EQ(store.items().size(), 3);
    EXPECT_TRUE(controller->isOpen());

    // Removing the last item closes the shelf.
    QSet<QUuid> all;
    for (const ShelfItem& item : store.items())
        all.insert(item.id);
    // Removing every item through the view starts the collapse. Once it ends there is no chip and
    // no shelf claim left.
    view.onRemove(all);
    EXPECT_TRUE(controller->isCollapsing());
    settle();
    EXPECT_FALSE(controller->isOpen());
    EXPECT_FALSE(controller->chipPanel()) << "empty: no chip";
    EXPECT_FALSE(shelfClaims());
}

// ---- Keys ----

TEST(ShelfKeys, TheTableTakesOnlyWhatTheOpenShelfServes)
{
    using Action = ShelfKeys::Action;
    // The base state: the shelf is open with the share, copy and zip buttons showing. Each row
    // either uses it or changes one field through `with`.
    ShelfKeys::State open;
    open.open = true;
    open.shareVisible = true;
    open.copyVisible = true;
    open.zipVisible = true;
    // A fixed clock; the drag-out rows set their end times relative to it.
    const double now = 100;
    // Copies the open state, applies one change and returns the copy, so the base stays untouched
    // for the other rows.
    auto with = [&](auto change) {
        ShelfKeys::State s = open;
        change(s);
        return s;
    };
    struct Row {
        const char* what;
        int code;
        platform::EventFlags flags;
        ShelfKeys::State state;
        ShelfKeys::Decision expected;
    };
    // An empty expected decision `{}` means the key is not consumed and carries the default
    // action. Key codes are named by the row labels.
    const Row rows[] = {
        {"S sends", 1, 0, open, {true, Action::share}},
        {"S with the send button hidden passes", 1, 0, with([](auto& s) { s.shareVisible = false; }), {}},
        {"C copies by the strip", 8, 0, open, {true, Action::copy}},
        {"Z zips; Shift is not looked at", 6, shift, open, {true, Action::zip}},
        {"Z without the zip button passes", 6, 0, with([](auto& s) { s.zipVisible = false; }), {}},
        {"Space previews", 49, 0, open, {true, Action::filePreview}},
        {"Backspace removes", 51, 0, open, {true, Action::removeSelection}},
        {"Escape closes", 53, 0, open, {true, Action::collapse}},
        {"Escape closes the preview first",
         53,
         0,
         with([](auto& s) { s.previewVisible = true; }),
         {true, Action::closePreview}},
        {"Ctrl+A selects all", 0, command, open, {true, Action::selectAll}},
        {"Ctrl+C copies the files", 8, command, open, {true, Action::copyFiles}},
        {"Ctrl+Shift+X cuts", 7, command | shift, open, {true, Action::cutFiles}},
        {"Ctrl+V passes", 9, command, open, {}},
        {"another letter passes", 2, 0, open, {}},
        {"with Super held", 53, control, open, {}},
        {"with Alt held", 1, option, open, {}},
        {"closed", 53, 0, ShelfKeys::State{}, {}},
        {"while closing", 53, 0, with([](auto& s) { s.collapsing = true; }), {}},
        {"during a drag-out", 53, 0, with([](auto& s) { s.draggingOut = true; }), {}},
        {"0.2 s after a drag-out", 53, 0, with([&](auto& s) { s.dragOutEndedAt = now - 0.2; }), {}},
        {"0.31 s after a drag-out",
         53,
         0,
         with([&](auto& s) { s.dragOutEndedAt = now - 0.31; }),
         {true, Action::collapse}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ShelfKeys::Decision d = ShelfKeys::decide(row.code, row.flags, row.state, now);
        EXPECT_EQ(d.consumed, row.expected.consumed);
        // Actions are compared as ints so a mismatch prints as a number.
        EXPECT_EQ(int(d.action), int(row.expected.action));
    }
}

TEST_F(ShelfControllerTest, TheOpenShelfTakesItsKeysAndPassesTheRest)
{
    stash(1);
    enabled();
    EXPECT_TRUE(fake.interceptorImpl.taps.empty()) << "closed: no grab";
    controller->expand();
    settle();
    auto& keys = fake.interceptorImpl;
    // The open shelf installs three taps.
    EXPECT_EQ(keys.taps.size(), 3u);
    // The keys the open shelf always takes are taken without waiting for the
    // main thread; the strip's letters wait, as their buttons decide.
    for (const auto& [token, tap] : keys.taps) {
        const bool letters =
            std::find(tap.keys.keyCodes.begin(), tap.keys.keyCodes.end(), 1) != tap.keys.keyCodes.end();
        EXPECT_EQ(tap.keys.takesEveryPress, !letters);
    }
    EXPECT_TRUE(keys.holds(53));
    EXPECT_TRUE(keys.holds(53, shift));
    EXPECT_TRUE(keys.holds(0, command));
    // Plain A and Ctrl+V are never held, so they reach the window below.
    EXPECT_FALSE(keys.holds(0)) << "A alone is not the shelf's";
    EXPECT_FALSE(keys.holds(9, command)) << "Ctrl+V";
    // `press` returns whether the key was consumed. S passes through because no share service is
    // available in the fake.
    EXPECT_FALSE(keys.press(1)) << "S without a share service reaches the window";
    // Space is consumed at once, but the preview shows only after the main queue drains.
    EXPECT_TRUE(keys.press(49));
    EXPECT_FALSE(fake.filePreviewImpl.isVisible()) << "the work waits for the main queue";
    fake.queue.drain();
    EXPECT_TRUE(fake.filePreviewImpl.isVisible());
    keys.release(49);
    // The first Escape closes the preview and keeps the shelf open. The second starts the
    // collapse, which releases every tap.
    EXPECT_TRUE(keys.press(53));
    fake.queue.drain();
    EXPECT_FALSE(fake.filePreviewImpl.isVisible());
    EXPECT_TRUE(controller->isOpen()) << "the first Escape closes the preview";
    keys.release(53);
    EXPECT_TRUE(keys.press(53));
    fake.queue.drain();
    EXPECT_TRUE(controller->isCollapsing());
    EXPECT_TRUE(keys.taps.empty());
}

// ---- Cut and paste ----

TEST_F(ShelfControllerTest, APasteRemovesOnlyItemsWhoseFilesHaveAllLeft)
{
    struct Row {
        const char* what;
        bool copiedSince;
        int filesMoved; // of the first item's two files
        int itemsLeft;
        int firstItemFiles;
    };
    // The first item holds two files. A row moves away none, one or both of them, or writes to the
    // pasteboard first, which cancels the cut.
    const Row rows[] = {
        {"something else copied since: cancelled", true, 2, 2, 2},
        {"files moved away: removed", false, 2, 1, 0},
        {"files still there: kept", false, 0, 2, 2},
        {"one file moved: kept with the other", false, 1, 2, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        controller.reset();
        settle();
        // Empties the store left by the previous row before adding the two items.
        store.remove([&] {
            QSet<QUuid> all;
            for (const ShelfItem& item : store.items())
                all.insert(item.id);
            return all;
        }());
        store.add({file("a.txt"), file("b.txt")});
        store.add({file("c.txt")});
        enabled();
        controller->expand();
        settle();
        const ShelfItem first = store.items().front();
        ShelfView& view = *controller->view();
        view.cells().selection = {first.id};
        // Called with true, the copy is a cut: the first item is marked and a paste watch starts.
        view.copyToPasteboard(true);
        ASSERT_EQ(controller->cutItemIDs(), QSet<QUuid>{first.id});
        ASSERT_TRUE(controller->pasteWatched());
        if (row.copiedSince)
            fake.pasteboardImpl.writeString("other");
        for (int i = 0; i < row.filesMoved; ++i)
            QFile::remove(first.urls[i].toLocalFile());
        // Ctrl+V (code 9 with command) reaches the paste monitor. It stops watching and clears the
        // cut marks at once.
        fake.keyEventsImpl.send({platform::KeyEvent::Type::keyDown, 9, command, false});
        EXPECT_FALSE(controller->pasteWatched());
        EXPECT_TRUE(view.cells().cutIDs().isEmpty());
        // The outcome is decided 3 s after the paste: nothing changes at 2.9 s, and the row's
        // result holds at 3.1 s.
        fake.queue.advance(2.9);
        EXPECT_EQ(store.items().size(), 2);
        fake.queue.advance(0.2);
        ASSERT_EQ(store.items().size(), row.itemsLeft);
        // A kept item keeps only the files still on disk: two, or one after a single move.
        if (row.itemsLeft == 2) {
            EXPECT_EQ(store.items().front().urls.size(), row.firstItemFiles);
        }
    }
}

// ---- The chord and stashing ----

TEST_F(ShelfControllerTest, TheChordTakesTheFileManagersSelection)
{
    auto& selection = fake.fileManagerSelectionImpl;
    Log::isDebugEnabled = true;
    // The guard turns debug logging back off even if an assertion ends the test early.
    const auto quiet = qScopeGuard([] { Log::isDebugEnabled = false; });
    enabled();
    int nothing = 0;
    controller->onNothingToShow = [&] { ++nothing; };

    // Not in the file manager, empty shelf: nothing to show, at once.
    EXPECT_FALSE(controller->hotkeyInvoked());
    EXPECT_EQ(selection.reads, 0);
    // In it with nothing picked: the answer comes later.
    selection.frontmost = true;
    // Held reads make the answer wait for `answer()`, so the nothing-to-show callback fires only
    // then.
    selection.holdReads = true;
    EXPECT_TRUE(controller->hotkeyInvoked());
    EXPECT_EQ(nothing, 0);
    selection.answer();
    EXPECT_EQ(nothing, 1);
    // An unreadable selection counts as none, and says why.
    selection.error = QStringLiteral("the clipboard did not answer");
    EXPECT_TRUE(controller->hotkeyInvoked());
    selection.answer();
    EXPECT_EQ(nothing, 2);
    EXPECT_TRUE(fake.log.contains("Shelf: file manager selection failed: the clipboard did not answer"));
    selection.error.reset();
    selection.holdReads = false;

    // New files: stashed, the shelf stays closed and the chip counts them.
    selection.files = {file("a.txt"), file("b.txt"), QUrl::fromLocalFile(dir.path() + "/files/missing.txt"),
                       QUrl("https://example.org/c.txt")};
    EXPECT_TRUE(controller->hotkeyInvoked());
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_EQ(store.items().front().urls.size(), 2) << "only existing local files";
    EXPECT_FALSE(controller->isOpen());
    EXPECT_EQ(stage.arbiter().winner(), NotchSource::shelfBridge);

    // The same files again: the shelf opens and pulses their card 0.35 s later.
    EXPECT_TRUE(controller->hotkeyInvoked());
    fake.queue.drain();
    ASSERT_TRUE(controller->isOpen());
    EXPECT_TRUE(controller->view()->cells().pulsedIDs.isEmpty());
    fake.queue.advance(0.35);
    EXPECT_EQ(controller->view()->cells().pulsedIDs, QSet<QUuid>{store.items().front().id});
    EXPECT_EQ(store.items().size(), 1);

    // Nothing picked with the shelf open: it closes; closed and not empty: it opens.
    selection.files.clear();
    EXPECT_TRUE(controller->hotkeyInvoked());
    EXPECT_TRUE(controller->isCollapsing());
    settle();
    selection.frontmost = false;
    EXPECT_TRUE(controller->hotkeyInvoked());
    EXPECT_TRUE(controller->isOpen());
    EXPECT_EQ(nothing, 2);
}

// What the chord cannot stash is named, whatever stopped it.
TEST_F(ShelfControllerTest, TheChordNamesWhatItCouldNotStash)
{
    auto& selection = fake.fileManagerSelectionImpl;
    selection.frontmost = true;
    enabled();
    QStringList notices;
    controller->onNotice = [&](const QString& text) { notices.push_back(text); };
    const QString link = dir.path() + "/files/notes.txt";
    // A link to a file that never exists, and a folder holding one real file beside a FIFO.
    ASSERT_TRUE(QFile::link(dir.path() + "/files/gone.txt", link));
    QDir().mkpath(dir.path() + "/files/Photos");
    file("Photos/a.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.path() + "/files/Photos/pipe").constData(), 0600), 0);

    // Each pick is stashed on its own, then the chord's work is allowed to finish.
    for (const QString& picked : {link, dir.path() + "/files/Photos"}) {
        selection.files = {QUrl::fromLocalFile(picked)};
        EXPECT_TRUE(controller->hotkeyInvoked());
        settle();
    }
    // Each failure names the picked item. The folder is refused whole, even though a.jpg in it is
    // fine, so nothing lands in the store.
    EXPECT_EQ(notices, (QStringList{"Couldn't stash notes.txt: the link points nowhere",
                                    "Couldn't stash Photos: “pipe” inside it is not a file or a folder"}));
    EXPECT_TRUE(store.items().isEmpty()) << "refused whole";
}

TEST_F(ShelfControllerTest, StashingFromOutsideOnlyWhileOn)
{
    make();
    // Switched off, an add from outside is dropped.
    controller->add({file("early.txt")});
    EXPECT_TRUE(store.items().isEmpty());
    controller->setEnabled(true);
    controller->add({file("shot.png")});
    EXPECT_EQ(store.items().size(), 1);
    EXPECT_FALSE(controller->isOpen());
    // Switched on, one file stashes without opening, and an empty list adds nothing.
    controller->add({});
    EXPECT_EQ(store.items().size(), 1);
}

// ---- Failures ----

TEST_F(ShelfControllerTest, ADropThatCannotBeStashedShowsWhyAndLeavesTheShelfClosed)
{
    useNotchedScreen();
    // A file where a folder above the shelf's should be.
    QFile blocker(dir.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ShelfStore blocked(dir.path() + "/blocker/Shelf");
    // Built directly over the local blocked store instead of the fixture's store.
    controller = std::make_unique<ShelfController>(blocked, drags, stage);
    // Resets the controller before the local `blocked` store is destroyed at the end of the test.
    const auto gone = qScopeGuard([&] { controller.reset(); });
    QStringList notices;
    controller->onNotice = [&](const QString& text) { notices.push_back(text); };
    controller->setEnabled(true);
    ASSERT_TRUE(controller->dropTarget());

    // The drop fails with one notice naming the file and why. The shelf stays closed, and no chip
    // shows.
    controller->dropTarget()->onDrop({file("dropped.txt")});
    settle();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().startsWith("Couldn't stash dropped.txt: the shelf's folder can't be made"))
        << notices.first().toStdString();
    EXPECT_FALSE(controller->isOpen()) << "not open and empty";
    EXPECT_FALSE(controller->chipPanel());
}

TEST_F(ShelfControllerTest, AFailedConversionSaysWhyAndAnOutputTheShelfCannotTakeIsKept)
{
    // A valid 8 × 8 image, and a PNG of zero bytes that cannot be converted.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(dir.path() + "/files/photo.png"));
    file("empty.png").clear();
    QFile::resize(dir.path() + "/files/empty.png", 0);
    QDir().mkpath(fake.pathsImpl.downloadsDir());
    QStringList notices;
    enabled().onNotice = [&](const QString& text) { notices.push_back(text); };
    // Both items are added before the failing copy hook is installed, so they stash normally.
    store.add({QUrl::fromLocalFile(dir.path() + "/files/photo.png")});
    store.add({QUrl::fromLocalFile(dir.path() + "/files/empty.png")});
    ASSERT_EQ(store.items().size(), 2);
    const QList<QUrl> inputs = {store.items()[0].urls.first(), store.items()[1].urls.first()};
    // From now on the disk is full.
    store.copyRange = [](int, off_t*, int, off_t*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    controller->expand();
    settle();

    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString keptIn;
    };
    // Output the shelf cannot take is saved beside its origin. When that folder has been replaced
    // by a file, it goes to the downloads folder instead.
    const Case cases[] = {
        {"beside the file it came from", [] {}, dir.path() + "/files"},
        {"with the downloads when that folder is gone",
         [&] {
             // A file where the origin's folder was.
             QDir(dir.path() + "/files").removeRecursively();
             QFile in(dir.path() + "/files");
             ASSERT_TRUE(in.open(QIODevice::WriteOnly));
         },
         fake.pathsImpl.downloadsDir()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        notices.clear();
        controller->view()->onConvert(inputs, ShelfConvert::Format::Jpg);
        fake.queue.drain();
        // The empty input is reported first, then the photo's output with the path where it was
        // kept. That file holds the full 8 × 8 image, and the store still has its two items.
        EXPECT_EQ(notices.value(0), "Couldn't convert empty.png: the file is empty");
        EXPECT_EQ(notices.value(1),
                  "Couldn't stash photo.jpg: the disk is full; saved as " + c.keptIn + "/photo.jpg");
        EXPECT_TRUE(QImage(c.keptIn + "/photo.jpg").size() == QSize(8, 8));
        EXPECT_EQ(store.items().size(), 2);
    }
}

TEST_F(ShelfControllerTest, ACardWhoseFileWasDeletedDoesNotDragOutAndGoes)
{
    stash(1);
    enabled();
    controller->expand();
    settle();
    ASSERT_TRUE(QFile::remove(store.items().first().urls.first().toLocalFile()));
    CellsView& cells = controller->view()->cells();
    // A press on the first card, then a 30-point move, which would normally start a drag-out.
    const QPointF card = CardGeometry::card(0).center();
    cells.press(card, {}, 1);
    cells.dragTo(card + QPointF(30, 0));
    // The file behind the card is gone, so no drag-out starts, the item leaves the store, and the
    // now empty shelf collapses.
    EXPECT_FALSE(cells.isDraggingOut) << "no link to nothing";
    EXPECT_TRUE(store.items().isEmpty());
    EXPECT_TRUE(controller->isCollapsing()) << "the shelf had nothing else";
}

// ---- The feature ----

class ShelfFeatureTest : public ShelfControllerTest {
protected:
    // Clears any remembered thumbnail claim before and after each feature test, so cases cannot
    // see each other's claim.
    ShelfFeatureTest() { ScreenshotThumbnail::forgetClaim(); }
    ~ShelfFeatureTest() override { ScreenshotThumbnail::forgetClaim(); }
    // Reads the flag the feature stores while it holds the screenshot thumbnail setting.
    bool marker() { return fake.defaults.standard().boolForKey(SettingsKeys::shelfThumbnailHeldByUs); }
    Settings settings{fake.defaults, QStringLiteral("app.quillon.Quillon")};
};

TEST_F(ShelfFeatureTest, OptionsAreTakenAtSwitchOnAndTheThumbnailIsGivenBackOnEveryDeactivate)
{
    ShelfFeature feature(settings, drags, stage);
    // Options are set before activation; activation reads them into the controller and the
    // screenshot watcher.
    settings.setShelfConvert(false);
    settings.setShelfHaptics(false);
    settings.setShelfRemoveOnDragOut(true);
    settings.setShelfAutoScreenshots(true);
    settings.setShelfSkipThumbnail(true);
    feature.activate();
    EXPECT_TRUE(feature.isActive());
    EXPECT_TRUE(feature.controller().isEnabled());
    EXPECT_FALSE(feature.controller().convertEnabled);
    EXPECT_FALSE(feature.controller().hapticsEnabled);
    EXPECT_TRUE(feature.controller().removeOnDragOut);
    EXPECT_TRUE(feature.screenshots().isRunning());
    // While on, the feature sets the thumbnail preference to false and records the marker.
    EXPECT_EQ(fake.screenshotPrefsImpl.value, std::optional<bool>(false));
    EXPECT_TRUE(marker());
    // A change while on waits for the next switch-on.
    settings.setShelfConvert(true);
    feature.activate();
    EXPECT_FALSE(feature.controller().convertEnabled);

    // A new screenshot lands on the shelf.
    feature.screenshots().onScreenshot({file("Screenshot.png")});
    EXPECT_EQ(feature.controller().store().items().size(), 1);

    // Deactivating turns the controller and the watcher off, puts the preference back to unset and
    // clears the marker. Later screenshots are not stashed.
    feature.deactivate();
    EXPECT_FALSE(feature.isActive());
    EXPECT_FALSE(feature.controller().isEnabled());
    EXPECT_FALSE(feature.screenshots().isRunning());
    EXPECT_EQ(fake.screenshotPrefsImpl.value, std::nullopt);
    EXPECT_FALSE(marker());
    feature.screenshots().onScreenshot({file("Later.png")});
    EXPECT_EQ(feature.controller().store().items().size(), 1) << "off: not stashed";

    // A holding left by an earlier run goes back even when never switched on.
    fake.defaults.standard().set(SettingsKeys::shelfThumbnailHeldByUs, true);
    fake.screenshotPrefsImpl.value = false;
    ShelfFeature fresh(settings, drags, stage);
    fresh.deactivate();
    EXPECT_EQ(fake.screenshotPrefsImpl.value, std::nullopt);
    EXPECT_FALSE(marker());
    // Unless another copy of the application runs.
    fake.defaults.standard().set(SettingsKeys::shelfThumbnailHeldByUs, true);
    fake.screenshotPrefsImpl.value = false;
    // With another instance of the app running, the preference is left as it is.
    fake.appShellImpl.anotherInstance = true;
    fresh.deactivate();
    EXPECT_EQ(fake.screenshotPrefsImpl.value, std::optional<bool>(false));
}

} // namespace
