#pragma once

#include <cstdint>
#include <map>
#include <xcb/xcb.h>

namespace quillon::platform::linux_ {

/// Which input devices are the server's XTest devices (keys another program
/// or we ourselves typed), asked once per device.
class SyntheticDevices {
public:
    bool isSynthetic(xcb_connection_t* c, uint16_t deviceId);

private:
    std::map<uint16_t, bool> m_known;
};

} // namespace quillon::platform::linux_
