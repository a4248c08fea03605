#include "platform/PressPolicy.h"

#include <algorithm>

namespace quillon::platform {

// A flow opened over a held leader (the paste menu opened by its chord, the
// shelf) comes before the chords, as the newest tap would.
PressPolicy::Decision PressPolicy::decide(const Press& press)
{
    for (const Tap& tap : press.taps) {
        if (m_closed.count(tap.token))
            continue;
        if (!tap.takesEveryPress)
            break;
        Decision taken{Answer::take, false, tap.token, std::nullopt};
        if (tap.closingKey) {
            m_closed.insert(tap.token);
            taken.closes = tap.token;
            taken.holdsTyping = tap.holdsTyping;
        }
        return taken;
    }
    if (press.chordKey)
        return {Answer::take, true, std::nullopt, std::nullopt};
    // Its set was taken as its modifiers came through, before this press.
    if (press.leaderKey)
        return {Answer::pass, false, std::nullopt, std::nullopt};
    // Its lead is gone: the letter is grabbed still only to spare the
    // server a grab and an ungrab a chord.
    if (press.lingering && press.taps.empty())
        return {Answer::pass, false, std::nullopt, std::nullopt};
    // Only a closed tap holds it: the window's, without asking.
    if (!press.taps.empty() && std::all_of(press.taps.begin(), press.taps.end(),
                                           [this](const Tap& tap) { return m_closed.count(tap.token) > 0; }))
        return {Answer::pass, false, std::nullopt, std::nullopt};
    return {};
}

void PressPolicy::keepOnly(const std::set<int>& tokens)
{
    std::erase_if(m_closed, [&tokens](int token) { return !tokens.count(token); });
}

bool PressPolicy::chordTakes(const ChordArming& arming, const Chords& chords, ChordArming::Combo combo,
                             EventFlags held, bool stillDown)
{
    if (!arming.armed().count(combo))
        return false;
    if (stillDown)
        return true;
    const auto live = arming.live();
    return live && *live < chords.sets.size() && arming.sets()[*live].combos.count(combo) &&
           chords.sets[*live].keys.admits(held);
}

} // namespace quillon::platform
