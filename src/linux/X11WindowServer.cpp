#include "linux/X11WindowServer.h"

#include "linux/DevicePixels.h"

#include <algorithm>

namespace quillon::platform::linux_ {

X11WindowServer::X11WindowServer(std::unique_ptr<X11Connection> connection)
    : m_x(std::move(connection))
{
    if (!m_x)
        return;
    m_ewmh = std::make_unique<Ewmh>(*m_x);
    m_clients = std::make_unique<X11ClientCache>(*m_x, *m_ewmh, listFields);
}

int X11WindowServer::layer(std::optional<WindowKind> kind, bool above)
{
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
    if (!m_ewmh || !m_x->isAlive())
        return std::nullopt;
    const auto stacking = m_clients->stacking();
    if (!stacking)
        return std::nullopt;
    const Ewmh::Desktops placing = m_ewmh->desktops();
    const uint32_t desktops = placing.count;
    const auto current = placing.current;
    const QRect primary = placing.primaryMonitor;
    const DevicePixels pixels = DevicePixels::current();
    const xcb_atom_t hiddenState = m_x->atom("_NET_WM_STATE_HIDDEN");
    const xcb_atom_t aboveState = m_x->atom("_NET_WM_STATE_ABOVE");

    std::vector<WindowEntry> entries;
    entries.reserve(stacking->size());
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
        entry.alpha = info.opacity ? double(*info.opacity) / double(0xFFFFFFFFu) : 1.0;
        entry.title = info.title;
        if (info.desktop)
            entry.spaces = Ewmh::spaceIds(*info.desktop, desktops);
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
