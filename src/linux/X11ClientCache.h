#pragma once

#include "linux/Ewmh.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quillon::platform::linux_ {

/// What has been read of every client window, kept on one connection and
/// read again only where something changed: a window that joins the window
/// manager's lists is read once, and after that only when one of the
/// properties behind `fields` changes, or (with ClientInfo::Frame) when its
/// frame moves, is resized, restacked, mapped or unmapped. The lists are read
/// again when the root announces a change of either. Changes arrive as
/// events, handled on the main thread like every event of the connection; a
/// read there first handles those already received, so it sees every change
/// announced before it. A read on another thread cannot, and reads the lists
/// itself (its windows are as the events handled so far left them). Safe
/// from any thread.
class X11ClientCache {
public:
    /// What the cache selects on each client. A connection that selects
    /// more on a client must include these bits, since a selection replaces
    /// the connection's previous one on that window.
    static constexpr uint32_t clientMask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

    /// `rootMask`: what the owner of the connection selects on the root
    /// itself; the cache adds property changes (the lists), and with
    /// ClientInfo::Frame substructure notifications (the frames are the
    /// root's children). An owner that selects on the root later includes
    /// rootMask(). Construct it before the owner adds its own event handler,
    /// so the owner reacts to an event with the cache already told.
    X11ClientCache(X11Connection& connection, Ewmh& ewmh, unsigned fields, uint32_t rootMask = 0);
    ~X11ClientCache();
    X11ClientCache(const X11ClientCache&) = delete;
    X11ClientCache& operator=(const X11ClientCache&) = delete;

    /// One window as read; replaced, never changed, when read again.
    using Entry = std::shared_ptr<const ClientInfo>;
    /// A list as last read, shared until something in it changes: copying
    /// every window's strings on each read would cost more than the reading.
    using Snapshot = std::shared_ptr<const std::vector<Entry>>;

    /// The clients of _NET_CLIENT_LIST_STACKING, bottom to top; null when
    /// the window manager publishes no such list.
    Snapshot stacking();
    /// The clients of _NET_CLIENT_LIST, in mapping order.
    Snapshot clients();
    /// One window as last read; none when it is in neither list.
    std::optional<ClientInfo> client(xcb_window_t window);
    /// Before a read that must see a change another connection has already
    /// heard of: one round trip brings in every event the server sent before
    /// it. Reads without it see what this connection was told so far.
    void catchUpWithServer();

    /// What the cache selects on the root; an owner that changes its own
    /// selection there keeps these bits.
    uint32_t rootMask() const { return m_rootMask; }
    /// True when an event handled since the last read changed something the
    /// next read will see: a list, or a field of a window. An owner that
    /// reacts to changes asks after each event (its handler runs after the
    /// cache's).
    bool hasChanges() const;

    /// How many windows the cache read since it was made (for tests and
    /// benchmarks: a change of one window should read one).
    int readCount() const;
    /// How many times it read the lists (a read with nothing announced
    /// should read none).
    int listReadCount() const;

private:
    using Ids = std::optional<std::vector<xcb_window_t>>;
    /// Reads both lists, then every window that is new or marked, and
    /// renews the snapshots when anything differs. Called with m_lock held.
    void update(bool caughtUp);
    /// Hands out the events received so far; false where it cannot.
    bool catchUp();
    void handle(const xcb_generic_event_t* event);
    void markWindow(xcb_window_t window);
    void resolveFrames(std::vector<xcb_window_t> windows);
    Snapshot snapshotOf(const Ids& ids) const;

    X11Connection& m_x;
    Ewmh& m_ewmh;
    const unsigned m_fields;
    const uint32_t m_rootMask;
    int m_eventToken = 0;
    QSet<xcb_atom_t> m_watchedAtoms;
    xcb_atom_t m_stackingAtom = XCB_ATOM_NONE;
    xcb_atom_t m_mappingAtom = XCB_ATOM_NONE;
    mutable std::mutex m_lock;
    /// A list changed since it was last read (or was never read).
    bool m_listsChanged = true;
    Ids m_stackingIds;
    Ids m_mappingIds;
    Snapshot m_stacking;
    Snapshot m_mapping;
    QHash<xcb_window_t, Entry> m_infos;
    QSet<xcb_window_t> m_dirty;
    /// The root's child that holds each client (itself when not reparented).
    QHash<xcb_window_t, xcb_window_t> m_frameOf;
    QHash<xcb_window_t, xcb_window_t> m_clientOfFrame;
    /// Clients reparented since their frame was looked up.
    QSet<xcb_window_t> m_unframed;
    int m_reads = 0;
    int m_listReads = 0;
};

} // namespace quillon::platform::linux_
