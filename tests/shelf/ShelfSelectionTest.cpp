/*
 * Tests for the shelf's selection rules over a row of cards. A `State` holds the selected card ids
 * and an anchor, which is a row index, not an id. Each gesture takes a `State` and returns the
 * next one. The table test runs every gesture once from its own start state and compares the whole
 * result, ids and anchor. The second test checks that `kept()` drops the ids of cards no longer in
 * the row.
 */
#include "shelf/ShelfSelection.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

using namespace quillon;

namespace {

using State = ShelfSelection::State;

// Five cards; a state names its cards by index.
class ShelfSelectionRules : public ::testing::Test {
protected:
    // Five random ids give every test distinct cards, which the tests refer to by index 0 to 4.
    ShelfSelectionRules()
    {
        for (int i = 0; i < 5; ++i)
            cards.append(QUuid::createUuid());
    }
    // The anchor is stored as the raw index given, so a test can set one past the end (9) or none
    // at all.
    State state(std::initializer_list<int> selected, std::optional<int> anchor) const
    {
        State s{{}, anchor};
        for (const int i : selected)
            s.ids.insert(cards[i]);
        return s;
    }

    QList<QUuid> cards;
};

TEST_F(ShelfSelectionRules, EachGestureLeavesTheSelectionAFileManagerWould)
{
    // `pressed`, `menuOn`, `all` and `banded` are called on an instance that knows the row.
    // `pressedBeside`, `released` and `draggedOut` are static and see only the state and a card
    // id.
    const ShelfSelection rules(cards);
    const Qt::KeyboardModifiers none, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    // Cards 1 to 3 are selected, spanned from card 1, before each gesture.
    const State before = state({1, 2, 3}, 1);
    using Gesture = std::function<State(const State&)>;
    struct Row {
        const char* what;
        State start;
        Gesture gesture;
        State expected;
    };
    // The last argument of `pressed` and `released` is the click count: 1 for a single click, 2
    // for a double. Worked span: from anchor 3, Shift on card 0 selects cards 0 to 3 and keeps
    // anchor 3. With anchor 9 in a five-card row, the anchor counts as card 4, so Shift on card 2
    // selects cards 2 to 4 while the anchor stays 9.
    const Row rows[] = {
        {"a press on a selected card keeps the group", before,
         [&](const State& s) { return rules.pressed(s, 2, none, 1); }, state({1, 2, 3}, 2)},
        {"a press on another card selects it alone", before,
         [&](const State& s) { return rules.pressed(s, 4, none, 1); }, state({4}, 4)},
        {"Ctrl drops a selected card and moves the anchor", before,
         [&](const State& s) { return rules.pressed(s, 2, ctrl, 1); }, state({1, 3}, 2)},
        {"Ctrl adds an unselected card", before, [&](const State& s) { return rules.pressed(s, 0, ctrl, 1); },
         state({0, 1, 2, 3}, 0)},
        {"Shift spans from the anchor, replacing", before,
         [&](const State& s) { return rules.pressed(s, 4, shift, 1); }, state({1, 2, 3, 4}, 1)},
        {"Shift spans backwards", state({3}, 3),
         [&](const State& s) { return rules.pressed(s, 0, shift, 1); }, state({0, 1, 2, 3}, 3)},
        {"Shift without an anchor is a plain press", state({}, std::nullopt),
         [&](const State& s) { return rules.pressed(s, 4, shift, 1); }, state({4}, 4)},
        {"an anchor past the end counts as the last card", state({}, 9),
         [&](const State& s) { return rules.pressed(s, 2, shift, 1); }, state({2, 3, 4}, 9)},
        {"a double click selects its card alone, the anchor stays", before,
         [&](const State& s) { return rules.pressed(s, 3, none, 2); }, state({3}, 1)},
        {"a press beside the cards empties the selection and the anchor", before,
         [](const State&) { return ShelfSelection::pressedBeside(); }, state({}, std::nullopt)},
        {"a plain release narrows to the pressed card", before,
         [&](const State& s) { return ShelfSelection::released(s, cards[2], none, 1); }, state({2}, 1)},
        {"a release with Ctrl keeps the group", before,
         [&](const State& s) { return ShelfSelection::released(s, cards[2], ctrl, 1); }, before},
        {"a release with Shift keeps the group", before,
         [&](const State& s) { return ShelfSelection::released(s, cards[2], shift, 1); }, before},
        {"the release of a double click keeps its card", state({3}, 1),
         [&](const State& s) { return ShelfSelection::released(s, cards[0], none, 2); }, state({3}, 1)},
        {"a drag-out from a selected card takes the group", before,
         [&](const State& s) { return ShelfSelection::draggedOut(s, cards[3]); }, before},
        {"a drag-out from another card takes it alone", before,
         [&](const State& s) { return ShelfSelection::draggedOut(s, cards[0]); }, state({0}, 1)},
        {"the menu over a selected card keeps the group", before,
         [&](const State& s) { return rules.menuOn(s, 1); }, before},
        {"the menu over another card selects it alone", before,
         [&](const State& s) { return rules.menuOn(s, 4); }, state({4}, 4)},
        {"Ctrl+A selects every card", before, [&](const State& s) { return rules.all(s); },
         state({0, 1, 2, 3, 4}, 1)},
        {"a band touching two cards selects just those", before,
         [&](const State& s) {
             // The corners are normalized to the rectangle from (5,50) to (110,90), which the
             // rules are expected to find touching cards 0 and 1 only. The band keeps the anchor
             // and replaces the ids.
             return rules.banded(s, QRectF(QPointF(5, 90), QPointF(110, 50)).normalized());
         },
         state({0, 1}, 1)},
        {"a band touching none empties the selection", before,
         [&](const State& s) { return rules.banded(s, QRectF(QPointF(5, 90), QPointF(8, 88)).normalized()); },
         state({}, 1)},
    };
    // SCOPED_TRACE labels any failure with the row's description, so one test still names the
    // gesture that broke.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.gesture(row.start), row.expected);
    }
}

TEST_F(ShelfSelectionRules, CardsThatLeaveTheRowLeaveTheSelection)
{
    const State before = state({0, 2, 4}, 4);
    // `fewer` holds only cards 0 to 2, so card 4 has left the row.
    const ShelfSelection fewer(cards.mid(0, 3));
    EXPECT_EQ(fewer.kept(before), state({0, 2}, 4)) << "the anchor stays, to count as the last card";
    // With an empty row every id goes, but anchor 4 still survives.
    EXPECT_EQ(ShelfSelection(QList<QUuid>{}).kept(before), state({}, 4));
}

} // namespace
