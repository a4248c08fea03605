#include "linux/X11KeySynth.h"

#include "linux/KeyCodeMap.h"
#include "linux/ModifierMap.h"
#include "support/Log.h"

#include <QString>
#include <algorithm>
#include <chrono>
#include <utility>
#include <linux/input-event-codes.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>
// xkb.h names a structure field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace quillon::platform::linux_ {

namespace {

/// Long enough for a stroke to travel through the server and back to every
/// listener, short enough that an unseen record does not linger.
constexpr auto ownWindow = std::chrono::milliseconds(1500);

// The modifier keys a stroke's flags press: the left key of each pair unless
// the flags name the right one.
struct FlagKey {
    EventFlags mask;
    EventFlags rightBit;
    uint16_t leftKey;
    uint16_t rightKey;
};
constexpr FlagKey flagKeys[] = {
    {KeyFlags::control, KeyFlags::rightControl, 59, 62},
    {KeyFlags::option, KeyFlags::rightOption, 58, 61},
    {KeyFlags::shift, KeyFlags::rightShift, 56, 60},
    {KeyFlags::command, KeyFlags::rightCommand, 55, 54},
};


} // namespace

X11KeySynth::~X11KeySynth()
{
    if (m_xi && m_watching)
        m_xi->selectOnRoot(0);
}

bool X11KeySynth::connect()
{
    if (m_xi)
        return true;
    auto xi = XInput::open([this](const xcb_generic_event_t* event) { handle(event); });
    if (!xi)
        return false;
    xcb_connection_t* c = xi->connection().get();
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c, &xcb_test_id);
    if (!xtest || !xtest->present)
        return false;
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(c, &xcb_xkb_id);
    if (xkb && xkb->present) {
        XcbReply<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(
            c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
        m_xkb = use && use->supported;
    }
    m_xi = std::move(xi);
    KeyCodeMap::loadOnce(c);
    return true;
}

