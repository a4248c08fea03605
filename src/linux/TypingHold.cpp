#include "linux/TypingHold.h"

#include <utility>

namespace quillon::platform::linux_ {

void TypingHold::begin(Clock::time_point now)
{
    m_up = true;
    m_deadline = now + longest;
    m_down.reset();
    m_keys.clear();
}

void TypingHold::heard(uint8_t xKey, bool press, bool isRepeat)
{
    if (!m_up || isRepeat)
        return;
    if (press) {
        // A second press without a release is the device's repeat by
        // another name: the key is played once.
        if (m_down.test(xKey))
            return;
        m_down.set(xKey);
    } else {
        if (!m_down.test(xKey))
            return;
        m_down.reset(xKey);
    }
    m_keys.push_back({xKey, press});
}

TypingHold::Replay TypingHold::end()
{
    Replay replay{std::exchange(m_keys, {}), m_down};
    m_down.reset();
    m_up = false;
    return replay;
}

} // namespace quillon::platform::linux_
