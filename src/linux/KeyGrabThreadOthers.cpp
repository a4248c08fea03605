#include "linux/KeyGrabThread.h"

#include "linux/X11Connection.h"

#include <algorithm>
#include <cstdlib>
#include <xcb/xcbext.h>
#include <xcb/xinput.h>

namespace quillon::platform::linux_ {

// Window managers' bindings are core grabs, which never stand in the way of
// our XInput grabs: which one a press activates would be chance. A core grab
// of our own, given up in the request right after it, tells whether another
// client holds the combination. Asked again as the combination is wanted
// anew (a tap armed; a chord's letter another client held at the last look,
// as its lead arms it) and after its lead gave it back, so a program that
// took it after us gets it, and one that let it go gives it back to us. Its
// answer is read in the loop as it comes: the keyboard never waits for it
// (but for the look a lead's press makes before its answer, see
// `applyChords`). A key typed while a probe stands still activates it: the
// probe holds the keyboard frozen (a synchronous grab), and the loop replays
// the key to the focused window. An ungrab drops only this connection's own
// core grab, so one whose probe another client refused removes nothing.
void KeyGrabThread::askOthers(const std::set<Combo>& combos)
{
    bool any = false;
    for (const Combo& combo : combos) {
        // One look at a time: its answer serves every asker.
        if (!m_asking.insert(combo).second)
            continue;
        any = true;
        const auto cookie = xcb_grab_key_checked(conn(), 0, m_root, combo.second, combo.first,
                                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC);
        xcb_ungrab_key(conn(), combo.first, m_root, combo.second);
        expect({Check::Kind::probe, cookie.sequence, combo});
    }
    if (!any)
        return;
    // A probe has no reply: it is known through once a later reply is in.
    expect({Check::Kind::marker, xcb_get_input_focus(conn()).sequence, {}});
}

void KeyGrabThread::expect(Check check)
{
    m_checks.push_back(check);
}

bool KeyGrabThread::readChecks()
{
    bool read = false;
    while (!m_checks.empty()) {
        const Check check = m_checks.front();
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (!xcb_poll_for_reply(conn(), check.sequence, &reply, &error))
            break;
        m_checks.pop_front();
        read = true;
        XcbReply<xcb_generic_error_t> failed(error);
        XcbReply<xcb_input_xi_passive_grab_device_reply_t> grab(
            check.kind == Check::Kind::grab ? static_cast<xcb_input_xi_passive_grab_device_reply_t*>(reply)
                                            : nullptr);
        if (check.kind != Check::Kind::grab)
            std::free(reply);
        if (check.kind == Check::Kind::probe) {
            m_asking.erase(check.combo);
            heard(check.combo, failed != nullptr);
        } else if (grab) {
            // The sets another client's XInput grab holds.
            const xcb_input_grab_modifier_info_t* sets = xcb_input_xi_passive_grab_device_modifiers(grab.get());
            const int count = xcb_input_xi_passive_grab_device_modifiers_length(grab.get());
            for (int i = 0; i < count; ++i) {
                const uint16_t set = sets[i].modifiers == XCB_INPUT_MODIFIER_MASK_ANY ? anyModifier
                                                                                      : uint16_t(sets[i].modifiers);
                m_plan.refusedByServer(check.combo.first, set);
                heard({check.combo.first, set}, true);
            }
        }
    }
    if (read) {
        xcb_flush(conn());
        tellRefusals();
    }
    return read;
}

void KeyGrabThread::heard(const Combo& combo, bool othersHold)
{
    const bool chordWants =
        m_leaderCombos.count(combo) || m_arming.armed().count({combo.first, combo.second});
    if (m_plan.heard(combo, othersHold, chordWants))
        sync({combo.first});
}

std::set<KeyGrabThread::Combo> KeyGrabThread::probe(const std::set<Combo>& combos)
{
    std::vector<std::pair<Combo, xcb_void_cookie_t>> probes;
    for (const Combo& combo : combos) {
        probes.emplace_back(combo, xcb_grab_key_checked(conn(), 0, m_root, combo.second, combo.first,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC));
        xcb_ungrab_key(conn(), combo.first, m_root, combo.second);
    }
    std::set<Combo> held;
    for (const auto& [combo, cookie] : probes) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(conn(), cookie));
        if (error && !m_plan.isOwn(combo))
            held.insert(combo);
    }
    return held;
}

void KeyGrabThread::applyOwnGrabs(std::set<Combo> combos)
{
    std::vector<Combo> free;
    sync(m_plan.setOwnGrabs(std::move(combos), free));
    for (const Combo& combo : free)
        heard(combo, false);
}

// Only a key another client holds with some modifiers is asked set by set,
// for every set a tap of every modifier grabs. Waited for here, before the grab: an ungrab of a probe made
// after it was seen to cut into it. Others' XInput grabs never show in a core
// probe: the replies to our grabs name those sets.
void KeyGrabThread::probeAnyModifier(const std::set<uint8_t>& keys)
{
    if (keys.empty())
        return;
    std::set<Combo> whole;
    for (const uint8_t xKey : keys) {
        whole.insert({xKey, uint16_t(XCB_MOD_MASK_ANY)});
        m_plan.unsure(xKey);
    }
    std::set<Combo> each;
    for (const Combo& shared : probe(whole)) {
        for (const uint16_t set : m_plan.everySets())
            each.insert({shared.first, set});
    }
    for (const Combo& combo : probe(each))
        m_plan.hole(combo.first, combo.second);
}

void KeyGrabThread::tellRefusals()
{
    std::vector<Combo> refused = m_plan.takeNewRefusals();
    if (!refused.empty() && m_callbacks.onRefused)
        post([this, refused = std::move(refused)] { m_callbacks.onRefused(refused); });
    if (!m_plan.takeChanged())
        return;
    m_refusals.set(m_modifiers, m_plan.refusals(), m_plan.holes());
    if (m_callbacks.onRefusalsChanged)
        post([this] { m_callbacks.onRefusalsChanged(); });
}

bool KeyGrabThread::isRefused(uint16_t keyCode, EventFlags flags) const
{
    const auto xKey = KeyCodeMap::xKeyCode(keyCode);
    return xKey && m_refusals.isRefused(*xKey, flags);
}

} // namespace quillon::platform::linux_
