#include "linux/KeyGrabThread.h"

#include "linux/KeyGrabMasks.h"
#include "linux/X11Connection.h"

#include <algorithm>
#include <xcb/xinput.h>

namespace quillon::platform::linux_ {

namespace {

// The X form of a modifier set of ours.
std::vector<uint32_t> xSets(const std::vector<uint32_t>& sets)
{
    std::vector<uint32_t> result;
    for (const uint32_t set : sets)
        result.push_back(set == KeyGrabThread::anyModifier ? uint32_t(XCB_INPUT_MODIFIER_MASK_ANY) : set);
    return result;
}

} // namespace

void KeyGrabThread::takeOrders()
{
    std::optional<std::vector<TapOrder>> taps;
    std::optional<Chords> chords;
    std::deque<WholeOrder> orders;
    uint64_t published = 0;
    {
        std::lock_guard lock(m_lock);
        taps.swap(m_nextTaps);
        chords.swap(m_nextChords);
        orders.swap(m_wholeOrders);
        published = m_published.load();
    }
    if (taps)
        applyTaps(std::move(*taps));
    if (chords) {
        m_chords = std::move(*chords);
        // Read afresh, once for the whole table.
        loadModifiers();
    }
    // Raw events first: the thread follows the modifiers from then on.
    updateListening();
    if (chords)
        installChords();
    if (taps || chords) {
        xcb_flush(conn());
        publishRefusals();
        countGrabs();
    }
    if (!m_newRefusals.empty() && m_callbacks.onRefused) {
        post([this, refused = std::move(m_newRefusals)] { m_callbacks.onRefused(refused); });
        m_newRefusals.clear();
    }
    runWholeOrders(std::move(orders));
    m_settled = published;
}

// Gone taps first: a key another tap still holds is grabbed again at once.
void KeyGrabThread::applyTaps(std::vector<TapOrder> taps)
{
    const auto find = [](auto& list, int token) {
        return std::find_if(list.begin(), list.end(), [token](const auto& tap) { return tap.token == token; });
    };
    for (const ArmedTap& tap : m_taps) {
        if (find(taps, tap.token) == taps.end())
            disarmTap(tap.combos);
    }
    const bool fresh = std::any_of(taps.begin(), taps.end(), [&](const TapOrder& order) {
        return find(m_taps, order.token) == m_taps.end();
    });
    if (fresh)
        loadModifiers();
    std::vector<ArmedTap> armed(taps.size());
    for (size_t i = taps.size(); i-- > 0;) {
        const auto known = find(m_taps, taps[i].token);
        if (known == m_taps.end()) {
            armed[i] = armTap(taps[i]);
            continue;
        }
        armed[i] = std::move(*known);
        armed[i].grab = taps[i].grab;
    }
    for (ArmedTap& tap : armed) {
        tap.closingKeys.clear();
        for (const uint16_t keyCode : tap.grab.closingKeys) {
            if (const auto xKey = KeyCodeMap::xKeyCode(keyCode))
                tap.closingKeys.insert(*xKey);
        }
    }
    m_taps = std::move(armed);
    std::erase_if(m_closedTaps, [&](int token) { return find(m_taps, token) == m_taps.end(); });
}

KeyGrabThread::ArmedTap KeyGrabThread::armTap(const TapOrder& order)
{
    ArmedTap tap{order.token, order.grab, KeyCombos::combosFor(m_modifiers, order.grab), {}, {}};
    std::map<uint8_t, std::vector<uint32_t>> fresh;
    std::vector<uint8_t> freshAny;
    for (const Combo& combo : tap.combos) {
        tap.keys.insert(combo.first);
        if (m_grabCount[combo]++ > 0)
            continue;
        if (combo.second == anyModifier)
            freshAny.push_back(combo.first);
        else
            fresh[combo.first].push_back(combo.second);
    }
    grab(fresh);
    grabAnyModifier(freshAny);
    return tap;
}

void KeyGrabThread::disarmTap(const std::set<Combo>& combos)
{
    std::map<uint8_t, std::vector<uint32_t>> unused;
    std::set<uint8_t> touched;
    for (const Combo& combo : combos) {
        if (--m_grabCount[combo] > 0)
            continue;
        m_grabCount.erase(combo);
        if (combo.second == anyModifier)
            m_holes.erase(combo.first);
        // A refused combination was never ours; the next arm asks again.
        if (!m_refused.erase(combo)) {
            unused[combo.first].push_back(combo.second);
            touched.insert(combo.first);
        }
    }
    ungrab(unused);
    restore(touched);
}

bool KeyGrabThread::tapHolds(const Combo& combo) const
{
    const auto holds = [this](const Combo& c) { return m_grabCount.count(c) && !m_refused.count(c); };
    return holds(combo) || holds({combo.first, anyModifier});
}

std::set<KeyGrabThread::Combo> KeyGrabThread::tapCombos() const
{
    std::set<Combo> combos;
    for (const auto& [combo, count] : m_grabCount) {
        if (!m_refused.count(combo))
            combos.insert(combo);
    }
    return combos;
}

void KeyGrabThread::countGrabs()
{
    m_grabs = int(m_grabCount.size() - m_refused.size() + m_chordHeld.size());
}

void KeyGrabThread::publishRefusals()
{
    Refusals heard{m_modifiers, m_refused, m_holes};
    for (const auto& [combo, refused] : m_probed) {
        if (refused)
            heard.refused.insert(combo);
    }
    std::lock_guard lock(m_heldLock);
    m_heard = std::move(heard);
}

bool KeyGrabThread::isRefused(uint16_t keyCode, EventFlags flags) const
{
    const auto xKey = KeyCodeMap::xKeyCode(keyCode);
    if (!xKey)
        return false;
    std::lock_guard lock(m_heldLock);
    const auto holes = m_heard.holes.find(*xKey);
    for (const uint16_t set : KeyCombos::xModifierSets(m_heard.modifiers, flags)) {
        if (m_heard.refused.count({*xKey, set}))
            return true;
        if (holes != m_heard.holes.end() &&
            std::find(holes->second.begin(), holes->second.end(), set) != holes->second.end())
            return true;
    }
    return m_heard.refused.count({*xKey, anyModifier}) > 0;
}

void KeyGrabThread::loadModifiers()
{
    if (auto map = ModifierMap::load(conn()))
        m_modifiers = std::move(*map);
}

void KeyGrabThread::updateListening()
{
    const bool needed = !m_taps.empty() || !m_chords.sets.empty();
    if (needed == m_listening)
        return;
    m_listening = needed;
    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, needed ? rawKeyMask : 0};
    xcb_input_xi_select_events(conn(), m_root, 1, &selection.head);
    if (needed)
        seed();
}

