#include "linux/XcbIdle.h"

#include <cstdint>
#include <poll.h>
#include <unistd.h>

namespace quillon::platform::linux_ {

std::vector<XcbIdle::Event> XcbIdle::takeQueued()
{
    std::vector<Event> events;
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(m_c))
        events.emplace_back(event);
    return events;
}

std::vector<XcbIdle::Event> XcbIdle::flushAndSleep(int timeoutMs, const std::function<bool()>& replyRead,
                                                   bool* replied)
{
    *replied = false;
    xcb_flush(m_c);
    if (replyRead && replyRead()) {
        *replied = true;
        return {};
    }
    std::vector<Event> queued = takeQueued();
    if (!queued.empty())
        return queued;
    // Nothing read is left in xcb's hands: from here to the sleep, no xcb
    // call may read the socket.
    pollfd fds[2] = {{xcb_get_file_descriptor(m_c), POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) > 0 && (fds[1].revents & POLLIN)) {
        uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read(m_wakeFd, &count, sizeof count);
    }
    return {};
}

} // namespace quillon::platform::linux_
