#pragma once

#include "platform/KeyEvents.h"
#include "platform/KeyFlags.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace quillon::platform::linux_ {

/// The order in which what the raw key stream says is delivered. Raw events
/// run ahead of a keyboard our grab holds frozen (a right Ctrl let go is
/// heard before the letter typed under it is delivered): while the keyboard
/// may still hold keys back, what is heard waits here until the keys before
/// it have come through, so every press carries the modifiers held when it
/// was typed, and a modifier's release comes after the keys typed under it.
/// Plain: the key thread says whether the keyboard waits and when a key's
/// own device event came through, and delivers what this returns, in order.
class KeyStreamOrder {
public:
    /// A raw key event heard, with the modifiers held after it.
    struct Heard {
        uint8_t xKey = 0;
        bool isPress = false;
        EventFlags flags = 0;
        std::optional<KeyEvent> event;
    };
    /// A heard event as it is delivered.
    struct Delivered {
        Heard heard;
        /// The modifiers held differ from those of the event delivered
        /// before it.
        bool modifiersChanged = false;
    };
    /// Held back at most this many: should the keyboard never come through,
    /// the oldest goes as it is.
    static constexpr size_t limit = 512;

    /// A raw event heard. `waits`: the keyboard may still hold keys back.
    /// What is delivered now, oldest first.
    std::vector<Delivered> heard(Heard heard, bool waits);
    /// The device event of this key came through: what was heard up to its
    /// own raw event is delivered.
    std::vector<Delivered> caughtUp(uint8_t xKey, bool isPress);
    /// The keyboard holds nothing back any more: everything heard.
    std::vector<Delivered> released();
    /// No raw event waits: the modifiers held now are those delivered.
    void settle(EventFlags held);
    bool empty() const { return m_ahead.empty(); }
    /// The modifiers held as of the last event delivered.
    EventFlags deliveredFlags() const { return m_deliveredFlags; }

private:
    std::vector<Delivered> deliver(std::deque<Heard>::iterator end);

    std::deque<Heard> m_ahead;
    EventFlags m_deliveredFlags = 0;
};

} // namespace quillon::platform::linux_
