/*
 * Tests `ShelfStash::answer`, which decides what the stash chord does. Its inputs are what the
 * store took from the selection (nullopt when nothing was selected), whether the shelf is open,
 * and whether it holds items. It returns a move, whether anything new was stashed, the ids already
 * held, and the holds-items flag. By the table, the shelf opens only when it is closed and either
 * something was already held or nothing was selected and it has items. It closes only when it is
 * open and nothing was selected.
 */
#include "shelf/ShelfStash.h"

#include <gtest/gtest.h>

#include <optional>

using namespace quillon;

namespace {

using Move = ShelfStash::Move;

TEST(ShelfStash, TheChordStashesTheSelectionElseOpensOrClosesTheShelf)
{
    const QUuid held = QUuid::createUuid();
    // `fresh` holds one new item, `again` only a duplicate, `both` has both, and `refused` has
    // neither.
    ShelfStore::AddResult fresh;
    fresh.added = {ShelfItem{}};
    ShelfStore::AddResult again;
    again.duplicates = {held};
    ShelfStore::AddResult both = fresh;
    both.duplicates = {held};
    const ShelfStore::AddResult refused;

    struct Row {
        const char* what;
        std::optional<ShelfStore::AddResult> added;
        bool open;
        bool holdsItems;
        ShelfStash::Outcome expected;
    };
    const Row rows[] = {
        {"new files, closed", fresh, false, true, {Move::none, true, {}, true}},
        {"new files, open", fresh, true, true, {Move::none, true, {}, true}},
        {"files already held, closed: it opens to show them",
         again,
         false,
         true,
         {Move::open, false, {held}, true}},
        {"files already held, open", again, true, true, {Move::none, false, {held}, true}},
        {"new and held files, closed", both, false, true, {Move::open, true, {held}, true}},
        {"files the store took none of", refused, false, true, {Move::none, false, {}, true}},
        {"no selection, open", std::nullopt, true, true, {Move::close, false, {}, true}},
        {"no selection, closed with items", std::nullopt, false, true, {Move::open, false, {}, true}},
        {"no selection, closed and empty", std::nullopt, false, false, {Move::none, false, {}, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ShelfStash::answer(row.added, row.open, row.holdsItems), row.expected);
    }
}

} // namespace
