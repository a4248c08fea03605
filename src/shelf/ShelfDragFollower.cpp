/*
 * Drives the shelf from the drag watcher's events. A new drag is told apart by the drag probe's
 * change count and starts a session in ShelfDragSession; each further move passes the pointer and
 * the chip or notch and shelf frames to the session, and follow turns its decision into onOpen or
 * onClose. When the drag ends, the session decides from the drop point whether to close, and the
 * offered formats, drag state and drop cue are reset. Events are ignored while the open shelf's
 * own cards are being dragged out.
 */
#include "shelf/ShelfDragFollower.h"

#include "notch/NotchBarView.h"
#include "notch/NotchGeometry.h"
#include "platform/Platform.h"
#include "shelf/ShelfCatcher.h"
#include "shelf/ShelfKeys.h"
#include "shelf/ShelfPanels.h"
#include "shelf/ShelfView.h"
#include "support/Log.h"

namespace quillon {

ShelfDragFollower::ShelfDragFollower(ShelfDragSession& session, ShelfPanels& panels)
    : m_session(session)
    , m_panels(panels)
{
}

bool ShelfDragFollower::isOpen() const
{
    return m_panels.shelf() != nullptr;
}

bool ShelfDragFollower::ownDragOutBusy() const
{
    const ShelfView* view = m_panels.shelf();
    if (!view)
        return false;
    const double now = platform::platform().clock().uptime();
    // Per the header, a drag-out that ended at 10.0 s uptime still counts as busy for an event at
    // 10.2 s.
    return view->isDraggingOut() || now - view->dragOutEndedAt() < ShelfKeys::dragOutQuiet;
}

void ShelfDragFollower::handle(DragWatcher::Event event)
{
    auto& p = platform::platform();
    if (event == DragWatcher::Event::ended) {
        const std::optional<QRectF> shelf = isOpen() ? std::optional(m_panels.shelfFrame()) : std::nullopt;
        const auto decision = m_session.ended(p.pointer().location(), shelf, ownDragOutBusy());
        m_options.clear();
        // A shelf still running its own drag-out keeps its drag state.
        if (isOpen() && !m_panels.shelf()->isDraggingOut())
            m_panels.shelf()->setDragState({});
        m_panels.resetDropTarget();
        m_panels.endCue();
        // Dropped elsewhere: the shelf closes; dropped on it: it stays.
        if (decision == ShelfDragSession::Decision::close && onClose)
            onClose();
        return;
    }
    // Moves during the shelf's own drag-out belong to its cards, not to a drag from outside.
    if (ownDragOutBusy())
        return;
    const int change = p.dragProbe().changeCount();
    if (m_session.isNewDrag(change)) {
        m_session.began(change, p.dragProbe().carriesFiles());
        askOptions(true);
    }
    if (!m_session.fileDragActive())
        return;
    askOptions(false);
    const auto hud = NotchGeometry::hudScreen();
    ShelfDragSession::Frames frames;
    // Without a HUD screen or permission to open, opensFrom stays unset; the chip's frame is the
    // target when its panel exists, else the notch.
    if (hud && mayOpen && mayOpen())
        frames.opensFrom = m_panels.chipPanel() ? m_panels.chipFrame() : hud->notch;
    if (isOpen())
        frames.shelf = m_panels.shelfFrame();
    follow(m_session.dragged(p.pointer().location(), frames));
}

// At a drag's start, and again at each move until it offers a format: a
// source slow to answer (a loaded machine) may name its files only later.
void ShelfDragFollower::askOptions(bool began)
{
    const bool convert = convertEnabled && convertEnabled();
    // At a drag's start the state is always set, so an earlier drag's formats are replaced even by
    // an empty list; later moves ask again only while converting is on and nothing was found yet.
    if (!m_session.fileDragActive() || (!began && (!convert || !m_options.isEmpty())))
        return;
    auto options = convert ? ShelfConvert::options(platform::platform().dragProbe().fileURLs())
                           : QList<ShelfConvert::Format>{};
    // A later move that still finds no formats leaves the shown state as it is.
    if (!began && options.isEmpty())
        return;
    m_options = options;
    if (isOpen())
        m_panels.shelf()->setDragState({true, m_options});
    else if (began)
        m_panels.refresh();
}

void ShelfDragFollower::follow(ShelfDragSession::Decision decision)
{
    // Any other decision leaves the shelf as it is.
    if (decision == ShelfDragSession::Decision::open) {
        Log::debug("Shelf: drag came within reach \u2014 opening");
        if (onOpen)
            onOpen();
    } else if (decision == ShelfDragSession::Decision::close) {
        Log::debug("Shelf: drag left the shelf \u2014 closing again");
        if (onClose)
            onClose();
    }
}

} // namespace quillon
