#pragma once

#include "linux/KeymapWatch.h"
#include "linux/ModifierMap.h"
#include "linux/X11Connection.h"
#include "platform/HotKeys.h"
#include "support/Observers.h"

#include <bitset>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace quillon::platform::linux_ {

/// Global hot keys as passive key grabs on the root window of a connection of
/// our own. The server refuses a grab that another client holds (BadAccess),
/// which is how a taken combination is told apart; another client's XInput 2
/// grab never refuses a core one, and is found by a grab of that kind.
class X11HotKeys final : public HotKeys {
public:
    X11HotKeys() = default;
    ~X11HotKeys() override;

    std::optional<int> installHandler(std::function<void(HotKeyId)> handler) override;
    void removeHandler(int token) override { m_handlers.remove(token); }
    Registration registerKey(uint32_t keyCode, uint32_t modifiers, HotKeyId id) override;
    void unregisterKey(int ref) override;
    int addVerdictHandler(std::function<void(int ref, int status)> handler) override
    {
        return m_verdictHandlers.add(std::move(handler));
    }
    void removeVerdictHandler(int token) override { m_verdictHandlers.remove(token); }
    int addMappingHandler(std::function<void()> handler) override;
    void removeMappingHandler(int token) override;

    /// The key codes and X modifier sets the hot keys' grabs hold, every
    /// lock variant apart.
    std::set<std::pair<uint8_t, uint16_t>> grabbed() const;
    /// Runs whenever `grabbed` changes: the key interceptor's looks at
    /// others' grabs must not take these for another program's.
    std::function<void()> onGrabbedChanged;

private:
    struct Grab {
        uint16_t virtualKey;
        uint8_t keyCode;
        uint16_t modifiers;
        HotKeyId id;
    };

    bool connect();
    void ungrab(const Grab& grab);
    void handle(const xcb_generic_event_t* event);
    /// Takes every grab again by the new maps: the key code of its key and
    /// the lock bits may have moved. A grab refused now is given up, with a
    /// verdict saying so.
    void followKeymap();
    /// Asks, by an XInput grab of the same combination given back at once,
    /// whether another client holds it by one; the verdict follows the reply.
    void askOthers(int ref);
    void judge(int ref, const void* reply);

    std::unique_ptr<X11Connection> m_x;
    ModifierMap m_modifiers;
    KeymapWatch m_keymapWatch;
    /// A keyboard map change heard and not yet followed: one change comes as
    /// several notices, followed once for all.
    bool m_keymapChanged = false;
    std::map<int, Grab> m_grabs;
    int m_lastRef = 0;
    Observers<HotKeyId> m_handlers;
    Observers<> m_mappingHandlers;
    Observers<int, int> m_verdictHandlers;
    /// Whether the server speaks XInput 2.2, which grabs keys per device.
    bool m_xinput = false;
    /// Grabbed keys that are down, to tell auto-repeat from a new press.
    std::bitset<256> m_down;
};

} // namespace quillon::platform::linux_
