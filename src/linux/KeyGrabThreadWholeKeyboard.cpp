#include "linux/KeyGrabThread.h"

#include "linux/X11Connection.h"
#include "platform/KeyFlags.h"

#include <linux/input-event-codes.h>
#include <xcb/xinput.h>

namespace quillon::platform::linux_ {

// The grab's replies are waited for on the thread, which reads what came
// meanwhile right after: the main thread never waits on the server.
void KeyGrabThread::grabKeyboard(std::function<void(bool taken)> done)
{
    m_wholeAsked = true;
    const uint64_t number = ++m_lastWholeOrder;
    m_grabAnswers[number] = std::move(done);
    queue({WholeOrder::Kind::grab, number, nullptr});
}

void KeyGrabThread::ungrabKeyboard()
{
    if (!m_wholeAsked)
        return;
    m_wholeAsked = false;
    m_grabAnswers.clear();
    queue({WholeOrder::Kind::ungrab, ++m_lastWholeOrder, nullptr});
}

void KeyGrabThread::afterServer(std::function<void()> done)
{
    if (!done)
        return;
    queue({WholeOrder::Kind::sync, 0, std::move(done)});
}

void KeyGrabThread::queue(WholeOrder order)
{
    if (m_orders.queue(order)) {
        wake();
        return;
    }
    // No thread reads the connection any more: nothing can be taken, and
    // nothing is left to wait for.
    if (order.kind == WholeOrder::Kind::grab) {
        post([this, number = order.number] {
            auto answer = m_grabAnswers.extract(number);
            if (answer && answer.mapped())
                answer.mapped()(false);
        });
    } else if (order.synced) {
        post(std::move(order.synced));
    }
}

void KeyGrabThread::runWholeOrders(std::deque<WholeOrder> orders)
{
    for (WholeOrder& order : orders) {
        switch (order.kind) {
        case WholeOrder::Kind::grab: {
            const bool taken = takeWholeKeyboard();
            post([this, number = order.number, taken] {
                auto answer = m_grabAnswers.extract(number);
                // A later grab or ungrab has its own say.
                if (answer && number == m_lastWholeOrder && answer.mapped())
                    answer.mapped()(taken);
            });
            break;
        }
        case WholeOrder::Kind::ungrab:
            dropWholeKeyboard();
            break;
        case WholeOrder::Kind::sync: {
            // Any reply will do: it comes once the server has handled every
            // request sent before it on this connection.
            XcbReply<xcb_get_input_focus_reply_t> focus(
                xcb_get_input_focus_reply(conn(), xcb_get_input_focus(conn()), nullptr));
            post(std::move(order.synced));
            break;
        }
        }
    }
}

bool KeyGrabThread::takeWholeKeyboard()
{
    if (m_whole)
        return true;
    const uint32_t mask = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE;
    std::vector<xcb_input_xi_grab_device_cookie_t> cookies;
    for (const uint16_t keyboard : m_keyboards)
        cookies.push_back(xcb_input_xi_grab_device(conn(), m_root, XCB_CURRENT_TIME, XCB_NONE, keyboard,
                                                   XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_MODE_22_ASYNC,
                                                   0, 1, &mask));
    bool all = !cookies.empty();
    for (const auto cookie : cookies) {
        XcbReply<xcb_input_xi_grab_device_reply_t> reply(
            xcb_input_xi_grab_device_reply(conn(), cookie, nullptr));
        all = all && reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    }
    m_whole = all;
    if (!all) {
        for (const uint16_t keyboard : m_keyboards)
            xcb_input_xi_ungrab_device(conn(), XCB_CURRENT_TIME, keyboard);
    } else {
        // Our active grab replaces those swallowed presses activated: no
        // keyboard is frozen for us, and those keys' releases, heard under
        // the active grab or after it, end nothing of ours.
        m_boards.endGrabs();
        updateHolding();
    }
    xcb_flush(conn());
    return all;
}

void KeyGrabThread::dropWholeKeyboard()
{
    if (m_whole.exchange(false)) {
        for (const uint16_t keyboard : m_keyboards)
            xcb_input_xi_ungrab_device(conn(), XCB_CURRENT_TIME, keyboard);
        xcb_flush(conn());
    }
}

void KeyGrabThread::releaseWholeKeyboard()
{
    dropWholeKeyboard();
    post([this] {
        if (m_callbacks.onKeyboardFreed)
            m_callbacks.onKeyboardFreed();
    });
}

// Under the active grab nothing is frozen and nothing can be replayed: the
// press has gone nowhere, and the main thread only hears of it. The one way
// out is decided here, so a hung main thread never keeps the keyboard.
void KeyGrabThread::heldPress(const xcb_generic_event_t* generic)
{
    const auto* event = reinterpret_cast<const xcb_input_key_press_event_t*>(generic);
    const uint8_t xKey = event->detail <= 255 ? uint8_t(event->detail) : 0;
    const auto virtualKey = xKey ? KeyCodeMap::virtualKey(xKey) : std::nullopt;
    if (!virtualKey)
        return;
    const uint16_t mods = uint16_t(event->mods.effective);
    // The raw stream may not have caught up with the modifiers yet; the
    // press's own state has them.
    EventFlags flags = m_stream.flags();
    if (mods & XCB_MOD_MASK_SHIFT)
        flags |= KeyFlags::shift;
    if (mods & XCB_MOD_MASK_CONTROL)
        flags |= KeyFlags::control;
    if (mods & XCB_MOD_MASK_1)
        flags |= KeyFlags::option;
    if (mods & XCB_MOD_MASK_4)
        flags |= KeyFlags::command;
    KeyEvent press{KeyEvent::Type::keyDown, *virtualKey, flags,
                   (event->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT) != 0};
    press.time = event->time;
    press.fromSyntheticDevice = isSyntheticDevice(event->sourceid);
    m_stream.stamp(press);
    static const std::optional<uint16_t> escapeKey = KeyCodeMap::virtualKeyOfEvdev(KEY_ESC);
    const bool controlAlt = (mods & XCB_MOD_MASK_CONTROL) && (mods & XCB_MOD_MASK_1);
    if (*virtualKey == escapeKey && controlAlt)
        releaseWholeKeyboard();
    post([this, press] {
        if (m_callbacks.onHeldPress)
            m_callbacks.onHeldPress(press);
    });
}

} // namespace quillon::platform::linux_
