#pragma once

#include <bitset>
#include <chrono>
#include <cstdint>
#include <vector>

namespace quillon::platform::linux_ {

/// What the person types while a flow holds their typing back for a stroke
/// of its own (the paste of a pick): the keys in the order typed, and, once
/// the hold ends, what is played again behind that stroke. No X in it.
///
/// A key that was down before the hold (the key that picked, a modifier held
/// with it) is not the hold's: its release ends nothing and is not played
/// again, since its press reached the window, or was swallowed, before.
/// Auto-repeats are not played again: the server repeats a key held on the
/// device that plays it.
class TypingHold {
public:
    using Clock = std::chrono::steady_clock;
    /// The longest typing is held: a main thread that is late with its
    /// stroke delays that stroke, never the person's keys beyond this.
    static constexpr auto longest = std::chrono::milliseconds(500);

    struct Key {
        uint8_t xKey = 0;
        bool press = false;
        bool operator==(const Key&) const = default;
    };
    /// What the hold's end plays again.
    struct Replay {
        /// In the order typed.
        std::vector<Key> keys;
        /// Pressed under the hold and not let go yet: the keyboard has them
        /// down, so each is let go (on the hold's grab) before its press is
        /// played again, and the playing device keeps it down until the
        /// person lets go.
        std::bitset<256> stillDown;
    };

    void begin(Clock::time_point now);
    bool isUp() const { return m_up; }
    Clock::time_point deadline() const { return m_deadline; }
    bool isDue(Clock::time_point now) const { return m_up && now >= m_deadline; }
    /// A key event taken while the hold is up.
    void heard(uint8_t xKey, bool press, bool isRepeat);
    /// Ends the hold: what to play again.
    Replay end();

private:
    bool m_up = false;
    Clock::time_point m_deadline;
    /// Pressed under the hold and not let go since.
    std::bitset<256> m_down;
    std::vector<Key> m_keys;
};

} // namespace quillon::platform::linux_
