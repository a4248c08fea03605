#include "linux/TypingHoldGrab.h"

#include "linux/KeyCodeMap.h"
#include "linux/X11Connection.h"

#include <algorithm>
#include <linux/input-event-codes.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

namespace quillon::platform::linux_ {

TypingHoldGrab::TypingHoldGrab(xcb_connection_t* c, xcb_window_t root)
    : m_c(c)
    , m_root(root)
{
}

void TypingHoldGrab::order(SynthStroke stroke)
{
    std::lock_guard lock(m_lock);
    m_orders.emplace_back(std::move(stroke));
}

void TypingHoldGrab::orderRelease()
{
    std::lock_guard lock(m_lock);
    m_orders.emplace_back(std::nullopt);
}

void TypingHoldGrab::fake(bool press, uint8_t xKey)
{
    xcb_test_fake_input(m_c, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, xKey, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                        0);
}

// The active grab replaces, for this client, the passive grab that holds the
// keyboard frozen on the pick: the keyboard thaws, and the keys queued behind
// the pick come to the grab. The pick itself was delivered to us already and
// is never replayed. The async answer after it only matters should the grab
// fail: the pick is then swallowed as usual and the keys go on to the window.
void TypingHoldGrab::begin(const std::vector<uint16_t>& keyboards, uint16_t frozenDevice)
{
    if (!m_window) {
        // Input-only and off screen: nothing shows, and nothing but the
        // grab ever sends events to it.
        m_window = xcb_generate_id(m_c);
        const uint32_t overrideRedirect = 1;
        xcb_create_window(m_c, 0, m_window, m_root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
        xcb_map_window(m_c, m_window);
    }
    if (!m_hold.isUp()) {
        const uint32_t mask = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE;
        for (const uint16_t keyboard : keyboards) {
            const auto cookie = xcb_input_xi_grab_device(m_c, m_window, XCB_CURRENT_TIME, XCB_NONE, keyboard,
                                                         XCB_INPUT_GRAB_MODE_22_ASYNC,
                                                         XCB_INPUT_GRAB_MODE_22_ASYNC, 0, 1, &mask);
            xcb_discard_reply(m_c, cookie.sequence);
        }
        m_grabbed = keyboards;
        m_hold.begin(TypingHold::Clock::now());
    }
    xcb_input_xi_allow_events(m_c, XCB_CURRENT_TIME, frozenDevice, XCB_INPUT_EVENT_MODE_ASYNC_DEVICE, 0,
                              XCB_NONE);
}

bool TypingHoldGrab::takes(const xcb_generic_event_t* generic)
{
    const auto* event = reinterpret_cast<const xcb_input_key_press_event_t*>(generic);
    if (!m_window || event->event != m_window || event->detail > 255)
        return false;
    const auto xKey = uint8_t(event->detail);
    const bool press = event->event_type == XCB_INPUT_KEY_PRESS;
    const bool repeat = (event->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT) != 0;
    if (m_hold.isUp()) {
        const uint32_t mods = event->mods.effective;
        if (press && xKey == KEY_ESC + 8 && (mods & XCB_MOD_MASK_CONTROL) && (mods & XCB_MOD_MASK_1)) {
            // The way out of any hold of ours, as of the whole keyboard's: the
            // keys before it go on, the Esc itself nowhere.
            finish(std::nullopt);
            return true;
        }
        m_hold.heard(xKey, press, repeat);
        return true;
    }
    // Typed just before the keyboards were given back, and read only now:
    // after everything played so far, as typed. The keyboard has a key down
    // that came to the grab, and takes no second press of it until it is let
    // go: let go of it first (the window sees a release it may ignore).
    if (repeat)
        return true;
    if (press) {
        fake(false, xKey);
        fake(true, xKey);
        m_heldForPerson.set(xKey);
    } else if (m_heldForPerson.test(xKey)) {
        m_heldForPerson.reset(xKey);
        fake(false, xKey);
    }
    xcb_flush(m_c);
    return true;
}

void TypingHoldGrab::rawRelease(uint8_t xKey, bool synthetic)
{
    if (synthetic || !m_heldForPerson.test(xKey))
        return;
    // Their release reached the window, the keyboard counting the key down
    // from our press; this one only ends the XTest device's.
    m_heldForPerson.reset(xKey);
    fake(false, xKey);
    xcb_flush(m_c);
}

bool TypingHoldGrab::step(TypingHold::Clock::time_point now)
{
    std::vector<std::optional<SynthStroke>> orders;
    {
        std::lock_guard lock(m_lock);
        orders.swap(m_orders);
    }
    const bool wasUp = m_hold.isUp();
    for (const auto& order : orders) {
        if (order || m_hold.isUp())
            finish(order);
    }
    if (m_hold.isDue(now))
        finish(std::nullopt);
    return wasUp && !m_hold.isUp();
}

void TypingHoldGrab::giveBack()
{
    if (m_hold.isUp())
        finish(std::nullopt);
    for (int key = 0; key < 256; ++key) {
        if (m_heldForPerson.test(size_t(key)))
            fake(false, uint8_t(key));
    }
    m_heldForPerson.reset();
    xcb_flush(m_c);
}

int TypingHoldGrab::limit(int timeout, TypingHold::Clock::time_point now) const
{
    if (!m_hold.isUp())
        return timeout;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_hold.deadline() - now).count();
    const int due = int(std::max<int64_t>(left, 0));
    return timeout < 0 ? due : std::min(timeout, due);
}

// One batch with the server grabbed: no other client's request (another
// XTest client's keys, our main thread's) falls between giving the keyboards
// back, the stroke and the keys played again.
void TypingHoldGrab::finish(const std::optional<SynthStroke>& stroke)
{
    const TypingHold::Replay replay = m_hold.end();
    xcb_grab_server(m_c);
    // A key still down came to the grab, and the keyboard takes no second
    // press of it: let go of it here, on the grab, so its press played again
    // reaches the window; the XTest device then keeps it down until the
    // person lets go.
    for (int key = 0; key < 256; ++key) {
        if (replay.stillDown.test(size_t(key)))
            fake(false, uint8_t(key));
    }
    for (const uint16_t keyboard : m_grabbed)
        xcb_input_xi_ungrab_device(m_c, XCB_CURRENT_TIME, keyboard);
    m_grabbed.clear();
    if (stroke) {
        // The modifiers the person holds now, their own keys' releases
        // already counted: those the stroke lets go of are pressed again.
        XcbReply<xcb_query_keymap_reply_t> keymap(
            stroke->restore.empty() ? nullptr : xcb_query_keymap_reply(m_c, xcb_query_keymap(m_c), nullptr));
        stroke->send(m_c);
        for (const uint8_t key : stroke->restore) {
            if (keymap && isKeyDown(keymap->keys, key)) {
                fake(true, key);
                m_heldForPerson.set(key);
            }
        }
    }
    for (const TypingHold::Key& key : replay.keys)
        fake(key.press, key.xKey);
    m_heldForPerson |= replay.stillDown;
    xcb_ungrab_server(m_c);
    xcb_flush(m_c);
}

} // namespace quillon::platform::linux_