// Asked after the selection: a key let go from here on is heard.
void KeyGrabThread::seed()
{
    XcbReply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(conn(), xcb_query_keymap(conn()), nullptr));
    if (!keymap)
        return;
    // A modifier pressed before listening began (a leader held as the chord
    // table is first published) is told as a change: its letters are armed
    // and the leader's handler hears it.
    if (const auto change = m_stream.seed(keymap->keys))
        hear(Heard{0, true, m_stream.flags(), change});
    else if (m_ahead.empty())
        m_deliveredFlags = m_stream.flags();
}

void KeyGrabThread::grab(const std::map<uint8_t, std::vector<uint32_t>>& combos)
{
    if (combos.empty())
        return;
    xcb_connection_t* c = conn();
    // All requests first, then the replies: one round trip for every key.
    // Each master keyboard is grabbed by its own id: the server does not
    // replay presses that a grab for all master devices caught.
    std::vector<std::pair<uint8_t, xcb_input_xi_passive_grab_device_cookie_t>> cookies;
    for (const uint16_t keyboard : m_keyboards) {
        for (const auto& [xKey, sets] : combos) {
            cookies.emplace_back(xKey, xcb_input_xi_passive_grab_device(
                                           c, XCB_CURRENT_TIME, m_root, XCB_NONE, xKey, keyboard,
                                           uint16_t(sets.size()), 1, XCB_INPUT_GRAB_TYPE_KEYCODE,
                                           XCB_INPUT_GRAB_MODE_22_SYNC, XCB_INPUT_GRAB_MODE_22_ASYNC, 0,
                                           &grabMask, sets.data()));
        }
    }
    for (const auto& [xKey, cookie] : cookies) {
        XcbReply<xcb_input_xi_passive_grab_device_reply_t> reply(
            xcb_input_xi_passive_grab_device_reply(c, cookie, nullptr));
        if (!reply)
            continue;
        // The reply lists the modifier sets that could not be grabbed.
        const xcb_input_grab_modifier_info_t* failed =
            xcb_input_xi_passive_grab_device_modifiers(reply.get());
        const int count = xcb_input_xi_passive_grab_device_modifiers_length(reply.get());
        for (int i = 0; i < count; ++i)
            refuse({xKey, uint16_t(failed[i].modifiers)});
    }
    // A window manager's bindings are core grabs, which never stand in the
    // way of ours: which one a press activates is chance. A core grab of our
    // own, given up at once, tells whether another client holds the
    // combination; where one does, it stays that program's.
    std::vector<std::pair<Combo, xcb_void_cookie_t>> probes;
    for (const auto& [xKey, sets] : combos) {
        for (const uint32_t set : sets) {
            probes.emplace_back(Combo{xKey, uint16_t(set)},
                                xcb_grab_key_checked(c, 0, m_root, uint16_t(set), xKey, XCB_GRAB_MODE_ASYNC,
                                                     XCB_GRAB_MODE_SYNC));
            giveUpProbe(xKey, uint16_t(set));
        }
    }
    std::map<uint8_t, std::vector<uint32_t>> othersHold;
    for (const auto& [combo, cookie] : probes) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        if (error) {
            if (!m_refused.count(combo))
                othersHold[combo.first].push_back(combo.second);
            refuse(combo);
        }
    }
    ungrab(othersHold);
}

