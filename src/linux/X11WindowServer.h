#pragma once

#include "linux/Ewmh.h"
#include "linux/X11ClientCache.h"
#include "linux/X11Desktops.h"
#include "platform/WindowServer.h"
#include "support/Observers.h"

#include <map>
#include <memory>

namespace quillon::platform::linux_ {

/// The window list from the window manager's stacking list, read on a
/// connection of its own so that the census can run on a background thread.
/// Each window is read once and then again only when it changes.
class X11WindowServer final : public WindowServer {
public:
    /// Works without an X server too: every list is then unreadable.
    explicit X11WindowServer(std::unique_ptr<X11Connection> connection);
    ~X11WindowServer() override;

    std::optional<std::vector<WindowEntry>> windowList(bool onScreenOnly) override;
    int addStackingHandler(std::function<void()> handler) override;
    void removeStackingHandler(int token) override;

    /// The layer of a window of this kind and state.
    static int layer(std::optional<WindowKind> kind, bool above);

    static constexpr unsigned listFields = ClientInfo::Pid | ClientInfo::Type | ClientInfo::State |
                                           ClientInfo::Desktop | ClientInfo::Opacity | ClientInfo::Frame |
                                           ClientInfo::Title;

private:
    void handle(const xcb_generic_event_t* event);
    void restacked();

    std::unique_ptr<X11Connection> m_x;
    std::unique_ptr<Ewmh> m_ewmh;
    std::unique_ptr<X11ClientCache> m_clients;
    std::unique_ptr<X11Desktops> m_desktops;
    Observers<> m_stackingHandlers;
    int m_eventToken = 0;
    /// The sibling each top-level window was last seen directly above.
    std::map<xcb_window_t, xcb_window_t> m_above;
    bool m_restackPending = false;
    /// Gone with the server: work it posted finds it expired.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace quillon::platform::linux_
