#include "linux/ChordGrabs.h"

#include "platform/PressPolicy.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace quillon::platform::linux_ {

// Every combination of the table is asked of others as it is published (so
// that the hints know at once), and each letter again as `apply` says; one
// another client holds is left out of our grabs meanwhile.
void ChordGrabs::install(const ModifierMap& modifiers)
{
    std::vector<ChordArming::Set> sets;
    std::set<Combo> asked;
    for (const ChordKeys& set : m_chords.sets) {
        ChordArming::Set plain{set.lead, {}};
        for (const Combo& combo : KeyCombos::combosFor(modifiers, set.keys)) {
            plain.combos.emplace(combo.first, combo.second);
            asked.insert(combo);
        }
        sets.push_back(std::move(plain));
    }
    std::set<Combo> leaders;
    for (const KeyGrab& leader : m_chords.leaders)
        leaders.merge(KeyCombos::combosFor(modifiers, leader));
    asked.insert(leaders.begin(), leaders.end());
    std::erase_if(asked, [this](const Combo& combo) { return m_plan.tapHolds(combo); });
    m_requests.ask(asked);
    ChordArming::Change change;
    std::set_difference(leaders.begin(), leaders.end(), m_leaders.begin(), m_leaders.end(),
                        std::inserter(change.grab, change.grab.end()));
    std::set_difference(m_leaders.begin(), m_leaders.end(), leaders.begin(), leaders.end(),
                        std::inserter(change.release, change.release.end()));
    m_leaders = std::move(leaders);
    apply(change, false);
    apply(m_arming.publish(std::move(sets)), false);
}

// At a lead's press only what cannot wait is sent before its frozen press
// is answered: the letters' grabs, and a look at the letters another program
// held at the last look (one it let go is ours at this very chord; an
// XInput grab it still holds refuses ours in the grab's reply). A letter no
// look has answered yet is looked at once the keyboard is quiet, and so is
// each letter typed under the lead, as the lead gives it back: a program
// that took it meanwhile (our grab, newer, still won) has it from the next
// chord on. The letters nobody typed are not looked at again: a look at a
// whole set costs hundreds of requests a chord.
void ChordGrabs::apply(const ChordArming::Change& change, bool ask)
{
    if (change.grab.empty() && change.release.empty())
        return;
    std::set<uint8_t> keys;
    std::set<Combo> heldBefore;
    for (const auto& [key, set] : change.grab) {
        const Combo combo{uint8_t(key), set};
        keys.insert(uint8_t(key));
        const bool asked = ask && !m_plan.tapHolds(combo);
        if (m_plan.othersHold(combo)) {
            if (asked)
                heldBefore.insert(combo);
            continue;
        }
        m_plan.chordWants(combo, true);
        if (asked && !m_plan.knownFree(combo))
            m_askLater.insert(combo);
    }
    for (const auto& [key, set] : change.release) {
        // A leader key and a letter never share a combination.
        if (m_leaders.count({uint8_t(key), set}) || m_arming.armed().count({key, set}))
            continue;
        m_plan.chordWants({uint8_t(key), set}, false);
        keys.insert(uint8_t(key));
        if (ask && m_typedUnderLead.test(key) && m_plan.forgetFree({uint8_t(key), set}))
            m_askLater.insert({uint8_t(key), set});
    }
    for (const uint8_t key : keys)
        m_typedUnderLead.reset(key);
    if (!heldBefore.empty()) {
        const std::set<Combo> stillHeld = m_requests.lookNow(heldBefore);
        for (const Combo& combo : heldBefore) {
            if (!stillHeld.count(combo) && m_plan.heard(combo, false, wants(combo)))
                m_requests.sync({combo.first});
        }
    }
    // What a tap or a swallowed key's repeats hold of the same keys stays.
    m_requests.sync(keys);
}

void ChordGrabs::swallowed(uint8_t xKey, bool isRepeat)
{
    m_arming.swallowed(xKey);
    if (!isRepeat)
        m_down.set(xKey);
}

bool ChordGrabs::released(uint8_t xKey)
{
    const bool down = m_down.test(xKey);
    if (down)
        m_typedUnderLead.set(xKey);
    apply(m_arming.released(xKey), true);
    m_down.reset(xKey);
    return down;
}

bool ChordGrabs::takes(const Combo& combo, EventFlags held, bool stillDown) const
{
    return PressPolicy::chordTakes(m_arming, m_chords, {combo.first, combo.second}, held, stillDown);
}

bool ChordGrabs::wants(const Combo& combo) const
{
    return m_leaders.count(combo) || m_arming.armed().count({combo.first, combo.second});
}

void ChordGrabs::askLater()
{
    m_requests.ask(m_askLater);
    m_askLater.clear();
}

} // namespace quillon::platform::linux_
