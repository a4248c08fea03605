#pragma once

// A round trip through another program's event queue, for desktop tests.

#include "common/Desktop.h"
#include "linux/X11Connection.h"

#include <cstring>

namespace quillon::testing {

/// Sends `window`'s owner a _NET_WM_PING carrying `serial`, unflushed. No
/// event mask: the message goes to the client that made the window, and its
/// answer to the root.
inline void sendPing(xcb_connection_t* c, xcb_window_t window, xcb_atom_t protocols, xcb_atom_t ping,
                     uint32_t serial)
{
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof(message));
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols;
    message.data.data32[0] = ping;
    message.data.data32[1] = serial;
    message.data.data32[2] = window;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
}

/// Sends the window's owner a _NET_WM_PING and waits for its answer, which
/// it gives once it has handled every event that reached it before. A Qt
/// program asks the window manager to activate a window shown before it was
/// mapped only when it hears of the map: once it answers, that request is at
/// the server, ahead of anything the test sends afterwards.
inline bool answersPing(xcb_window_t window, int timeoutMs = patientMs)
{
    using platform::linux_::X11Connection;
    bool answered = false;
    const auto x = X11Connection::open();
    if (!x)
        return false;
    // The answer goes to the root, for the window manager and whoever else
    // listens there: Qt sends it to those who select the root's structure
    // events (other toolkits its substructure's), so both are selected. The
    // serial tells ours from the window manager's pings.
    static uint32_t serial = 0;
    const uint32_t ours = 0x7e570000u + ++serial;
    const xcb_atom_t protocols = x->atom("WM_PROTOCOLS");
    const xcb_atom_t ping = x->atom("_NET_WM_PING");
    x->addEventHandler([&](const xcb_generic_event_t* event) {
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return;
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        answered = answered || (message->type == protocols && message->data.data32[0] == ping &&
                                message->data.data32[1] == ours && message->data.data32[2] == window);
    });
    x->selectEvents(x->root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);

    sendPing(x->get(), window, protocols, ping, ours);
    x->flush();
    return waitFor([&] { return answered; }, timeoutMs);
}

} // namespace quillon::testing
