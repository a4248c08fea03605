/*
 * Answers questions across every keyboard's Board entry and clears their grab keys, combining
 * per-device state into one answer.
 */
#include "linux/KeyBoards.h"

#include <algorithm>

namespace quillon::platform::linux_ {

bool KeyBoards::grabActive() const
{
    return std::any_of(m_boards.begin(), m_boards.end(),
                       [](const auto& entry) { return entry.second.grabKey.has_value(); });
}

std::bitset<256> KeyBoards::swallowed() const
{
    std::bitset<256> keys;
    // Each board's bits are ORed in, so a key swallowed on any one device is set in the result.
    for (const auto& [device, board] : m_boards)
        keys |= board.swallowed;
    return keys;
}

void KeyBoards::endGrabs()
{
    for (auto& [device, board] : m_boards)
        board.grabKey.reset();
}

} // namespace quillon::platform::linux_
