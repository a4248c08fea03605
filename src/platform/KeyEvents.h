#pragma once

#include "platform/KeyFlags.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quillon::platform {

/// One key event as every client of the desktop sees it. Key codes are the
/// system's own virtual key codes (A = 0, Return = 36, right Command = 54, …).
struct KeyEvent {
    enum class Type {
        keyDown,
        keyUp,
        /// A modifier key went down or up; `flags` holds the new state.
        flagsChanged,
        /// A scroll wheel turned (no key: `keyCode` is -1).
        scrollWheel,
    };
    Type type = Type::keyDown;
    int keyCode = -1;
    /// The modifier keys held after the event.
    EventFlags flags = 0;
    /// A press of a key that is already down.
    bool isRepeat = false;
    /// Server time of the event in milliseconds; 0 when unknown.
    uint32_t time = 0;
    /// The event came from the synthetic-input device that every client
    /// posting keys shares (ours, a test tool's, an on-screen keyboard's).
    bool fromSyntheticDevice = false;
    /// The stream that delivered the event (0 when none is named) and the
    /// event's running number in it: two events of one key in the same
    /// millisecond, ours and somebody else's, are still told apart.
    int stream = 0;
    uint64_t serial = 0;
};

/// A number for a new stream of key events, unique in this process.
int newKeyStream();

/// Which key events a listener wants. Only what some listener wants reaches
/// the main thread: a key nobody asked for does not wake it.
struct KeyInterest {
    /// The modifier keys held changed (flagsChanged).
    bool modifiers = true;
    /// Every key's presses and releases.
    bool everyKey = true;
    /// Presses and releases of these virtual keys.
    std::vector<uint16_t> keys;
    /// The keys (every key's or `keys`) only while all these modifier flags
    /// are held; 0: whatever is held.
    EventFlags held = 0;

    static KeyInterest all() { return {}; }
    static KeyInterest modifierChanges() { return {true, false, {}}; }
    static KeyInterest keysOf(std::vector<uint16_t> keys, EventFlags held = 0)
    {
        return {false, false, std::move(keys), held};
    }
    /// No event: the stream only stays open (for the time of the last key
    /// press).
    static KeyInterest nothing() { return {false, false, {}}; }

    bool covers(const KeyEvent& event) const;
};

/// Listen-only key events of the whole desktop: nothing is consumed, and the
/// stream is open only while somebody listens.
class KeyEvents {
public:
    virtual ~KeyEvents() = default;
    /// Starts listening for what `interest` covers; none when the session
    /// gives no such stream. Handlers run on the main thread.
    virtual std::optional<int> addListener(std::function<void(const KeyEvent&)> handler,
                                           KeyInterest interest = KeyInterest::all()) = 0;
    virtual void removeListener(int token) = 0;
};

} // namespace quillon::platform
