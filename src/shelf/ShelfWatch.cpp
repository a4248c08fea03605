/*
 * Turns the open shelf's keys, left clicks outside it and pointer moves into its callbacks, using
 * three key taps and two pointer monitors. `watch` removes any installed monitors and cancels a
 * pending close before it arms or disarms anything, so calling it twice never stacks monitors.
 * Taken keys go through `ShelfKeys::decide`, and their actions are posted to run after the key
 * event returns. A move inside the frame and its rim becomes `onHover`. A move outside is left to
 * `ShelfDragSession`, whose close decision schedules `onClose` after `gapExitDelay`;
 * `pointerReturned` and `cancelClose` call that off.
 */
#include "shelf/ShelfWatch.h"

#include "platform/Platform.h"

namespace quillon {

ShelfWatch::ShelfWatch(ShelfDragSession& session)
    : m_session(session)
    , m_letterKeys(true, false, 0, ShelfKeys::letterGrab())
    , m_fixedKeys(true, false, 0, ShelfKeys::fixedGrab())
    , m_commandKeys(true, false, 0, ShelfKeys::commandGrab())
{
    // One handler serves all three taps, so every grabbed key meets the same decision.
    const auto onKey = [this](const TransientKeyTap::KeyEvent& event) { return handleKey(event); };
    m_letterKeys.onKey = onKey;
    m_fixedKeys.onKey = onKey;
    m_commandKeys.onKey = onKey;
}

ShelfWatch::~ShelfWatch()
{
    // Only tears down when a monitor is still installed; `watch(false)` also disarms the taps.
    if (m_moveMonitor || m_outsideClickMonitor)
        watch(false);
}

void ShelfWatch::watch(bool on)
{
    m_closeWork.cancel();
    auto& pointer = platform::platform().pointer();
    if (m_moveMonitor)
        pointer.removeMoveMonitor(*m_moveMonitor);
    if (m_outsideClickMonitor)
        pointer.removeMouseDownMonitor(*m_outsideClickMonitor);
    m_moveMonitor.reset();
    m_outsideClickMonitor.reset();
    // The session forgets a gap exit on every call, whether watching starts or stops.
    m_session.pointerReturned();
    if (!on) {
        m_letterKeys.disarm();
        m_fixedKeys.disarm();
        m_commandKeys.disarm();
        return;
    }
    m_letterKeys.arm();
    m_fixedKeys.arm();
    m_commandKeys.arm();
    m_outsideClickMonitor = pointer.addMouseDownMonitor([this](const platform::MouseDown& down) {
        // Our own context menu and preview window are never outside.
        if (down.button == 1 && !down.overOwnWindow)
            clickedOutside();
    });
    m_moveMonitor = pointer.addMoveMonitor([this] { pointerMoved(); });
}

bool ShelfWatch::handleKey(const TransientKeyTap::KeyEvent& event)
{
    if (event.isKeyUp)
        return false;
    const double now = platform::platform().clock().uptime();
    const ShelfKeys::Decision decision = ShelfKeys::decide(event.code, event.flags, keyState(), now);
    if (decision.consumed) {
        const ShelfKeys::Action action = decision.action;
        // Posted rather than run here, so `onAction` runs once the key event is handled; a
        // consumed key still returns true at once.
        m_lifetime.post([this, action] { onAction(action); });
    }
    return decision.consumed;
}

void ShelfWatch::clickedOutside()
{
    const std::optional<QRectF> frame = shelfFrame();
    // No frame means the shelf is closed; a click inside the frame or its rim is not outside.
    if (!frame || ShelfDragSession::withRim(*frame).contains(platform::platform().pointer().location()))
        return;
    m_lifetime.post([this] {
        // Checked again when the posted work runs, since the shelf may have closed in between.
        if (shelfFrame())
            onClose();
    });
}

void ShelfWatch::pointerMoved()
{
    const std::optional<QRectF> frame = shelfFrame();
    if (!frame)
        return;
    const QPointF p = platform::platform().pointer().location();
    if (ShelfDragSession::withRim(*frame).contains(p)) {
        // y up on screen, y down in the view.
        onHover(QPoint(int(p.x() - frame->x()), int(frame->bottom() - p.y())));
        return;
    }
    if (m_session.pointerMoved(p, *frame) != ShelfDragSession::Decision::close)
        return;
    m_closeWork.cancel();
    // A new close replaces any pending one.
    m_closeWork = m_lifetime.after(ShelfDragSession::gapExitDelay, [this] { onClose(); });
}

void ShelfWatch::pointerExited()
{
    m_closeWork.cancel();
    m_session.pointerExited();
    // Lets the session judge the current position at once.
    pointerMoved();
}

void ShelfWatch::pointerReturned()
{
    m_closeWork.cancel();
    m_session.pointerReturned();
    onReturned();
}

} // namespace quillon
