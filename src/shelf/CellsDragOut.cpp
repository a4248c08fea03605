#include "shelf/CellsDragOut.h"

#include "platform/Platform.h"
#include "platform/UriList.h"
#include "shelf/CellsView.h"
#include "shelf/ShelfLayout.h"
#include "support/Log.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include <sys/stat.h>

namespace quillon {

CellsDragOut::Present CellsDragOut::present(const QList<ShelfItem>& dragged)
{
    Present present;
    for (const ShelfItem& item : dragged) {
        for (const QUrl& url : item.urls) {
            struct stat info {};
            if (::lstat(platform::localPath(url).constData(), &info) == 0) {
                present.urls.push_back(url);
                present.ids.insert(item.id);
            } else {
                ++present.gone;
            }
        }
    }
    return present;
}

QPixmap CellsDragOut::image(const QRectF& cards) const
{
    // One image for the whole drag: the dragged cards as they are drawn.
    const double ratio = m_cells.devicePixelRatioF();
    QPixmap pixmap((cards.size() * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-cards.topLeft());
    const QList<ShelfItem>& items = m_cells.items();
    for (int i = 0; i < items.size(); ++i) {
        if (m_cells.draggedItemIDs.contains(items[i].id))
            m_cells.drawFileCard(painter, items[i], CardGeometry::card(i), false);
    }
    return pixmap;
}

void CellsDragOut::run(const ShelfItem& pressed, const QPointF& mouseDown)
{
    CellsView& cells = m_cells;
    cells.select(ShelfSelection::draggedOut({cells.selection, cells.anchorIndex}, pressed.id));
    QList<ShelfItem> dragged;
    QRectF cards;
    for (int i = 0; i < cells.items().size(); ++i) {
        if (cells.selection.contains(cells.items()[i].id)) {
            dragged.append(cells.items()[i]);
            cards |= CardGeometry::card(i).adjusted(-2, -8, 8, 6);
        }
    }
    if (dragged.isEmpty())
        return;
    // A file deleted behind the shelf's back would drag out as a link to
    // nothing: it is left out, and the shelf drops its card (or the item
    // its name) as it looks at its folder again.
    const Present files = present(dragged);
    if (files.gone > 0) {
        Log::info(QStringLiteral("Shelf: %1 file(s) dragged out were deleted meanwhile; their cards go")
                      .arg(files.gone));
        QPointer<CellsView> self(&cells);
        if (cells.onFilesGone)
            cells.onFilesGone();
        if (!self || files.urls.isEmpty())
            return;
    }
    cells.isDraggingOut = true;
    cells.draggingURLs = files.urls;
    cells.draggedItemIDs = files.ids;
    if (cells.onDragOutChanged)
        cells.onDragOutChanged();

    auto* data = new QMimeData;
    data->setUrls(cells.draggingURLs);
    auto* drag = new QDrag(&cells);
    drag->setMimeData(data);
    drag->setPixmap(image(cards));
    drag->setHotSpot((mouseDown - cards.topLeft()).toPoint());
    auto& probe = platform::platform().dragProbe();
    probe.noteOwnDrag(cells.draggingURLs);
    const QSet<QUuid> ids = cells.draggedItemIDs;
    // The drag runs its own event loop; the shelf may close meanwhile, and
    // this with its cards view.
    QPointer<CellsView> self(&cells);
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    probe.endOwnDrag();
    if (!self)
        return;
    cells.isDraggingOut = false;
    cells.draggingURLs.clear();
    cells.draggedItemIDs.clear();
    cells.dragOutEndedAt = platform::platform().clock().uptime();
    cells.m_pressedItem.reset();
    if (cells.onDragOutChanged)
        cells.onDragOutChanged();
    if (cells.onDragSessionEnded)
        cells.onDragSessionEnded();
    if (action != Qt::IgnoreAction && !ids.isEmpty() && cells.onDragOutAccepted)
        cells.onDragOutAccepted(ids);
}

} // namespace quillon
