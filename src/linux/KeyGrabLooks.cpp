#include "linux/KeyGrabLooks.h"

#include "linux/X11Connection.h"

#include <cstdlib>
#include <utility>
#include <xcb/xcbext.h>
#include <xcb/xinput.h>

namespace quillon::platform::linux_ {

// An ungrab drops only this connection's own core grab, so one whose look
// another client refused removes nothing. A key typed while a look stands
// still activates it: the look holds the keyboard frozen (a synchronous
// grab), and the key thread replays the key to the focused window.
void KeyGrabLooks::ask(const std::set<Combo>& combos)
{
    bool any = false;
    for (const Combo& combo : combos) {
        if (!m_asking.insert(combo).second)
            continue;
        any = true;
        const auto cookie = xcb_grab_key_checked(m_c, 0, m_root, combo.second, combo.first,
                                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC);
        xcb_ungrab_key(m_c, combo.first, m_root, combo.second);
        m_checks.push_back({Check::Kind::look, cookie.sequence, combo});
    }
    if (!any)
        return;
    // A look has no reply: it is known through once a later reply is in.
    m_checks.push_back({Check::Kind::marker, xcb_get_input_focus(m_c).sequence, {}});
}

std::set<KeyGrabLooks::Combo> KeyGrabLooks::lookNow(const std::set<Combo>& combos)
{
    std::vector<std::pair<Combo, xcb_void_cookie_t>> looks;
    for (const Combo& combo : combos) {
        looks.emplace_back(combo, xcb_grab_key_checked(m_c, 0, m_root, combo.second, combo.first,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC));
        xcb_ungrab_key(m_c, combo.first, m_root, combo.second);
    }
    std::set<Combo> held;
    for (const auto& [combo, cookie] : looks) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(m_c, cookie));
        if (error)
            held.insert(combo);
    }
    return held;
}

void KeyGrabLooks::grabSent(unsigned int sequence, uint8_t key)
{
    m_checks.push_back({Check::Kind::grab, sequence, {key, 0}});
}

KeyGrabLooks::Read KeyGrabLooks::read()
{
    Read read;
    while (!m_checks.empty()) {
        const Check check = m_checks.front();
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (!xcb_poll_for_reply(m_c, check.sequence, &reply, &error))
            break;
        m_checks.pop_front();
        read.any = true;
        XcbReply<xcb_generic_error_t> failed(error);
        XcbReply<xcb_input_xi_passive_grab_device_reply_t> grab(
            check.kind == Check::Kind::grab ? static_cast<xcb_input_xi_passive_grab_device_reply_t*>(reply)
                                            : nullptr);
        if (check.kind != Check::Kind::grab)
            std::free(reply);
        if (check.kind == Check::Kind::look) {
            m_asking.erase(check.combo);
            read.answers.push_back({check.combo, failed != nullptr, false});
        } else if (grab) {
            // The sets another client's XInput grab holds.
            const xcb_input_grab_modifier_info_t* sets =
                xcb_input_xi_passive_grab_device_modifiers(grab.get());
            const int count = xcb_input_xi_passive_grab_device_modifiers_length(grab.get());
            for (int i = 0; i < count; ++i) {
                const uint16_t set = sets[i].modifiers == XCB_INPUT_MODIFIER_MASK_ANY
                                         ? KeyCombos::anyModifier
                                         : uint16_t(sets[i].modifiers);
                read.answers.push_back({{check.combo.first, set}, true, true});
            }
        }
    }
    return read;
}

void KeyGrabLooks::clear()
{
    m_checks.clear();
    m_asking.clear();
}

} // namespace quillon::platform::linux_
