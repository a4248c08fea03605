#pragma once

#include <cstdint>
#include <optional>
#include <xcb/xcb.h>

namespace quillon::platform::linux_ {

/// Tells when the server's keyboard maps change: the key symbols, the key
/// types or actions, the modifier map, or a whole new keymap (setxkbmap, a
/// desktop applying its layout options after its autostart programs are up).
///
/// The server sends the core MappingNotify only to clients that never used
/// the keyboard extension; one that did (reading the key names through
/// xkbcommon does) hears nothing of a new keymap, and of other changes only
/// what it selected. So the extension's notices are selected here, on the
/// connection given, and the core notice still counts for a server without
/// the extension.
class KeymapWatch {
public:
    /// Selects the extension's notices on `c` (one request, no reply
    /// awaited); a watch of core notices alone where the server has no
    /// keyboard extension.
    static KeymapWatch start(xcb_connection_t* c);

    /// Whether the event says a keyboard map changed (a pointer mapping
    /// does not count).
    bool changed(const xcb_generic_event_t* event) const;

private:
    std::optional<uint8_t> m_xkbEvent;
};

} // namespace quillon::platform::linux_
