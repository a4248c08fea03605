#include "linux/KeyGrabThread.h"

#include "linux/KeyGrabMasks.h"
#include "linux/X11Connection.h"

#include <QString>
#include <algorithm>
#include <xcb/xinput.h>

namespace quillon::platform::linux_ {

namespace {

/// What the press policy is told of a press: the taps whose grab it matched,
/// the chords and the leaders. `ours`: its keyboard swallowed the key's
/// press, so this is its repeat.
PressPolicy::Press policyPress(const ArmedTaps& taps, const ChordGrabs& chords, uint8_t xKey,
                               uint16_t modifiers, EventFlags held, bool ours)
{
    PressPolicy::Press press;
    press.taps = taps.matching(xKey, modifiers, held);
    // A key of the set held now, or the repeat of one swallowed earlier.
    press.chordKey = chords.takes({xKey, modifiers}, held, ours);
    press.leaderKey = chords.isLeader({xKey, modifiers});
    press.lingering = chords.lingers({xKey, modifiers}) && taps.holding(xKey).empty();
    return press;
}

} // namespace

void KeyGrabThread::pressed(const xcb_generic_event_t* generic)
{
    const auto* event = reinterpret_cast<const xcb_input_key_press_event_t*>(generic);
    if (m_typingHold.takes(generic))
        return;
    if (m_wholeKeyboard.held()) {
        heldPress(generic);
        return;
    }
    const uint8_t xKey = event->detail <= 255 ? uint8_t(event->detail) : 0;
    const bool isRepeat = (event->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT) != 0;
    if (xKey && !isRepeat)
        deliver(m_order.caughtUp(xKey, true));
    KeyBoards::Board& board = m_boards[event->deviceid];
    if (!board.grabKey) {
        board.grabKey = xKey;
        updateHolding();
    }
    const auto virtualKey = xKey ? KeyCodeMap::virtualKey(xKey) : std::nullopt;
    // A repeat of a key whose press we swallowed is swallowed whatever
    // happens: the focused window never saw the press.
    const bool ours = xKey && board.swallowed.test(xKey);
    if (!virtualKey) {
        allow(event->deviceid, ours, xKey);
        return;
    }
    Press press;
    press.xKey = xKey;
    press.modifiers = uint16_t(event->mods.effective & 0xff);
    press.event = KeyEvent{KeyEvent::Type::keyDown, *virtualKey, m_order.deliveredFlags(), isRepeat};
    press.event.time = event->time;
    press.event.fromSyntheticDevice = m_synthetic.isSynthetic(conn(), event->sourceid);
    m_stream.stamp(press.event);
    // The answer is known here already: the keyboard goes on at once, and the
    // handlers hear of the press whenever the main thread comes to it.
    const PressPolicy::Decision decision = m_policy.decide(
        policyPress(m_tapGrabs.armed(), m_chordGrabs, xKey, press.modifiers, press.event.flags, ours));
    press.closes = decision.closes;
    press.tokens = m_tapGrabs.armed().pressedFor(xKey, press.modifiers);
    if (decision.answer == PressPolicy::Answer::take) {
        press.holdsTyping = decision.holdsTyping;
        if (press.holdsTyping)
            holdTyping(press, event->deviceid);
        else
            allow(event->deviceid, true, xKey);
        if (decision.chord) {
            m_chordGrabs.swallowed(xKey, isRepeat);
            press.chord = true;
        }
        post([this, press] { m_callbacks.onTaken(press); });
        return;
    }
    if (decision.answer == PressPolicy::Answer::pass) {
        allow(event->deviceid, ours, xKey);
        return;
    }
    const auto id = m_pending.wait(press, event->deviceid, std::chrono::steady_clock::now());
    if (!id) {
        allow(event->deviceid, ours, xKey);
        return;
    }
    press.id = *id;
    post([this, press] { m_callbacks.onPress(press); });
}

void KeyGrabThread::checkPending()
{
    const PendingPresses::Due due = m_pending.due(std::chrono::steady_clock::now());
    for (const PendingPresses::Pending& press : due.presses) {
        const uint8_t xKey = press.press.xKey;
        const bool answered = press.state == PendingPresses::State::answered;
        allow(press.deviceId, (answered && press.swallow) || m_boards[press.deviceId].swallowed.test(xKey),
              xKey);
    }
    if (const auto waited = due.stallBegins) {
        post([this, waited = *waited] {
            m_callbacks.onLog(QStringLiteral("Keys: the application did not answer a key within %1 ms; "
                                             "keys pass to the focused window until it does")
                                  .arg(waited.count()));
        });
    }
}

void KeyGrabThread::released(const xcb_generic_event_t* generic)
{
    const auto* event = reinterpret_cast<const xcb_input_key_press_event_t*>(generic);
    if (m_typingHold.takes(generic))
        return;
    KeyBoards::Board& board = m_boards[event->deviceid];
    if (m_wholeKeyboard.held()) {
        // Under our active grab no raw event comes: a swallowed key let go
        // now is let go of here.
        if (event->detail <= 255 && board.swallowed.test(event->detail)) {
            board.swallowed.reset(event->detail);
            updateHolding();
            releaseHeldKey(uint8_t(event->detail));
            updateListening(m_listenersHeard);
        }
        return;
    }
    if (event->detail <= 255)
        deliver(m_order.caughtUp(uint8_t(event->detail), false));
    // The release of the key whose press activated the grab ends the grab and
    // thaws the keyboard by itself. An answer to it would reach the server
    // after the keyboard moved on, and act on the next grab instead. Only
    // that keyboard's own key does: another keyboard's grab may have begun
    // with the same key, and goes on till its own release.
    if (board.grabKey && event->detail == *board.grabKey) {
        board.swallowed.reset(*board.grabKey);
        board.grabKey.reset();
        updateHolding();
        grabHeldKeys();
        updateListening(m_listenersHeard);
        m_fence.send(conn());
        xcb_flush(conn());
        return;
    }
    const bool swallow = event->detail <= 255 && board.swallowed.test(event->detail);
    if (swallow)
        board.swallowed.reset(event->detail);
    allow(event->deviceid, swallow, std::nullopt);
    updateListening(m_listenersHeard);
}

// A swallowed event keeps the keyboard synchronous, so the next event during
// the same grab (another key, a modifier, a release) also waits for us and can
// still be replayed. A replayed event ends the grab; swallowed keys still down
// are then grabbed on their own, so their repeats stay ours.
// The answer goes at the server's current time, not the event's: the server
// ignores an answer older than the latest grab this connection holds on any
// device, and another master keyboard's grab may have begun after this
// event, even before we read of it; that keyboard would stay frozen for
// good. The keyboard answered waits frozen on this very event, so the answer
// cannot meet a later grab of it; only a release that ended its grab by
// itself goes unanswered (`released`).
void KeyGrabThread::allow(uint16_t deviceId, bool swallow, std::optional<uint8_t> pressed)
{
    KeyBoards::Board& board = m_boards[deviceId];
    if (swallow && pressed)
        board.swallowed.set(*pressed);
    if (!swallow) {
        board.grabKey.reset();
        grabHeldKeys();
    }
    updateHolding();
    xcb_input_xi_allow_events(conn(), XCB_CURRENT_TIME, deviceId,
                              swallow ? XCB_INPUT_EVENT_MODE_SYNC_DEVICE : XCB_INPUT_EVENT_MODE_REPLAY_DEVICE,
                              0, XCB_NONE);
    m_fence.send(conn());
    xcb_flush(conn());
}

void KeyGrabThread::updateHolding()
{
    m_holding = m_typingHold.isUp() || m_boards.holding();
}

// A swallowed key's repeats are kept from the window whichever keyboard
// holds it down: the grabs that keep them are every keyboard's.
void KeyGrabThread::grabHeldKeys()
{
    const std::bitset<256> swallowed = m_boards.swallowed();
    std::set<uint8_t> keys;
    for (int key = 8; key < 256; ++key) {
        if (swallowed.test(size_t(key)) && !m_plan.repeats(uint8_t(key))) {
            m_plan.setRepeats(uint8_t(key), true);
            keys.insert(uint8_t(key));
        }
    }
    if (!keys.empty())
        sync(keys);
}

// The hold's grab swallows the press, and ends the keyboard's grab that it
// activated. Another keyboard waiting for an answer keeps its own.
void KeyGrabThread::holdTyping(const Press& press, uint16_t deviceId)
{
    KeyBoards::Board& board = m_boards[deviceId];
    board.swallowed.set(press.xKey);
    board.grabKey.reset();
    std::vector<uint16_t> keyboards;
    for (const uint16_t keyboard : m_keyboards)
        if (keyboard == deviceId || !m_pending.waitsOn(keyboard))
            keyboards.push_back(keyboard);
    m_typingHold.begin(keyboards, deviceId);
    updateHolding();
    updateListening(m_listenersHeard);
    m_fence.send(conn());
    xcb_flush(conn());
}

void KeyGrabThread::releaseHeldKey(uint8_t xKey)
{
    if (!m_plan.repeats(xKey))
        return;
    m_plan.setRepeats(xKey, false);
    sync({xKey});
    xcb_flush(conn());
}

} // namespace quillon::platform::linux_
