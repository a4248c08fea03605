/*
 * Decides when a file drag opens or closes the shelf, and when a pointer leaving it without a drag
 * closes it. Three flags carry state between calls: start or began reset a drag, dragged opens
 * once per drag and may close again, ended clears both drag flags, and pointerExited arms
 * pointerMoved for a single close.
 */
#include "shelf/ShelfDragSession.h"

namespace quillon {

namespace {

QRectF grown(const QRectF& rect, double by)
{
    return rect.adjusted(-by, -by, by, by);
}

} // namespace

QRectF ShelfDragSession::reachZone(const QRectF& around)
{
    // Only the lower edge moves, since y is up: around (100, 200, 50, 30) gives (56, 156, 138,
    // 74), whose top edge stays at 230.
    return QRectF(around.x() - reach, around.y() - reach, around.width() + 2 * reach,
                  around.height() + reach);
}

QRectF ShelfDragSession::withRim(const QRectF& shelf)
{
    return shelf.adjusted(0, -1, 0, 1);
}

void ShelfDragSession::start(int changeCount)
{
    m_lastChange = changeCount;
    m_fileDragActive = false;
    m_openedForThisDrag = false;
}

void ShelfDragSession::began(int changeCount, bool carriesFiles)
{
    m_lastChange = changeCount;
    m_openedForThisDrag = false;
    m_fileDragActive = carriesFiles;
}

ShelfDragSession::Decision ShelfDragSession::dragged(const QPointF& pointer, const Frames& frames)
{
    if (!m_fileDragActive)
        return Decision::stay;
    if (!m_openedForThisDrag) {
        // One open per drag, and never over a shelf that is already open (frames.shelf set); after
        // opening, only the close branch below runs.
        if (!frames.opensFrom || frames.shelf || !reachZone(*frames.opensFrom).contains(pointer))
            return Decision::stay;
        m_openedForThisDrag = true;
        return Decision::open;
    }
    // A shelf (0, 0, 200, 100) grows to x −20…220, so a pointer at x 230 closes it; clearing the
    // flag lets the same drag open it again within reach.
    if (!frames.shelf || grown(*frames.shelf, leaveMargin).contains(pointer))
        return Decision::stay;
    m_openedForThisDrag = false;
    return Decision::close;
}

ShelfDragSession::Decision ShelfDragSession::ended(const QPointF& pointer, const std::optional<QRectF>& shelf,
                                                   bool ownDragOutBusy)
{
    m_fileDragActive = false;
    m_openedForThisDrag = false;
    if (!shelf || ownDragOutBusy || shelf->contains(pointer))
        return Decision::stay;
    return Decision::close;
}

ShelfDragSession::Decision ShelfDragSession::pointerMoved(const QPointF& pointer, const QRectF& shelf)
{
    const QRectF over = withRim(shelf);
    // Closes only once pointerExited armed it and the pointer is past rim plus margin; clearing
    // the flag makes one exit close at most once.
    if (over.contains(pointer) || !m_awaitingGapExit || grown(over, leaveMargin).contains(pointer))
        return Decision::stay;
    m_awaitingGapExit = false;
    return Decision::close;
}

} // namespace quillon
