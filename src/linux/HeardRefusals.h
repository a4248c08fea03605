#pragma once

#include "linux/KeyCombos.h"
#include "linux/ModifierMap.h"
#include "platform/KeyFlags.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace quillon::platform::linux_ {

/// What the key thread last heard of others' grabs, for any thread to ask
/// without a request: the combinations another client holds, the sets left
/// out of a key's grab of every set, and the modifier map that turns flags
/// into X sets.
class HeardRefusals {
public:
    void set(ModifierMap modifiers, std::set<KeyCombos::Combo> refused,
             std::map<uint8_t, std::vector<uint32_t>> holes);
    /// Whether another client holds the X key with these modifier flags.
    bool isRefused(uint8_t xKey, EventFlags flags) const;

private:
    mutable std::mutex m_lock;
    ModifierMap m_modifiers;
    std::set<KeyCombos::Combo> m_refused;
    std::map<uint8_t, std::vector<uint32_t>> m_holes;
};

} // namespace quillon::platform::linux_
