/*
 * Stands in for the platform window server in tests. A test edits the public `list` directly.
 * windowList reads it back, dropping off-screen entries when asked, and counts each read in
 * `calls`. Two observer sets stand in for restack and move events, and the test fires them by hand
 * through restack() and move(). listedWindow builds one on-screen, fully opaque entry for such a
 * table.
 */
#pragma once

#include "platform/WindowServer.h"
#include "support/Observers.h"

#include <algorithm>

namespace quillon::fakes {

/// A table of windows, front to back; `list` empty = unreadable.
class FakeWindowServer final : public platform::WindowServer {
public:
    std::optional<std::vector<platform::WindowEntry>> windowList(bool onScreenOnly) override
    {
        ++calls;
        // A nullopt list and an unfiltered request both return the stored optional as it is. Only
        // a filtered read of a present list is narrowed.
        if (!list || !onScreenOnly)
            return list;
        // Filtering works on a copy, so off-screen windows stay in the table for later unfiltered
        // reads.
        auto visible = *list;
        std::erase_if(visible, [](const platform::WindowEntry& e) { return !e.onScreen; });
        return visible;
    }

    int addStackingHandler(std::function<void()> handler) override
    {
        return stackingHandlers.add(std::move(handler));
    }
    void removeStackingHandler(int token) override { stackingHandlers.remove(token); }
    /// The windows were restacked.
    void restack() { stackingHandlers.notify(); }
    int addMoveHandler(std::function<void()> handler) override
    {
        return moveHandlers.add(std::move(handler));
    }
    void removeMoveHandler(int token) override { moveHandlers.remove(token); }
    /// A window moved or changed size.
    void move() { moveHandlers.notify(); }

    // Starts as an engaged, empty vector, so by default every read succeeds and returns no
    // windows. Set it to nullopt to make reads fail.
    std::optional<std::vector<platform::WindowEntry>> list = std::vector<platform::WindowEntry>{};
    int calls = 0;
    Observers<> stackingHandlers;
    Observers<> moveHandlers;
};

/// An ordinary, opaque window on screen.
inline platform::WindowEntry listedWindow(int32_t pid, platform::WindowId id, QRectF bounds, int layer = 0)
{
    platform::WindowEntry e;
    e.id = id;
    e.pid = pid;
    e.layer = layer;
    e.bounds = bounds;
    e.alpha = 1.0;
    e.onScreen = true;
    return e;
}

} // namespace quillon::fakes
