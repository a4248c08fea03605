#include "linux/KeyGrabThread.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace quillon::platform::linux_ {

// Raw events give the modifier keys held (by side, whatever the layout makes
// of them) and every release, also of presses that were replayed.
void KeyGrabThread::rawKey(uint8_t xKey, bool isPress, uint32_t time, uint16_t deviceId, uint16_t sourceId)
{
    auto keyEvent = m_stream.handle(xKey, isPress);
    if (keyEvent) {
        keyEvent->time = time;
        keyEvent->fromSyntheticDevice = m_synthetic.isSynthetic(conn(), sourceId);
    }
    if (!isPress) {
        // A swallowed key let go while no grab of ours is active on its
        // keyboard: its release went to the focused window, so nothing of it
        // is ours any more. During a grab the release itself comes next and
        // is answered.
        KeyBoards::Board& board = m_boards[deviceId];
        if (!board.grabKey && board.swallowed.test(xKey)) {
            board.swallowed.reset(xKey);
            updateHolding();
        }
        releaseHeldKey(xKey);
        m_typingHold.rawRelease(xKey, m_synthetic.isSynthetic(conn(), sourceId));
    }
    deliver(m_order.heard({xKey, isPress, m_stream.flags(), keyEvent}, keyboardWaits()));
    // Listening kept on for the last swallowed key may stop now.
    if (!isPress)
        updateListening(m_listenersHeard);
}

bool KeyGrabThread::keyboardWaits()
{
    return !m_pending.empty() || m_boards.grabActive() || m_fence.out();
}

void KeyGrabThread::deliver(const std::vector<KeyStreamOrder::Delivered>& delivered)
{
    for (const auto& [heard, modifiersChanged] : delivered)
        deliver(heard, modifiersChanged);
}

void KeyGrabThread::deliver(const KeyStreamOrder::Heard& heard, bool modifiersChanged)
{
    // The chord keys follow the modifiers as the keys around them saw them:
    // a leader's letters are taken before the leader's own press goes on,
    // and given back after the keys typed under it came through.
    if (modifiersChanged)
        m_chordGrabs.flags(heard.flags);
    const bool chordTook = !heard.isPress && m_chordGrabs.released(heard.xKey);
    if (!heard.event)
        return;
    if (m_callbacks.listeners && m_callbacks.listeners->hear(*heard.event))
        post([this, event = *heard.event] { m_callbacks.onListened(event); });
    if (heard.event->type == KeyEvent::Type::flagsChanged && m_callbacks.onFlags) {
        post([this, event = *heard.event] { m_callbacks.onFlags(event); });
    } else if (heard.event->type == KeyEvent::Type::keyUp) {
        // A key no tap holds and no chord took is nobody's here: the main
        // thread does not hear of it.
        Release release{*heard.event, m_tapGrabs.armed().holding(heard.xKey), chordTook};
        if (release.chord || !release.tokens.empty())
            post([this, release = std::move(release)] { m_callbacks.onRelease(release); });
    }
}

bool KeyGrabThread::fenceReturned()
{
    if (!m_fence.returned(conn()))
        return false;
    // The events before the reply on the wire, which xcb queued with it.
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(conn())) {
        handle(event);
        std::free(event);
    }
    if (!keyboardWaits())
        deliver(m_order.released());
    return true;
}

} // namespace quillon::platform::linux_
