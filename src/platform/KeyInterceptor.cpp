/*
 * Decides whether the modifier keys held admit a grab, and gives `afterRelease` a default that
 * only posts its callback to the main queue, so it runs later on the main thread.
 */
#include "platform/KeyInterceptor.h"

#include "platform/MainQueue.h"
#include "platform/Platform.h"

#include <algorithm>

namespace quillon::platform {

bool KeyGrab::admits(EventFlags held) const
{
    struct Pair {
        EventFlags mask, sides;
    };
    static constexpr Pair pairs[] = {
        {KeyFlags::shift, KeyFlags::leftShift | KeyFlags::rightShift},
        {KeyFlags::command, KeyFlags::leftCommand | KeyFlags::rightCommand},
        {KeyFlags::option, KeyFlags::leftOption | KeyFlags::rightOption},
        {KeyFlags::control, KeyFlags::leftControl | KeyFlags::rightControl},
    };
    const auto matches = [held](EventFlags combination) {
        return std::all_of(std::begin(pairs), std::end(pairs), [&](const Pair& pair) {
            // A combination that names a side key of this pair needs exactly those side bits held,
            // so rightCommand rejects left Command or both; otherwise only the pair's mask bit
            // must agree with `held`.
            if (combination & pair.sides)
                return (combination & pair.sides) == (held & pair.sides);
            return (combination & pair.mask) == (held & pair.mask);
        });
    };
    // Any single entry matching is enough, and an empty `modifiers` admits nothing.
    return std::any_of(modifiers.begin(), modifiers.end(), matches);
}

void KeyInterceptor::afterRelease(std::function<void()> done)
{
    platform().mainQueue().post(std::move(done));
}

} // namespace quillon::platform
