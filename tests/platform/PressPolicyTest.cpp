/*
 * Tests PressPolicy, which decides whether a key press is taken by a tap, taken by the chords,
 * passed on, or asked of a handler. Each decide gets the armed taps, newest first, and whether the
 * key is a chord key, a leader key or a lingering chord letter. The policy remembers which tap
 * tokens a closing key closed, so the steps of a case run in order on one policy; reopen, forget
 * and keepOnly change that memory. chordTakes is a static check of a key against the chord sets
 * and their arming.
 */
#include "platform/PressPolicy.h"

#include <gtest/gtest.h>

#include <string>

using namespace quillon::platform;
namespace F = KeyFlags;

namespace {

using Answer = PressPolicy::Answer;
using Decision = PressPolicy::Decision;
using Tap = PressPolicy::Tap;

// Two armed taps: 2 is the newer. "fixed" takes every press, "asked" asks
// its handler; "closing" is one of the tap's closing keys, "picking" one
// after which typing is held until the flow's stroke.
constexpr Tap fixed2{2, true, false}, closing2{2, true, true}, asked2{2, false, false};
// The fourth field makes its closing key hold typing too, as takenBy(2, true, true) expects.
constexpr Tap picking2{2, true, true, true};
constexpr Tap fixed1{1, true, false}, closing1{1, true, true}, asked1{1, false, false};

// Every field at its default stands for asking the handler.
constexpr Decision ask{};
constexpr Decision pass{Answer::pass, false, std::nullopt, std::nullopt};
constexpr Decision chord{Answer::take, true, std::nullopt, std::nullopt};
// `closes` names the token it is given, so comparing it checks which tap the press closed.
constexpr Decision takenBy(int token, bool closes = false, bool holdsTyping = false)
{
    return {Answer::take, false, token, closes ? std::optional<int>(token) : std::nullopt, holdsTyping};
}

struct Step {
    // reopen and forget steps use only `token`; their facts and expected decision are left empty.
    enum Kind { press, reopen, forget } kind = press;
    PressPolicy::Press facts;
    Decision expected;
    int token = 0;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

// Fills Press in the order taps, chordKey, leaderKey, lingering.
Step press(std::vector<Tap> taps, Decision expected, bool chordKey = false, bool leaderKey = false,
           bool lingering = false)
{
    return {Step::press, {std::move(taps), chordKey, leaderKey, lingering}, expected};
}

// Each case starts from a fresh policy. For example, in the third closing case, closing2 closes
// tap 2, so the next fixed2 press falls to the older tap 1; once closing1 closes that too, a key
// both taps hold passes.
const Case cases[] = {
    {"nothing holds it: asked", {press({}, ask)}},
    {"a key only an asking tap holds is asked", {press({asked2, fixed1}, ask)}},
    {"the newest tap taking every press takes it before the chords and the leaders",
     {press({fixed2, asked1}, takenBy(2), true, true)}},
    {"a tap that takes every press but not with these modifiers is asked",
     {press({{2, false, true}}, ask, false, false)}},
    {"the chords come before the asked taps", {press({asked2}, chord, true)}},
    {"a leader key's own press passes, before the asked taps", {press({asked2}, pass, false, true)}},
    {"a closing key is taken, closes its tap, and the next key only it holds passes unasked",
     {press({closing2}, takenBy(2, true)), press({fixed2}, pass), press({closing2}, pass)}},
    {"a closed tap leaves the key to the chords",
     {press({closing2}, takenBy(2, true)), press({fixed2}, chord, true)}},
    {"a closed tap leaves the key to an older open tap",
     {press({closing2, fixed1}, takenBy(2, true)), press({fixed2, fixed1}, takenBy(1)),
      press({closing2, closing1}, takenBy(1, true)), press({fixed2, fixed1}, pass)}},
    {"a closed tap beside an asking one: asked",
     {press({closing2}, takenBy(2, true)), press({fixed2, asked1}, ask)}},
    {"a tap reopened takes its keys again",
     {press({closing2}, takenBy(2, true)), {Step::reopen, {}, {}, 2}, press({fixed2}, takenBy(2))}},
    {"a closing key that picks holds typing, and closes its tap",
     {press({picking2}, takenBy(2, true, true)), press({fixed2}, pass)}},
    {"a chord letter lingering after its lead, typed with no lead, passes unasked",
     {press({}, pass, false, false, true)}},
    {"a lingering letter under its lead again is the chords'", {press({}, chord, true, false, true)}},
    {"a lingering letter a tap holds is the tap's", {press({asked2}, ask, false, false, true)}},
    {"a tap forgotten is closed no more under the same token",
     {press({closing2}, takenBy(2, true)), {Step::forget, {}, {}, 2}, press({fixed2}, takenBy(2))}},
};

TEST(PressPolicy, DecidesFixedTapsThenChordsThenLeadersThenClosedThenAsked)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so no closing carries into the next.
        PressPolicy policy;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& step = c.steps[i];
            switch (step.kind) {
            case Step::press: {
                const Decision got = policy.decide(step.facts);
                // Compared as ints, so a failure prints both answers as numbers.
                EXPECT_EQ(int(got.answer), int(step.expected.answer));
                EXPECT_EQ(got.chord, step.expected.chord);
                EXPECT_EQ(got.tap, step.expected.tap);
                EXPECT_EQ(got.closes, step.expected.closes);
                EXPECT_EQ(got.holdsTyping, step.expected.holdsTyping);
                break;
            }
            case Step::reopen:
                policy.reopen(step.token);
                break;
            case Step::forget:
                policy.forget(step.token);
                break;
            }
        }
    }
}

