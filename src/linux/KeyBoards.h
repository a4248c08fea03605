#pragma once

#include <bitset>
#include <cstdint>
#include <map>
#include <optional>

namespace quillon::platform::linux_ {

/// The master keyboards under our passive grabs, each frozen, answered and
/// thawed on its own: the keys whose press we swallowed on it, and the key
/// whose press activated its grab that is active now.
class KeyBoards {
public:
    struct Board {
        /// Keys whose press we swallowed, until their release.
        std::bitset<256> swallowed;
        std::optional<uint8_t> grabKey;
    };

    Board& operator[](uint16_t deviceId) { return m_boards[deviceId]; }
    /// Whether a grab of ours is active on a keyboard.
    bool grabActive() const;
    /// Whether a grab of ours is active, or a press we swallowed is still
    /// down on a keyboard (which may then be held).
    bool holding() const { return grabActive() || swallowed().any(); }
    /// The keys whose press we swallowed, on any keyboard.
    std::bitset<256> swallowed() const;
    /// Our active grab of the whole keyboard replaced every grab a press
    /// activated.
    void endGrabs();

private:
    std::map<uint16_t, Board> m_boards;
};

} // namespace quillon::platform::linux_
