#include "linux/KeyGrabThread.h"

#include "linux/KeyGrabMasks.h"
#include "linux/X11Connection.h"

#include <algorithm>
#include <iterator>
#include <xcb/xinput.h>

namespace quillon::platform::linux_ {

// Window managers' bindings are core grabs, which never stand in the way of
// our XInput grabs: which one a press activates would be chance. A core grab
// of our own, given up in the request right after it, tells whether another
// client holds the combination. Each is asked once, here and not at a
// leader's press, where the answer would keep the keyboard waiting.
void KeyGrabThread::installChords()
{
    std::vector<ChordSet> table;
    for (const ChordKeys& set : m_chords.sets)
        table.push_back({set.lead, KeyCombos::combosFor(m_modifiers, set.keys), set.keys});
    std::set<Combo> tableLeaders;
    for (const KeyGrab& leader : m_chords.leaders)
        tableLeaders.merge(KeyCombos::combosFor(m_modifiers, leader));
    std::set<Combo> ours = tapCombos();
    ours.insert(m_chordHeld.begin(), m_chordHeld.end());
    std::set<Combo> asked = tableLeaders;
    for (const ChordSet& set : table)
        asked.insert(set.combos.begin(), set.combos.end());
    std::vector<std::pair<Combo, xcb_void_cookie_t>> probes;
    for (const Combo& combo : asked) {
        if (m_probed.count(combo) || ours.count(combo) || ours.count({combo.first, anyModifier}))
            continue;
        probes.emplace_back(combo, xcb_grab_key_checked(conn(), 0, m_root, combo.second, combo.first,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC));
        xcb_ungrab_key(conn(), combo.first, m_root, combo.second);
    }
    std::vector<Combo> refused;
    for (const auto& [combo, cookie] : probes) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(conn(), cookie));
        m_probed[combo] = static_cast<bool>(error);
        if (error)
            refused.push_back(combo);
    }
    if (!refused.empty() && m_callbacks.onRefused)
        post([this, refused] { m_callbacks.onRefused(refused); });
    const auto held = [this](const Combo& combo) {
        const auto probed = m_probed.find(combo);
        return probed == m_probed.end() || !probed->second;
    };
    std::set<Combo> leaders;
    std::copy_if(tableLeaders.begin(), tableLeaders.end(), std::inserter(leaders, leaders.end()), held);
    std::vector<ChordArming::Set> sets;
    for (ChordSet& set : table) {
        std::erase_if(set.combos, [&](const Combo& combo) { return !held(combo); });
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
    applyChords(change);
    m_chordSets = std::move(table);
    applyChords(m_arming.publish(std::move(sets)));
    xcb_flush(conn());
    m_leaderGrabs = int(m_leaderCombos.size());
    countGrabs();
}

void KeyGrabThread::applyChords(const ChordArming::Change& change)
{
    if (change.grab.empty() && change.release.empty())
        return;
    std::set<uint8_t> keys;
    for (const auto& [key, set] : change.grab) {
        m_chordHeld.insert({uint8_t(key), set});
        keys.insert(uint8_t(key));
    }
    for (const auto& [key, set] : change.release) {
        // A leader key and a letter never share a combination.
        if (m_leaderCombos.count({uint8_t(key), set}) || m_arming.armed().count({key, set}))
            continue;
        m_chordHeld.erase({uint8_t(key), set});
        keys.insert(uint8_t(key));
    }
    // What a tap or a swallowed key's repeats hold of the same keys stays.
    sync(keys);
}

KeyGrabThread::PressAnswer KeyGrabThread::chordAnswer(uint8_t xKey, uint16_t modifiers, EventFlags held)
{
    const ChordArming::Combo combo{xKey, modifiers};
    if (m_arming.armed().count(combo)) {
        // A key of the set held now, or the repeat of one swallowed earlier.
        const auto live = m_arming.live();
        if (m_swallowed.test(xKey) ||
            (live && m_arming.sets()[*live].combos.count(combo) && m_chordSets[*live].grab.admits(held)))
            return PressAnswer::take;
    }
    if (m_leaderCombos.count({xKey, modifiers}))
        return PressAnswer::pass;
    return PressAnswer::none;
}

KeyGrabThread::PressAnswer KeyGrabThread::tapAnswer(uint8_t xKey, uint16_t modifiers, EventFlags held)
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
        if (tap.closingKeys.count(xKey))
            m_closedTaps.insert(tap.token);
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
