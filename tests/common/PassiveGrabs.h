#pragma once

#include "linux/X11Connection.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>
#include <xcb/xinput.h>

namespace quillon::testing {

/// The passive key grabs on the root as another client meets them: a passive
/// XInput grab of a key fails for each modifier set some other client holds
/// it with, as a window manager's grab of a key quillon holds does. Asked by
/// a grab of the sets given up in the very next request, sent together, so
/// the server takes both before anyone else's request (no other client's
/// grab of the key meets ours in between, no key typed lands on it).
class PassiveGrabs {
public:
    PassiveGrabs()
        : m_x(platform::linux_::X11Connection::open())
    {
        xcb_connection_t* c = m_x->get();
        std::free(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    }

    /// How many of these X modifier sets another client holds the key with.
    int held(uint8_t key, const std::vector<uint32_t>& sets)
    {
        xcb_connection_t* c = m_x->get();
        const uint32_t mask = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS;
        const auto cookie = xcb_input_xi_passive_grab_device(
            c, XCB_CURRENT_TIME, m_x->root(), XCB_NONE, key, XCB_INPUT_DEVICE_ALL_MASTER,
            uint16_t(sets.size()), 1, XCB_INPUT_GRAB_TYPE_KEYCODE, XCB_INPUT_GRAB_MODE_22_ASYNC,
            XCB_INPUT_GRAB_MODE_22_ASYNC, 0, &mask, sets.data());
        // Drops only this connection's own grabs: the sets it got.
        xcb_input_xi_passive_ungrab_device(c, m_x->root(), key, XCB_INPUT_DEVICE_ALL_MASTER,
                                           uint16_t(sets.size()), XCB_INPUT_GRAB_TYPE_KEYCODE, sets.data());
        platform::linux_::XcbReply<xcb_input_xi_passive_grab_device_reply_t> reply(
            xcb_input_xi_passive_grab_device_reply(c, cookie, nullptr));
        return reply ? xcb_input_xi_passive_grab_device_modifiers_length(reply.get()) : -1;
    }
    /// Whether another client holds the key with this modifier set.
    bool holds(uint8_t key, uint32_t set = 0) { return held(key, {set}) == 1; }
    /// How many of the key's 256 modifier sets another client holds.
    int heldSets(uint8_t key)
    {
        std::vector<uint32_t> every;
        for (uint32_t set = 0; set < 256; ++set)
            every.push_back(set);
        return held(key, every);
    }
    /// Whether another client holds the key with AnyModifier or any one set.
    bool holdsAny(uint8_t key) { return held(key, {XCB_INPUT_MODIFIER_MASK_ANY}) > 0 || heldSets(key) > 0; }

private:
    std::unique_ptr<platform::linux_::X11Connection> m_x;
};

} // namespace quillon::testing
