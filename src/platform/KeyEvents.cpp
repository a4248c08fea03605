#include "platform/KeyEvents.h"

#include <atomic>

namespace quillon::platform {

// Streams are made on the main thread and on the key thread alike.
int newKeyStream()
{
    static std::atomic<int> last{0};
    return ++last;
}

} // namespace quillon::platform
