#pragma once

#include "input/TransientKeyTap.h"
#include "platform/MainQueue.h"
#include "shelf/ShelfDragSession.h"
#include "shelf/ShelfKeys.h"
#include "support/Lifetime.h"

#include <QPoint>
#include <QRectF>

#include <functional>
#include <optional>

namespace quillon {

/// What the open shelf watches: its keys, a click outside it and the
/// pointer's moves. A left click outside the shelf (never one on our own
/// windows) closes it; leaving through the gap closes it a moment later,
/// when `ShelfDragSession` says so; coming back calls that off. What a key
/// does is `ShelfKeys`'s to say. Frames are y up.
class ShelfWatch {
public:
    explicit ShelfWatch(ShelfDragSession& session);
    ~ShelfWatch();
    ShelfWatch(const ShelfWatch&) = delete;
    ShelfWatch& operator=(const ShelfWatch&) = delete;

    /// Starts watching afresh, or stops; either way the gap exit is forgotten
    /// and a close it scheduled called off.
    void watch(bool on);
    /// Calls off the close that leaving through the gap scheduled.
    void cancelClose() { m_closeWork.cancel(); }
    /// The pointer left the open shelf, or came back onto it.
    void pointerExited();
    void pointerReturned();
    bool keysArmed() const { return m_letterKeys.isArmed(); }

    /// The open shelf's frame; none while it is closed.
    std::function<std::optional<QRectF>()> shelfFrame;
    /// The key table's view of the shelf now.
    std::function<ShelfKeys::State()> keyState;
    /// The pointer moved over the open shelf, to `at` in its own coordinates (y down).
    std::function<void(const QPoint& at)> onHover;
    /// The shelf is to close.
    std::function<void()> onClose;
    /// The pointer came back onto the shelf.
    std::function<void()> onReturned;
    /// A key the shelf took, run once the key event is handled.
    std::function<void(ShelfKeys::Action)> onAction;

private:
    bool handleKey(const TransientKeyTap::KeyEvent& event);
    void clickedOutside();
    void pointerMoved();

    ShelfDragSession& m_session;
    /// The strip's letters; Space, Backspace and Escape; A, C and X with
    /// Ctrl. Nothing else is taken from the focused window.
    TransientKeyTap m_letterKeys;
    TransientKeyTap m_fixedKeys;
    TransientKeyTap m_commandKeys;
    std::optional<int> m_outsideClickMonitor;
    std::optional<int> m_moveMonitor;
    platform::WorkItem m_closeWork;
    Lifetime m_lifetime;
};

} // namespace quillon
