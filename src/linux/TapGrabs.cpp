#include "linux/TapGrabs.h"

#include "linux/KeyCodeMap.h"

#include <algorithm>
#include <iterator>

namespace quillon::platform::linux_ {

namespace {

std::set<uint8_t> xKeysOf(const std::vector<uint16_t>& keyCodes)
{
    std::set<uint8_t> xKeys;
    for (const uint16_t keyCode : keyCodes) {
        if (const auto xKey = KeyCodeMap::xKeyCode(keyCode))
            xKeys.insert(*xKey);
    }
    return xKeys;
}

} // namespace

void TapGrabs::apply(std::vector<TapOrder> orders, const ModifierMap& modifiers)
{
    auto& taps = m_armed.taps;
    const auto find = [](auto& list, int token) {
        return std::find_if(list.begin(), list.end(),
                            [token](const auto& tap) { return tap.token == token; });
    };
    for (const ArmedTaps::Tap& tap : taps) {
        if (find(orders, tap.token) == orders.end())
            m_requests.sync(m_plan.countOut(tap.combos));
    }
    const bool fresh = std::any_of(orders.begin(), orders.end(), [&](const TapOrder& order) {
        return find(taps, order.token) == taps.end();
    });
    const ModifierMap& map = fresh ? m_requests.freshModifiers() : modifiers;
    std::vector<ArmedTaps::Tap> armed(orders.size());
    for (size_t i = orders.size(); i-- > 0;) {
        const auto known = find(taps, orders[i].token);
        if (known == taps.end()) {
            armed[i] = arm(orders[i], map);
            continue;
        }
        armed[i] = std::move(*known);
        armed[i].grab = orders[i].grab;
    }
    for (ArmedTaps::Tap& tap : armed) {
        tap.closingKeys = xKeysOf(tap.grab.closingKeys);
        tap.holdingKeys = xKeysOf(tap.grab.holdingKeys);
    }
    taps = std::move(armed);
}

// A window manager's bindings are core grabs, which never stand in the way
// of our XInput grabs: which one a press activates is chance. So each new
// combination is looked at with a core grab of our own first, and where
// another client holds it, it stays that program's.
ArmedTaps::Tap TapGrabs::arm(const TapOrder& order, const ModifierMap& modifiers)
{
    ArmedTaps::Tap tap{order.token, order.grab, KeyCombos::combosFor(modifiers, order.grab), {}, {}, {}};
    for (const Combo& combo : tap.combos)
        tap.keys.insert(combo.first);
    std::set<Combo> fresh;
    std::set<uint8_t> freshAny;
    countIn(tap, tap.combos, fresh, freshAny);
    // The looks at a key with every set come before our grab: the ungrab of
    // such a look was seen to cut into our grabs of the key.
    m_requests.lookAtEverySet(freshAny);
    std::set<uint8_t> keys = freshAny;
    for (const Combo& combo : fresh)
        keys.insert(combo.first);
    m_requests.sync(keys);
    std::set<Combo> asked;
    for (const Combo& combo : tap.combos) {
        if (combo.second != KeyCombos::anyModifier)
            asked.insert(combo);
    }
    m_requests.ask(asked);
    return tap;
}

void TapGrabs::countIn(const ArmedTaps::Tap& tap, const std::set<Combo>& combos, std::set<Combo>& fresh,
                       std::set<uint8_t>& freshAny)
{
    std::set<uint8_t> named;
    for (const Combo& combo : combos) {
        if (std::count(tap.grab.keyCodes.begin(), tap.grab.keyCodes.end(),
                       KeyCodeMap::virtualKey(combo.first).value_or(0xFFFF)))
            named.insert(combo.first);
    }
    m_plan.countIn(combos, named, fresh, freshAny);
}

// A new modifier map (right Alt made a level-three shift, or back) gives a
// tap's modifier flags other X sets. The counts change first and each key's
// grabs after, once: a combination both maps share is never let go between.
void TapGrabs::remake(const ModifierMap& modifiers)
{
    std::set<Combo> fresh;
    std::set<uint8_t> freshAny;
    std::set<uint8_t> touched;
    for (ArmedTaps::Tap& tap : m_armed.taps) {
        std::set<Combo> combos = KeyCombos::combosFor(modifiers, tap.grab);
        // The sets of a key grabbed with every set follow the map as well.
        touched.insert(tap.keys.begin(), tap.keys.end());
        std::set<Combo> gone, added;
        std::set_difference(tap.combos.begin(), tap.combos.end(), combos.begin(), combos.end(),
                            std::inserter(gone, gone.end()));
        std::set_difference(combos.begin(), combos.end(), tap.combos.begin(), tap.combos.end(),
                            std::inserter(added, added.end()));
        touched.merge(m_plan.countOut(gone));
        countIn(tap, added, fresh, freshAny);
        tap.combos = std::move(combos);
        tap.keys.clear();
        for (const Combo& combo : tap.combos)
            tap.keys.insert(combo.first);
        tap.closingKeys = xKeysOf(tap.grab.closingKeys);
        tap.holdingKeys = xKeysOf(tap.grab.holdingKeys);
    }
    m_requests.lookAtEverySet(freshAny);
    touched.merge(freshAny);
    for (const Combo& combo : fresh)
        touched.insert(combo.first);
    m_requests.sync(touched);
    m_requests.ask(fresh);
}

} // namespace quillon::platform::linux_
