#include "linux/XEmbedTray.h"

#include "linux/Ewmh.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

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
}

xcb_window_t XEmbedTray::trayOwner()
{
    const QByteArray selection = "_NET_SYSTEM_TRAY_S" + QByteArray::number(m_x.screenNumber());
    auto cookie = xcb_get_selection_owner(m_x.get(), m_x.atom(selection.constData()));
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(m_x.get(), cookie, nullptr));
    return owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
}

std::vector<int32_t> XEmbedTray::iconPids()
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
        m_owner = owner;
        m_ownerPid.reset();
        m_holdUntil = now + handOverGrace;
        m_dirty = true;
    }
    // Every window of the host is watched, so nothing docks unheard: the
    // walk runs again only after an event said something changed.
    if (owner != XCB_WINDOW_NONE && std::exchange(m_dirty, false)) {
        const std::vector<xcb_window_t> host = hostWindows(owner);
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

std::vector<xcb_window_t> XEmbedTray::hostWindows(xcb_window_t owner)
{
    std::vector<xcb_window_t> candidates{owner};
    for (const xcb_window_t client : m_ewmh.clientList(false).value_or(std::vector<xcb_window_t>{})) {
        if (client != owner)
            candidates.push_back(client);
    }
    const auto infos = m_ewmh.clients(candidates, ClientInfo::Pid);
    m_ownerPid = infos.front().pid;
    std::vector<xcb_window_t> host;
    for (const ClientInfo& info : infos) {
        const bool sameClient = (info.window & ~m_idMask) == (owner & ~m_idMask);
        const bool sameProcess = m_ownerPid && info.pid == m_ownerPid;
        if (sameClient || sameProcess)
            host.push_back(info.window);
    }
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
            // and what the workspace reads of it when it is a client too.
            if (!m_watched.contains(window))
                m_x.selectEvents(window, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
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