// A probe goes in the request right after it, before its answer is read. A
// key typed while a probe stands still activates it: the probe holds the
// keyboard frozen (a synchronous grab), and the loop replays the key to the
// focused window. An ungrab drops only this connection's own core grab, so
// one whose probe another client refused removes nothing.
void KeyGrabThread::giveUpProbe(uint8_t xKey, uint16_t modifiers)
{
    xcb_ungrab_key(conn(), xKey, m_root, modifiers);
}

void KeyGrabThread::refuse(const Combo& combo)
{
    if (m_refused.insert(combo).second)
        m_newRefusals.push_back(combo);
}

void KeyGrabThread::ungrab(const std::map<uint8_t, std::vector<uint32_t>>& combos)
{
    if (combos.empty())
        return;
    for (const uint16_t keyboard : m_keyboards) {
        for (const auto& [xKey, all] : combos) {
            // What a chord holds now stays: the chords give it back.
            std::vector<uint32_t> sets;
            for (const uint32_t set : all) {
                if (!m_chordHeld.count({xKey, uint16_t(set)}))
                    sets.push_back(set);
            }
            if (sets.empty())
                continue;
            const std::vector<uint32_t> x = xSets(sets);
            xcb_input_xi_passive_ungrab_device(conn(), m_root, xKey, keyboard, uint16_t(x.size()),
                                               XCB_INPUT_GRAB_TYPE_KEYCODE, x.data());
        }
    }
    // Not flushed: what the caller restores goes out with it, so no key
    // slips through between the two.
}

// An ungrab with AnyModifier drops every grab of ours on the key, and one of
// a single set punches it out of our AnyModifier grab: what the other armed
// taps still count for the key is grabbed again (no reply needed: it was
// ours before), and the holes others hold punched anew.
void KeyGrabThread::restore(const std::set<uint8_t>& keys)
{
    for (const uint8_t xKey : keys) {
        std::vector<uint32_t> sets;
        for (auto it = m_grabCount.lower_bound({xKey, 0}); it != m_grabCount.end() && it->first.first == xKey;
             ++it) {
            if (!m_refused.count(it->first))
                sets.push_back(it->first.second);
        }
        for (auto it = m_chordHeld.lower_bound({xKey, 0}); it != m_chordHeld.end() && it->first == xKey; ++it) {
            if (std::find(sets.begin(), sets.end(), it->second) == sets.end())
                sets.push_back(it->second);
        }
        if (sets.empty())
            continue;
        const std::vector<uint32_t> x = xSets(sets);
        const auto holes = m_holes.find(xKey);
        for (const uint16_t keyboard : m_keyboards) {
            xcb_discard_reply(
                conn(), xcb_input_xi_passive_grab_device(conn(), XCB_CURRENT_TIME, m_root, XCB_NONE, xKey,
                                                         keyboard, uint16_t(x.size()), 1,
                                                         XCB_INPUT_GRAB_TYPE_KEYCODE, XCB_INPUT_GRAB_MODE_22_SYNC,
                                                         XCB_INPUT_GRAB_MODE_22_ASYNC, 0, &grabMask, x.data())
                            .sequence);
            if (holes != m_holes.end())
                xcb_input_xi_passive_ungrab_device(conn(), m_root, xKey, keyboard,
                                                   uint16_t(holes->second.size()),
                                                   XCB_INPUT_GRAB_TYPE_KEYCODE, holes->second.data());
        }
    }
}