TEST(PressPolicy, KeepOnlyForgetsTheClosingOfTapsGone)
{
    PressPolicy policy;
    policy.decide({{closing2}, false, false});
    policy.decide({{closing1}, false, false});
    ASSERT_TRUE(policy.isClosed(1) && policy.isClosed(2));
    // Only token 1 keeps its closing; token 2 is forgotten, as if its tap were gone.
    policy.keepOnly({1});
    EXPECT_TRUE(policy.isClosed(1));
    EXPECT_FALSE(policy.isClosed(2));
}

// The chords take a key of the live set with modifiers its set admits, and
// the repeat of a key they swallowed whatever is held now; nothing else.
TEST(PressPolicy, ChordsTakeTheLiveSetsKeysAndTheKeysStillDown)
{
    // Plain key codes; 99 is in no set.
    constexpr uint16_t keyJ = 44, keyK = 45, keyE = 26;
    // The held flags of the right Control: its own bit together with the general command bit,
    // which the set's admitted modifiers let through in the second row.
    constexpr EventFlags rightCtrl = F::rightCommand | F::command;
    Chords chords;
    // Each set: the lead modifier and the keys it grabs with the modifiers it admits.
    chords.sets.push_back({F::rightCommand, KeyGrab{{keyJ, keyK}, {F::rightCommand}}});
    chords.sets.push_back({F::rightOption, KeyGrab{{keyE}, {F::rightOption | F::option}}});
    ChordArming arming;
    // Arms each lead's keys; the arming, not only the sets, decides what the chords may take.
    arming.publish({{F::rightCommand, {{keyJ, 0}, {keyK, 0}}}, {F::rightOption, {{keyE, 0}}}});

    struct Row {
        const char* name;
        EventFlags held;
        uint16_t key;
        bool stillDown;
        bool taken;
    };
    const Row rows[] = {
        {"nothing held", 0, keyJ, false, false},
        {"the live set's key", rightCtrl, keyJ, false, true},
        {"a key of another set", rightCtrl, keyE, false, false},
        {"with a modifier its set does not admit", rightCtrl | F::shift, keyJ, false, false},
        {"a key outside every set", rightCtrl, 99, false, false},
        {"not armed, though down", 0, keyJ, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Sets what is held now, which picks the live set.
        arming.flags(row.held);
        EXPECT_EQ(PressPolicy::chordTakes(arming, chords, {row.key, 0}, row.held, row.stillDown), row.taken);
    }
    // Swallowed under the lead, then the lead let go: its repeat is still
    // the chords'.
    arming.flags(rightCtrl);
    // K swallowed while the lead is held marks it as the chords' until it is let go.
    arming.swallowed(keyK);
    arming.flags(0);
    EXPECT_TRUE(PressPolicy::chordTakes(arming, chords, {keyK, 0}, 0, true));
    // J was never swallowed, so a repeat of it with nothing held is not the chords'.
    EXPECT_FALSE(PressPolicy::chordTakes(arming, chords, {keyJ, 0}, 0, true));
}

} // namespace
