/*
 * Selects the keyboard extension's notices of new keyboards and map changes for the core keyboard,
 * and sorts incoming events into map changes, either by the core MappingNotify or by the
 * extension's event code and its subtype. Without the extension, or when the server turns down the
 * requested version, the watch keeps no extension code, and only core notices count.
 */
#include "linux/KeymapWatch.h"

#include "linux/X11Connection.h"

// xkb.h names a structure field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace quillon::platform::linux_ {

KeymapWatch KeymapWatch::start(xcb_connection_t* c)
{
    KeymapWatch watch;
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(c, &xcb_xkb_id);
    if (!xkb || !xkb->present)
        return watch;
    XcbReply<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(
        c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
    if (!use || !use->supported)
        return watch;
    // The same parts go in both the affect mask and the selection mask, so a change to any of the
    // listed parts is reported.
    const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    const uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                              XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                              XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                              XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    xcb_xkb_select_events_aux(c, XCB_XKB_ID_USE_CORE_KBD, events, 0, 0, mapParts, mapParts, &details);
    watch.m_xkbEvent = xkb->first_event;
    return watch;
}

bool KeymapWatch::changed(const xcb_generic_event_t* event) const
{
    // The top bit marks an event that another client sent; masking it off lets such notices count
    // as well.
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY)
        return reinterpret_cast<const xcb_mapping_notify_event_t*>(event)->request != XCB_MAPPING_POINTER;
    if (!m_xkbEvent || type != *m_xkbEvent)
        return false;
    // Every notice of the extension shares its one event code, told apart
    // by the byte after it.
    const uint8_t xkbType = reinterpret_cast<const xcb_xkb_map_notify_event_t*>(event)->xkbType;
    return xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY;
}

} // namespace quillon::platform::linux_
