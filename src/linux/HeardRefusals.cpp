/*
 * Holds, under one lock, what the key thread last heard: the modifier map, the combinations
 * another client holds and the sets missing from each key's grab. set replaces all three together,
 * so isRefused never sees a mix of two reports.
 */
#include "linux/HeardRefusals.h"

#include <algorithm>

namespace quillon::platform::linux_ {

void HeardRefusals::set(ModifierMap modifiers, std::set<KeyCombos::Combo> refused,
                        std::map<uint8_t, std::vector<uint32_t>> holes)
{
    std::lock_guard lock(m_lock);
    m_modifiers = std::move(modifiers);
    m_refused = std::move(refused);
    m_holes = std::move(holes);
}

bool HeardRefusals::isRefused(uint8_t xKey, EventFlags flags) const
{
    std::lock_guard lock(m_lock);
    const auto holes = m_holes.find(xKey);
    // Each X modifier set the flags can stand for is tried in turn, and the key counts as held
    // when that set is refused or is a hole in the key's grab.
    for (const uint16_t set : KeyCombos::xModifierSets(m_modifiers, flags)) {
        if (m_refused.count({xKey, set}))
            return true;
        if (holes != m_holes.end() &&
            std::find(holes->second.begin(), holes->second.end(), set) != holes->second.end())
            return true;
    }
    // A refusal recorded for any modifier holds the key whatever the flags.
    return m_refused.count({xKey, KeyCombos::anyModifier}) > 0;
}

} // namespace quillon::platform::linux_
