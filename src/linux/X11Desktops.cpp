#include "linux/X11Desktops.h"

#include <xcb/randr.h>

namespace quillon::platform::linux_ {

X11Desktops::X11Desktops(X11Connection& connection, Ewmh& ewmh)
    : m_x(connection)
    , m_ewmh(ewmh)
{
    m_x.internAtoms({"_NET_NUMBER_OF_DESKTOPS", "_NET_CURRENT_DESKTOP"});
    m_countAtom = m_x.atom("_NET_NUMBER_OF_DESKTOPS");
    m_currentAtom = m_x.atom("_NET_CURRENT_DESKTOP");
    xcb_connection_t* c = m_x.get();
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (randr && randr->present) {
        // The server tells a client of RandR's changes only once it has said
        // which version it speaks.
        XcbReply<xcb_randr_query_version_reply_t> version(
            xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
        if (version) {
            m_randrEvent = randr->first_event;
            xcb_randr_select_input(c, m_x.root(),
                                   XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                       XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
            m_x.flush();
        }
    }
    m_eventToken = m_x.addEventHandler([this](const xcb_generic_event_t* event) { handle(event); });
}

X11Desktops::~X11Desktops()
{
    m_x.removeEventHandler(m_eventToken);
}

void X11Desktops::handle(const xcb_generic_event_t* event)
{
    const uint8_t type = event->response_type & 0x7f;
    switch (type) {
    case XCB_PROPERTY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (e->window == m_x.root() && (e->atom == m_countAtom || e->atom == m_currentAtom))
            m_known.reset();
        break;
    }
    case XCB_CONFIGURE_NOTIFY:
        // A monitor set or deleted, or the screen resized.
        if (reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == m_x.root())
            m_known.reset();
        break;
    default:
        if (m_randrEvent && (type == m_randrEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                             type == m_randrEvent + XCB_RANDR_NOTIFY))
            m_known.reset();
        break;
    }
}

// Only the main thread keeps what it read: a read elsewhere may cross an
// event the main thread has not handled yet, and would keep a stale answer.
Ewmh::Desktops X11Desktops::desktops()
{
    const bool caughtUp = m_x.catchUp();
    if (caughtUp && m_known)
        return *m_known;
    ++m_reads;
    Ewmh::Desktops read = m_ewmh.desktops();
    if (caughtUp)
        m_known = read;
    return read;
}

} // namespace quillon::platform::linux_
