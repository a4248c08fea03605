#pragma once

#include "linux/ArmedTaps.h"
#include "linux/KeyCombos.h"
#include "linux/KeyGrabOrders.h"
#include "linux/KeyGrabPlan.h"
#include "linux/ModifierMap.h"

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace quillon::platform::linux_ {

/// The armed taps' grabs: each tap's combinations made from the maps,
/// counted into the grab plan as taps come, go and follow a new map, with
/// the looks at others' grabs a new combination needs. No X of its own:
/// the key thread hands it the requests it may make.
class TapGrabs {
public:
    using Combo = KeyCombos::Combo;
    using TapOrder = KeyGrabOrders::TapOrder;
    /// What the taps ask of the key thread's connection.
    struct Requests {
        /// Looks at these combinations, without waiting.
        std::function<void(const std::set<Combo>&)> ask;
        /// Before these keys are grabbed with every set: the sets another
        /// client holds each with, waited for, into the plan.
        std::function<void(const std::set<uint8_t>&)> lookAtEverySet;
        /// Sends what the plan makes of these keys' wants.
        std::function<void(const std::set<uint8_t>&)> sync;
        /// Reads the modifier map afresh.
        std::function<const ModifierMap&()> freshModifiers;
    };

    TapGrabs(KeyGrabPlan& plan, Requests requests)
        : m_plan(plan)
        , m_requests(std::move(requests))
    {
    }

    const ArmedTaps& armed() const { return m_armed; }
    /// The taps armed now, newest first. Gone taps first: a key another tap
    /// still holds is grabbed again at once. `modifiers`: the map read last,
    /// read afresh when a tap is new.
    void apply(std::vector<TapOrder> orders, const ModifierMap& modifiers);
    /// Makes each tap's combinations again from a new map.
    void remake(const ModifierMap& modifiers);

private:
    ArmedTaps::Tap arm(const TapOrder& order, const ModifierMap& modifiers);
    void countIn(const ArmedTaps::Tap& tap, const std::set<Combo>& combos, std::set<Combo>& fresh,
                 std::set<uint8_t>& freshAny);

    KeyGrabPlan& m_plan;
    Requests m_requests;
    ArmedTaps m_armed;
};

} // namespace quillon::platform::linux_
