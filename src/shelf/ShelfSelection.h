#pragma once

#include <QList>
#include <QRectF>
#include <QSet>
#include <QUuid>

#include <optional>

namespace quillon {

/// Which cards of the open shelf are selected, as plain rules: the selection
/// before and what the person did in, the selection after out. Clicks, Shift
/// and Ctrl work as in a file manager's icon view; the anchor is the card a
/// Shift-click spans from.
class ShelfSelection {
public:
    struct State {
        QSet<QUuid> ids;
        std::optional<int> anchor;
        bool operator==(const State&) const = default;
    };

    /// Rules for a row of cards: their items' ids, in order.
    explicit ShelfSelection(QList<QUuid> cards);

    /// A left press on card `index`, `clickCount` being 2 for a double click,
    /// with `modifiers` held (Ctrl standing for Command). A plain press on a
    /// selected card keeps the group, which a drag may take along.
    State pressed(const State& state, int index, Qt::KeyboardModifiers modifiers, int clickCount) const;
    /// A press beside the cards: a rubber band begins from nothing.
    static State pressedBeside() { return {}; }
    /// The rubber band covers `band` (the cards view's coordinates): exactly
    /// the cards it touches are selected.
    State banded(const State& state, const QRectF& band) const;
    /// The release of a press on card `id` that dragged nothing out: a plain
    /// single click narrows the selection to that card.
    static State released(const State& state, const QUuid& id, Qt::KeyboardModifiers modifiers,
                          int clickCount);
    /// A drag-out from card `id` takes the selection along, or that card alone
    /// when it is not selected.
    static State draggedOut(const State& state, const QUuid& id);
    /// The context menu over card `index` acts on the selection, or on that
    /// card alone when it is not selected.
    State menuOn(const State& state, int index) const;
    /// Every card, as Ctrl+A.
    State all(const State& state) const;
    /// The cards changed: ids no longer among them leave the selection.
    State kept(const State& state) const;

private:
    QList<QUuid> m_cards;
};

} // namespace quillon
