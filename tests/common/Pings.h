#pragma once

// Round trips through the X server and through other programs' event queues,
// for desktop tests that go on only once another program has seen what the
// test did, and the windows to send them to. Include only from tests/desktop.

#include "common/Desktop.h"
#include "common/WindowPing.h"
#include "linux/X11Connection.h"

#include <QPoint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace quillon::testing {

/// A round trip on `x`: the server has handled every request sent on it
/// before, the input faked through XTest among them.
inline bool roundTrip(platform::linux_::X11Connection& x)
{
    platform::linux_::XcbReply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
    return reply != nullptr;
}

/// _NET_WM_PING on a connection of its own, and the windows to send it to.
class Pings {
public:
    Pings()
        : m_x(platform::linux_::X11Connection::open())
    {
        if (!m_x)
            return;
        m_protocols = m_x->atom("WM_PROTOCOLS");
        m_ping = m_x->atom("_NET_WM_PING");
        m_wmState = m_x->atom("WM_STATE");
        m_pid = m_x->atom("_NET_WM_PID");
        m_x->addEventHandler([this](const xcb_generic_event_t* event) {
            if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
                return;
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->type == m_protocols && message->data.data32[0] == m_ping)
                m_answers.insert(message->data.data32[1]);
        });
        // The answer goes to the root, for the window manager and whoever
        // else listens there: Qt 6.4 sends it with the root's structure
        // mask, other toolkits and later Qt with its substructure mask.
        m_x->selectEvents(m_x->root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
        roundTrip(*m_x);
    }

    platform::linux_::X11Connection& x() { return *m_x; }

    /// Sends the owner of `window` a ping and waits for its answer, which it
    /// gives once it has read every event that reached it before.
    bool answered(xcb_window_t window, int timeoutMs = patientMs)
    {
        if (!m_x || window == XCB_WINDOW_NONE)
            return false;
        // The serial tells our answers from the window manager's pings and
        // from those of other instances, which hear them too.
        static uint32_t serial = 0;
        const uint32_t ours = 0x7e5a0000u + ++serial;
        sendPing(m_x->get(), window, m_protocols, m_ping, ours);
        m_x->flush();
        return waitFor([&] { return m_answers.count(ours) > 0; }, timeoutMs);
    }

    /// Two pings, the second once the first is answered. A Qt program answers
    /// as it reads its events but hands the input among them (the pointer's
    /// moves and buttons) to its widgets only after the whole batch; the
    /// second answer comes after that. A GTK program answers as it reads its
    /// events too and handles them one by one later: for it this is pacing
    /// only, and what it did must be read from its output.
    bool handled(xcb_window_t window, int timeoutMs = patientMs)
    {
        return answered(window, timeoutMs) && answered(window, timeoutMs);
    }

    /// The window a program made that shows at `at` on the root: inside the
    /// window manager's frame the one with WM_STATE, an override-redirect
    /// window itself. None over the bare root.
    xcb_window_t clientAt(const QPoint& at)
    {
        if (!m_x)
            return XCB_WINDOW_NONE;
        xcb_connection_t* c = m_x->get();
        xcb_window_t window = childAt(m_x->root(), at);
        for (int depth = 0; window != XCB_WINDOW_NONE && depth < 6; ++depth) {
            platform::linux_::XcbReply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
            if (!attributes)
                return XCB_WINDOW_NONE;
            if ((depth == 0 && attributes->override_redirect) || hasProperty(window, m_wmState))
                return window;
            window = childAt(window, at);
        }
        return XCB_WINDOW_NONE;
    }

    /// The process that made `window`, by its _NET_WM_PID; 0 when unknown.
    qint64 processOf(xcb_window_t window)
    {
        if (!m_x || window == XCB_WINDOW_NONE)
            return 0;
        xcb_connection_t* c = m_x->get();
        platform::linux_::XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, m_pid, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) != 4)
            return 0;
        return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    }

    /// Waits until a window of the process `pid` shows at `at` and answers;
    /// that window, none when it does not come.
    xcb_window_t shownAt(const QPoint& at, qint64 pid)
    {
        xcb_window_t window = XCB_WINDOW_NONE;
        if (!waitFor([&] {
                window = clientAt(at);
                return window != XCB_WINDOW_NONE && processOf(window) == pid;
            }))
            return XCB_WINDOW_NONE;
        return answered(window) ? window : xcb_window_t(XCB_WINDOW_NONE);
    }

    /// A window of the process `pid`, shown or not: a top-level one or one
    /// in a window manager's frame. None when it has none.
    xcb_window_t windowOf(qint64 pid)
    {
        if (!m_x)
            return XCB_WINDOW_NONE;
        for (const xcb_window_t top : children(m_x->root())) {
            if (processOf(top) == pid)
                return top;
            for (const xcb_window_t inner : children(top)) {
                if (processOf(inner) == pid)
                    return inner;
            }
        }
        return XCB_WINDOW_NONE;
    }

private:
    xcb_window_t childAt(xcb_window_t parent, const QPoint& at)
    {
        xcb_connection_t* c = m_x->get();
        platform::linux_::XcbReply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, m_x->root(), parent, int16_t(at.x()), int16_t(at.y())), nullptr));
        return reply ? reply->child : xcb_window_t(XCB_WINDOW_NONE);
    }
    bool hasProperty(xcb_window_t window, xcb_atom_t property)
    {
        xcb_connection_t* c = m_x->get();
        platform::linux_::XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
        return reply && reply->type != XCB_ATOM_NONE;
    }
    std::vector<xcb_window_t> children(xcb_window_t window)
    {
        xcb_connection_t* c = m_x->get();
        platform::linux_::XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree)
            return {};
        const xcb_window_t* first = xcb_query_tree_children(tree.get());
        return {first, first + xcb_query_tree_children_length(tree.get())};
    }

    std::unique_ptr<platform::linux_::X11Connection> m_x;
    xcb_atom_t m_protocols = XCB_ATOM_NONE, m_ping = XCB_ATOM_NONE, m_wmState = XCB_ATOM_NONE,
               m_pid = XCB_ATOM_NONE;
    std::set<uint32_t> m_answers;
};

} // namespace quillon::testing
