#pragma once

#include "linux/KeyGrabLedger.h"

#include <bitset>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace quillon::platform::linux_ {

/// What the key thread's passive grabs should cover, key by key, and what it
/// has heard of others' grabs. The armed taps' combinations (counted, since
/// X keeps one grab per client and combination and one tap's disarm must not
/// drop another's), the chords' letters and leaders, a swallowed key's
/// repeats, less what another client holds, make each key's `Want`; the
/// ledger turns it into the fewest requests. Plain, no X: the thread sends
/// the requests and tells what the server answered.
class KeyGrabPlan {
public:
    /// An X key code with an X modifier set, or with `anyModifier`.
    using Combo = std::pair<uint8_t, uint16_t>;
    static constexpr uint16_t anyModifier = KeyGrabLedger::anyModifier;

    // The taps'.
    /// Counts a tap's combinations in: those no tap held before go to
    /// `fresh`, to be probed and grabbed (a key with every set to
    /// `freshAny`). `named`: the keys the tap names, which a tap of every
    /// set grabs set by set from the start.
    void countIn(const std::set<Combo>& combos, const std::set<uint8_t>& named, std::set<Combo>& fresh,
                 std::set<uint8_t>& freshAny);
    /// Counts a tap's combinations out; returns their keys.
    std::set<uint8_t> countOut(const std::set<Combo>& combos);
    /// Whether a tap holds the combination (by itself or with every set),
    /// and no other client does.
    bool tapHolds(const Combo& combo) const;
    /// The X modifier sets of every combination of the modifier keys, with
    /// their lock variants: what a key grabbed set by set with every set
    /// takes.
    void setEverySets(std::set<uint16_t> sets);
    const std::set<uint16_t>& everySets() const { return m_everySets; }

    // The chords'.
    /// Whether the chords want the combination grabbed now.
    void chordWants(const Combo& combo, bool wanted);
    /// Whether the chords have the combination grabbed now.
    bool chordHolds(const Combo& combo) const { return m_chordHeld.count(combo) > 0; }

    // A swallowed key's repeats: every set of the key, so they never reach
    // the focused window.
    void setRepeats(uint8_t key, bool wanted) { m_repeats.set(key, wanted); }
    bool repeats(uint8_t key) const { return m_repeats.test(key); }
    bool anyRepeats() const { return m_repeats.any(); }

    // Others' grabs.
    /// A look says whether another client holds the combination. `chordWants`:
    /// the chords would take it, were it free. True when the key's grabs
    /// must change.
    bool heard(const Combo& combo, bool othersHold, bool chordWants);
    /// Another client holds the key with this set, left out of a grab of
    /// every set (a core look before the grab).
    void hole(uint8_t key, uint16_t set);
    /// The server refused a set of our grab (another client's XInput grab).
    void refusedByServer(uint8_t key, uint16_t set) { m_ledger.refused(key, {set}); }
    /// A core grab and ungrab of ours on the key may have cut into its grabs.
    void unsure(uint8_t key) { m_ledger.unsure(key); }
    /// What this process's other connections hold: taken for free, never
    /// for another program's. Returns the keys whose grabs must change, and
    /// in `free` the combinations to be heard free again.
    std::set<uint8_t> setOwnGrabs(std::set<Combo> combos, std::vector<Combo>& free);
    bool isOwn(const Combo& combo) const { return m_ownGrabs.count(combo) > 0; }
    /// Another client held the combination at the last look.
    bool othersHold(const Combo& combo) const { return m_othersHold.count(combo) > 0; }
    /// A look found the combination free, and none has said otherwise since.
    bool knownFree(const Combo& combo) const { return m_knownFree.count(combo) > 0; }
    /// Forgets that it was found free: it is looked at again. False when it
    /// was not known free.
    bool forgetFree(const Combo& combo) { return m_knownFree.erase(combo) > 0; }

    /// What a key's grabs must cover now.
    KeyGrabLedger::Want wantFor(uint8_t key) const;
    /// The requests that make the key's grabs cover `wantFor`.
    std::vector<KeyGrabLedger::Request> requests(uint8_t key) { return m_ledger.change(key, wantFor(key)); }

    /// Combinations found held by others since last taken, for the log.
    std::vector<Combo> takeNewRefusals();
    /// Whether what the refusals say changed since last taken.
    bool takeChanged();
    /// Every combination another client holds, as last heard.
    std::set<Combo> refusals() const;
    /// The sets another client holds, left out of each key's grab of every
    /// set.
    const std::map<uint8_t, std::vector<uint32_t>>& holes() const { return m_holes; }

private:
    void refuse(const Combo& combo);
    bool isHole(uint8_t key, uint16_t set) const;

    std::map<Combo, int> m_grabCount;
    /// Counted combinations that another client holds (a window manager's
    /// bindings): they cannot be ours.
    std::set<Combo> m_refused;
    /// Keys of taps that ignore modifiers grabbed set by set rather than
    /// with AnyModifier: the keys a tap names, and those whose AnyModifier
    /// grab the server refused.
    std::set<uint8_t> m_perSet;
    std::map<uint8_t, std::vector<uint32_t>> m_holes;
    std::set<uint16_t> m_everySets;
    std::set<Combo> m_chordHeld;
    std::bitset<256> m_repeats;
    /// Combinations another client holds, as last heard: left out of the
    /// chords until a look finds them free.
    std::set<Combo> m_othersHold;
    std::set<Combo> m_knownFree;
    std::set<Combo> m_ownGrabs;
    std::vector<Combo> m_newRefusals;
    bool m_changed = true;
    KeyGrabLedger m_ledger;
};

} // namespace quillon::platform::linux_
