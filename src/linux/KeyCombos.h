#pragma once

#include "linux/ModifierMap.h"
#include "platform/KeyFlags.h"
#include "platform/KeyInterceptor.h"

#include <cstdint>
#include <set>
#include <utility>

namespace quillon::platform::linux_ {

/// What a tap's keys are in X terms: key codes with the X modifier sets they
/// may be typed with. Plain computation over the key-code map and a modifier
/// map; the key thread, which reads both maps, makes every combination it
/// grabs with it.
namespace KeyCombos {

/// An X key code with an X modifier set, or with `anyModifier`.
using Combo = std::pair<uint8_t, uint16_t>;
/// Stands for every modifier set of a tap that ignores modifiers: its key
/// is grabbed set by set, or with AnyModifier (see the key thread).
inline constexpr uint16_t anyModifier = 0x8000;

/// The X modifier sets that one combination of held modifier keys makes,
/// with every lock variant.
std::set<uint16_t> xModifierSets(const ModifierMap& map, EventFlags combination);
/// Every combination a tap's keys are grabbed with; a tap that names every
/// modifier combination holds its keys with `anyModifier`.
std::set<Combo> combosFor(const ModifierMap& map, const KeyGrab& keys);

} // namespace KeyCombos

} // namespace quillon::platform::linux_
