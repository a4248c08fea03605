#include "linux/WholeKeyboardGrab.h"

#include "linux/X11Connection.h"

#include <xcb/xinput.h>

namespace quillon::platform::linux_ {

WholeKeyboardGrab::WholeKeyboardGrab(xcb_connection_t* c, xcb_window_t root,
                                     const std::vector<uint16_t>& keyboards, Thread thread)
    : m_c(c)
    , m_root(root)
    , m_keyboards(keyboards)
    , m_thread(std::move(thread))
{
}

// The grab's replies are waited for on the key thread, which reads what came
// meanwhile right after: the main thread never waits on the server.
void WholeKeyboardGrab::grab(std::function<void(bool taken)> done)
{
    m_asked = true;
    const uint64_t number = ++m_lastOrder;
    m_answers[number] = std::move(done);
    queue({WholeOrder::Kind::grab, number, nullptr});
}

void WholeKeyboardGrab::ungrab()
{
    if (!m_asked)
        return;
    m_asked = false;
    m_answers.clear();
    queue({WholeOrder::Kind::ungrab, ++m_lastOrder, nullptr});
}

void WholeKeyboardGrab::afterServer(std::function<void()> done)
{
    if (!done)
        return;
    queue({WholeOrder::Kind::sync, 0, std::move(done)});
}

void WholeKeyboardGrab::queue(WholeOrder order)
{
    if (m_thread.queue(order))
        return;
    // No thread reads the connection any more: nothing can be taken, and
    // nothing is left to wait for.
    if (order.kind == WholeOrder::Kind::grab) {
        m_thread.post([this, number = order.number] {
            auto answer = m_answers.extract(number);
            if (answer && answer.mapped())
                answer.mapped()(false);
        });
    } else if (order.synced) {
        m_thread.post(std::move(order.synced));
    }
}

void WholeKeyboardGrab::run(std::deque<WholeOrder> orders)
{
    for (WholeOrder& order : orders) {
        switch (order.kind) {
        case WholeOrder::Kind::grab: {
            const bool taken = take();
            m_thread.post([this, number = order.number, taken] {
                auto answer = m_answers.extract(number);
                // A later grab or ungrab has its own say.
                if (answer && number == m_lastOrder && answer.mapped())
                    answer.mapped()(taken);
            });
            break;
        }
        case WholeOrder::Kind::ungrab:
            drop();
            break;
        case WholeOrder::Kind::sync: {
            // Any reply will do: it comes once the server has handled every
            // request sent before it on this connection.
            XcbReply<xcb_get_input_focus_reply_t> focus(
                xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
            m_thread.post(std::move(order.synced));
            break;
        }
        }
    }
}

bool WholeKeyboardGrab::take()
{
    if (m_held)
        return true;
    const uint32_t mask = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE;
    std::vector<xcb_input_xi_grab_device_cookie_t> cookies;
    for (const uint16_t keyboard : m_keyboards)
        cookies.push_back(xcb_input_xi_grab_device(m_c, m_root, XCB_CURRENT_TIME, XCB_NONE, keyboard,
                                                   XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_MODE_22_ASYNC,
                                                   0, 1, &mask));
    bool all = !cookies.empty();
    for (const auto cookie : cookies) {
        XcbReply<xcb_input_xi_grab_device_reply_t> reply(
            xcb_input_xi_grab_device_reply(m_c, cookie, nullptr));
        all = all && reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    }
    m_held = all;
    if (!all) {
        for (const uint16_t keyboard : m_keyboards)
            xcb_input_xi_ungrab_device(m_c, XCB_CURRENT_TIME, keyboard);
    } else {
        // Our active grab replaces those swallowed presses activated: no
        // keyboard is frozen for us, and those keys' releases, heard under
        // the active grab or after it, end nothing of ours.
        m_thread.grabsReplaced();
    }
    xcb_flush(m_c);
    return all;
}

void WholeKeyboardGrab::drop()
{
    if (m_held.exchange(false)) {
        for (const uint16_t keyboard : m_keyboards)
            xcb_input_xi_ungrab_device(m_c, XCB_CURRENT_TIME, keyboard);
        xcb_flush(m_c);
    }
}

} // namespace quillon::platform::linux_
