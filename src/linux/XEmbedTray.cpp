#include "linux/XEmbedTray.h"

#include "linux/Ewmh.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <xcb/xfixes.h>

#include <algorithm>
#include <utility>

namespace quillon::platform::linux_ {

namespace {

// Bounds on the walk, against a host (or a hostile client) with a very deep
// or wide tree: trays nest icons a handful of levels down.
constexpr int maxDepth = 16;
constexpr std::size_t maxWindows = 4096;

void addOnce(std::vector<int32_t>& pids, int32_t pid)
{
    if (std::find(pids.begin(), pids.end(), pid) == pids.end())
        pids.push_back(pid);
}

bool processRuns(int32_t pid)
{
    return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

} // namespace

XEmbedTray::XEmbedTray(X11Connection& connection, Ewmh& ewmh)
    : m_x(connection)
    , m_ewmh(ewmh)
    , m_idMask(xcb_get_setup(connection.get())->resource_id_mask)
{
    const QByteArray selection = "_NET_SYSTEM_TRAY_S" + QByteArray::number(m_x.screenNumber());
    m_selection = m_x.atom(selection.constData());
    // Selected before the owner is first read: a change after it is reported.
    m_ownerEvent = m_x.selectSelectionEvents(m_x.root(), m_selection,
                                             XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                 XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                 XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
}

xcb_window_t XEmbedTray::trayOwner()
{
    if (m_ownerEvent && !std::exchange(m_ownerChanged, false))
        return m_owner;
    auto cookie = xcb_get_selection_owner(m_x.get(), m_selection);
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(m_x.get(), cookie, nullptr));
    return owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
}

std::optional<std::chrono::steady_clock::time_point> XEmbedTray::heldUntil() const
{
    // Without a host they are held until one comes, which is an event.
    if (m_heldIcons.empty() || m_owner == XCB_WINDOW_NONE)
        return std::nullopt;
    return m_holdUntil;
}

std::vector<int32_t> XEmbedTray::iconPids(const std::vector<X11ClientCache::Entry>& clients)
{
    const xcb_window_t owner = trayOwner();
    const auto now = std::chrono::steady_clock::now();
    if (owner != m_owner) {
        // The host quit or was replaced: its icons are held until their apps
        // had time to dock with the next one.
        for (const int32_t pid : m_lastIcons)
            addOnce(m_heldIcons, pid);
        m_lastIcons.clear();
        m_watched.clear();
        m_host.clear();
        m_owner = owner;
        m_ownerPid.reset();
        if (owner != XCB_WINDOW_NONE)
            m_ownerPid = m_ewmh.client(owner, ClientInfo::Pid).pid;
        m_holdUntil = now + handOverGrace;
        m_dirty = true;
    }
    // Every window of the host is watched, so nothing docks unheard: the
    // walk runs again only after an event said something changed, or when
    // the host gained or lost a window of its own.
    std::vector<xcb_window_t> host;
    if (owner != XCB_WINDOW_NONE) {
        host = hostWindows(owner, clients);
        if (host != m_host)
            m_dirty = true;
    }
    if (owner != XCB_WINDOW_NONE && std::exchange(m_dirty, false)) {
        ++m_walks;
        m_host = host;
        const std::vector<xcb_window_t> icons = embeddedWindows(host);
        m_lastIcons.clear();
        const auto infos = icons.empty() ? std::vector<ClientInfo>{} : m_ewmh.clients(icons, ClientInfo::Pid);
        for (const ClientInfo& icon : infos) {
            if (icon.pid && icon.pid != m_ownerPid)
                addOnce(m_lastIcons, *icon.pid);
        }
    }
    // Without a host nothing can dock, so what was held stays held.
    if (owner != XCB_WINDOW_NONE && now >= m_holdUntil)
        m_heldIcons.clear();
    std::erase_if(m_heldIcons, [](int32_t pid) { return !processRuns(pid); });
    std::vector<int32_t> result = m_lastIcons;
    for (const int32_t pid : m_heldIcons)
        addOnce(result, pid);
    return result;
}

std::vector<xcb_window_t> XEmbedTray::hostWindows(xcb_window_t owner,
                                                  const std::vector<X11ClientCache::Entry>& clients) const
{
    std::vector<xcb_window_t> host{owner};
    for (const X11ClientCache::Entry& client : clients) {
        const bool sameClient = (client->window & ~m_idMask) == (owner & ~m_idMask);
        const bool sameProcess = m_ownerPid && client->pid == m_ownerPid;
        if (client->window != owner && (sameClient || sameProcess))
            host.push_back(client->window);
    }
    std::sort(host.begin(), host.end());
    return host;
}

std::vector<xcb_window_t> XEmbedTray::embeddedWindows(const std::vector<xcb_window_t>& host)
{
    std::set<uint32_t> hostClients;
    for (const xcb_window_t window : host)
        hostClients.insert(window & ~m_idMask);
    std::set<xcb_window_t> watched;
    std::vector<xcb_window_t> icons;
    std::vector<xcb_window_t> level = host;
    std::size_t seen = level.size();
    for (int depth = 0; depth < maxDepth && !level.empty(); ++depth) {
        for (const xcb_window_t window : level) {
            watched.insert(window);
            // Our mask on a window of the host: icons docking and leaving,
            // and what the workspace's client cache selects on it when it is
            // a client too. Set again on every walk: the cache sets its own
            // on a window that just became a client.
            m_x.selectEvents(window, X11ClientCache::clientMask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
        }
        // Every request of a level goes out before any reply is read.
        std::vector<xcb_query_tree_cookie_t> cookies;
        cookies.reserve(level.size());
        for (const xcb_window_t window : level)
            cookies.push_back(xcb_query_tree(m_x.get(), window));
        std::vector<xcb_window_t> next;
        for (const auto cookie : cookies) {
            // A window that went away in the meantime answers with an error.
            XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_x.get(), cookie, nullptr));
            if (!tree)
                continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()) && seen < maxWindows;
                 ++i, ++seen) {
                if (hostClients.contains(children[i] & ~m_idMask))
                    next.push_back(children[i]);
                else
                    icons.push_back(children[i]);
            }
        }
        level = std::move(next);
    }
    m_watched = std::move(watched);
    return icons;
}

bool XEmbedTray::changedBy(const xcb_generic_event_t* event)
{
    const uint8_t type = event->response_type & 0x7f;
    if (m_ownerEvent && type == m_ownerEvent) {
        if (reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event)->selection != m_selection)
            return false;
        m_ownerChanged = true;
        return true;
    }
    if (type != XCB_CREATE_NOTIFY && type != XCB_MAP_NOTIFY && type != XCB_UNMAP_NOTIFY &&
        type != XCB_DESTROY_NOTIFY && type != XCB_REPARENT_NOTIFY)
        return false;
    // The window whose substructure changed comes first in each of these
    // events (a creation names it the parent).
    if (!m_watched.contains(reinterpret_cast<const xcb_map_notify_event_t*>(event)->event))
        return false;
    m_dirty = true;
    return true;
}

} // namespace quillon::platform::linux_
