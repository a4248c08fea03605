#include "linux/KeyGrabThread.h"

#include "linux/KeyGrabMasks.h"
#include "linux/X11Connection.h"

#include <algorithm>
#include <iterator>
#include <xcb/xinput.h>

namespace quillon::platform::linux_ {

// Every combination of the table is asked of others as it is published (so
// that the hints know at once), and each letter again as `applyChords` says;
// one another client holds is left out of our grabs meanwhile.
void KeyGrabThread::installChords()
{
    restoreLeaders();
    std::vector<ChordSet> table;
    for (const ChordKeys& set : m_chords.sets)
        table.push_back({set.lead, KeyCombos::combosFor(m_modifiers, set.keys), set.keys});
    std::set<Combo> leaders;
    for (const KeyGrab& leader : m_chords.leaders)
        leaders.merge(KeyCombos::combosFor(m_modifiers, leader));
    std::set<Combo> asked = leaders;
    for (const ChordSet& set : table)
        asked.insert(set.combos.begin(), set.combos.end());
    std::erase_if(asked, [this](const Combo& combo) { return tapHolds(combo); });
    askOthers(asked);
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
    // Lingering letters were taken by the old table.
    endLinger(true);
    m_chordSets = std::move(table);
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
    if (!ask && !change.release.empty())
        restoreLeaders();
    std::set<uint8_t> keys;
    std::set<Combo> heldBefore;
    for (const auto& [key, set] : change.grab) {
        const Combo combo{uint8_t(key), set};
        keys.insert(uint8_t(key));
        const bool asked = ask && !tapHolds(combo);
        if (m_othersHold.count(combo)) {
            if (asked)
                heldBefore.insert(combo);
            continue;
        }
        m_chordHeld.insert(combo);
        m_lingering.erase(combo);
        if (asked && !m_knownFree.count(combo))
            m_askLater.insert(combo);
    }
    for (const auto& [key, set] : change.release) {
        // A leader key and a letter never share a combination.
        if (m_leaderCombos.count({uint8_t(key), set}) || m_arming.armed().count({key, set}))
            continue;
        // A lead let go (the keys' own changes ask): its letters linger. A
        // new table's changes take effect at once.
        if (ask && m_chordHeld.count({uint8_t(key), set})) {
            m_lingering.insert({uint8_t(key), set});
            m_lingerUntil = std::chrono::steady_clock::now() + chordLinger;
        } else {
            m_chordHeld.erase({uint8_t(key), set});
            m_lingering.erase({uint8_t(key), set});
        }
        keys.insert(uint8_t(key));
        if (ask && m_typedUnderLead.test(key) && m_knownFree.erase({uint8_t(key), set}))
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
    if (ask)
        dropLeadersNotNeeded();
}

// A chord's leader is grabbed so that its press waits until the thread has
// grabbed the set's letters. While they are grabbed already (the lead held,
// or its letters lingering), the press need not wait: a burst of chords then
// waits for the thread once a chord, at its letter, instead of twice. Only a
// leader pressed with no other modifier is given up; with one held it may
// lead another set.
void KeyGrabThread::dropLeadersNotNeeded()
{
    std::set<uint8_t> keys;
    for (const Combo& combo : m_leaderCombos) {
        if ((combo.second & ~m_modifiers.lockBits()) || !m_chordHeld.count(combo) || tapHolds(combo))
            continue;
        KeyStream alone;
        alone.handle(combo.first, true);
        const EventFlags flags = alone.flags();
        for (const ChordSet& set : m_chordSets) {
            if (!ChordArming::leads(set.lead, flags))
                continue;
            // A letter another program holds is looked at again at the
            // leader's press, which must wait for that look.
            const bool allHeld = std::all_of(set.combos.begin(), set.combos.end(),
                                             [this](const Combo& letter) { return m_chordHeld.count(letter) > 0; });
            if (allHeld && !set.combos.empty()) {
                m_chordHeld.erase(combo);
                m_droppedLeaders.insert(combo);
                keys.insert(combo.first);
            }
            break;
        }
    }
    sync(keys);
}

void KeyGrabThread::restoreLeaders()
{
    std::set<uint8_t> keys;
    for (const Combo& combo : m_droppedLeaders) {
        if (m_leaderCombos.count(combo) && !m_othersHold.count(combo)) {
            m_chordHeld.insert(combo);
            keys.insert(combo.first);
        }
    }
    m_droppedLeaders.clear();
    sync(keys);
}

void KeyGrabThread::endLinger(bool now)
{
    if (m_lingering.empty())
        m_lingerUntil.reset();
    if (m_lingering.empty() || (!now && (keyboardWaits() || !m_lingerUntil ||
                                         std::chrono::steady_clock::now() < *m_lingerUntil)))
        return;
    std::set<uint8_t> keys;
    for (const Combo& combo : m_lingering) {
        if (m_leaderCombos.count(combo) || m_arming.armed().count({combo.first, combo.second}))
            continue;
        m_chordHeld.erase(combo);
        keys.insert(combo.first);
    }
    m_lingering.clear();
    m_lingerUntil.reset();
    // The leaders first: a leader pressed from here on waits again.
    restoreLeaders();
    sync(keys);
}

void KeyGrabThread::askWhenQuiet()
{
    if (m_askLater.empty() || keyboardWaits())
        return;
    askOthers(m_askLater);
    m_askLater.clear();
}

KeyGrabThread::PressAnswer KeyGrabThread::chordAnswer(uint8_t xKey, uint16_t modifiers, EventFlags held,
                                                      bool ours)
{
    const ChordArming::Combo combo{xKey, modifiers};
    if (m_arming.armed().count(combo)) {
        // A key of the set held now, or the repeat of one swallowed earlier.
        const auto live = m_arming.live();
        if (ours ||
            (live && m_arming.sets()[*live].combos.count(combo) && m_chordSets[*live].grab.admits(held)))
            return PressAnswer::take;
    }
    if (m_leaderCombos.count({xKey, modifiers}))
        return PressAnswer::pass;
    // A letter still grabbed after its lead went, typed with no lead: the
    // window's, unless a tap holds the key too.
    if (m_lingering.count({xKey, modifiers}) && tapsHolding(xKey).empty())
        return PressAnswer::pass;
    return PressAnswer::none;
}

KeyGrabThread::PressAnswer KeyGrabThread::tapAnswer(uint8_t xKey, uint16_t modifiers, EventFlags held,
                                                     std::optional<int>& closes)
{
    bool closedHolds = false;
    for (const ArmedTap& tap : m_taps) {
        if (!tap.combos.count({xKey, modifiers}) && !tap.combos.count({xKey, anyModifier}))
            continue;
        // The flow is over once the main thread hears its closing key: what
        // is typed after it, before the tap is disarmed, is not the tap's.
        if (m_closedTaps.count(tap.token)) {
            closedHolds = true;
            continue;
        }
        if (!tap.grab.takesEveryPress || !tap.grab.admits(held))
            return PressAnswer::none;
        if (tap.closingKeys.count(xKey)) {
            m_closedTaps.insert(tap.token);
            closes = tap.token;
        }
        return PressAnswer::take;
    }
    return closedHolds ? PressAnswer::pass : PressAnswer::none;
}

std::vector<int> KeyGrabThread::tapsFor(uint8_t xKey, uint16_t modifiers) const
{
    std::vector<int> exact, byKey;
    for (const ArmedTap& tap : m_taps) {
        if (tap.combos.count({xKey, modifiers}) || tap.combos.count({xKey, anyModifier}))
            exact.push_back(tap.token);
        else if (tap.keys.count(xKey))
            byKey.push_back(tap.token);
    }
    return exact.empty() ? byKey : exact;
}

std::vector<int> KeyGrabThread::tapsHolding(uint8_t xKey) const
{
    std::vector<int> tokens;
    for (const ArmedTap& tap : m_taps) {
        if (tap.keys.count(xKey))
            tokens.push_back(tap.token);
    }
    return tokens;
}

} // namespace quillon::platform::linux_
