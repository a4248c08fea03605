#pragma once

#include "shelf/ShelfStore.h"

#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QUrl>
#include <QUuid>

namespace quillon {

class CellsView;

/// Dragging cards out of the shelf: the pressed card and the rest of the
/// selection leave as one drag of their files, drawn as the cards are,
/// while the cards view reports the drag's start, end and whether a target
/// took it.
class CellsDragOut {
public:
    explicit CellsDragOut(CellsView& cells)
        : m_cells(cells)
    {
    }
    CellsDragOut(const CellsDragOut&) = delete;
    CellsDragOut& operator=(const CellsDragOut&) = delete;

    /// Runs the drag of the selection with `pressed` in it, from where the
    /// button went down; returns when it is over. The drag runs its own event
    /// loop: the cards view may be gone by then.
    void run(const ShelfItem& pressed, const QPointF& mouseDown);

private:
    /// The files of `dragged` that still exist, and their items.
    struct Present {
        QList<QUrl> urls;
        QSet<QUuid> ids;
        qsizetype gone = 0;
    };
    static Present present(const QList<ShelfItem>& dragged);
    /// The dragged cards as they are drawn, `cards` large.
    QPixmap image(const QRectF& cards) const;

    CellsView& m_cells;
};

} // namespace quillon
