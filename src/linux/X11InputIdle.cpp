#include "linux/X11InputIdle.h"

#include "linux/X11Connection.h"
#include "linux/X11KeyEvents.h"
#include "platform/Platform.h"

#include <algorithm>
#include <chrono>
#include <xcb/screensaver.h>

namespace quillon::platform::linux_ {

X11InputIdle::X11InputIdle(X11KeyEvents& keys)
    : m_keys(keys)
{
}

X11InputIdle::~X11InputIdle()
{
    listen(false);
}

// One round trip, asked at a break decision only.
double X11InputIdle::secondsSinceInput()
{
    if (!m_x || !m_x->isAlive())
        m_x = X11Connection::open();
    if (!m_x)
        return 0;
    xcb_connection_t* c = m_x->get();
    XcbReply<xcb_screensaver_query_info_reply_t> info(
        xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, m_x->root()), nullptr));
    return info ? info->ms_since_user_input / 1000.0 : 0;
}

double X11InputIdle::secondsSinceKeyDown()
{
    if (!m_listener)
        return 0;
    double last = m_since;
    // The key thread's clock is the monotonic one the platform clock reads.
    if (const auto down = m_keys.lastKeyDown())
        last = std::max(last, std::chrono::duration<double>(down->time_since_epoch()).count());
    return std::max(0.0, platform().clock().uptime() - last);
}

void X11InputIdle::listen(bool on)
{
    if (on && !m_listener) {
        if (!hasPlatform())
            return;
        m_since = platform().clock().uptime();
        m_listener = m_keys.addListener([](const KeyEvent&) {}, KeyInterest::nothing());
    } else if (!on && m_listener) {
        m_keys.removeListener(*m_listener);
        m_listener.reset();
    }
}

} // namespace quillon::platform::linux_
