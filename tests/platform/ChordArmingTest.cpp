/*
 * Drives ChordArming through tables of steps and checks, after each step, both the combos armed
 * and the Change that was returned. Published leader sets are tried in order, first match first,
 * and flags() arms the set whose leader matches the held modifiers. A key reported as swallowed
 * stays armed with the combo it was taken with until released() hears it come up. Each case starts
 * from a fresh ChordArming with leaders() published, and the Change of that first publish is not
 * checked, since before starts empty.
 */
#include "platform/ChordArming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

using namespace quillon::platform;
namespace F = KeyFlags;

namespace {

using Combo = ChordArming::Combo;
using Combos = std::set<Combo>;

// Key codes used in the combos, and the modifier masks that each combo is paired with.
constexpr uint16_t keyA = 38, keyE = 26, keyJ = 44, keyK = 45, keyL = 46;
constexpr uint16_t ctrl = 4, ctrlAlt = 12, none = 0;
// Each event mask sets both the side bit and the general bit of a modifier.
constexpr EventFlags rightCtrl = F::rightCommand | F::command;
constexpr EventFlags leftCtrl = F::leftCommand | F::command;
constexpr EventFlags rightAlt = F::rightOption | F::option;
constexpr EventFlags leftAlt = F::leftOption | F::option;

// First match first, as the leaders are read: right Ctrl with either Alt,
// right Ctrl, right Alt.
std::vector<ChordArming::Set> leaders()
{
    // The first set's leader is right Ctrl together with the general Alt bit, so either Alt
    // qualifies; it comes first, so right Ctrl with Alt takes the feature set and not the command
    // set.
    return {{F::rightCommand | F::option, {{keyA, ctrlAlt}, {keyJ, ctrlAlt}}},
            {F::rightCommand, {{keyJ, ctrl}, {keyK, ctrl}}},
            {F::rightOption, {{keyE, none}}}};
}

struct Step {
    // kind picks the call made; value is a flag mask, a key code, or for publish a switch; armed
    // is what must be armed after the step.
    enum Kind { flags, swallow, release, publish } kind;
    EventFlags value;
    Combos armed;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

const Combos commandSet{{keyJ, ctrl}, {keyK, ctrl}};
const Combos featureSet{{keyA, ctrlAlt}, {keyJ, ctrlAlt}};

const Case cases[] = {
    {"nothing held takes nothing", {{Step::flags, 0, {}}, {Step::flags, F::shift, {}}}},
    {"right Ctrl takes its letters and gives them back when let go",
     {{Step::flags, rightCtrl, commandSet}, {Step::flags, 0, {}}}},
    {"left Ctrl leads nothing",
     {{Step::flags, leftCtrl, {}}, {Step::flags, leftCtrl | rightAlt, {{keyE, none}}}}},
    {"both Ctrl keys lead as right Ctrl does", {{Step::flags, leftCtrl | rightCtrl, commandSet}}},
    {"Alt joining right Ctrl moves to the feature set and back",
     {{Step::flags, rightCtrl, commandSet},
      {Step::flags, rightCtrl | leftAlt, featureSet},
      {Step::flags, rightCtrl | rightAlt, featureSet},
      {Step::flags, rightCtrl, commandSet}}},
    {"right Alt alone takes its set", {{Step::flags, rightAlt, {{keyE, none}}}, {Step::flags, 0, {}}}},
    {"a swallowed key stays taken after the leader goes, until it comes up",
     {{Step::flags, rightCtrl, commandSet},
      {Step::swallow, keyJ, commandSet},
      {Step::flags, 0, {{keyJ, ctrl}}},
      {Step::release, keyJ, {}}}},
    {"a swallowed key keeps what it was taken with when the leader changes",
     {{Step::flags, rightCtrl, commandSet},
      {Step::swallow, keyK, commandSet},
      {Step::flags, rightCtrl | leftAlt, {{keyA, ctrlAlt}, {keyJ, ctrlAlt}, {keyK, ctrl}}},
      {Step::release, keyK, featureSet}}},
    {"the release of a key never swallowed changes nothing",
     {{Step::flags, rightCtrl, commandSet}, {Step::release, keyJ, commandSet}}},
    {"keys published while the leader is held are taken at once",
     {{Step::flags, rightCtrl, commandSet}, {Step::publish, 1, {{keyL, ctrl}}}, {Step::flags, 0, {}}}},
    {"a key swallowed under keys published away stays until it comes up",
     {{Step::flags, rightCtrl, commandSet},
      {Step::swallow, keyJ, commandSet},
      {Step::publish, 1, {{keyJ, ctrl}, {keyL, ctrl}}},
      {Step::release, keyJ, {{keyL, ctrl}}}}},
    {"nothing published takes nothing", {{Step::publish, 0, {}}, {Step::flags, rightCtrl, {}}}},
};

TEST(ChordArming, TakesTheLeadSetAndTheSwallowedKeysStillDown)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChordArming arming;
        arming.publish(leaders());
        Combos before;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& step = c.steps[i];
            // A swallow step returns no Change, so change stays empty; this matches expected
            // because a swallow must leave armed as it was.
            ChordArming::Change change;
            switch (step.kind) {
            case Step::flags:
                change = arming.flags(step.value);
                break;
            case Step::swallow:
                arming.swallowed(uint16_t(step.value));
                break;
            case Step::release:
                change = arming.released(uint16_t(step.value));
                break;
            case Step::publish: {
                std::vector<ChordArming::Set> sets;
                // A nonzero value publishes one right-Ctrl set holding only L, replacing
                // leaders(); zero publishes no sets, so later flags arm nothing.
                if (step.value)
                    sets = {{F::rightCommand, {{keyL, ctrl}}}};
                change = arming.publish(sets);
                break;
            }
            }
            EXPECT_EQ(arming.armed(), step.armed);
            // Each step grabs exactly what is new and gives back what went.
            ChordArming::Change expected;
            // std::set_difference needs sorted input, which std::set guarantees; new combos must
            // be grabbed and combos that are gone released.
            std::set_difference(step.armed.begin(), step.armed.end(), before.begin(), before.end(),
                                std::inserter(expected.grab, expected.grab.end()));
            std::set_difference(before.begin(), before.end(), step.armed.begin(), step.armed.end(),
                                std::inserter(expected.release, expected.release.end()));
            EXPECT_EQ(change.grab, expected.grab);
            EXPECT_EQ(change.release, expected.release);
            before = step.armed;
        }
    }
}

} // namespace
