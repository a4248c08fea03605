#pragma once

// Waiting until a key stream's listening is in force, for a desktop test
// that types right after it starts listening.

#include "common/Desktop.h"
#include "linux/X11KeyEvents.h"

#include <memory>

namespace quillon::testing {

/// True once the server has taken the stream's listening: a key typed after
/// this returns is heard.
inline bool waitListening(platform::linux_::X11KeyEvents& keys)
{
    // Shared: a callback that comes after a timed-out wait writes nowhere.
    const auto done = std::make_shared<bool>(false);
    keys.afterListening([done] { *done = true; });
    return waitFor([done] { return *done; });
}

} // namespace quillon::testing
