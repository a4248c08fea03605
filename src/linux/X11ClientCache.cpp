#include "linux/X11ClientCache.h"

#include "linux/XProperty.h"

#include <algorithm>
#include <utility>

namespace quillon::platform::linux_ {

namespace {

/// The properties each field of ClientInfo is read from.
const std::vector<std::pair<ClientInfo::Field, std::vector<const char*>>> propertiesOf{
    {ClientInfo::Pid, {"_NET_WM_PID", "WM_CLIENT_MACHINE"}},
    {ClientInfo::Type, {"_NET_WM_WINDOW_TYPE", "WM_TRANSIENT_FOR"}},
    {ClientInfo::State, {"_NET_WM_STATE"}},
    {ClientInfo::Desktop, {"_NET_WM_DESKTOP"}},
    {ClientInfo::Opacity, {"_NET_WM_WINDOW_OPACITY"}},
    {ClientInfo::Frame, {"_NET_FRAME_EXTENTS", "_GTK_FRAME_EXTENTS"}},
    {ClientInfo::Title, {"_NET_WM_NAME", "WM_NAME"}},
    {ClientInfo::AppHints, {"WM_CLASS", "_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"}},
};

} // namespace

X11ClientCache::X11ClientCache(X11Connection& connection, Ewmh& ewmh, unsigned fields, uint32_t rootMask)
    : m_x(connection)
    , m_ewmh(ewmh)
    , m_fields(fields)
    // Frames are the root's children: their moves, restacking and mapping
    // arrive only through the root.
    , m_rootMask(rootMask | XCB_EVENT_MASK_PROPERTY_CHANGE |
                 ((fields & ClientInfo::Frame) ? XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY : 0))
{
    std::vector<const char*> names{"_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING"};
    for (const auto& [field, properties] : propertiesOf) {
        if (fields & field)
            names.insert(names.end(), properties.begin(), properties.end());
    }
    m_x.internAtoms(names);
    m_mappingAtom = m_x.atom(names[0]);
    m_stackingAtom = m_x.atom(names[1]);
    for (size_t i = 2; i < names.size(); ++i)
        m_watchedAtoms.insert(m_x.atom(names[i]));
    m_eventToken = m_x.addEventHandler([this](const xcb_generic_event_t* event) { handle(event); });
    // Before the first read of the lists: every change after it is announced.
    m_x.selectEvents(m_x.root(), m_rootMask);
}

X11ClientCache::~X11ClientCache()
{
    m_x.removeEventHandler(m_eventToken);
}

int X11ClientCache::readCount() const
{
    std::lock_guard lock(m_lock);
    return m_reads;
}

int X11ClientCache::listReadCount() const
{
    std::lock_guard lock(m_lock);
    return m_listReads;
}

bool X11ClientCache::hasChanges() const
{
    std::lock_guard lock(m_lock);
    return m_listsChanged || !m_dirty.isEmpty() || !m_unframed.isEmpty();
}

// Outside the lock, since the cache's own handler takes it.
bool X11ClientCache::catchUp()
{
    return m_x.catchUp();
}

void X11ClientCache::catchUpWithServer()
{
    m_x.catchUp(true);
}

X11ClientCache::Snapshot X11ClientCache::stacking()
{
    const bool caughtUp = catchUp();
    std::lock_guard lock(m_lock);
    update(caughtUp);
    return m_stacking;
}

X11ClientCache::Snapshot X11ClientCache::clients()
{
    const bool caughtUp = catchUp();
    std::lock_guard lock(m_lock);
    update(caughtUp);
    return m_mapping;
}

std::optional<ClientInfo> X11ClientCache::client(xcb_window_t window)
{
    const bool caughtUp = catchUp();
    std::lock_guard lock(m_lock);
    update(caughtUp);
    const auto it = m_infos.constFind(window);
    if (it == m_infos.constEnd())
        return std::nullopt;
    return **it;
}

X11ClientCache::Snapshot X11ClientCache::snapshotOf(const Ids& ids) const
{
    if (!ids)
        return nullptr;
    auto result = std::make_shared<std::vector<Entry>>();
    result->reserve(ids->size());
    for (const xcb_window_t window : *ids) {
        const auto it = m_infos.constFind(window);
        if (it != m_infos.constEnd())
            result->push_back(*it);
    }
    return result;
}

// Under the lock throughout: the event handler waits on the main thread
// meanwhile, which is brief, and a reader on another thread never sees half
// an update.
void X11ClientCache::update(bool caughtUp)
{
    if (!m_x.isAlive())
        return;
    xcb_connection_t* c = m_x.get();
    Ids stacking = m_stackingIds, mapping = m_mappingIds;
    // Cleared before the read: a change announced while it is under way
    // marks them again.
    if (std::exchange(m_listsChanged, false) || !caughtUp) {
        ++m_listReads;
        // Both lists in one round trip.
        const auto stackingCookie =
            xcb_get_property(c, 0, m_x.root(), m_stackingAtom, XCB_ATOM_WINDOW, 0, 1u << 20);
        const auto mappingCookie =
            xcb_get_property(c, 0, m_x.root(), m_mappingAtom, XCB_ATOM_WINDOW, 0, 1u << 20);
        XcbReply<xcb_get_property_reply_t> stackingReply(xcb_get_property_reply(c, stackingCookie, nullptr));
        XcbReply<xcb_get_property_reply_t> mappingReply(xcb_get_property_reply(c, mappingCookie, nullptr));
        stacking.reset();
        mapping.reset();
        if (stackingReply && stackingReply->type != XCB_ATOM_NONE)
            stacking = XProperty::words(stackingReply.get());
        if (mappingReply && mappingReply->type != XCB_ATOM_NONE)
            mapping = XProperty::words(mappingReply.get());
    }

    const bool stackingChanged = stacking != m_stackingIds;
    const bool mappingChanged = mapping != m_mappingIds;
    // Both lists name the same windows; a restack changes only the order of
    // one, so which windows exist is looked at only when the other changes
    // (or when the window manager keeps only one list).
    const bool membershipChanged = mappingChanged || (stackingChanged && !mapping);
    std::vector<xcb_window_t> added;
    if (membershipChanged) {
        // Sorted rather than hashed: a few hundred ids, on every window that
        // comes or goes.
        std::vector<xcb_window_t> present;
        for (const Ids* list : {&stacking, &mapping}) {
            if (*list)
                present.insert(present.end(), (*list)->begin(), (*list)->end());
        }
        std::sort(present.begin(), present.end());
        present.erase(std::unique(present.begin(), present.end()), present.end());
        for (auto it = m_infos.begin(); it != m_infos.end();) {
            if (std::binary_search(present.begin(), present.end(), it.key())) {
                ++it;
                continue;
            }
            m_dirty.remove(it.key());
            if (const auto frame = m_frameOf.take(it.key()); frame)
                m_clientOfFrame.remove(frame);
            it = m_infos.erase(it);
        }
        for (const xcb_window_t window : present) {
            if (!m_infos.contains(window))
                added.push_back(window);
        }
    }
    m_stackingIds = std::move(stacking);
    m_mappingIds = std::move(mapping);
    std::vector<xcb_window_t> toRead = added;
    for (const xcb_window_t window : std::as_const(m_dirty)) {
        if (m_infos.contains(window))
            toRead.push_back(window);
    }
    m_dirty.clear();
    // Selected before the first read: a change after it is then announced.
    for (const xcb_window_t window : added)
        xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &clientMask);
    if (!toRead.empty()) {
        m_reads += int(toRead.size());
        for (ClientInfo& info : m_ewmh.clients(toRead, m_fields)) {
            const xcb_window_t window = info.window;
            m_infos.insert(window, std::make_shared<const ClientInfo>(std::move(info)));
        }
    }
    if (m_fields & ClientInfo::Frame) {
        std::vector<xcb_window_t> unframed = added;
        for (const xcb_window_t window : std::as_const(m_unframed)) {
            if (m_infos.contains(window))
                unframed.push_back(window);
        }
        m_unframed.clear();
        if (!unframed.empty())
            resolveFrames(std::move(unframed));
    }
    const bool reread = !toRead.empty() || membershipChanged;
    if (reread || stackingChanged || !m_stacking)
        m_stacking = snapshotOf(m_stackingIds);
    if (reread || mappingChanged || !m_mapping)
        m_mapping = snapshotOf(m_mappingIds);
}

