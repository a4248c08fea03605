#include "linux/SyntheticDevices.h"

#include "linux/X11Connection.h"

#include <xcb/xinput.h>

namespace quillon::platform::linux_ {

bool SyntheticDevices::isSynthetic(xcb_connection_t* c, uint16_t deviceId)
{
    const auto known = m_known.find(deviceId);
    if (known != m_known.end())
        return known->second;
    // The server marks its XTest devices with a property nobody can remove.
    static const char name[] = "XTEST Device";
    XcbReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(sizeof name - 1), name), nullptr));
    const xcb_atom_t marker = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    XcbReply<xcb_input_xi_get_property_reply_t> property(
        marker == XCB_ATOM_NONE
            ? nullptr
            : xcb_input_xi_get_property_reply(
                  c, xcb_input_xi_get_property(c, deviceId, 0, marker, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
                  nullptr));
    const bool synthetic = property && property->type != XCB_ATOM_NONE;
    m_known[deviceId] = synthetic;
    return synthetic;
}

} // namespace quillon::platform::linux_
