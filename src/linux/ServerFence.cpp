#include "linux/ServerFence.h"

#include <cstdlib>
#include <xcb/xcbext.h>

namespace quillon::platform::linux_ {

void ServerFence::send(xcb_connection_t* c)
{
    if (m_sequence)
        xcb_discard_reply(c, *m_sequence);
    // Any reply will do.
    m_sequence = xcb_get_input_focus(c).sequence;
}

bool ServerFence::returned(xcb_connection_t* c)
{
    if (!m_sequence)
        return false;
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!xcb_poll_for_reply(c, *m_sequence, &reply, &error))
        return false;
    std::free(reply);
    std::free(error);
    m_sequence.reset();
    return true;
}

} // namespace quillon::platform::linux_
