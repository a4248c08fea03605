#pragma once

#include "platform/HotKeys.h"
#include "support/Observers.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace quillon {

/// The shared owner of global hot keys. The press handler is installed with
/// the first registration and removed when the last hot key goes.
class HotKeyWatcher {
public:
    /// 'HKEY': the signature every hot key of ours carries.
    static constexpr uint32_t signature = 0x484B4559;

    HotKeyWatcher() = default;
    ~HotKeyWatcher();
    HotKeyWatcher(const HotKeyWatcher&) = delete;
    HotKeyWatcher& operator=(const HotKeyWatcher&) = delete;

    /// Registers a virtual key code with a modifier mask (platform::HotKeyModifiers).
    /// Answers the hot key's id, or none when the key is refused (another
    /// application owns it) or the key code is out of range. Ids start at 1
    /// and are never reused.
    std::optional<uint32_t> registerHotKey(int64_t keyCode, uint32_t modifiers, std::function<void()> action);
    void unregister(uint32_t id);

    bool hasHandler() const { return m_handler.has_value(); }

    /// `handler` runs with the id of a hot key found held by another program
    /// after it was registered; the hot key is gone by then (the log says so).
    int addRefusalHandler(std::function<void(uint32_t id)> handler)
    {
        return m_refusals.add(std::move(handler));
    }
    void removeRefusalHandler(int token) { m_refusals.remove(token); }

    /// The combination as a person reads it: "Super+Alt+Left", "Super+Alt+U".
    static QString keyText(int64_t keyCode, uint32_t modifiers);

private:
    void handleHotKey(platform::HotKeyId hotKey);
    void handleVerdict(int ref, int status);
    void logRefusal(int64_t keyCode, uint32_t modifiers, int status);
    void removeHandlerWhenUnused();

    std::optional<int> m_handler;
    std::optional<int> m_verdicts;
    std::map<uint32_t, std::pair<int64_t, uint32_t>> m_keys;
    Observers<uint32_t> m_refusals;
    std::map<uint32_t, int> m_refs;
    std::map<uint32_t, std::function<void()>> m_actions;
    uint32_t m_nextID = 1;
    /// Combinations refused and said so in the log, until one is taken: a
    /// refusal tried again and again is logged once.
    std::set<std::pair<int64_t, uint32_t>> m_refusalsLogged;
};

} // namespace quillon