// Level by level, every window's parent asked at once.
void X11ClientCache::resolveFrames(std::vector<xcb_window_t> windows)
{
    xcb_connection_t* c = m_x.get();
    std::vector<xcb_window_t> current = windows;
    for (int depth = 0; depth < 4 && !windows.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> cookies;
        cookies.reserve(current.size());
        for (const xcb_window_t window : current)
            cookies.push_back(xcb_query_tree(c, window));
        std::vector<xcb_window_t> nextClients, nextCurrent;
        for (size_t i = 0; i < cookies.size(); ++i) {
            XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, cookies[i], nullptr));
            if (!tree)
                continue; // gone: dropped with the next list
            if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE || depth == 3) {
                m_frameOf.insert(windows[i], current[i]);
                m_clientOfFrame.insert(current[i], windows[i]);
            } else {
                nextClients.push_back(windows[i]);
                nextCurrent.push_back(tree->parent);
            }
        }
        windows = std::move(nextClients);
        current = std::move(nextCurrent);
    }
}

void X11ClientCache::markWindow(xcb_window_t window)
{
    if (m_infos.contains(window)) {
        m_dirty.insert(window);
    } else if (const auto client = m_clientOfFrame.constFind(window); client != m_clientOfFrame.constEnd()) {
        m_dirty.insert(*client);
    }
}

void X11ClientCache::handle(const xcb_generic_event_t* event)
{
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_PROPERTY_NOTIFY && !(m_fields & ClientInfo::Frame))
        return; // what the window's structure changes is read only with its frame
    std::lock_guard lock(m_lock);
    switch (type) {
    case XCB_PROPERTY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (e->window == m_x.root()) {
            if (e->atom == m_stackingAtom || e->atom == m_mappingAtom)
                m_listsChanged = true;
        } else if (m_watchedAtoms.contains(e->atom) && m_infos.contains(e->window)) {
            m_dirty.insert(e->window);
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY:
        markWindow(reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window);
        break;
    case XCB_MAP_NOTIFY:
        markWindow(reinterpret_cast<const xcb_map_notify_event_t*>(event)->window);
        break;
    case XCB_UNMAP_NOTIFY:
        markWindow(reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window);
        break;
    case XCB_DESTROY_NOTIFY:
        // Read again, it reads as gone until the list drops it.
        markWindow(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
        break;
    case XCB_REPARENT_NOTIFY: {
        // A client put into a new frame: its frame is looked up again.
        const xcb_window_t window = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window;
        markWindow(window);
        if (m_infos.contains(window)) {
            if (const auto frame = m_frameOf.take(window); frame)
                m_clientOfFrame.remove(frame);
            m_unframed.insert(window);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace quillon::platform::linux_
