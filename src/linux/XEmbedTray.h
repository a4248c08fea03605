#pragma once

#include "linux/X11ClientCache.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace quillon::platform::linux_ {

class Ewmh;

/// The processes whose icons the XEmbed tray host of this screen embeds.
///
/// The owner of _NET_SYSTEM_TRAY_Sn is often a hidden window, and the icons
/// sit in a panel that is another window of the same client (trayer,
/// stalonetray, the GTK and Qt panels), some levels down. So every window of
/// the host's own client is walked, at any depth: the windows of the host's
/// X client or process that is the owner's, never the whole tree. An embedded
/// window of another client is an icon, mapped to its process by X-Resource,
/// or by _NET_WM_PID where the server cannot tell.
///
/// The walk runs again only when an event says the tray changed: an icon
/// docking or leaving (substructure changes of the host's windows), the
/// host gaining or losing a managed window, or the tray changing hands
/// (XFixes reports the selection's owner). Main thread.
class XEmbedTray {
public:
    XEmbedTray(X11Connection& connection, Ewmh& ewmh);

    /// The pids with an icon in the tray now, given the managed clients as
    /// the workspace last read them (their pids name the host's windows).
    /// While no host owns the tray, and for a while after another host took
    /// it over, the icons seen last still count: their apps dock again as
    /// soon as a host is back, and must not look like windowless apps
    /// meanwhile.
    std::vector<int32_t> iconPids(const std::vector<X11ClientCache::Entry>& clients);

    /// True for an event that may have added or removed an icon: one in a
    /// window of the host, where icons are embedded, or the tray changing
    /// hands. The next iconPids() reads the tray again; until then it
    /// answers what it found last.
    bool changedBy(const xcb_generic_event_t* event);

    /// Until when icons of a host that left still count, while another host
    /// has the tray; none when none are held, or no host has it (they are
    /// then held until one comes). The workspace looks again then.
    std::optional<std::chrono::steady_clock::time_point> heldUntil() const;

    /// How many times the tray was walked (for tests and benchmarks: nothing
    /// changed in the tray, nothing walked).
    int walkCount() const { return m_walks; }

    /// How long icons of the previous host still count after a new host took
    /// over the tray.
    static constexpr std::chrono::seconds handOverGrace{10};

private:
    /// The owner of the tray selection: as XFixes last reported it, or read
    /// when it may have changed (always, without XFixes).
    xcb_window_t trayOwner();
    /// The windows of the host: the owner's own client's, and those of
    /// clients of the same process, among the owner and the managed clients.
    std::vector<xcb_window_t> hostWindows(xcb_window_t owner,
                                          const std::vector<X11ClientCache::Entry>& clients) const;
    /// Walks down from the host's windows; returns the embedded windows of
    /// other clients and watches the host's windows for icons coming and going.
    std::vector<xcb_window_t> embeddedWindows(const std::vector<xcb_window_t>& host);

    X11Connection& m_x;
    Ewmh& m_ewmh;
    uint32_t m_idMask = 0;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    /// The type of XFixes' owner reports; 0 without XFixes.
    uint8_t m_ownerEvent = 0;
    /// The owner may have changed since it was read.
    bool m_ownerChanged = true;
    xcb_window_t m_owner = XCB_WINDOW_NONE;
    std::optional<int32_t> m_ownerPid;
    /// The host's windows as last walked, sorted.
    std::vector<xcb_window_t> m_host;
    /// Windows of the host whose substructure we watch.
    std::set<xcb_window_t> m_watched;
    std::vector<int32_t> m_lastIcons;
    /// Something changed since m_lastIcons was read.
    bool m_dirty = true;
    /// Icons of a host that left, counted until the grace passes.
    std::vector<int32_t> m_heldIcons;
    std::chrono::steady_clock::time_point m_holdUntil;
    int m_walks = 0;
};

} // namespace quillon::platform::linux_
