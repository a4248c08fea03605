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
void KeyGrabThread::installChords(ChordTable table)
{
    std::set<Combo> ours;
    {
        std::lock_guard lock(m_comboLock);
        ours = m_tapCombos;
        ours.insert(m_chordHeld.begin(), m_chordHeld.end());
    }
    std::set<Combo> asked = table.leaders;
    for (const ChordSet& set : table.sets)
        asked.insert(set.combos.begin(), set.combos.end());
    std::vector<std::pair<Combo, xcb_void_cookie_t>> probes;
    for (const Combo& combo : asked) {
        if (m_probed.count(combo) || ours.count(combo) || ours.count({combo.first, anyModifier}))
            continue;
        probes.emplace_back(combo, xcb_grab_key_checked(m_c, 0, m_root, combo.second, combo.first,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC));
        xcb_ungrab_key(m_c, combo.first, m_root, combo.second);
    }
    std::vector<Combo> refused;
    for (const auto& [combo, cookie] : probes) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(m_c, cookie));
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
    std::copy_if(table.leaders.begin(), table.leaders.end(), std::inserter(leaders, leaders.end()), held);
    std::vector<ChordArming::Set> sets;
    for (ChordSet& set : table.sets) {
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
    m_chordSets = std::move(table.sets);
    applyChords(m_arming.publish(std::move(sets)));
    xcb_flush(m_c);
    m_leaderGrabs = int(m_leaderCombos.size());
}

void KeyGrabThread::applyChords(const ChordArming::Change& change)
{
    if (change.grab.empty() && change.release.empty())
        return;
    std::map<uint8_t, std::vector<uint32_t>> grabs, ungrabs;
    std::lock_guard lock(m_comboLock);
    const auto tapHolds = [this](const Combo& combo) {
        return m_tapCombos.count(combo) || m_tapCombos.count({combo.first, anyModifier});
    };
    for (const auto& [key, set] : change.grab) {
        const Combo combo{uint8_t(key), set};
        m_chordHeld.insert(combo);
        if (!tapHolds(combo))
            grabs[combo.first].push_back(combo.second);
    }
    for (const auto& [key, set] : change.release) {
        const Combo combo{uint8_t(key), set};
        // A leader key and a letter never share a combination, but a tap and
        // a chord may: it stays for the tap.
        if (m_leaderCombos.count(combo) || m_arming.armed().count({key, set}))
            continue;
        m_chordHeld.erase(combo);
        if (!tapHolds(combo))
            ungrabs[combo.first].push_back(combo.second);
    }
    // Sent under the lock: the main thread's grabs and ungrabs of the same
    // combinations go out before or after these, never between.
    for (const uint16_t keyboard : m_keyboards) {
        for (const auto& [xKey, sets] : grabs) {
            xcb_discard_reply(
                m_c, xcb_input_xi_passive_grab_device(m_c, XCB_CURRENT_TIME, m_root, XCB_NONE, xKey, keyboard,
                                                      uint16_t(sets.size()), 1, XCB_INPUT_GRAB_TYPE_KEYCODE,
                                                      XCB_INPUT_GRAB_MODE_22_SYNC,
                                                      XCB_INPUT_GRAB_MODE_22_ASYNC, 0, &grabMask, sets.data())
                         .sequence);
        }
        for (const auto& [xKey, sets] : ungrabs)
            xcb_input_xi_passive_ungrab_device(m_c, m_root, xKey, keyboard, uint16_t(sets.size()),
                                               XCB_INPUT_GRAB_TYPE_KEYCODE, sets.data());
    }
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
    std::lock_guard lock(m_lock);
    bool closedHolds = false;
    for (const TapOrder& tap : m_tapOrder) {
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

} // namespace quillon::platform::linux_
