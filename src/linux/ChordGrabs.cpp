#include "linux/ChordGrabs.h"

#include "linux/KeyCodeMap.h"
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
    restoreLeaders();
    m_lockBits = modifiers.lockBits();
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
    // Lingering letters were taken by the old table.
    endLingerNow();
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
    if (!ask && !change.release.empty())
        restoreLeaders();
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
        m_lingering.erase(combo);
        if (asked && !m_plan.knownFree(combo))
            m_askLater.insert(combo);
    }
    for (const auto& [key, set] : change.release) {
        // A leader key and a letter never share a combination.
        if (m_leaders.count({uint8_t(key), set}) || m_arming.armed().count({key, set}))
            continue;
        // A lead let go (the keys' own changes ask): its letters linger. A
        // new table's changes take effect at once.
        const Combo combo{uint8_t(key), set};
        if (ask && m_plan.chordHolds(combo)) {
            m_lingering.insert(combo);
            m_lingerUntil = Clock::now() + linger;
        } else {
            m_plan.chordWants(combo, false);
            m_lingering.erase(combo);
        }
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
    if (ask)
        dropLeadersNotNeeded();
}

// A chord's leader is grabbed so that its press waits until the thread has
// grabbed the set's letters. While they are grabbed already (the lead held,
// or its letters lingering), the press need not wait: a burst of chords then
// waits for the thread once a chord, at its letter, instead of twice. Only a
// leader pressed with no other modifier is given up; with one held it may
// lead another set.
void ChordGrabs::dropLeadersNotNeeded()
{
    std::set<uint8_t> keys;
    for (const Combo& combo : m_leaders) {
        if ((combo.second & ~m_lockBits) || !m_plan.chordHolds(combo) || m_plan.tapHolds(combo))
            continue;
        KeyStream alone;
        alone.handle(combo.first, true);
        const EventFlags flags = alone.flags();
        for (const ChordArming::Set& set : m_arming.sets()) {
            if (!ChordArming::leads(set.lead, flags))
                continue;
            // A letter another program holds is looked at again at the
            // leader's press, which must wait for that look.
            const bool allHeld =
                std::all_of(set.combos.begin(), set.combos.end(), [this](const ChordArming::Combo& letter) {
                    return m_plan.chordHolds({uint8_t(letter.first), letter.second});
                });
            if (allHeld && !set.combos.empty()) {
                m_plan.chordWants(combo, false);
                m_droppedLeaders.insert(combo);
                keys.insert(combo.first);
            }
            break;
        }
    }
    if (!keys.empty())
        m_requests.sync(keys);
}

void ChordGrabs::restoreLeaders()
{
    std::set<uint8_t> keys;
    for (const Combo& combo : m_droppedLeaders) {
        if (m_leaders.count(combo) && !m_plan.othersHold(combo)) {
            m_plan.chordWants(combo, true);
            keys.insert(combo.first);
        }
    }
    m_droppedLeaders.clear();
    if (!keys.empty())
        m_requests.sync(keys);
}

bool ChordGrabs::heard(const Combo& combo, bool othersHold)
{
    if (othersHold && combo.second != KeyGrabPlan::anyModifier && !m_plan.isOwn(combo) &&
        !m_plan.othersHold(combo))
        restoreLeaders();
    return m_plan.heard(combo, othersHold, wants(combo));
}

std::optional<ChordGrabs::Clock::time_point> ChordGrabs::lingerUntil() const
{
    return m_lingering.empty() ? std::nullopt : m_lingerUntil;
}

void ChordGrabs::endLinger(Clock::time_point now, bool quiet)
{
    if (m_lingering.empty())
        m_lingerUntil.reset();
    if (m_lingering.empty() || !quiet || !m_lingerUntil || now < *m_lingerUntil)
        return;
    endLingerNow();
}

void ChordGrabs::endLingerNow()
{
    std::set<uint8_t> keys;
    for (const Combo& combo : m_lingering) {
        if (wants(combo))
            continue;
        m_plan.chordWants(combo, false);
        keys.insert(combo.first);
    }
    m_lingering.clear();
    m_lingerUntil.reset();
    // The leaders first: a leader pressed from here on waits again.
    restoreLeaders();
    if (!keys.empty())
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
