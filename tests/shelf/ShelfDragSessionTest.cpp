/*
 * Tests for ShelfDragSession, which decides from pointer positions whether the shelf should open,
 * stay as it is, or close during a drag. Each session is switched on with `start(changeCount)`. It
 * is then told with `began(count, hasFiles)` that a drag with a newer count is under way. Every
 * `dragged(pointer, frames)` call returns `open`, `stay` or `close`, and `ended` returns a final
 * decision for the drop. A separate path (`pointerExited`, `pointerReturned`, `pointerMoved`)
 * decides closing when the pointer leaves the open shelf through its gap. Most cases are table
 * rows, and each row runs on a fresh session so no state carries between rows.
 */
#include "shelf/ShelfDragSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace quillon;

namespace {

using Decision = ShelfDragSession::Decision;

// y up: the chip hangs under the screen's top edge, the open shelf below it.
const QRectF sessionChip(600, 860, 240, 40);
// The shelf spans x 560–880 and y 760–900, so its upper edge meets the chip's top at 900 and it
// reaches 100 points below the chip's lower edge at 860.
const QRectF sessionShelf(560, 760, 320, 140);

// A session following a new file drag (change count 8) that nothing opened yet.
ShelfDragSession followingAFileDrag()
{
    // Count 8 is newer than the 7 the session was switched on at, so it counts as a new drag, and
    // `true` marks it as carrying files.
    ShelfDragSession session;
    session.start(7);
    session.began(8, true);
    return session;
}

// Frames with a chip and no shelf mean the shelf is closed but may open. Passing no chip either
// means it may not open at all.
ShelfDragSession::Frames closedUnder(const QRectF& chip)
{
    return {chip, std::nullopt};
}

// Giving a shelf frame marks the shelf as open, which keeps `dragged` from asking to open it
// again.
ShelfDragSession::Frames openAt(const QRectF& shelf)
{
    return {sessionChip, shelf};
}

TEST(ShelfDragSession, AFileDragOpensWithinReachOfTheChipAndNeverFromAbove)
{
    struct Row {
        const char* what;
        QPointF pointer;
        ShelfDragSession::Frames frames;
        Decision expected;
    };
    // With y up, QRectF's `top()` is the chip's lower edge (860) and `bottom()` its upper edge
    // (900), so the names are swapped to read as on screen.
    const double left = sessionChip.left(), bottom = sessionChip.top(), top = sessionChip.bottom();
    // The reach is 44 points on each side and below: x 556 (44 left of 600) opens, x 555 stays. A
    // point at y 901, just over the chip's upper edge, stays even though it is within 44 points.
    const Row rows[] = {
        {"over the chip", sessionChip.center(), closedUnder(sessionChip), Decision::open},
        {"44 left of it", {left - 44, bottom + 10}, closedUnder(sessionChip), Decision::open},
        {"45 left of it", {left - 45, bottom + 10}, closedUnder(sessionChip), Decision::stay},
        {"44 right of it", {sessionChip.right() + 44, bottom + 10}, closedUnder(sessionChip), Decision::open},
        {"44 below it", {left + 30, bottom - 44}, closedUnder(sessionChip), Decision::open},
        {"45 below it", {left + 30, bottom - 45}, closedUnder(sessionChip), Decision::stay},
        {"a point above it", {left + 30, top + 1}, closedUnder(sessionChip), Decision::stay},
        {"while it may not open", sessionChip.center(), {std::nullopt, std::nullopt}, Decision::stay},
        {"while it is open", sessionChip.center(), openAt(sessionShelf), Decision::stay},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ShelfDragSession session = followingAFileDrag();
        // A fresh session per row, so an `open` from one row cannot block the next.
        EXPECT_EQ(session.dragged(row.pointer, row.frames), row.expected);
    }
}

TEST(ShelfDragSession, EachDragOpensOnceAndClosesOnlyTwentyPointsBeyond)
{
    // Each row: the moves of one file drag after it opened the shelf, and what
    // the last one decides.
    struct Row {
        const char* what;
        std::vector<std::pair<QPointF, ShelfDragSession::Frames>> moves;
        Decision expected;
    };
    // `far` is 25 points right of the shelf's right edge (905), and `near` is 20 (900). This
    // brackets the 20-point closing margin.
    const QPointF far(sessionShelf.right() + 25, sessionShelf.center().y());
    const QPointF near(sessionShelf.right() + 20, sessionShelf.center().y());
    const Row rows[] = {
        {"within reach again before the shelf showed",
         {{sessionChip.center(), closedUnder(sessionChip)}},
         Decision::stay},
        {"20 points beyond the open shelf", {{near, openAt(sessionShelf)}}, Decision::stay},
        {"25 points beyond it", {{far, openAt(sessionShelf)}}, Decision::close},
        {"beyond it once more while it closes",
         {{far, openAt(sessionShelf)}, {far, openAt(sessionShelf)}},
         Decision::stay},
        {"back within reach once it closed",
         {{far, openAt(sessionShelf)}, {sessionChip.center(), closedUnder(sessionChip)}},
         Decision::open},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ShelfDragSession session = followingAFileDrag();
        // Every row first opens the shelf once, so the moves test what follows an open: no second
        // open while it shows, a single close, and reopening only after it closed.
        ASSERT_EQ(session.dragged(sessionChip.center(), closedUnder(sessionChip)), Decision::open);
        Decision last = Decision::stay;
        for (const auto& [pointer, frames] : row.moves)
            last = session.dragged(pointer, frames);
        EXPECT_EQ(last, row.expected);
    }
}

TEST(ShelfDragSession, OnlyANewDragOfFilesIsFollowed)
{
    ShelfDragSession session;
    session.start(3);
    // Count 3 was already current when switched on, so a drag with that count is treated as under
    // way before the session started and is not followed.
    EXPECT_FALSE(session.isNewDrag(3)) << "under way when switched on";
    EXPECT_TRUE(session.isNewDrag(4));
    // A newer drag without files is recorded as begun, which makes count 4 no longer new, but it
    // is not followed.
    session.began(4, false);
    EXPECT_FALSE(session.fileDragActive());
    EXPECT_EQ(session.dragged(sessionChip.center(), closedUnder(sessionChip)), Decision::stay) << "no files";
    EXPECT_FALSE(session.isNewDrag(4));
    session.began(5, true);
    EXPECT_TRUE(session.fileDragActive());
    EXPECT_EQ(session.dragged(sessionChip.center(), closedUnder(sessionChip)), Decision::open);
    // The next drag may open the shelf again.
    session.began(6, true);
    EXPECT_EQ(session.dragged(sessionChip.center(), closedUnder(sessionChip)), Decision::open);
    // `stop` clears the followed drag, so `fileDragActive` turns false.
    session.stop();
    EXPECT_FALSE(session.fileDragActive());
}

TEST(ShelfDragSession, ADropElsewhereClosesTheShelfUnlessItsOwnDragOutIsBusy)
{
    struct Row {
        const char* what;
        QPointF pointer;
        std::optional<QRectF> shelf;
        bool ownDragOutBusy;
        Decision expected;
    };
    // `close` only when the shelf is open, the drop lands outside it, and the shelf's own drag-out
    // is not busy. The closed-shelf row passes no frame, so there is nothing to close.
    const Row rows[] = {
        {"dropped on the shelf", sessionShelf.center(), sessionShelf, false, Decision::stay},
        {"dropped elsewhere", {100, 100}, sessionShelf, false, Decision::close},
        {"dropped elsewhere just after a drag-out", {100, 100}, sessionShelf, true, Decision::stay},
        {"with the shelf closed", {100, 100}, std::nullopt, false, Decision::stay},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ShelfDragSession session = followingAFileDrag();
        EXPECT_EQ(session.ended(row.pointer, row.shelf, row.ownDragOutBusy), row.expected);
        EXPECT_FALSE(session.fileDragActive());
        // `ended` stops following the drag, so even a point over the chip no longer opens the
        // shelf.
        EXPECT_EQ(session.dragged(sessionChip.center(), closedUnder(sessionChip)), Decision::stay)
            << "the ended drag is no longer followed";
    }
}

TEST(ShelfDragSession, LeavingThroughTheGapClosesOnceTwentyPointsAway)
{
    struct Row {
        const char* what;
        std::function<void(ShelfDragSession&)> before;
        QPointF pointer;
        Decision expected;
    };
    // Marks that the pointer left the shelf through its gap, which arms the distance check in
    // `pointerMoved`.
    const auto exited = [](ShelfDragSession& s) { s.pointerExited(); };
    const double y = sessionShelf.center().y();
    // Rows that exited and are 25 points to the right close. The row 21 points under the shelf's
    // lower edge (`top() - 21` = 739) still stays.
    const Row rows[] = {
        {"15 points out", exited, {sessionShelf.right() + 15, y}, Decision::stay},
        {"25 points out", exited, {sessionShelf.right() + 25, y}, Decision::close},
        {"on the rim below", exited, {sessionShelf.center().x(), sessionShelf.top() - 1}, Decision::stay},
        {"20 points below the rim",
         exited,
         {sessionShelf.center().x(), sessionShelf.top() - 21},
         Decision::stay},
        {"25 points out without leaving through the gap",
         [](ShelfDragSession&) {},
         {sessionShelf.right() + 25, y},
         Decision::stay},
        {"25 points out after coming back",
         [](ShelfDragSession& s) {
             // Returning disarms the check, so a later move 25 points out no longer closes.
             s.pointerExited();
             s.pointerReturned();
         },
         {sessionShelf.right() + 25, y},
         Decision::stay},
        {"25 points out a second time",
         [](ShelfDragSession& s) {
             s.pointerExited();
             // This first move closes, so the move to 30 points out stays: one exit yields at most
             // one close.
             s.pointerMoved({sessionShelf.right() + 25, sessionShelf.center().y()}, sessionShelf);
         },
         {sessionShelf.right() + 30, y},
         Decision::stay},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // These rows never call `start` or `began`, so the gap check works without a followed
        // drag.
        ShelfDragSession session;
        row.before(session);
        EXPECT_EQ(session.pointerMoved(row.pointer, sessionShelf), row.expected);
    }
}

} // namespace
