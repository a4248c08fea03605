#pragma once

#include "linux/Ewmh.h"

#include <atomic>
#include <optional>

namespace quillon::platform::linux_ {

/// What places every window of the window list (the number of desktops, the
/// current one, the primary monitor), kept by events on one connection: read
/// once, and again only after the root announces a change of a desktop
/// property, or RandR (or a resize of the root) a change of the monitors. A
/// read on the main thread first handles the events already received, so it
/// sees every change announced before it; a read on another thread cannot,
/// and asks the server.
class X11Desktops {
public:
    /// What the owner of the connection must select on the root (the
    /// property changes, and the root's own configure notification that a
    /// server sends when a monitor is set or deleted). RandR's notifications
    /// are selected here.
    static constexpr uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

    /// Construct it before any handler that reads it on the same connection,
    /// so that such a handler runs with this one already told.
    X11Desktops(X11Connection& connection, Ewmh& ewmh);
    ~X11Desktops();
    X11Desktops(const X11Desktops&) = delete;
    X11Desktops& operator=(const X11Desktops&) = delete;

    Ewmh::Desktops desktops();
    QRect primaryMonitor() { return desktops().primaryMonitor; }

    /// How many times it asked the server (for tests: a read with nothing
    /// announced should ask none).
    int readCount() const { return m_reads; }

private:
    void handle(const xcb_generic_event_t* event);

    X11Connection& m_x;
    Ewmh& m_ewmh;
    int m_eventToken = 0;
    xcb_atom_t m_countAtom = XCB_ATOM_NONE;
    xcb_atom_t m_currentAtom = XCB_ATOM_NONE;
    /// RandR's first event; 0 without the extension.
    uint8_t m_randrEvent = 0;
    /// As last read on the main thread; none once a change was announced.
    std::optional<Ewmh::Desktops> m_known;
    std::atomic<int> m_reads{0};
};

} // namespace quillon::platform::linux_
