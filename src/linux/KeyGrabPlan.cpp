#include "linux/KeyGrabPlan.h"

#include <algorithm>

namespace quillon::platform::linux_ {

void KeyGrabPlan::countIn(const std::set<Combo>& combos, const std::set<uint8_t>& named,
                          std::set<Combo>& fresh, std::set<uint8_t>& freshAny)
{
    for (const Combo& combo : combos) {
        // The keys a tap names are few and the window manager's own often
        // (Esc, the arrows, the digits): grabbed set by set from the start.
        // A tap of every key tries each with AnyModifier first: the server
        // walks every passive grab on the root for each one it adds, and set
        // by set a hundred keys would hold it up for seconds.
        if (combo.second == anyModifier && named.count(combo.first))
            m_perSet.insert(combo.first);
        if (m_grabCount[combo]++ > 0)
            continue;
        if (combo.second == anyModifier)
            freshAny.insert(combo.first);
        else
            fresh.insert(combo);
    }
}

std::set<uint8_t> KeyGrabPlan::countOut(const std::set<Combo>& combos)
{
    std::set<uint8_t> touched;
    for (const Combo& combo : combos) {
        touched.insert(combo.first);
        if (--m_grabCount[combo] > 0)
            continue;
        m_grabCount.erase(combo);
        if (combo.second == anyModifier) {
            m_holes.erase(combo.first);
            m_perSet.erase(combo.first);
        }
        // A refused combination was never ours; the next arm asks again.
        m_refused.erase(combo);
    }
    return touched;
}

bool KeyGrabPlan::tapHolds(const Combo& combo) const
{
    const auto holds = [this](const Combo& c) { return m_grabCount.count(c) && !m_refused.count(c); };
    return holds(combo) || holds({combo.first, anyModifier});
}

void KeyGrabPlan::setEverySets(std::set<uint16_t> sets)
{
    m_everySets = std::move(sets);
    m_changed = true;
}

void KeyGrabPlan::chordWants(const Combo& combo, bool wanted)
{
    if (wanted)
        m_chordHeld.insert(combo);
    else
        m_chordHeld.erase(combo);
}

bool KeyGrabPlan::heard(const Combo& combo, bool othersHold, bool chordWants)
{
    const uint8_t key = combo.first;
    // A core look cannot tell this process's other connections from another
    // program: what they hold is ours to take.
    othersHold = othersHold && !m_ownGrabs.count(combo);
    bool changed = false;
    // A set of a tap that takes its key with every set: a hole in it, so
    // only that set is the other program's.
    if (othersHold && combo.second != anyModifier && !m_grabCount.count(combo) &&
        tapHolds({key, anyModifier})) {
        auto& holes = m_holes[key];
        if (std::find(holes.begin(), holes.end(), combo.second) == holes.end()) {
            holes.push_back(combo.second);
            changed = true;
        }
    }
    if (othersHold && combo.second == anyModifier && m_grabCount.count(combo)) {
        // Refused whole for one set another client holds by an XInput grab:
        // the key is grabbed set by set instead, and the replies name the
        // sets that stay that client's.
        if (!m_perSet.insert(key).second)
            return false;
        m_changed = true;
        return true;
    }
    if (m_grabCount.count(combo)) {
        if (othersHold && !m_refused.count(combo)) {
            refuse(combo);
            if (combo.second == anyModifier)
                m_holes.erase(key);
            changed = true;
        } else if (!othersHold && m_refused.erase(combo)) {
            changed = true;
        }
    }
    if (combo.second != anyModifier) {
        if (othersHold)
            m_knownFree.erase(combo);
        else
            m_knownFree.insert(combo);
        if (othersHold && m_othersHold.insert(combo).second) {
            m_chordHeld.erase(combo);
            if (!m_grabCount.count(combo))
                m_newRefusals.push_back(combo);
            changed = true;
        } else if (!othersHold && m_othersHold.erase(combo)) {
            if (chordWants)
                m_chordHeld.insert(combo);
            changed = true;
        }
    }
    m_changed = m_changed || changed;
    return changed;
}

void KeyGrabPlan::hole(uint8_t key, uint16_t set)
{
    m_holes[key].push_back(set);
    m_newRefusals.push_back({key, set});
    m_changed = true;
}

std::set<uint8_t> KeyGrabPlan::setOwnGrabs(std::set<Combo> combos, std::vector<Combo>& free)
{
    m_ownGrabs = std::move(combos);
    std::set<uint8_t> keys;
    for (const Combo& combo : m_ownGrabs) {
        const auto holes = m_holes.find(combo.first);
        if (holes != m_holes.end()) {
            const auto set = std::find(holes->second.begin(), holes->second.end(), combo.second);
            if (set != holes->second.end()) {
                holes->second.erase(set);
                m_changed = true;
                keys.insert(combo.first);
            }
        }
        if (m_othersHold.count(combo) || m_refused.count(combo))
            free.push_back(combo);
    }
    return keys;
}

bool KeyGrabPlan::isHole(uint8_t key, uint16_t set) const
{
    const auto holes = m_holes.find(key);
    return holes != m_holes.end() &&
           std::find(holes->second.begin(), holes->second.end(), set) != holes->second.end();
}

KeyGrabLedger::Want KeyGrabPlan::wantFor(uint8_t key) const
{
    KeyGrabLedger::Want want;
    const bool every = tapHolds({key, anyModifier}) && m_grabCount.count({key, anyModifier});
    if (every && m_perSet.count(key)) {
        // Each combination of the modifier keys with its lock variants, one
        // grab entry per set: another client's XInput grab of one set then
        // costs only that set.
        for (const uint16_t set : m_everySets) {
            if (!isHole(key, set))
                want.sets.insert(set);
        }
    } else if (every) {
        want.any = true;
        if (const auto holes = m_holes.find(key); holes != m_holes.end())
            want.holes.insert(holes->second.begin(), holes->second.end());
    }
    for (auto it = m_grabCount.lower_bound({key, 0}); it != m_grabCount.end() && it->first.first == key;
         ++it) {
        if (it->first.second != anyModifier && !m_refused.count(it->first))
            want.sets.insert(it->first.second);
    }
    for (auto it = m_chordHeld.lower_bound({key, 0}); it != m_chordHeld.end() && it->first == key; ++it)
        want.sets.insert(it->second);
    // A tap's grab of every set takes the repeats already.
    if (m_repeats.test(key) && !every) {
        for (int set = 0; set < KeyGrabLedger::modifierSets; ++set)
            want.sets.insert(uint16_t(set));
    }
    return want;
}

void KeyGrabPlan::refuse(const Combo& combo)
{
    if (m_refused.insert(combo).second)
        m_newRefusals.push_back(combo);
    m_changed = true;
}

std::vector<KeyGrabPlan::Combo> KeyGrabPlan::takeNewRefusals()
{
    return std::exchange(m_newRefusals, {});
}

bool KeyGrabPlan::takeChanged()
{
    return std::exchange(m_changed, false);
}

std::set<KeyGrabPlan::Combo> KeyGrabPlan::refusals() const
{
    std::set<Combo> all = m_refused;
    all.insert(m_othersHold.begin(), m_othersHold.end());
    return all;
}

} // namespace quillon::platform::linux_
