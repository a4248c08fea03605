#include "linux/KeyGrabOrders.h"

#include <utility>

namespace quillon::platform::linux_ {

void KeyGrabOrders::setTaps(std::vector<TapOrder> taps)
{
    {
        std::lock_guard lock(m_lock);
        m_next.taps = std::move(taps);
    }
    m_wake();
}

void KeyGrabOrders::reopenTap(int token)
{
    {
        std::lock_guard lock(m_lock);
        m_next.reopened.push_back(token);
    }
    m_wake();
}

void KeyGrabOrders::setChords(Chords chords)
{
    {
        std::lock_guard lock(m_lock);
        m_next.chords = std::move(chords);
    }
    m_wake();
}

void KeyGrabOrders::setOwnGrabs(std::set<KeyCombos::Combo> combos)
{
    {
        std::lock_guard lock(m_lock);
        m_next.ownGrabs = std::move(combos);
    }
    m_wake();
}

void KeyGrabOrders::setListenersWanted(bool wanted)
{
    bool changed = false;
    {
        std::lock_guard lock(m_lock);
        changed = std::exchange(m_next.listeners, wanted) != wanted;
    }
    if (changed)
        m_wake();
}

bool KeyGrabOrders::queue(WholeOrder order)
{
    {
        std::lock_guard lock(m_lock);
        if (m_lost)
            return false;
        m_next.whole.push_back(std::move(order));
    }
    m_wake();
    return true;
}

KeyGrabOrders::Taken KeyGrabOrders::take()
{
    std::lock_guard lock(m_lock);
    Taken taken = std::exchange(m_next, {});
    m_next.listeners = taken.listeners;
    return taken;
}

void KeyGrabOrders::lose()
{
    std::lock_guard lock(m_lock);
    m_lost = true;
}

} // namespace quillon::platform::linux_
