#pragma once

#include "platform/KeyEvents.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

namespace quillon::platform::linux_ {

/// What the main thread's key listeners want, published for the key thread,
/// which reads the raw key stream: it hands over only the events some
/// listener wants, so a key nobody asked for never wakes the main thread.
/// The time of the last key press is kept here by the key thread, for the
/// main thread to read when it needs it.
class KeyListenerTable {
public:
    using Clock = std::chrono::steady_clock;

    /// Main thread: what each listener wants; empty while nobody listens.
    void publish(std::vector<KeyInterest> wanted);
    /// Key thread, for each key event in order: notes a key press and says
    /// whether a listener wants the event.
    bool hear(const KeyEvent& event);
    /// When a key last went down, as far as the key thread heard; none
    /// before the first.
    std::optional<Clock::time_point> lastKeyDown() const;

private:
    mutable std::mutex m_lock;
    std::vector<KeyInterest> m_wanted;
    std::atomic<Clock::rep> m_lastKeyDown{0};
    std::atomic<bool> m_anyKeyDown{false};
};

} // namespace quillon::platform::linux_
