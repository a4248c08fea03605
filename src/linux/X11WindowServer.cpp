/*
 * Builds the window list from the client cache's stacking order, and tells stacking and move
 * handlers when the root's stacking property or a top-level frame's sibling or geometry changes.
 * The first handler added, of either kind, turns on root event selection through watch; removing
 * the last handler restores the cache's own mask and forgets the seen frames. X events pass
 * through handle, which keeps each frame's sibling and geometry in m_seen and calls notifyLater,
 * which posts one main-queue call per burst for each handler set. windowList walks the stacking
 * list front to back and turns each live client into a WindowEntry.
 */
#include "linux/X11WindowServer.h"

#include "linux/DevicePixels.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"

#include <algorithm>
#include <utility>

namespace quillon::platform::linux_ {

X11WindowServer::X11WindowServer(std::unique_ptr<X11Connection> connection)
    : m_x(std::move(connection))
{
    // Without a connection no helper exists: windowList returns nullopt because m_ewmh is null,
    // and watch and unwatchWhenUnused return early.
    if (!m_x)
        return;
    m_ewmh = std::make_unique<Ewmh>(*m_x);
    // The cache reads listFields for each client and selects its rootMask on the root; watch and
    // unwatchWhenUnused build on that same mask.
    m_clients = std::make_unique<X11ClientCache>(*m_x, *m_ewmh, listFields, X11Desktops::rootMask);
    m_desktops = std::make_unique<X11Desktops>(*m_x, *m_ewmh);
}

X11WindowServer::~X11WindowServer()
{
    // A token of 0 means watch never registered a handler, or unwatchWhenUnused already removed
    // it.
    if (m_x && m_eventToken)
        m_x->removeEventHandler(m_eventToken);
}

int X11WindowServer::addStackingHandler(std::function<void()> handler)
{
    const int token = m_stackingHandlers.add(std::move(handler));
    watch();
    return token;
}

void X11WindowServer::removeStackingHandler(int token)
{
    m_stackingHandlers.remove(token);
    unwatchWhenUnused();
}

int X11WindowServer::addMoveHandler(std::function<void()> handler)
{
    const int token = m_moveHandlers.add(std::move(handler));
    watch();
    return token;
}

void X11WindowServer::removeMoveHandler(int token)
{
    m_moveHandlers.remove(token);
    unwatchWhenUnused();
}

void X11WindowServer::watch()
{
    // A second handler, of either kind, reuses the one subscription already made.
    if (!m_x || m_eventToken)
        return;
    m_eventToken = m_x->addEventHandler([this](const xcb_generic_event_t* event) { handle(event); });
    m_x->internAtoms({"_NET_CLIENT_LIST_STACKING"});
    // The stacking list on the root, and the root's children (the window
    // manager's frames) changing place among themselves or on the screen.
    m_x->selectEvents(m_x->root(), m_clients->rootMask() | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
}

void X11WindowServer::unwatchWhenUnused()
{
    if (!m_stackingHandlers.empty() || !m_moveHandlers.empty() || !m_eventToken)
        return;
    // Drops SUBSTRUCTURE_NOTIFY but keeps the cache's mask; clearing m_seen makes each frame's
    // first event after a later watch count as new.
    m_x->selectEvents(m_x->root(), m_clients->rootMask());
    m_x->removeEventHandler(std::exchange(m_eventToken, 0));
    m_seen.clear();
}

void X11WindowServer::handle(const xcb_generic_event_t* event)
{
    // Masking with 0x7f clears the bit set on events delivered through SendEvent, so those are
    // handled like the server's own.
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (e->window == m_x->root() && e->atom == m_x->atom("_NET_CLIENT_LIST_STACKING"))
            notifyLater(m_stackingHandlers, m_restackPending);
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        // A client resized inside its frame, often after the frame itself:
        // the frame the list gives changes with it.
        if (e->event == e->window && e->window != m_x->root() && !e->override_redirect) {
            notifyLater(m_moveHandlers, m_movePending);
            break;
        }
        // Override-redirect windows are no application's: overlays, menus,
        // tooltips, our own dimming among them, which restacks itself in
        // answer and must not be heard. A move or resize keeps the sibling.
        // The root's own (a monitor set or deleted) restacks nothing.
        if (e->event != m_x->root() || e->window == m_x->root() || e->override_redirect)
            break;
        const QRect geometry(e->x, e->y, e->width, e->height);
        // The first event for a window stores its values and sets added, so both notices fire. A
        // later event with the same sibling but x going from 10 to 20 fires only the move notice.
        auto [it, added] = m_seen.try_emplace(e->window, Seen{e->above_sibling, geometry});
        if (added || it->second.above != e->above_sibling) {
            it->second.above = e->above_sibling;
            notifyLater(m_stackingHandlers, m_restackPending);
        }
        // A window not seen before may have moved too: its first event counts.
        if (added || it->second.geometry != geometry) {
            it->second.geometry = geometry;
            notifyLater(m_moveHandlers, m_movePending);
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        // Only the root's children enter m_seen, so destroyed frames are dropped and the map does
        // not keep them.
        if (e->event == m_x->root())
            m_seen.erase(e->window);
        break;
    }
    default:
        break;
    }
}

// A raise moves the frame and rewrites the stacking list: one call for both,
// and for the burst a window manager sends while it restacks several windows.
void X11WindowServer::notifyLater(Observers<>& handlers, bool& pending)
{
    // pending stays true until the posted call runs, so ten ConfigureNotify events in one burst
    // give one notify; with no handlers nothing is posted.
    if (pending || handlers.empty())
        return;
    pending = true;
    // The lambda refers to members; the weak_ptr expires with the server, so a call posted before
    // destruction returns without touching them.
    platform().mainQueue().post([&handlers, &pending, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.expired())
            return;
        // Cleared before notifying, so a change a handler causes schedules another call.
        pending = false;
        handlers.notify();
    });
}

