#pragma once

#include "linux/KeyCombos.h"
#include "platform/KeyInterceptor.h"
#include "platform/PressPolicy.h"

#include <cstdint>
#include <set>
#include <vector>

namespace quillon::platform::linux_ {

/// The armed taps in X terms, newest first, and which of them a key event is
/// for. Plain: the key thread makes each tap's combinations from the maps.
class ArmedTaps {
public:
    using Combo = KeyCombos::Combo;
    struct Tap {
        int token = 0;
        KeyGrab grab;
        std::set<Combo> combos;
        std::set<uint8_t> keys;
        /// The X key codes of `grab.closingKeys`.
        std::set<uint8_t> closingKeys;
        /// The X key codes of `grab.holdingKeys`.
        std::set<uint8_t> holdingKeys;
    };

    /// Newest first.
    std::vector<Tap> taps;

    /// The taps whose grab a press matched, newest first, as the press
    /// policy is told of them. `held`: the modifiers held before the press.
    std::vector<PressPolicy::Tap> matching(uint8_t xKey, uint16_t modifiers, EventFlags held) const;
    /// The taps a press is for, newest first: those whose grab it matched,
    /// or, when none did (a key during a grab an earlier swallowed press
    /// activated), those that hold the key.
    std::vector<int> pressedFor(uint8_t xKey, uint16_t modifiers) const;
    /// The taps that hold a key, newest first.
    std::vector<int> holding(uint8_t xKey) const;
    std::set<int> tokens() const;

private:
    static bool matches(const Tap& tap, uint8_t xKey, uint16_t modifiers);
};

} // namespace quillon::platform::linux_
