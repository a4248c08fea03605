#pragma once

#include "linux/KeyCombos.h"
#include "linux/KeyGrabPlan.h"
#include "linux/ModifierMap.h"
#include "platform/ChordArming.h"
#include "platform/KeyFlags.h"
#include "platform/KeyInterceptor.h"

#include <bitset>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>

namespace quillon::platform::linux_ {

/// The chord sets in X terms: the leader keys' combinations, held while
/// there are chords, and each set's letters, held while the modifiers that
/// lead it are (or a letter swallowed under them is still down), less what
/// another client holds. No X of its own: the key thread hands it the
/// requests it may make and the modifiers and keys as they are delivered.
///
/// Each grab and ungrab costs the server a walk of every passive grab on the
/// root, and a burst of chords would pay it twice a chord: so the letters a
/// lead gives back linger, grabbed, for `linger` (a press of one with no lead
/// held passes at once, from the thread), and a leader pressed alone is given
/// up while every letter of the set it leads is grabbed (its press need not
/// wait for them then).
class ChordGrabs {
public:
    using Combo = KeyCombos::Combo;
    using Clock = std::chrono::steady_clock;
    /// How long a chord's letters stay grabbed after their lead is let go.
    static constexpr auto linger = std::chrono::milliseconds(300);
    /// What the chords ask of the key thread's connection.
    struct Requests {
        /// Looks at these combinations, without waiting.
        std::function<void(const std::set<Combo>&)> ask;
        /// Looks at these and waits: those another client holds.
        std::function<std::set<Combo>(const std::set<Combo>&)> lookNow;
        /// Sends what the plan makes of these keys' wants.
        std::function<void(const std::set<uint8_t>&)> sync;
    };

    ChordGrabs(KeyGrabPlan& plan, Requests requests)
        : m_plan(plan)
        , m_requests(std::move(requests))
    {
    }

    void setTable(Chords chords) { m_chords = std::move(chords); }
    bool empty() const { return m_chords.sets.empty(); }
    /// Makes the table's combinations from the modifier map: the leaders
    /// first, so a leader pressed from here on waits for its letters; then
    /// the letters the modifiers held now lead.
    void install(const ModifierMap& modifiers);
    /// The modifiers held as of the key delivered last.
    void flags(EventFlags held) { apply(m_arming.flags(held), true); }
    /// The chords swallowed a press of the key.
    void swallowed(uint8_t xKey, bool isRepeat);
    /// A key came up; true when the chords took its press.
    bool released(uint8_t xKey);
    /// Whether the chords take a press of the combination now (`PressPolicy`).
    bool takes(const Combo& combo, EventFlags held, bool stillDown) const;
    bool isLeader(const Combo& combo) const { return m_leaders.count(combo) > 0; }
    /// Whether the chords would hold the combination, were it free.
    bool wants(const Combo& combo) const;
    /// Looks put off while the keyboard waited for us.
    bool hasLaterLooks() const { return !m_askLater.empty(); }
    void askLater();
    /// A look says whether another client holds the combination (into the
    /// plan); true when the key's grabs must change. A letter just taken
    /// by another program makes a leader given up wait again: the letter
    /// must be looked at as it is pressed.
    bool heard(const Combo& combo, bool othersHold);

    /// A letter its lead gave back that is still grabbed.
    bool lingers(const Combo& combo) const { return m_lingering.count(combo) > 0; }
    /// When the lingering letters are due to go; none while none linger.
    std::optional<Clock::time_point> lingerUntil() const;
    /// Gives back the letters that lingered past `linger` while the keyboard
    /// is `quiet` (no press of ours waits), the leaders given up first.
    void endLinger(Clock::time_point now, bool quiet);

private:
    void apply(const ChordArming::Change& change, bool ask);
    void endLingerNow();
    /// Gives up the grab of a leader pressed alone while every letter of the
    /// set it leads is grabbed already.
    void dropLeadersNotNeeded();
    /// Grabs the leaders given up again, before their letters go.
    void restoreLeaders();

    KeyGrabPlan& m_plan;
    Requests m_requests;
    /// The table as published; the arming's sets, set for set.
    Chords m_chords;
    ChordArming m_arming;
    std::set<Combo> m_leaders;
    /// Keys whose press the chords took, until their release.
    std::bitset<256> m_down;
    /// Keys the chords took since their lead last gave them back.
    std::bitset<256> m_typedUnderLead;
    std::set<Combo> m_askLater;
    /// Letters their lead gave back that stay grabbed until `m_lingerUntil`.
    std::set<Combo> m_lingering;
    std::optional<Clock::time_point> m_lingerUntil;
    /// Leader combinations given up while their letters are grabbed.
    std::set<Combo> m_droppedLeaders;
    /// The lock modifiers of the map installed last: a leader pressed with
    /// no other modifier is the one given up.
    uint16_t m_lockBits = 0;
};

} // namespace quillon::platform::linux_