int X11WindowServer::layer(std::optional<WindowKind> kind, bool above)
{
    // A window with no kind counts as standard; above lifts only standard and dialog windows into
    // the floating layer.
    switch (kind.value_or(WindowKind::standard)) {
    case WindowKind::standard:
    case WindowKind::dialog:
        return above ? WindowEntry::floatingLayer : WindowEntry::normalLayer;
    case WindowKind::utility:
    case WindowKind::splash:
        return WindowEntry::floatingLayer;
    case WindowKind::menu:
        return WindowEntry::popUpMenuLayer;
    case WindowKind::notification:
        return WindowEntry::notificationLayer;
    case WindowKind::dock:
        return WindowEntry::dockLayer;
    case WindowKind::desktop:
        return WindowEntry::desktopLayer;
    }
    return WindowEntry::normalLayer;
}

std::optional<std::vector<WindowEntry>> X11WindowServer::windowList(bool onScreenOnly)
{
    // m_ewmh exists only when there is a connection, so it also guards m_x.
    if (!m_ewmh || !m_x->isAlive())
        return std::nullopt;
    const auto stacking = m_clients->stacking();
    if (!stacking)
        return std::nullopt;
    const Ewmh::Desktops placing = m_desktops->desktops();
    const uint32_t desktops = placing.count;
    const auto current = placing.current;
    const QRect primary = placing.primaryMonitor;
    const DevicePixels pixels = DevicePixels::current();
    const xcb_atom_t hiddenState = m_x->atom("_NET_WM_STATE_HIDDEN");
    const xcb_atom_t aboveState = m_x->atom("_NET_WM_STATE_ABOVE");

    std::vector<WindowEntry> entries;
    entries.reserve(stacking->size());
    // The cache's list runs bottom to top; reverse iteration puts the frontmost window first.
    for (auto it = stacking->rbegin(); it != stacking->rend(); ++it) { // front to back
        const ClientInfo& info = **it;
        if (!info.exists)
            continue;
        WindowEntry entry;
        entry.id = info.window;
        entry.pid = info.pid;
        const auto kind = m_ewmh->kind(info);
        entry.layer = layer(kind, info.hasState(aboveState));
        entry.desktopElement = kind == WindowKind::desktop;
        if (info.frame)
            entry.bounds = pixels.quartzFromDevice(*info.frame, primary);
        // Opacity is a 32-bit cardinal with 0xFFFFFFFF fully opaque: 0x7FFFFFFF gives about 0.5,
        // and an absent value gives 1.0.
        entry.alpha = info.opacity ? double(*info.opacity) / double(0xFFFFFFFFu) : 1.0;
        entry.title = info.title;
        if (info.desktop)
            entry.spaces = Ewmh::spaceIds(*info.desktop, desktops);
        // An unknown window desktop, an unknown current desktop or the all-desktops value each
        // count as the current desktop.
        const bool onCurrentDesktop =
            !info.desktop || !current || *info.desktop == Ewmh::allDesktops || *info.desktop == *current;
        entry.onScreen = info.viewable && !info.hasState(hiddenState) && onCurrentDesktop;
        if (onScreenOnly && !entry.onScreen)
            continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace quillon::platform::linux_
