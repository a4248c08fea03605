/*
 * Guards the published interests with a mutex for the key thread's test of each event, and keeps
 * the last press time in atomics that the main thread reads without taking that lock.
 */
#include "linux/KeyListenerTable.h"

#include <algorithm>

namespace quillon::platform::linux_ {

void KeyListenerTable::publish(std::vector<KeyInterest> wanted)
{
    std::lock_guard lock(m_lock);
    m_wanted = std::move(wanted);
}

bool KeyListenerTable::hear(const KeyEvent& event)
{
    if (event.type == KeyEvent::Type::keyDown) {
        // Every press is stamped, whether or not a listener wants it; the time is stored before
        // the flag's release store, so a reader that acquires true sees this stamp or a newer one.
        m_lastKeyDown.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
        m_anyKeyDown.store(true, std::memory_order_release);
    }
    std::lock_guard lock(m_lock);
    return std::any_of(m_wanted.begin(), m_wanted.end(),
                       [&event](const KeyInterest& interest) { return interest.covers(event); });
}

std::optional<KeyListenerTable::Clock::time_point> KeyListenerTable::lastKeyDown() const
{
    if (!m_anyKeyDown.load(std::memory_order_acquire))
        return std::nullopt;
    return Clock::time_point(Clock::duration(m_lastKeyDown.load(std::memory_order_relaxed)));
}

} // namespace quillon::platform::linux_
