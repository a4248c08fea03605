/*
 * Simulates window control over a test-written `table` of windows. Lookups search it by id, and
 * queries about unknown ids return no value. Raises and frame changes update the table at once and
 * are logged in raised and frameRequests. Their completions can be held and later run in order by
 * finishRaises or releaseCompletions, so a test can inspect state before the caller hears back.
 * With `readable` false, listing a process's windows fails as a whole.
 */
#pragma once

#include "platform/WindowControl.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace quillon::fakes {

/// Windows of fake processes, in table order. Raising records the window and
/// makes it its process's main window and the focused one.
class FakeWindowControl final : public platform::WindowControl {
public:
    struct Window {
        platform::WindowId id = 0;
        int32_t pid = 0;
        // An empty kind reads the same to a caller as a window that does not exist.
        std::optional<platform::WindowKind> kind = platform::WindowKind::standard;
        std::optional<QString> title;
        QRectF frame{0, 0, 400, 300};
        bool resizable = true;
        platform::WindowClass windowClass{};

        /// A plain window of a program known by its class, as terminals are told apart.
        static Window ofClass(platform::WindowId id, int32_t pid, platform::WindowClass windowClass)
        {
            Window window;
            window.id = id;
            window.pid = pid;
            window.windowClass = std::move(windowClass);
            return window;
        }
    };

    /// One setFrame request, as asked.
    struct FrameRequest {
        platform::WindowId window = 0;
        QRectF frame;
    };

    std::optional<std::vector<platform::WindowId>> windows(int32_t pid) override
    {
        // Only listing fails; queries by id still answer while readable is false.
        if (!readable)
            return std::nullopt;
        std::vector<platform::WindowId> ids;
        // Ids come back in table order, so reordering table reorders the answer.
        for (const auto& w : table) {
            if (w.pid == pid)
                ids.push_back(w.id);
        }
        return ids;
    }
    std::optional<platform::WindowKind> kind(platform::WindowId id) override
    {
        const auto* w = find(id);
        return w ? w->kind : std::nullopt;
    }
    std::optional<QString> title(platform::WindowId id) override
    {
        const auto* w = find(id);
        return w ? w->title : std::nullopt;
    }
    std::optional<platform::WindowClass> windowClass(platform::WindowId id) override
    {
        const auto* w = find(id);
        return w ? std::optional(w->windowClass) : std::nullopt;
    }
    std::optional<QRectF> frame(platform::WindowId id) override
    {
        const auto* w = find(id);
        return w ? std::optional<QRectF>(w->frame) : std::nullopt;
    }
    std::optional<platform::WindowId> focusedWindow() override { return focused; }
    std::optional<platform::WindowId> mainWindow(int32_t pid) override
    {
        const auto it = mainWindows.find(pid);
        return it == mainWindows.end() ? std::nullopt : std::optional<platform::WindowId>(it->second);
    }
    /// Answers at once, unless `holdRaises`: then `finishRaises()` answers.
    void raise(platform::WindowId id, std::function<void(bool)> done) override
    {
        const auto* w = find(id);
        // Only a known window changes state; an unknown id still reaches the completion, with
        // false.
        if (w) {
            raised.push_back(id);
            mainWindows[w->pid] = id;
            focused = id;
        }
        if (holdRaises)
            heldRaises.push_back([done, ok = w != nullptr] {
                if (done)
                    done(ok);
            });
        else if (done)
            done(w != nullptr);
    }
    void finishRaises()
    {
        // Moved out first, so a raise made from inside a completion is held for the next call, not
        // run in this loop.
        const auto held = std::move(heldRaises);
        heldRaises.clear();
        for (const auto& finish : held)
            finish();
    }
    bool close(platform::WindowId id) override
    {
        // Every close is logged, even for unknown ids, and the window stays in table; only the
        // result reports whether it existed.
        closed.push_back(id);
        return find(id) != nullptr;
    }

    bool isResizable(platform::WindowId id) override
    {
        const auto* w = find(id);
        // Unknown windows count as resizable.
        return !w || w->resizable;
    }
    /// Records the request and moves the window at once (to the nearest cell
    /// of `cellSize` when set, as a terminal's size hints would). The
    /// completion runs at once, or is held in `heldCompletions` while
    /// `holdCompletions` is set.
    void setFrame(platform::WindowId id, const QRectF& frame,
                  std::function<void(std::optional<QRectF>)> done) override
    {
        frameRequests.push_back({id, frame});
        auto* w = findMutable(id);
        std::optional<QRectF> readBack;
        if (w) {
            QRectF applied = frame;
            if (cellSize.isValid()) {
                // Rounds down and keeps the origin: with cellSize 8×16, a 405×303 request becomes
                // 400×288.
                applied.setWidth(std::floor(frame.width() / cellSize.width()) * cellSize.width());
                applied.setHeight(std::floor(frame.height() / cellSize.height()) * cellSize.height());
            }
            // With ignoreFrames set, the request is still logged and the completion reports the
            // unchanged frame.
            if (!ignoreFrames)
                w->frame = applied;
            // readBack stays empty for unknown ids, so the completion gets no frame.
            readBack = w->frame;
        }
        if (holdCompletions)
            heldCompletions.push_back([done, readBack] { done(readBack); });
        else if (done)
            done(readBack);
    }

    // Returns a pointer into table, valid only until table is resized or reassigned.
    const Window* find(platform::WindowId id) const
    {
        const auto it = std::find_if(table.begin(), table.end(), [&](const Window& w) { return w.id == id; });
        return it == table.end() ? nullptr : &*it;
    }

    Window* findMutable(platform::WindowId id)
    {
        const auto it = std::find_if(table.begin(), table.end(), [&](const Window& w) { return w.id == id; });
        return it == table.end() ? nullptr : &*it;
    }
    /// Runs the held completions in order.
    void releaseCompletions()
    {
        // Completions queued while these run wait for the next call.
        auto held = std::move(heldCompletions);
        heldCompletions.clear();
        for (auto& completion : held)
            completion();
    }

    std::vector<Window> table;
    bool readable = true;
    std::optional<platform::WindowId> focused;
    std::map<int32_t, platform::WindowId> mainWindows;
    std::vector<platform::WindowId> raised;
    std::vector<platform::WindowId> closed;
    std::vector<FrameRequest> frameRequests;
    // Left at the default invalid size, no snapping is applied.
    QSizeF cellSize;
    /// A window manager that ignores every request.
    bool ignoreFrames = false;
    bool holdCompletions = false;
    std::vector<std::function<void()>> heldCompletions;
    bool holdRaises = false;
    std::vector<std::function<void()>> heldRaises;
};

} // namespace quillon::fakes
