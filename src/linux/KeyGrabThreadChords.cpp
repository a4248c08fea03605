#include "linux/KeyGrabThread.h"

#include "linux/KeyGrabMasks.h"
#include "linux/X11Connection.h"

#include <algorithm>
#include <iterator>
#include <xcb/xinput.h>

namespace quillon::platform::linux_ {

namespace {

/// One chord set in X terms: its lead and its keys with every X modifier set
/// they are taken with.
struct ChordSet {
    EventFlags lead = 0;
    std::set<KeyCombos::Combo> combos;
};

} // namespace

// Every combination of the table is asked of others as it is published (so
// that the hints know at once), and each letter again as `applyChords` says;
// one another client holds is left out of our grabs meanwhile.
void KeyGrabThread::installChords()
{
    std::vector<ChordSet> table;
    for (const ChordKeys& set : m_chords.sets)
        table.push_back({set.lead, KeyCombos::combosFor(m_modifiers, set.keys)});
    std::set<Combo> leaders;
    for (const KeyGrab& leader : m_chords.leaders)
        leaders.merge(KeyCombos::combosFor(m_modifiers, leader));
    std::set<Combo> asked = leaders;
    for (const ChordSet& set : table)
        asked.insert(set.combos.begin(), set.combos.end());
    std::erase_if(asked, [this](const Combo& combo) { return m_plan.tapHolds(combo); });
    m_looks.ask(asked);
    std::vector<ChordArming::Set> sets;
    for (const ChordSet& set : table) {
        ChordArming::Set plain{set.lead, {}};
        for (const Combo& combo : set.combos)
            plain.combos.emplace(combo.first, combo.second);
        sets.push_back(std::move(plain));
    }
    // The leader keys first, so a leader pressed from here on waits for its
    // letters; then the letters the modifiers held now lead.
    ChordArming::Change change;
    std::set_difference(leaders.begin(), leaders.end(), m_leaderCombos.begin(), m_leaderCombos.end(),
                        std::inserter(change.grab, change.grab.end()));
    std::set_difference(m_leaderCombos.begin(), m_leaderCombos.end(), leaders.begin(), leaders.end(),
                        std::inserter(change.release, change.release.end()));
    m_leaderCombos = std::move(leaders);
    applyChords(change, false);
    applyChords(m_arming.publish(std::move(sets)), false);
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
void KeyGrabThread::applyChords(const ChordArming::Change& change, bool ask)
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
        if (m_leaderCombos.count({uint8_t(key), set}) || m_arming.armed().count({key, set}))
            continue;
        m_plan.chordWants({uint8_t(key), set}, false);
        keys.insert(uint8_t(key));
        if (ask && m_typedUnderLead.test(key) && m_plan.forgetFree({uint8_t(key), set}))
            m_askLater.insert({uint8_t(key), set});
    }
    for (const uint8_t key : keys)
        m_typedUnderLead.reset(key);
    if (!heldBefore.empty()) {
        const std::set<Combo> stillHeld = probe(heldBefore);
        for (const Combo& combo : heldBefore) {
            if (!stillHeld.count(combo))
                heard(combo, false);
        }
    }
    // What a tap or a swallowed key's repeats hold of the same keys stays.
    sync(keys);
}

void KeyGrabThread::askWhenQuiet()
{
    if (m_askLater.empty() || keyboardWaits())
        return;
    m_looks.ask(m_askLater);
    m_askLater.clear();
}

PressPolicy::Press KeyGrabThread::policyPress(uint8_t xKey, uint16_t modifiers, EventFlags held,
                                              bool ours) const
{
    PressPolicy::Press press;
    press.taps = m_taps.matching(xKey, modifiers, held);
    // A key of the set held now, or the repeat of one swallowed earlier.
    press.chordKey = PressPolicy::chordTakes(m_arming, m_chords, {xKey, modifiers}, held, ours);
    press.leaderKey = m_leaderCombos.count({xKey, modifiers}) > 0;
    return press;
}

} // namespace quillon::platform::linux_
