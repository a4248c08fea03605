#include "platform/ChordArming.h"

#include <algorithm>
#include <iterator>

namespace quillon::platform {

ChordArming::Change ChordArming::publish(std::vector<Set> sets)
{
    m_sets = std::move(sets);
    return settle();
}

ChordArming::Change ChordArming::flags(EventFlags held)
{
    m_held = held;
    return settle();
}

void ChordArming::swallowed(uint16_t key)
{
    m_down.insert(key);
}

ChordArming::Change ChordArming::released(uint16_t key)
{
    if (!m_down.erase(key))
        return {};
    return settle();
}

ChordArming::Change ChordArming::settle()
{
    m_live.reset();
    for (size_t i = 0; i < m_sets.size(); ++i) {
        if (leads(m_sets[i].lead, m_held)) {
            m_live = i;
            break;
        }
    }
    std::set<Combo> wanted;
    if (m_live)
        wanted = m_sets[*m_live].combos;
    // A key swallowed under an earlier lead keeps what it was taken with
    // until it comes up, even where the set held now has no use for it.
    for (const Combo& combo : m_armed) {
        if (m_down.count(combo.first))
            wanted.insert(combo);
    }
    Change change;
    std::set_difference(wanted.begin(), wanted.end(), m_armed.begin(), m_armed.end(),
                        std::inserter(change.grab, change.grab.end()));
    std::set_difference(m_armed.begin(), m_armed.end(), wanted.begin(), wanted.end(),
                        std::inserter(change.release, change.release.end()));
    m_armed = std::move(wanted);
    return change;
}

} // namespace quillon::platform
