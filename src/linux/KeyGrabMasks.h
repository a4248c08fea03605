#pragma once

#include <cstdint>
#include <xcb/xinput.h>

namespace quillon::platform::linux_ {

// While a grab of ours is active the server sends the raw events of the
// grabbed keyboard only to us, and only when the grab asks for them.
inline constexpr uint32_t rawKeyMask =
    XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
inline constexpr uint32_t grabMask =
    XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE | rawKeyMask;

} // namespace quillon::platform::linux_
