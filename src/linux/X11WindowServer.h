#pragma once

#include "linux/Ewmh.h"
#include "linux/X11ClientCache.h"
#include "platform/WindowServer.h"

#include <memory>

namespace quillon::platform::linux_ {

/// The window list from the window manager's stacking list, read on a
/// connection of its own so that the census can run on a background thread.
/// Each window is read once and then again only when it changes.
class X11WindowServer final : public WindowServer {
public:
    /// Works without an X server too: every list is then unreadable.
    explicit X11WindowServer(std::unique_ptr<X11Connection> connection);

    std::optional<std::vector<WindowEntry>> windowList(bool onScreenOnly) override;

    /// The layer of a window of this kind and state.
    static int layer(std::optional<WindowKind> kind, bool above);

    static constexpr unsigned listFields = ClientInfo::Pid | ClientInfo::Type | ClientInfo::State |
                                           ClientInfo::Desktop | ClientInfo::Opacity | ClientInfo::Frame |
                                           ClientInfo::Title;

private:
    std::unique_ptr<X11Connection> m_x;
    std::unique_ptr<Ewmh> m_ewmh;
    std::unique_ptr<X11ClientCache> m_clients;
};

} // namespace quillon::platform::linux_
