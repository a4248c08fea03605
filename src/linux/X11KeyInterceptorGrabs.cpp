#include "linux/X11KeyInterceptor.h"

#include "linux/KeyGrabMasks.h"
#include "linux/X11Connection.h"
#include "support/Log.h"

#include <QString>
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

void X11KeyInterceptor::grab(const std::map<uint8_t, std::vector<uint32_t>>& combos)
{
    if (combos.empty())
        return;
    xcb_connection_t* c = m_thread->connection();
    const xcb_window_t root = m_thread->root();
    // All requests first, then the replies: one round trip for every key.
    // Each master keyboard is grabbed by its own id: the server does not
    // replay presses that a grab for all master devices caught.
    std::vector<std::pair<uint8_t, xcb_input_xi_passive_grab_device_cookie_t>> cookies;
    for (const uint16_t keyboard : m_thread->masterKeyboards()) {
        for (const auto& [xKey, sets] : combos) {
            cookies.emplace_back(xKey, xcb_input_xi_passive_grab_device(
                                           c, XCB_CURRENT_TIME, root, XCB_NONE, xKey, keyboard,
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
                                xcb_grab_key_checked(c, 0, root, uint16_t(set), xKey, XCB_GRAB_MODE_ASYNC,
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
    xcb_flush(c);
    // Waiting for the replies may have queued events the thread must see.
    m_thread->wake();
}

// A probe goes in the request right after it, before its answer is read. A
// key typed while a probe stands still activates it: the probe holds the
// keyboard frozen (a synchronous grab), and the key thread replays the key to
// the focused window. An ungrab drops only this connection's own core grab,
// so one whose probe another client refused removes nothing.
void X11KeyInterceptor::giveUpProbe(uint8_t xKey, uint16_t modifiers)
{
    xcb_ungrab_key(m_thread->connection(), xKey, m_thread->root(), modifiers);
}

void X11KeyInterceptor::refuse(const Combo& combo)
{
    m_refused.insert(combo);
    report(combo);
}

void X11KeyInterceptor::report(const Combo& combo)
{
    if (m_reported.insert(combo).second) {
        Log::debug([&] {
            return QStringLiteral(
                       "KeyInterceptor: key %1 with modifiers 0x%2 is grabbed by another program; it "
                       "stays with that program")
                .arg(combo.first)
                .arg(combo.second, 0, 16);
        });
    }
}

void X11KeyInterceptor::ungrab(const std::map<uint8_t, std::vector<uint32_t>>& combos)
{
    if (combos.empty())
        return;
    xcb_connection_t* c = m_thread->connection();
    const std::set<Combo>& chords = m_thread->chordCombos();
    for (const uint16_t keyboard : m_thread->masterKeyboards()) {
        for (const auto& [xKey, all] : combos) {
            // What a chord holds now stays: the key thread gives it back.
            std::vector<uint32_t> sets;
            for (const uint32_t set : all) {
                if (!chords.count({xKey, uint16_t(set)}))
                    sets.push_back(set);
            }
            if (sets.empty())
                continue;
            const std::vector<uint32_t> x = xSets(sets);
            xcb_input_xi_passive_ungrab_device(c, m_thread->root(), xKey, keyboard, uint16_t(x.size()),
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
void X11KeyInterceptor::restore(const std::set<uint8_t>& keys)
{
    xcb_connection_t* c = m_thread->connection();
    bool sent = false;
    for (const uint8_t xKey : keys) {
        std::vector<uint32_t> sets;
        for (auto it = m_grabCount.lower_bound({xKey, 0}); it != m_grabCount.end() && it->first.first == xKey;
             ++it) {
            if (!m_refused.count(it->first))
                sets.push_back(it->first.second);
        }
        const std::set<Combo>& chords = m_thread->chordCombos();
        for (auto it = chords.lower_bound({xKey, 0}); it != chords.end() && it->first == xKey; ++it) {
            if (std::find(sets.begin(), sets.end(), it->second) == sets.end())
                sets.push_back(it->second);
        }
        if (sets.empty())
            continue;
        sent = true;
        const std::vector<uint32_t> x = xSets(sets);
        const auto holes = m_holes.find(xKey);
        for (const uint16_t keyboard : m_thread->masterKeyboards()) {
            xcb_discard_reply(
                c, xcb_input_xi_passive_grab_device(c, XCB_CURRENT_TIME, m_thread->root(), XCB_NONE, xKey,
                                                    keyboard, uint16_t(x.size()), 1,
                                                    XCB_INPUT_GRAB_TYPE_KEYCODE, XCB_INPUT_GRAB_MODE_22_SYNC,
                                                    XCB_INPUT_GRAB_MODE_22_ASYNC, 0, &grabMask, x.data())
                       .sequence);
            if (holes != m_holes.end())
                xcb_input_xi_passive_ungrab_device(c, m_thread->root(), xKey, keyboard,
                                                   uint16_t(holes->second.size()),
                                                   XCB_INPUT_GRAB_TYPE_KEYCODE, holes->second.data());
        }
    }
    if (sent) {
        xcb_flush(c);
        m_thread->wake();
    }
}

void X11KeyInterceptor::grabAnyModifier(const std::vector<uint8_t>& keys)
{
    if (keys.empty())
        return;
    xcb_connection_t* c = m_thread->connection();
    const xcb_window_t root = m_thread->root();
    // A window manager's bindings are core grabs, which never stand in the
    // way of ours: which one a press activates would be chance. A core grab
    // of our own, given up at once, tells whether another client holds the
    // key with some modifiers; only then is each set a tap may mean asked on
    // its own. The probes and their ungrabs come before our grab: an ungrab
    // of a probe made after it was seen to cut into it.
    std::vector<std::pair<uint8_t, xcb_void_cookie_t>> probes;
    for (const uint8_t xKey : keys) {
        probes.emplace_back(xKey, xcb_grab_key_checked(c, 0, root, XCB_MOD_MASK_ANY, xKey,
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
            sets.merge(xModifierSets(combination));
    }
    std::vector<std::pair<Combo, xcb_void_cookie_t>> setProbes;
    for (const uint8_t xKey : shared) {
        for (const uint16_t set : sets) {
            setProbes.emplace_back(
                Combo{xKey, set},
                xcb_grab_key_checked(c, 0, root, set, xKey, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC));
            giveUpProbe(xKey, set);
        }
    }
    std::map<uint8_t, std::vector<uint32_t>> holes;
    for (const auto& [combo, cookie] : setProbes) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        if (!error)
            continue;
        holes[combo.first].push_back(combo.second);
        report(combo);
    }
    // Then our grabs, one per key and keyboard, with the holes punched out.
    const uint32_t any = XCB_INPUT_MODIFIER_MASK_ANY;
    std::vector<std::pair<uint8_t, xcb_input_xi_passive_grab_device_cookie_t>> grabs;
    for (const uint16_t keyboard : m_thread->masterKeyboards()) {
        for (const uint8_t xKey : keys) {
            grabs.emplace_back(xKey, xcb_input_xi_passive_grab_device(
                                         c, XCB_CURRENT_TIME, root, XCB_NONE, xKey, keyboard, 1, 1,
                                         XCB_INPUT_GRAB_TYPE_KEYCODE, XCB_INPUT_GRAB_MODE_22_SYNC,
                                         XCB_INPUT_GRAB_MODE_22_ASYNC, 0, &grabMask, &any));
        }
    }
    for (const auto& [xKey, punched] : holes) {
        m_holes[xKey] = punched;
        for (const uint16_t keyboard : m_thread->masterKeyboards())
            xcb_input_xi_passive_ungrab_device(c, root, xKey, keyboard, uint16_t(punched.size()),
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
        const auto chord = m_thread->chordCombos().lower_bound({xKey, 0});
        if (taken.count(xKey) ||
            (next != m_grabCount.end() && next->first.first == xKey && next->first.second != anyModifier) ||
            (chord != m_thread->chordCombos().end() && chord->first == xKey))
            others.insert(xKey);
    }
    restore(others);
    xcb_flush(c);
    // Waiting for the replies may have queued events the thread must see.
    m_thread->wake();
}

} // namespace quillon::platform::linux_
