#include "platform/KeyEvents.h"

#include <algorithm>
#include <atomic>

namespace quillon::platform {

// Streams are made on the main thread and on the key thread alike.
int newKeyStream()
{
    static std::atomic<int> last{0};
    return ++last;
}

bool KeyInterest::covers(const KeyEvent& event) const
{
    switch (event.type) {
    case KeyEvent::Type::flagsChanged:
        return modifiers;
    case KeyEvent::Type::keyDown:
    case KeyEvent::Type::keyUp:
        return (everyKey || std::find(keys.begin(), keys.end(), event.keyCode) != keys.end()) &&
               (event.flags & held) == held;
    case KeyEvent::Type::scrollWheel:
        return everyKey;
    }
    return false;
}

} // namespace quillon::platform
