/*
 * Holds raw key events in m_ahead and delivers the oldest of them, in order. Everything goes when
 * the keyboard stops waiting, everything up to and including a key's own raw event goes when its
 * device event arrives, and only the oldest goes once the limit is passed. Each delivered event
 * notes whether its modifiers differ from the one delivered before it.
 */
#include "linux/KeyStreamOrder.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quillon::platform::linux_ {

std::vector<KeyStreamOrder::Delivered> KeyStreamOrder::heard(Heard heard, bool waits)
{
    m_ahead.push_back(std::move(heard));
    if (!waits)
        return released();
    // At 513 queued, the iterator past the first entry drains only the oldest, which leaves 512.
    if (m_ahead.size() > limit)
        return deliver(std::next(m_ahead.begin()));
    return {};
}

std::vector<KeyStreamOrder::Delivered> KeyStreamOrder::caughtUp(uint8_t xKey, bool isPress)
{
    const auto own = std::find_if(m_ahead.begin(), m_ahead.end(), [&](const Heard& heard) {
        return heard.xKey == xKey && heard.isPress == isPress;
    });
    if (own == m_ahead.end())
        return {};
    return deliver(std::next(own));
}

std::vector<KeyStreamOrder::Delivered> KeyStreamOrder::released()
{
    return deliver(m_ahead.end());
}

void KeyStreamOrder::settle(EventFlags held)
{
    // Only when nothing is queued: queued events must still be compared against the modifiers
    // delivered last.
    if (m_ahead.empty())
        m_deliveredFlags = held;
}

std::vector<KeyStreamOrder::Delivered> KeyStreamOrder::deliver(std::deque<Heard>::iterator end)
{
    std::vector<Delivered> delivered;
    for (auto it = m_ahead.begin(); it != end; ++it) {
        const bool changed = it->flags != m_deliveredFlags;
        m_deliveredFlags = it->flags;
        delivered.push_back({std::move(*it), changed});
    }
    m_ahead.erase(m_ahead.begin(), end);
    return delivered;
}

} // namespace quillon::platform::linux_
