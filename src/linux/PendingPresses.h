#pragma once

#include "linux/KeyGrabCallbacks.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace quillon::platform::linux_ {

/// The grabbed presses waiting for the main thread's answer, one per master
/// keyboard (each has its own grab and freeze), shared by the key thread and
/// the main thread under a lock of their own. A press the main thread has not
/// claimed by its deadline passes, and so does every press after it until
/// the main thread comes back; once claimed, its handlers' answer is awaited
/// up to a longer deadline, for a hung handler.
class PendingPresses {
public:
    using Clock = std::chrono::steady_clock;
    using Press = KeyGrabCallbacks::Press;
    enum class State { waiting, claimed, answered };
    struct Pending {
        Press press;
        uint16_t deviceId = 0;
        Clock::time_point deadline;
        State state = State::waiting;
        bool swallow = false;
    };
    /// The presses whose wait is over, answered or not.
    struct Due {
        std::vector<Pending> presses;
        /// The first press passed for want of an answer since the main
        /// thread last came: how long it was waited for.
        std::optional<std::chrono::milliseconds> stallBegins;
    };

    PendingPresses(std::chrono::milliseconds answerTimeout, std::chrono::milliseconds claimedTimeout)
        : m_answerTimeout(answerTimeout)
        , m_claimedTimeout(claimedTimeout)
    {
    }

    /// Key thread: the press waits for its answer, under a new id. None when
    /// it passes at once: a press of its keyboard waits already, or the main
    /// thread has not come back since one passed unanswered.
    std::optional<uint64_t> wait(const Press& press, uint16_t deviceId, Clock::time_point now);
    /// Main thread: takes a press for its handlers; false when it passed.
    bool claim(uint64_t id, Clock::time_point now);
    /// Main thread: the answer to a claimed press; false when it came late.
    bool answer(uint64_t id, bool swallow);
    /// Key thread: the presses answered or past their deadline, taken out.
    Due due(Clock::time_point now);
    bool empty() const;
    /// Whether a press of the keyboard waits for its answer.
    bool waitsOn(uint16_t deviceId) const;
    /// How long the key thread may sleep before one is due: none when no
    /// press waits, 0 when one is answered, never more than `most`.
    std::optional<std::chrono::milliseconds> untilDue(Clock::time_point now,
                                                      std::chrono::milliseconds most) const;

private:
    Pending* find(uint64_t id);

    const std::chrono::milliseconds m_answerTimeout;
    const std::chrono::milliseconds m_claimedTimeout;
    mutable std::mutex m_lock;
    std::map<uint16_t, Pending> m_pending;
    uint64_t m_lastId = 0;
    /// A press passed for want of an answer, and the main thread has not
    /// come back since.
    bool m_stalled = false;
};

} // namespace quillon::platform::linux_
