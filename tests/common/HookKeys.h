#pragma once

// What the key hook reports, as the input tests write it: the flags of a held
// modifier (the generic bit and the bit of the side it is on) and the codes
// of the keys they press.

#include "platform/KeyFlags.h"

#include <cstdint>

namespace quillon::testing::hook {

inline constexpr platform::EventFlags rightCommand =
    platform::KeyFlags::command | platform::KeyFlags::rightCommand;
inline constexpr platform::EventFlags leftCommand =
    platform::KeyFlags::command | platform::KeyFlags::leftCommand;
inline constexpr platform::EventFlags rightOption =
    platform::KeyFlags::option | platform::KeyFlags::rightOption;
inline constexpr platform::EventFlags leftOption =
    platform::KeyFlags::option | platform::KeyFlags::leftOption;
inline constexpr platform::EventFlags leftControl =
    platform::KeyFlags::control | platform::KeyFlags::leftControl;
inline constexpr platform::EventFlags leftShift = platform::KeyFlags::shift | platform::KeyFlags::leftShift;
/// Both right-hand modifiers: the leader of the feature chords.
inline constexpr platform::EventFlags featureLeader = rightCommand | rightOption;

inline constexpr uint16_t keyA = 0, keyS = 1, keyF = 3, keyC = 8, keyV = 9, keyB = 11, keyT = 17, key1 = 18,
                          key2 = 19, keyJ = 38, keyK = 40, keySemicolon = 41, keyComma = 43, keySlash = 44,
                          keyPeriod = 47, keyGrave = 50, keyEscape = 53;

} // namespace quillon::testing::hook
