#pragma once

#include "linux/X11Connection.h"

#include <functional>
#include <vector>
#include <xcb/xcb.h>

namespace quillon::platform::linux_ {

/// Sleeping on an X connection until the server or another thread has
/// something for its reader. A flush that has anything to write also reads
/// whatever the server sent meanwhile into xcb's queue, where the socket no
/// longer announces it: an event read that way while our grab holds the
/// keyboard frozen would wait for a poll that never wakes, and the keyboard
/// with it. So the reader flushes here, takes what xcb already holds, and
/// sleeps only when it holds nothing, with no xcb call between the last look
/// and the sleep.
class XcbIdle {
public:
    using Event = XcbReply<xcb_generic_event_t>;

    /// `wakeFd`: an eventfd other threads write to after they waited on the
    /// connection themselves (and may have queued events on it).
    XcbIdle(xcb_connection_t* c, int wakeFd)
        : m_c(c)
        , m_wakeFd(wakeFd)
    {
    }

    /// Flushes; then `replyRead` looks for a reply that is due (it may read
    /// the socket, so it comes before the queue is taken), and the events
    /// xcb holds are taken. Returns those events, or true in `replied` when
    /// `replyRead` found its reply, without sleeping; otherwise sleeps until
    /// the socket or the wake descriptor is readable, or `timeoutMs` passes
    /// (-1: no timeout), and returns nothing.
    std::vector<Event> flushAndSleep(int timeoutMs, const std::function<bool()>& replyRead, bool* replied);

    /// The events xcb has already read, without reading the socket.
    std::vector<Event> takeQueued();

private:
    xcb_connection_t* m_c;
    int m_wakeFd;
};

} // namespace quillon::platform::linux_
