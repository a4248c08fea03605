/*
 * Selection rules written as pure functions: each takes the previous State and an event and
 * returns the next State, over the ordered card ids given at construction. Index arguments address
 * that list and must lie within it.
 */
#include "shelf/ShelfSelection.h"

#include "shelf/ShelfLayout.h"

#include <algorithm>

namespace quillon {

ShelfSelection::ShelfSelection(QList<QUuid> cards)
    : m_cards(std::move(cards))
{
}

ShelfSelection::State ShelfSelection::pressed(const State& state, int index, Qt::KeyboardModifiers modifiers,
                                              int clickCount) const
{
    const QUuid id = m_cards[index];
    State next = state;
    // A double click leaves that card alone selected, and the anchor is not moved.
    if (clickCount >= 2) {
        next.ids = {id};
    } else if (modifiers.testFlag(Qt::ShiftModifier) && state.anchor) {
        // An anchor left past the end by a shorter list counts as the last card.
        const int anchor = std::min(*state.anchor, int(m_cards.size()) - 1);
        next.ids.clear();
        // Example: anchor 5 and a Shift-click on 2 select cards 2 to 5 inclusive, replacing the
        // earlier ids, and the anchor stays 5.
        for (int i = std::min(anchor, index); i <= std::max(anchor, index); ++i)
            next.ids.insert(m_cards[i]);
    } else if (modifiers.testFlag(Qt::ControlModifier)) {
        // QSet::remove returns false when the id was absent, so this line toggles the card in or
        // out.
        if (!next.ids.remove(id))
            next.ids.insert(id);
        next.anchor = index;
    } else {
        if (!next.ids.contains(id))
            next.ids = {id};
        next.anchor = index;
    }
    return next;
}

ShelfSelection::State ShelfSelection::banded(const State& state, const QRectF& band) const
{
    State next{{}, state.anchor};
    for (int i = 0; i < m_cards.size(); ++i) {
        // Each cell is grown by 4 sideways and 2 up and down, so a band that only grazes a card's
        // edge still takes it.
        if (CardGeometry::cell(i).adjusted(-4, -2, 4, 2).intersects(band))
            next.ids.insert(m_cards[i]);
    }
    return next;
}

ShelfSelection::State ShelfSelection::released(const State& state, const QUuid& id,
                                               Qt::KeyboardModifiers modifiers, int clickCount)
{
    if (clickCount != 1 || (modifiers & (Qt::ControlModifier | Qt::ShiftModifier)))
        return state;
    // Only a plain single click narrows the selection, and the anchor set at the press is kept.
    return {{id}, state.anchor};
}

ShelfSelection::State ShelfSelection::draggedOut(const State& state, const QUuid& id)
{
    return state.ids.contains(id) ? state : State{{id}, state.anchor};
}

ShelfSelection::State ShelfSelection::menuOn(const State& state, int index) const
{
    // A card outside the selection becomes the only selected card and also the new anchor.
    return state.ids.contains(m_cards[index]) ? state : State{{m_cards[index]}, index};
}

ShelfSelection::State ShelfSelection::all(const State& state) const
{
    State next = state;
    for (const QUuid& id : m_cards)
        next.ids.insert(id);
    return next;
}

ShelfSelection::State ShelfSelection::kept(const State& state) const
{
    const QSet<QUuid> present(m_cards.begin(), m_cards.end());
    // The intersection drops ids of cards that are gone and keeps the anchor as it was.
    return {state.ids & present, state.anchor};
}

} // namespace quillon
