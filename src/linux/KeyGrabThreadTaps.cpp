#include "linux/KeyGrabThread.h"

#include "linux/KeyGrabMasks.h"
#include "linux/X11Connection.h"

#include <algorithm>
#include <iterator>
#include <xcb/xinput.h>

namespace quillon::platform::linux_ {

void KeyGrabThread::takeOrders()
{
    auto [taps, reopened, chords, own, listeners, orders] = m_orders.take();
    if (own)
        m_others.setOwnGrabs(std::move(*own));
    if (taps) {
        m_tapGrabs.apply(std::move(*taps), m_maps.modifiers());
        m_policy.keepOnly(m_tapGrabs.armed().tokens());
    }
    for (const int token : reopened)
        m_policy.reopen(token);
    if (chords) {
        m_chordGrabs.setTable(std::move(*chords));
        // Read afresh, once for the whole table.
        m_plan.setEverySets(m_maps.loadModifiers(conn()));
    }
    // Raw events first: the thread follows the modifiers from then on.
    updateListening(listeners);
    if (chords)
        m_chordGrabs.install(m_maps.modifiers());
    if (taps || chords)
        xcb_flush(conn());
    m_others.tell(m_maps.modifiers());
    m_wholeKeyboard.run(std::move(orders));
}

void KeyGrabThread::followMaps()
{
    if (!m_maps.takeChange())
        return;
    KeyCodeMap::load(conn());
    m_plan.setEverySets(m_maps.loadModifiers(conn()));
    // The taps first: the chords ask others only about what no tap holds.
    m_tapGrabs.remake(m_maps.modifiers());
    m_chordGrabs.install(m_maps.modifiers());
    xcb_flush(conn());
    m_others.tell(m_maps.modifiers());
    if (m_callbacks.onKeymapFollowed)
        post([this] { m_callbacks.onKeymapFollowed(); });
}

// Each master keyboard is grabbed by its own id: the server does not replay
// presses that a grab for all master devices caught. A grab's reply (the
// sets another client's XInput grab holds) is read in the loop as it comes.
void KeyGrabThread::sync(const std::set<uint8_t>& keys)
{
    for (const uint8_t xKey : keys) {
        for (const KeyGrabLedger::Request& request : m_plan.requests(xKey)) {
            std::vector<uint32_t> sets;
            for (const uint16_t set : request.sets)
                sets.push_back(set == anyModifier ? uint32_t(XCB_INPUT_MODIFIER_MASK_ANY) : set);
            for (const uint16_t keyboard : m_keyboards) {
                if (request.kind == KeyGrabLedger::Request::Kind::ungrab) {
                    xcb_input_xi_passive_ungrab_device(conn(), m_root, xKey, keyboard, uint16_t(sets.size()),
                                                       XCB_INPUT_GRAB_TYPE_KEYCODE, sets.data());
                    continue;
                }
                const auto cookie = xcb_input_xi_passive_grab_device(
                    conn(), XCB_CURRENT_TIME, m_root, XCB_NONE, xKey, keyboard, uint16_t(sets.size()), 1,
                    XCB_INPUT_GRAB_TYPE_KEYCODE, XCB_INPUT_GRAB_MODE_22_SYNC, XCB_INPUT_GRAB_MODE_22_ASYNC, 0,
                    &grabMask, sets.data());
                m_others.looks().grabSent(cookie.sequence, xKey);
            }
        }
    }
}

void KeyGrabThread::updateListening(bool listeners)
{
    m_listenersHeard = listeners;
    // A swallowed key still down is heard until it comes up: its release
    // gives back the grabs that keep its repeats from the window, and a
    // press of it then is the window's again.
    const bool swallowed = m_boards.swallowed().any();
    const bool needed = listeners || !m_tapGrabs.armed().taps.empty() || !m_chordGrabs.empty() || swallowed ||
                        m_plan.anyRepeats() || m_typingHold.wantsRaw();
    if (needed == m_listening)
        return;
    m_listening = needed;
    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, needed ? rawKeyMask : 0};
    xcb_input_xi_select_events(conn(), m_root, 1, &selection.head);
    if (needed)
        seed();
}

// Asked after the selection: a key let go from here on is heard.
void KeyGrabThread::seed()
{
    XcbReply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(conn(), xcb_query_keymap(conn()), nullptr));
    if (!keymap)
        return;
    // A modifier pressed before listening began (a leader held as the chord
    // table is first published) is told as a change: its letters are armed
    // and the leader's handler hears it.
    if (const auto change = m_stream.seed(keymap->keys))
        deliver(m_order.heard({0, true, m_stream.flags(), change}, keyboardWaits()));
    else
        m_order.settle(m_stream.flags());
}

} // namespace quillon::platform::linux_
