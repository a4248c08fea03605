/*
 * For one X key event, finds the armed taps it concerns, walking the taps in their stored
 * newest-first order so that every answer keeps that order. A tap matches a press when its
 * combinations hold the key with the exact modifiers, or with the any-modifier marker.
 */
#include "linux/ArmedTaps.h"

namespace quillon::platform::linux_ {

bool ArmedTaps::matches(const Tap& tap, uint8_t xKey, uint16_t modifiers)
{
    return tap.combos.count({xKey, modifiers}) || tap.combos.count({xKey, KeyCombos::anyModifier});
}

std::vector<PressPolicy::Tap> ArmedTaps::matching(uint8_t xKey, uint16_t modifiers, EventFlags held) const
{
    std::vector<PressPolicy::Tap> matched;
    for (const Tap& tap : taps) {
        if (matches(tap, xKey, modifiers))
            matched.push_back({tap.token, tap.grab.takesEveryPress && tap.grab.admits(held),
                               tap.closingKeys.count(xKey) > 0,
                               tap.closingKeys.count(xKey) > 0 && tap.holdingKeys.count(xKey) > 0});
    }
    return matched;
}

std::vector<int> ArmedTaps::pressedFor(uint8_t xKey, uint16_t modifiers) const
{
    std::vector<int> exact, byKey;
    for (const Tap& tap : taps) {
        if (matches(tap, xKey, modifiers))
            exact.push_back(tap.token);
        else if (tap.keys.count(xKey))
            byKey.push_back(tap.token);
    }
    // Taps that merely hold the key count only when no tap matched exactly.
    return exact.empty() ? byKey : exact;
}

std::vector<int> ArmedTaps::holding(uint8_t xKey) const
{
    std::vector<int> tokens;
    for (const Tap& tap : taps) {
        if (tap.keys.count(xKey))
            tokens.push_back(tap.token);
    }
    return tokens;
}

std::set<int> ArmedTaps::tokens() const
{
    std::set<int> all;
    for (const Tap& tap : taps)
        all.insert(tap.token);
    return all;
}

} // namespace quillon::platform::linux_