void X11KeySynth::fake(bool press, uint8_t xKey)
{
    xcb_test_fake_input(m_xi->connection().get(), press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, xKey,
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

bool X11KeySynth::post(uint16_t keyCode, EventFlags flags)
{
    const auto xKey = KeyCodeMap::xKeyCode(keyCode);
    if (!xKey)
        return false;
    return stroke({*xKey, keyCode, flags});
}

// The media keys have no virtual key code: they go by their X key codes, and
// no key tap ever sees them come back.
bool X11KeySynth::postMediaKey(MediaKeys::Key key)
{
    int evdev = KEY_PLAYPAUSE;
    switch (key) {
    case MediaKeys::Key::previous:
        evdev = KEY_PREVIOUSSONG;
        break;
    case MediaKeys::Key::playPause:
        evdev = KEY_PLAYPAUSE;
        break;
    case MediaKeys::Key::next:
        evdev = KEY_NEXTSONG;
        break;
    }
    return stroke({uint8_t(evdev + 8), std::nullopt, 0, true});
}

bool X11KeySynth::stroke(const Stroke& stroke)
{
    if (!connect())
        return false;
    m_waiting.push_back(stroke);
    // Asked afresh, should the release a stroke waits for ever go unheard;
    // but keys awaited by their raw releases are not asked of the core
    // keyboard, which may still count them down.
    if (m_waiting.size() == 1 || !m_waiting.front().afterKeysUp || m_awaitedKeys.none())
        sendWaiting(false);
    return true;
}

void X11KeySynth::sendWaiting(bool firstKeyCameUp)
{
    while (!m_waiting.empty()) {
        if (!send(m_waiting.front(), std::exchange(firstKeyCameUp, false)))
            break;
        m_waiting.pop_front();
    }
    if (m_waiting.empty() && m_restored.none())
        watchReleases(false);
    m_xi->connection().flush();
}

uint8_t X11KeySynth::modifierBits(EventFlags flags, const std::optional<ModifierMap>& modifiers) const
{
    uint8_t bits = 0;
    for (const FlagKey& key : flagKeys) {
        if (!(flags & key.mask) || !modifiers)
            continue;
        if (const auto x = KeyCodeMap::xKeyCode((flags & key.rightBit) ? key.rightKey : key.leftKey))
            bits |= uint8_t(modifiers->bitsOf(*x) & ~modifiers->lockBits());
    }
    return bits;
}

bool X11KeySynth::send(const Stroke& stroke, bool keyCameUp)
{
    // Everything is looked up before the first event goes out: a key-down
    // without its key-up would repeat until something released it.
    std::vector<uint8_t> flagKeysDown;
    for (const FlagKey& key : flagKeys) {
        if (!(stroke.flags & key.mask))
            continue;
        if (const auto x = KeyCodeMap::xKeyCode((stroke.flags & key.rightBit) ? key.rightKey : key.leftKey))
            flagKeysDown.push_back(*x);
    }
    xcb_connection_t* c = m_xi->connection().get();
    const auto modifiers = ModifierMap::load(c);
    // The modifiers locked already (Caps Lock, a sticky key's lock): only
    // what the stroke locks itself is unlocked after it.
    std::optional<xcb_xkb_get_state_cookie_t> stateCookie;
    if (m_xkb)
        stateCookie = xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD);
    uint8_t keys[32];
    bool known = m_xi->keysDown(keys);
    uint8_t lockedBefore = 0;
    if (stateCookie) {
        XcbReply<xcb_xkb_get_state_reply_t> state(xcb_xkb_get_state_reply(c, *stateCookie, nullptr));
        lockedBefore = state ? state->lockedMods : 0;
    }
    // The stroke's own key held down (the V of the person's Ctrl+V, Ctrl
    // already let go): the core keyboard takes no second press of a key it
    // holds, so the window would get our Ctrl and no V, and our release
    // would end the person's V. The stroke goes once the key comes up. Watched
    // before asking again, so the release cannot fall in between. Once the
    // release is heard the stroke goes, though the core keyboard may still
    // count the key down: a grab holding the keyboard frozen holds the
    // release back, and our press then queues behind it.
    if (known && !keyCameUp && isKeyDown(keys, stroke.xKey)) {
        watchReleases(true);
        known = m_xi->keysDown(keys);
        if (known && isKeyDown(keys, stroke.xKey))
            return false;
    }
    // A media key asked for by a chord whose key is still down (Right Ctrl
    // + comma): the chord's grab holds that key, and our key would end the
    // grab, so the comma's release would reach the focused window without
    // its press. The stroke goes once those keys are up, as their raw
    // releases say: the core keyboard a grab holds frozen still counts them
    // down, and our key then queues behind their releases.
    if (stroke.afterKeysUp && !keyCameUp && known && modifiers) {
        watchReleases(true);
        known = m_xi->keysDown(keys);
        m_awaitedKeys.reset();
        for (int key = 8; known && key < 256; ++key) {
            if (isKeyDown(keys, key) && !modifiers->bitsOf(uint8_t(key)))
                m_awaitedKeys.set(size_t(key));
        }
        if (m_awaitedKeys.any())
            return false;
    }

    // The modifier keys held now (Caps Lock and NumLock stay as they are):
    // let go of them, so the stroke carries exactly its own flags.
    std::vector<uint8_t> held;
    if (modifiers && known) {
        for (int key = 8; key < 256; ++key) {
            if (!isKeyDown(keys, key) || !(modifiers->bitsOf(uint8_t(key)) & ~modifiers->lockBits()))
                continue;
            // A key the stroke needs and that is held already stays down as
            // it is: Ctrl held for a paste is still held after it, whoever
            // holds it. Let go and pressed again, a Ctrl held through XTest
            // (an on-screen keyboard, a remote desktop) would stay up, and
            // the next V would type a "v".
            const auto needed = std::find(flagKeysDown.begin(), flagKeysDown.end(), uint8_t(key));
            if (needed != flagKeysDown.end())
                flagKeysDown.erase(needed);
            else
                held.push_back(uint8_t(key));
        }
    }
    // Watch for the person letting go before asking what they hold, so no
    // release falls between the question and the restoring press.
    if (!held.empty())
        watchReleases(true);

    // The person may let go of a Ctrl the stroke counted on at any moment
    // until the server has our key, and the key would arrive bare (a typed
    // "v"): the stroke's modifiers are locked for the length of the key, so
    // it carries them whoever lets go of what. A lock changes no key, so
    // the window sees no modifier key come or go.
    const uint8_t lock = m_xkb ? uint8_t(modifierBits(stroke.flags, modifiers) & ~lockedBefore) : 0;
    SynthStroke out;
    const auto step = [&out](SynthStep::Kind kind, uint8_t value) { out.steps.push_back({kind, value}); };
    for (const uint8_t key : held)
        step(SynthStep::Kind::release, key);
    for (const uint8_t key : flagKeysDown)
        step(SynthStep::Kind::press, key);
    if (lock)
        step(SynthStep::Kind::lock, lock);
    step(SynthStep::Kind::press, stroke.xKey);
    step(SynthStep::Kind::release, stroke.xKey);
    if (lock)
        step(SynthStep::Kind::unlock, lock);
    for (auto it = flagKeysDown.rbegin(); it != flagKeysDown.rend(); ++it)
        step(SynthStep::Kind::release, *it);
    out.restore = held;
    const auto now = Clock::now();
    const uint64_t strokeNumber = ++m_strokes;
    const auto record = [&](uint8_t x, bool down) {
        if (const auto virtualKey = KeyCodeMap::virtualKey(x))
            m_records.push_back({*virtualKey, down, now, strokeNumber});
    };
    for (const uint8_t key : flagKeysDown) {
        record(key, true);
        record(key, false);
    }
    if (stroke.keyCode) {
        m_records.push_back({*stroke.keyCode, true, now, strokeNumber});
        m_records.push_back({*stroke.keyCode, false, now, strokeNumber});
    }

    // Typing held back for this stroke (the paste of a pick): the key thread
    // sends it as it gives the keyboard back, ahead of what was typed, and
    // presses again what the person still holds.
    if (onHeldTyping && onHeldTyping(out)) {
        for (const uint8_t key : held) {
            record(key, false);
            record(key, true);
        }
        return true;
    }
    out.send(c);

    // Press again only what a real keyboard still holds; a key the person let
    // go of meanwhile would otherwise stay down.
    if (!held.empty()) {
        const auto physical = physicallyDown();
        for (const uint8_t key : held) {
            // A modifier let go and pressed again is ours both ways; one the
            // person let go of meanwhile stays up, and that release is theirs.
            if (physical.test(key)) {
                fake(true, key);
                m_restored.set(key);
                record(key, false);
                record(key, true);
            }
        }
    }
    return true;
}

std::bitset<256> X11KeySynth::physicallyDown()
{
    std::bitset<256> down;
    xcb_connection_t* c = m_xi->connection().get();
    std::vector<xcb_input_query_device_state_cookie_t> cookies;
    for (const uint16_t device : m_xi->physicalKeyboards())
        cookies.push_back(xcb_input_query_device_state(c, uint8_t(device)));
    for (const auto& cookie : cookies) {
        XcbReply<xcb_input_query_device_state_reply_t> state(
            xcb_input_query_device_state_reply(c, cookie, nullptr));
        if (!state)
            continue;
        for (auto it = xcb_input_query_device_state_classes_iterator(state.get()); it.rem;
             xcb_input_input_state_next(&it)) {
            if (it.data->class_id != XCB_INPUT_INPUT_CLASS_KEY)
                continue;
            const auto* keyState = reinterpret_cast<const xcb_input_key_state_t*>(it.data);
            for (int key = 0; key < 256; ++key) {
                if (isKeyDown(keyState->keys, key))
                    down.set(size_t(key));
            }
        }
    }
    return down;
}

void X11KeySynth::watchReleases(bool on)
{
    if (on == m_watching)
        return;
    m_watching = on;
    m_xi->selectOnRoot(on ? XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE : 0);
}

void X11KeySynth::handle(const xcb_generic_event_t* event)
{
    if (m_xi->eventType(event) != XCB_INPUT_RAW_KEY_RELEASE)
        return;
    const auto* raw = reinterpret_cast<const xcb_input_raw_key_release_event_t*>(event);
    if (raw->detail > 255)
        return;
    if (m_restored.test(raw->detail) && !m_xi->isSyntheticDevice(raw->sourceid)) {
        // The person let go: the core keyboard already has; now the XTest
        // device.
        m_restored.reset(raw->detail);
        fake(false, uint8_t(raw->detail));
    }
    // The key a stroke waits for came up, on whatever keyboard held it. A
    // raw event runs ahead of a keyboard a grab holds frozen, but our press
    // then queues behind that key's release.
    if (!m_waiting.empty() && m_waiting.front().afterKeysUp) {
        if (m_awaitedKeys.test(raw->detail) && !m_awaitedKeys.reset(raw->detail).any())
            sendWaiting(true);
    } else if (!m_waiting.empty() && m_waiting.front().xKey == raw->detail) {
        sendWaiting(true);
    }
    if (m_restored.none() && m_waiting.empty())
        watchReleases(false);
    m_xi->connection().flush();
}

const uint64_t* X11KeySynth::Record::seenIn(int stream) const
{
    for (const auto& [seenStream, serial] : seenBy)
        if (seenStream == stream)
            return &serial;
    return nullptr;
}

bool X11KeySynth::isOwn(const KeyEvent& event)
{
    if (!event.fromSyntheticDevice || event.keyCode < 0 || event.keyCode > 0xFFFF)
        return false;
    const auto now = Clock::now();
    while (!m_records.empty() && now - m_records.front().posted > ownWindow)
        m_records.pop_front();
    // An event of no named stream goes by its server time.
    const uint64_t serial = event.stream ? event.serial : event.time;
    // A modifier's event says by its flags whether the key went down.
    const bool isModifier = event.type == KeyEvent::Type::flagsChanged;
    const bool down = isModifier ? (event.flags & KeyCodeMap::modifierSideFlag(uint16_t(event.keyCode))) != 0
                                 : event.type == KeyEvent::Type::keyDown;
    const auto matches = [&](const Record& r) { return r.keyCode == event.keyCode && r.down == down; };
    for (const Record& record : m_records) {
        const uint64_t* seen = record.seenIn(event.stream);
        if (seen && *seen == serial && matches(record))
            return true;
    }
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        if (it->seenIn(event.stream) || !matches(*it))
            continue;
        // A modifier the stroke pressed itself comes back pressed before it
        // is let go. A release heard while that press is still to come is
        // somebody else's: the person letting go of the Ctrl the stroke then
        // pressed for them, often in the same millisecond.
        const bool comesFirst = std::any_of(m_records.begin(), it, [&](const Record& earlier) {
            return earlier.stroke == it->stroke && earlier.keyCode == it->keyCode &&
                   !earlier.seenIn(event.stream);
        });
        if (isModifier && comesFirst)
            return false;
        it->seenBy.emplace_back(event.stream, serial);
        return true;
    }
    return false;
}

} // namespace quillon::platform::linux_
