#pragma once

#include "linux/Ewmh.h"
#include "linux/X11ClientCache.h"
#include "linux/X11Desktops.h"
#include "platform/WindowServer.h"
#include "support/Observers.h"

#include <QRect>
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
    int addMoveHandler(std::function<void()> handler) override;
    void removeMoveHandler(int token) override;

    /// The layer of a window of this kind and state.
    static int layer(std::optional<WindowKind> kind, bool above);

    static constexpr unsigned listFields = ClientInfo::Pid | ClientInfo::Type | ClientInfo::State |
                                           ClientInfo::Desktop | ClientInfo::Opacity | ClientInfo::Frame |
                                           ClientInfo::Title;

private:
    void handle(const xcb_generic_event_t* event);
    void watch();
    void unwatchWhenUnused();
    /// Tells `handlers` on the next turn, once for a burst.
    void notifyLater(Observers<>& handlers, bool& pending);

    std::unique_ptr<X11Connection> m_x;
    std::unique_ptr<Ewmh> m_ewmh;
    std::unique_ptr<X11ClientCache> m_clients;
    std::unique_ptr<X11Desktops> m_desktops;
    Observers<> m_stackingHandlers;
    Observers<> m_moveHandlers;
    int m_eventToken = 0;
    /// Where each top-level window was last seen: the sibling it lay
    /// directly above, and its place and size.
    struct Seen {
        xcb_window_t above = XCB_WINDOW_NONE;
        QRect geometry;
    };
    std::map<xcb_window_t, Seen> m_seen;
    bool m_restackPending = false;
    bool m_movePending = false;
    /// Gone with the server: work it posted finds it expired.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace quillon::platform::linux_
