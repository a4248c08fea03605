#pragma once

#include "input/DragWatcher.h"
#include "shelf/ShelfConvert.h"
#include "shelf/ShelfDragSession.h"

#include <QList>

#include <functional>

namespace quillon {

class ShelfPanels;

/// What the shelf does as a drag from outside moves and ends: a file drag
/// shows the cue, opens the shelf once within reach of the chip (or the
/// notch) and closes it when it goes away or is dropped elsewhere; the
/// formats it offers are shown in the open shelf. The decisions are
/// `ShelfDragSession`'s; the panels are read, not owned. Frames are y up.
class ShelfDragFollower {
public:
    ShelfDragFollower(ShelfDragSession& session, ShelfPanels& panels);
    ShelfDragFollower(const ShelfDragFollower&) = delete;
    ShelfDragFollower& operator=(const ShelfDragFollower&) = delete;

    /// The drag watcher's handler.
    void handle(DragWatcher::Event event);
    /// A drag-out of the open shelf's cards runs or ended less than 0.3 s ago.
    bool ownDragOutBusy() const;
    /// The formats the file drag under way offers; empty between drags.
    const QList<ShelfConvert::Format>& options() const { return m_options; }

    /// Whether the shelf may open now (switched on, not suppressed).
    std::function<bool()> mayOpen;
    /// Whether formats are offered while dragging.
    std::function<bool()> convertEnabled;
    /// The drag came within reach: the shelf is to open.
    std::function<void()> onOpen;
    /// The drag left the shelf, or was dropped elsewhere: it is to close.
    std::function<void()> onClose;

private:
    /// At a drag's start, and again at each move until it offers a format.
    void askOptions(bool began);
    void follow(ShelfDragSession::Decision decision);
    bool isOpen() const;

    ShelfDragSession& m_session;
    ShelfPanels& m_panels;
    QList<ShelfConvert::Format> m_options;
};

} // namespace quillon
