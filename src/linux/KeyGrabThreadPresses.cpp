#include "linux/KeyGrabThread.h"

#include "linux/KeyGrabMasks.h"
#include "linux/X11Connection.h"

#include <QString>
#include <xcb/xinput.h>

namespace quillon::platform::linux_ {

void KeyGrabThread::pressed(const xcb_generic_event_t* generic)
{
    const auto* event = reinterpret_cast<const xcb_input_key_press_event_t*>(generic);
    if (m_whole) {
        heldPress(generic);
        return;
    }
    const uint8_t xKey = event->detail <= 255 ? uint8_t(event->detail) : 0;
    const bool isRepeat = (event->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT) != 0;
    if (xKey && !isRepeat)
        catchUp(xKey, true);
    if (!m_grabKey) {
        m_grabKey = xKey;
        updateHolding();
    }
    const auto virtualKey = xKey ? KeyCodeMap::virtualKey(xKey) : std::nullopt;
    // A repeat of a key whose press we swallowed is swallowed whatever
    // happens: the focused window never saw the press.
    const bool ours = xKey && m_swallowed.test(xKey);
    if (!virtualKey) {
        allow(event->deviceid, ours, event->time, xKey);
        return;
    }
    Press press;
    press.xKey = xKey;
    press.modifiers = uint16_t(event->mods.effective & 0xff);
    press.event = KeyEvent{KeyEvent::Type::keyDown, *virtualKey, m_deliveredFlags, isRepeat};
    press.event.time = event->time;
    press.event.fromSyntheticDevice = isSyntheticDevice(event->sourceid);
    m_stream.stamp(press.event);
    // The answer is known here already: the keyboard goes on at once, and the
    // handlers hear of the press whenever the main thread comes to it.
    // A tap armed over a held leader whose answer is fixed (the paste menu
    // opened by a chord, the shelf) comes first, as the newest tap would.
    const PressAnswer taps = tapAnswer(xKey, press.modifiers, press.event.flags, press.closes);
    press.tokens = tapsFor(xKey, press.modifiers);
    if (taps == PressAnswer::take) {
        allow(event->deviceid, true, event->time, xKey);
        post([this, press] { m_callbacks.onTaken(press); });
        return;
    }
    switch (chordAnswer(xKey, press.modifiers, press.event.flags)) {
    case PressAnswer::take:
        allow(event->deviceid, true, event->time, xKey);
        m_arming.swallowed(xKey);
        if (!isRepeat)
            m_chordDown.set(xKey);
        press.chord = true;
        post([this, press] { m_callbacks.onTaken(press); });
        return;
    case PressAnswer::pass:
        // Its set was taken as its raw press came through, before this.
        allow(event->deviceid, ours, event->time, xKey);
        return;
    case PressAnswer::none:
        break;
    }
    // Only a closed tap holds it: the window's, without the main thread.
    if (taps == PressAnswer::pass) {
        allow(event->deviceid, ours, event->time, xKey);
        return;
    }
    bool another = false;
    {
        std::lock_guard lock(m_lock);
        // A press waiting for its answer holds its own keyboard frozen, so a
        // second one comes from another master keyboard: it passes, and the
        // first keeps its answer.
        another = m_pending.has_value();
        if (!m_stalled && !another) {
            press.id = ++m_lastId;
            m_pending = Pending{press, event->deviceid, std::chrono::steady_clock::now() + answerTimeout,
                                State::waiting, false};
        }
    }
    if (another) {
        replayOther(event->deviceid, event->time);
        return;
    }
    if (!press.id) {
        allow(event->deviceid, ours, event->time, xKey);
        return;
    }
    post([this, press] { m_callbacks.onPress(press); });
}

void KeyGrabThread::checkPending()
{
    std::optional<Pending> done;
    bool stallBegins = false;
    {
        std::lock_guard lock(m_lock);
        if (!m_pending)
            return;
        if (m_pending->state != State::answered && std::chrono::steady_clock::now() < m_pending->deadline)
            return;
        done = m_pending;
        m_pending.reset();
        if (done->state != State::answered) {
            stallBegins = !m_stalled;
            m_stalled = true;
        }
    }
    const uint8_t xKey = done->press.xKey;
    const bool answered = done->state == State::answered;
    allow(done->deviceId, (answered && done->swallow) || m_swallowed.test(xKey), done->press.event.time,
          xKey);
    if (stallBegins) {
        const auto waited = done->state == State::claimed ? claimedTimeout : answerTimeout;
        post([this, waited] {
            m_callbacks.onLog(QStringLiteral("Keys: the application did not answer a key within %1 ms; "
                                             "keys pass to the focused window until it does")
                                  .arg(waited.count()));
        });
    }
}

void KeyGrabThread::released(const xcb_generic_event_t* generic)
{
    const auto* event = reinterpret_cast<const xcb_input_key_press_event_t*>(generic);
    if (m_whole) {
        // Under our active grab no raw event comes: a swallowed key let go
        // now is let go of here.
        if (event->detail <= 255 && m_swallowed.test(event->detail)) {
            m_swallowed.reset(event->detail);
            updateHolding();
            releaseHeldKey(uint8_t(event->detail));
            updateListening(m_listenersHeard);
        }
        return;
    }
    if (event->detail <= 255)
        catchUp(uint8_t(event->detail), false);
    // The release of the key whose press activated the grab ends the grab and
    // thaws the keyboard by itself. An answer to it would reach the server
    // after the keyboard moved on, and act on the next grab instead.
    if (m_grabKey && event->detail == *m_grabKey) {
        m_swallowed.reset(*m_grabKey);
        m_grabKey.reset();
        updateHolding();
        grabHeldKeys();
        updateListening(m_listenersHeard);
        fence();
        xcb_flush(conn());
        return;
    }
    const bool swallow = event->detail <= 255 && m_swallowed.test(event->detail);
    if (swallow)
        m_swallowed.reset(event->detail);
    allow(event->deviceid, swallow, event->time, std::nullopt);
    updateListening(m_listenersHeard);
}

// A swallowed event keeps the keyboard synchronous, so the next event during
// the same grab (another key, a modifier, a release) also waits for us and can
// still be replayed. A replayed event ends the grab; swallowed keys still down
// are then grabbed on their own, so their repeats stay ours. The answer
// carries the event's time, so the server ignores it should it ever arrive
// after a later grab began.
void KeyGrabThread::allow(uint16_t deviceId, bool swallow, uint32_t time, std::optional<uint8_t> pressed)
{
    if (swallow && pressed)
        m_swallowed.set(*pressed);
    if (!swallow) {
        m_grabKey.reset();
        grabHeldKeys();
    }
    updateHolding();
    xcb_input_xi_allow_events(conn(), time, deviceId,
                              swallow ? XCB_INPUT_EVENT_MODE_SYNC_DEVICE : XCB_INPUT_EVENT_MODE_REPLAY_DEVICE,
                              0, XCB_NONE);
    fence();
    xcb_flush(conn());
}

// The grab of the press that waits stays as it is: its key, its swallowed
// keys and their repeats are that keyboard's.
void KeyGrabThread::replayOther(uint16_t deviceId, uint32_t time)
{
    xcb_input_xi_allow_events(conn(), time, deviceId, XCB_INPUT_EVENT_MODE_REPLAY_DEVICE, 0, XCB_NONE);
    fence();
    xcb_flush(conn());
}

void KeyGrabThread::grabHeldKeys()
{
    std::set<uint8_t> keys;
    for (int key = 8; key < 256; ++key) {
        if (m_swallowed.test(size_t(key)) && !m_repeatKeys.test(size_t(key))) {
            m_repeatKeys.set(size_t(key));
            keys.insert(uint8_t(key));
        }
    }
    if (!keys.empty())
        sync(keys);
}

void KeyGrabThread::releaseHeldKey(uint8_t xKey)
{
    if (!m_repeatKeys.test(xKey))
        return;
    m_repeatKeys.reset(xKey);
    sync({xKey});
    xcb_flush(conn());
}

bool KeyGrabThread::isSyntheticDevice(uint16_t deviceId)
{
    const auto known = m_synthetic.find(deviceId);
    if (known != m_synthetic.end())
        return known->second;
    // The server marks its XTest devices with a property nobody can remove.
    static const char name[] = "XTEST Device";
    XcbReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(conn(), xcb_intern_atom(conn(), 1, uint16_t(sizeof name - 1), name), nullptr));
    const xcb_atom_t marker = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    XcbReply<xcb_input_xi_get_property_reply_t> property(
        marker == XCB_ATOM_NONE
            ? nullptr
            : xcb_input_xi_get_property_reply(
                  conn(), xcb_input_xi_get_property(conn(), deviceId, 0, marker, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
                  nullptr));
    const bool synthetic = property && property->type != XCB_ATOM_NONE;
    m_synthetic[deviceId] = synthetic;
    return synthetic;
}

} // namespace quillon::platform::linux_
