#pragma once

#include "platform/KeyFlags.h"

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace quillon::platform {

/// Which chord keys are taken over just now: the keys of the set whose
/// leading modifiers are held, and the keys swallowed under a set that are
/// still down, whatever is held since. Everything else stays untaken, so
/// ordinary typing never passes through the process.
///
/// Plain: the key combinations are the caller's (an X key code with an X
/// modifier set, or a fake's own), and each step answers what to grab and
/// what to give back.
class ChordArming {
public:
    /// A key with one modifier set it is taken with.
    using Combo = std::pair<uint16_t, uint16_t>;
    struct Set {
        /// The modifier flags that lead the set, all held: a side bit names
        /// that key, a mask either key of the pair. The first set whose lead
        /// is held is the one taken; a set with no lead never is.
        EventFlags lead = 0;
        std::set<Combo> combos;
    };
    struct Change {
        std::set<Combo> grab;
        std::set<Combo> release;
        bool operator==(const Change&) const = default;
    };

    /// New sets, with the modifiers and keys held as they are.
    Change publish(std::vector<Set> sets);
    /// The modifier flags held now.
    Change flags(EventFlags held);
    /// A press of the key was swallowed: its combinations stay taken until
    /// it comes up, so its repeats and its release are still ours.
    void swallowed(uint16_t key);
    /// The key came up.
    Change released(uint16_t key);

    /// The set the held modifiers lead, if any.
    std::optional<size_t> live() const { return m_live; }
    const std::set<Combo>& armed() const { return m_armed; }
    const std::vector<Set>& sets() const { return m_sets; }
    /// Whether the held flags lead a set with this lead.
    static bool leads(EventFlags lead, EventFlags held) { return lead != 0 && (held & lead) == lead; }

private:
    Change settle();

    std::vector<Set> m_sets;
    EventFlags m_held = 0;
    std::optional<size_t> m_live;
    std::set<uint16_t> m_down;
    std::set<Combo> m_armed;
};

} // namespace quillon::platform
