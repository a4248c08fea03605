#pragma once

#include "platform/ChordArming.h"
#include "platform/KeyFlags.h"
#include "platform/KeyInterceptor.h"

#include <optional>
#include <set>
#include <vector>

namespace quillon::platform {

/// The order in which a grabbed press is decided, the one the key thread and
/// the tests' interceptor both follow. The newest open tap holding the key
/// answers at once when it takes every press (and one of its closing keys
/// closes it: the flow is over, whatever comes before it is disarmed is not
/// its own); then the chords take a key of the set the held lead leads, and a
/// leader key's own press passes, and so does a chord letter lingering after
/// its lead; then a key that only closed taps hold
/// passes unasked; anything else is asked of the taps that hold it.
///
/// Plain: which taps hold a press is the caller's to say (X combinations, or
/// a fake's key list); the policy keeps which taps a closing key has closed.
class PressPolicy {
public:
    /// An armed tap that holds the press, as the caller matched it.
    struct Tap {
        int token = 0;
        /// It takes every press of its keys, and the modifiers held admit
        /// this one.
        bool takesEveryPress = false;
        /// The key is one of its closing keys.
        bool closingKey = false;
        /// A closing key that picks: what is typed next is held back until
        /// the flow's stroke.
        bool holdsTyping = false;
    };
    struct Press {
        /// The taps that hold the press, newest first.
        std::vector<Tap> taps;
        /// The chords take the key now (`chordTakes`).
        bool chordKey = false;
        /// A leader key's own press.
        bool leaderKey = false;
        /// A chord letter still grabbed a moment after its lead went, which
        /// no tap holds: typed with no lead, it is the window's at once.
        bool lingering = false;
    };
    enum class Answer { take, pass, ask };
    struct Decision {
        Answer answer = Answer::ask;
        /// Taken for the chords.
        bool chord = false;
        /// The tap that took it at once.
        std::optional<int> tap;
        /// The tap whose closing key it was.
        std::optional<int> closes;
        /// The closing key picks: typing is held until the flow's stroke.
        bool holdsTyping = false;
        bool operator==(const Decision&) const = default;
    };

    /// Decides a press; a closing key taken closes its tap.
    Decision decide(const Press& press);
    /// The tap's flow goes on after all: it takes its keys again.
    void reopen(int token) { m_closed.erase(token); }
    /// The tap is gone.
    void forget(int token) { m_closed.erase(token); }
    /// Only these taps are armed now.
    void keepOnly(const std::set<int>& tokens);
    bool isClosed(int token) const { return m_closed.count(token) > 0; }

    /// Whether the chords take a press of the key now: it is armed and either
    /// still down from a press they swallowed (its repeat), or a key of the
    /// set the held lead leads, with modifiers its set admits. `held`: the
    /// modifiers held before the press; `chords`: the table `arming` was
    /// published from, set for set.
    static bool chordTakes(const ChordArming& arming, const Chords& chords, ChordArming::Combo combo,
                           EventFlags held, bool stillDown);

private:
    std::set<int> m_closed;
};

} // namespace quillon::platform
