#include "linux/KeyCombos.h"

#include "linux/KeyCodeMap.h"

#include <algorithm>
#include <vector>

namespace quillon::platform::linux_ {

namespace {

// Each modifier pair: its mask and the virtual key codes of its left and
// right keys with their side bits.
struct ModifierPair {
    EventFlags mask;
    uint16_t leftKey;
    EventFlags leftBit;
    uint16_t rightKey;
    EventFlags rightBit;
};
constexpr ModifierPair modifierPairs[] = {
    {KeyFlags::shift, 56, KeyFlags::leftShift, 60, KeyFlags::rightShift},
    {KeyFlags::command, 55, KeyFlags::leftCommand, 54, KeyFlags::rightCommand},
    {KeyFlags::option, 58, KeyFlags::leftOption, 61, KeyFlags::rightOption},
    {KeyFlags::control, 59, KeyFlags::leftControl, 62, KeyFlags::rightControl},
};

// A tap that names every combination of the four modifier pairs ignores
// modifiers: one combination stands for every modifier set of the key.
bool coversEveryModifier(const std::vector<EventFlags>& modifiers)
{
    for (const EventFlags flags : KeyGrab::everyModifier())
        if (std::find(modifiers.begin(), modifiers.end(), flags) == modifiers.end())
            return false;
    return true;
}

} // namespace

std::set<uint16_t> KeyCombos::xModifierSets(const ModifierMap& map, EventFlags combination)
{
    const auto bitsOf = [&](uint16_t virtualKey) -> uint16_t {
        const auto xKey = KeyCodeMap::xKeyCode(virtualKey);
        return xKey ? map.bitsOf(*xKey) : 0;
    };
    std::set<uint16_t> sets{0};
    for (const ModifierPair& pair : modifierPairs) {
        // The modifier bits this pair may add: the named keys together, or
        // either key when the combination names no side.
        std::set<uint16_t> choices;
        if (combination & (pair.leftBit | pair.rightBit)) {
            uint16_t bits = 0;
            if (combination & pair.leftBit)
                bits |= bitsOf(pair.leftKey);
            if (combination & pair.rightBit)
                bits |= bitsOf(pair.rightKey);
            choices.insert(bits);
        } else if (combination & pair.mask) {
            choices = {bitsOf(pair.leftKey), bitsOf(pair.rightKey)};
        } else {
            continue;
        }
        std::set<uint16_t> next;
        for (const uint16_t set : sets) {
            for (const uint16_t choice : choices)
                next.insert(uint16_t(set | choice));
        }
        sets = std::move(next);
    }
    std::set<uint16_t> withLocks;
    for (const uint16_t set : sets) {
        for (const uint16_t variant : map.lockVariants(set))
            withLocks.insert(variant);
    }
    return withLocks;
}

std::set<KeyCombos::Combo> KeyCombos::combosFor(const ModifierMap& map, const KeyGrab& keys)
{
    std::set<uint16_t> sets;
    if (coversEveryModifier(keys.modifiers)) {
        sets = {anyModifier};
    } else {
        for (const EventFlags combination : keys.modifiers)
            sets.merge(xModifierSets(map, combination));
    }
    std::vector<uint16_t> keyCodes = keys.keyCodes;
    if (keys.everyKey) {
        // Keys the server counts as modifiers (Num Lock, a layout's level
        // shifts) stay free, or holding one would be read as a key press.
        for (uint16_t virtualKey = 0; virtualKey < 128; ++virtualKey) {
            const auto xKey = KeyCodeMap::xKeyCode(virtualKey);
            if (xKey && map.bitsOf(*xKey) == 0 && KeyCodeMap::modifierSideFlag(virtualKey) == 0)
                keyCodes.push_back(virtualKey);
        }
    }
    std::set<Combo> combos;
    for (const uint16_t keyCode : keyCodes) {
        const auto xKey = KeyCodeMap::xKeyCode(keyCode);
        if (!xKey)
            continue;
        for (const uint16_t set : sets)
            combos.emplace(*xKey, set);
    }
    return combos;
}

} // namespace quillon::platform::linux_
