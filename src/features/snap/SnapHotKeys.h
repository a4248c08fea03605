#pragma once

#include "features/snap/SnapPosition.h"
#include "platform/MainQueue.h"
#include "support/Observers.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace quillon {

class HotKeyWatcher;

/// The 18 global hot keys of snapping: Super+Alt with the arrows, U I J K,
/// D F G E T, Return, C and BackSpace, and Super+Alt+Ctrl with Left and Right.
class SnapHotKeys {
public:
    struct Binding {
        SnapPosition position;
        /// Virtual key code (the physical key, see KeyCodes).
        int64_t keyCode;
        /// platform::HotKeyModifiers mask.
        uint32_t modifiers;
    };
    static const std::array<Binding, 18> bindings;

    explicit SnapHotKeys(HotKeyWatcher& hotKeys);
    ~SnapHotKeys();
    SnapHotKeys(const SnapHotKeys&) = delete;
    SnapHotKeys& operator=(const SnapHotKeys&) = delete;

    std::function<void(SnapPosition)> onSnap;

    /// Registers every binding once; a combination another client holds is
    /// left out (the watcher logs it) and the others still register. A left
    /// out one is tried again when the keyboard mapping changes and every
    /// `retrySeconds`, since X tells nobody when another client lets a grab
    /// go; nothing is scheduled while every binding is ours.
    void registerAll();
    void unregisterAll();
    const std::vector<uint32_t>& ids() const { return m_ids; }

    /// The positions whose keys another program holds.
    std::vector<SnapPosition> missing() const;
    /// Runs after the missing positions changed.
    int addMissingHandler(std::function<void()> handler) { return m_missingHandlers.add(std::move(handler)); }
    void removeMissingHandler(int token) { m_missingHandlers.remove(token); }

    static constexpr double retrySeconds = 10;

private:
    /// Registers the binding; false when its keys are refused.
    bool take(const Binding& binding);
    /// A binding's key found held elsewhere after it was registered.
    void lost(uint32_t id);
    void retry();
    void armRetry();
    void disarmRetry();

    HotKeyWatcher& m_hotKeys;
    std::vector<uint32_t> m_ids;
    std::map<uint32_t, const Binding*> m_bindingOf;
    int m_refusalToken = 0;
    std::vector<const Binding*> m_missing;
    std::optional<int> m_mappingToken;
    platform::WorkItem m_retryWork;
    Observers<> m_missingHandlers;
    // Lets the queued retry outlive this object harmlessly.
    std::shared_ptr<SnapHotKeys*> m_self;
};

} // namespace quillon
