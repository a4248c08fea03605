#include "linux/PendingPresses.h"

#include <algorithm>

namespace quillon::platform::linux_ {

// A press waiting for its answer holds its own keyboard frozen: one of
// another master keyboard waits for an answer of its own beside it. Its own
// keyboard sends nothing more until it is answered.
std::optional<uint64_t> PendingPresses::wait(const Press& press, uint16_t deviceId, Clock::time_point now)
{
    std::lock_guard lock(m_lock);
    if (m_stalled || m_pending.count(deviceId))
        return std::nullopt;
    Pending pending{press, deviceId, now + m_answerTimeout, State::waiting, false};
    pending.press.id = ++m_lastId;
    m_pending[deviceId] = pending;
    return pending.press.id;
}

PendingPresses::Pending* PendingPresses::find(uint64_t id)
{
    const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                 [id](const auto& entry) { return entry.second.press.id == id; });
    return it == m_pending.end() ? nullptr : &it->second;
}

bool PendingPresses::claim(uint64_t id, Clock::time_point now)
{
    std::lock_guard lock(m_lock);
    Pending* pending = find(id);
    if (pending && pending->state == State::waiting) {
        // The main thread has come to it and its handlers are deciding now.
        // Their answer is awaited, however long a loaded machine keeps them:
        // a press passed on meanwhile would reach the window while a handler
        // that takes it acts on it too. Only a handler hung for far longer
        // than any answer takes gives the keyboard back.
        pending->state = State::claimed;
        pending->deadline = now + m_claimedTimeout;
        return true;
    }
    // The main thread is back: the next press waits for it again.
    m_stalled = false;
    return false;
}

bool PendingPresses::answer(uint64_t id, bool swallow)
{
    std::lock_guard lock(m_lock);
    Pending* pending = find(id);
    if (!pending || pending->state != State::claimed) {
        m_stalled = false;
        return false;
    }
    pending->state = State::answered;
    pending->swallow = swallow;
    return true;
}

PendingPresses::Due PendingPresses::due(Clock::time_point now)
{
    std::lock_guard lock(m_lock);
    Due due;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        const Pending& pending = it->second;
        if (pending.state != State::answered && now < pending.deadline) {
            ++it;
            continue;
        }
        if (pending.state != State::answered) {
            if (!m_stalled || due.stallBegins)
                due.stallBegins = pending.state == State::claimed ? m_claimedTimeout : m_answerTimeout;
            m_stalled = true;
        }
        due.presses.push_back(pending);
        it = m_pending.erase(it);
    }
    return due;
}

bool PendingPresses::waitsOn(uint16_t deviceId) const
{
    std::lock_guard lock(m_lock);
    return m_pending.count(deviceId) > 0;
}

bool PendingPresses::empty() const
{
    std::lock_guard lock(m_lock);
    return m_pending.empty();
}

std::optional<std::chrono::milliseconds> PendingPresses::untilDue(Clock::time_point now,
                                                                  std::chrono::milliseconds most) const
{
    std::lock_guard lock(m_lock);
    if (m_pending.empty())
        return std::nullopt;
    auto soonest = most;
    for (const auto& [device, pending] : m_pending) {
        if (pending.state == State::answered)
            return std::chrono::milliseconds(0);
        soonest = std::min(soonest, std::chrono::ceil<std::chrono::milliseconds>(pending.deadline - now));
    }
    return std::max(soonest, std::chrono::milliseconds(0));
}

} // namespace quillon::platform::linux_