void KeyGrabThread::grabAnyModifier(const std::vector<uint8_t>& keys)
{
    if (keys.empty())
        return;
    xcb_connection_t* c = conn();
    // A window manager's bindings are core grabs, which never stand in the
    // way of ours: which one a press activates would be chance. A core grab
    // of our own, given up at once, tells whether another client holds the
    // key with some modifiers; only then is each set a tap may mean asked on
    // its own. The probes and their ungrabs come before our grab: an ungrab
    // of a probe made after it was seen to cut into it.
    std::vector<std::pair<uint8_t, xcb_void_cookie_t>> probes;
    for (const uint8_t xKey : keys) {
        probes.emplace_back(xKey, xcb_grab_key_checked(c, 0, m_root, XCB_MOD_MASK_ANY, xKey,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC));
        giveUpProbe(xKey, XCB_MOD_MASK_ANY);
    }
    std::vector<uint8_t> shared;
    for (const auto& [xKey, cookie] : probes) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        if (error)
            shared.push_back(xKey);
    }
    std::set<uint16_t> sets;
    if (!shared.empty()) {
        for (const EventFlags combination : KeyGrab::everyModifier())
            sets.merge(KeyCombos::xModifierSets(m_modifiers, combination));
    }
    std::vector<std::pair<Combo, xcb_void_cookie_t>> setProbes;
    for (const uint8_t xKey : shared) {
        for (const uint16_t set : sets) {
            setProbes.emplace_back(
                Combo{xKey, set},
                xcb_grab_key_checked(c, 0, m_root, set, xKey, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC));
            giveUpProbe(xKey, set);
        }
    }
    std::map<uint8_t, std::vector<uint32_t>> holes;
    for (const auto& [combo, cookie] : setProbes) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        if (!error)
            continue;
        holes[combo.first].push_back(combo.second);
        m_newRefusals.push_back(combo);
    }
    // Then our grabs, one per key and keyboard, with the holes punched out.
    const uint32_t any = XCB_INPUT_MODIFIER_MASK_ANY;
    std::vector<std::pair<uint8_t, xcb_input_xi_passive_grab_device_cookie_t>> grabs;
    for (const uint16_t keyboard : m_keyboards) {
        for (const uint8_t xKey : keys) {
            grabs.emplace_back(xKey, xcb_input_xi_passive_grab_device(
                                         c, XCB_CURRENT_TIME, m_root, XCB_NONE, xKey, keyboard, 1, 1,
                                         XCB_INPUT_GRAB_TYPE_KEYCODE, XCB_INPUT_GRAB_MODE_22_SYNC,
                                         XCB_INPUT_GRAB_MODE_22_ASYNC, 0, &grabMask, &any));
        }
    }
    for (const auto& [xKey, punched] : holes) {
        m_holes[xKey] = punched;
        for (const uint16_t keyboard : m_keyboards)
            xcb_input_xi_passive_ungrab_device(c, m_root, xKey, keyboard, uint16_t(punched.size()),
                                               XCB_INPUT_GRAB_TYPE_KEYCODE, punched.data());
    }
    // Another client's XInput grab of the key: the key is not ours at all.
    std::set<uint8_t> taken;
    for (const auto& [xKey, cookie] : grabs) {
        XcbReply<xcb_input_xi_passive_grab_device_reply_t> reply(
            xcb_input_xi_passive_grab_device_reply(c, cookie, nullptr));
        if (reply && xcb_input_xi_passive_grab_device_modifiers_length(reply.get()) > 0)
            taken.insert(xKey);
    }
    std::map<uint8_t, std::vector<uint32_t>> dropped;
    for (const uint8_t xKey : taken) {
        refuse({xKey, anyModifier});
        m_holes.erase(xKey);
        dropped[xKey].push_back(anyModifier);
    }
    ungrab(dropped);
    // The probes' ungrabs may have cut into other taps' grabs of the keys.
    std::set<uint8_t> others;
    for (const uint8_t xKey : keys) {
        const auto next = m_grabCount.lower_bound({xKey, 0});
        const auto chord = m_chordHeld.lower_bound({xKey, 0});
        if (taken.count(xKey) ||
            (next != m_grabCount.end() && next->first.first == xKey && next->first.second != anyModifier) ||
            (chord != m_chordHeld.end() && chord->first == xKey))
            others.insert(xKey);
    }
    restore(others);
}

} // namespace quillon::platform::linux_
