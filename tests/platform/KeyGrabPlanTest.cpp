/*
 * Tests how KeyGrabPlan turns the taps, chords and repeats counted on one key, less the
 * combinations another client holds, into the ledger Want for that key. Each row starts a fresh
 * plan whose every sets are no modifier, Shift, Ctrl and Ctrl+Shift, runs its steps and compares
 * wantFor(key). The second test follows what the plan hands the main thread: a change flag, new
 * refusals once each, and standing refusals until a look finds the combination free.
 */
#include "linux/KeyGrabPlan.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quillon::platform::linux_;

namespace {
namespace grabPlan {

using Combo = KeyGrabPlan::Combo;
using Want = KeyGrabLedger::Want;
constexpr uint16_t any = KeyGrabPlan::anyModifier;
constexpr uint8_t key = 38;
// No modifier, Shift, Ctrl, Ctrl+Shift: the sets of "every set" here.
constexpr uint16_t none = 0, shift = 1, ctrl = 4, ctrlShift = 5;

// Counts the combinations in through countIn and drops the fresh and freshAny results, which no
// row checks. Naming the key makes an every-set combination on it go set by set, not as
// AnyModifier, as the two rows with a Shift hole compare.
void tap(KeyGrabPlan& plan, std::set<Combo> combos, std::set<uint8_t> named = {})
{
    std::set<Combo> fresh;
    std::set<uint8_t> freshAny;
    plan.countIn(combos, named, fresh, freshAny);
}

// Field order is any, holes, sets: this Want lists the given sets with no AnyModifier and no
// holes.
Want sets(std::set<uint16_t> sets)
{
    return {false, {}, std::move(sets)};
}

// Runs over every modifier set the ledger knows, not only the four every sets given to the plan,
// since a swallowed key's repeats want all of them.
std::set<uint16_t> everySet()
{
    std::set<uint16_t> all;
    for (int set = 0; set < KeyGrabLedger::modifierSets; ++set)
        all.insert(uint16_t(set));
    return all;
}

struct Row {
    const char* name;
    std::function<void(KeyGrabPlan&)> steps;
    Want want;
};

const Row rows[] = {
    {"a tap's combination wants its set",
     [](KeyGrabPlan& p) {
         tap(p, {{key, ctrl}});
     },
     sets({ctrl})},
    {"one of two taps on a combination goes: it stays",
     [](KeyGrabPlan& p) {
         tap(p, {{key, ctrl}});
         tap(p, {{key, ctrl}, {key, none}});
         // The first tap's Ctrl count is still in, so Ctrl stays wanted; the no-modifier set had
         // one count and goes.
         p.countOut({{key, ctrl}, {key, none}});
     },
     sets({ctrl})},
    {"both go: nothing",
     [](KeyGrabPlan& p) {
         tap(p, {{key, ctrl}});
         tap(p, {{key, ctrl}});
         p.countOut({{key, ctrl}});
         p.countOut({{key, ctrl}});
     },
     {}},
    {"a key a tap of every set names goes set by set, but for another's sets",
     [](KeyGrabPlan& p) {
         tap(p, {{key, any}}, {key});
         // Named, the key goes set by set: the four every sets less Shift leave no modifier, Ctrl
         // and Ctrl+Shift.
         p.hole(key, shift);
     },
     sets({none, ctrl, ctrlShift})},
    {"a key of a tap of every key takes AnyModifier, less another's sets",
     [](KeyGrabPlan& p) {
         tap(p, {{key, any}});
         // Not named, the key takes AnyModifier and Shift becomes its hole.
         p.hole(key, shift);
     },
     {true, {shift}, {}}},
    {"a set a look finds held on a key of every set becomes a hole",
     [](KeyGrabPlan& p) {
         tap(p, {{key, any}});
         // With true as the second argument the combination is reported held; heard returns true
         // here because the report changes the plan.
         EXPECT_TRUE(p.heard({key, shift}, true, false));
     },
     {true, {shift}, {}}},
    {"AnyModifier refused whole goes set by set",
     [](KeyGrabPlan& p) {
         tap(p, {{key, any}});
         EXPECT_TRUE(p.heard({key, any}, true, false));
         // The same refusal heard again changes nothing and returns false.
         EXPECT_FALSE(p.heard({key, any}, true, false)) << "once";
     },
     sets({none, shift, ctrl, ctrlShift})},
    {"a combination another client holds is left out",
     [](KeyGrabPlan& p) {
         tap(p, {{key, ctrl}, {key, none}});
         // Only Ctrl leaves the want; the no-modifier set of the same tap stays.
         EXPECT_TRUE(p.heard({key, ctrl}, true, false));
     },
     sets({none})},
    {"and taken again once a look finds it free",
     [](KeyGrabPlan& p) {
         tap(p, {{key, ctrl}});
         p.heard({key, ctrl}, true, false);
         // A report with false as the second argument finds Ctrl free, returns true, and Ctrl is
         // wanted again.
         EXPECT_TRUE(p.heard({key, ctrl}, false, false));
     },
     sets({ctrl})},
    {"what this process holds elsewhere is never another's",
     [](KeyGrabPlan& p) {
         std::vector<Combo> free;
         // A combination this process already holds is never taken as another's, so the held
         // report returns false and Ctrl stays wanted.
         p.setOwnGrabs({{key, ctrl}}, free);
         tap(p, {{key, ctrl}});
         EXPECT_FALSE(p.heard({key, ctrl}, true, false));
     },
     sets({ctrl})},
    {"own grabs told late free what a look took for another's",
     [](KeyGrabPlan& p) {
         tap(p, {{key, ctrl}});
         p.heard({key, ctrl}, true, false);
         std::vector<Combo> free;
         // Told after the look, setOwnGrabs puts the combination it had marked as another's into
         // free; the caller must then report each one free for the want to come back.
         p.setOwnGrabs({{key, ctrl}}, free);
         EXPECT_EQ(free, (std::vector<Combo>{{key, ctrl}}));
         for (const Combo& combo : free)
             p.heard(combo, false, false);
     },
     sets({ctrl})},
    {"a chord's letter another holds is left out, and back when free",
     [](KeyGrabPlan& p) {
         // The third argument is true in the chord rows; while the letter is held by another, the
         // want is empty.
         p.chordWants({key, ctrl}, true);
         p.heard({key, ctrl}, true, true);
         EXPECT_EQ(p.wantFor(key), Want{});
         p.heard({key, ctrl}, false, true);
     },
     sets({ctrl})},
    {"a letter found free that the chords no longer want stays out",
     [](KeyGrabPlan& p) {
         p.chordWants({key, ctrl}, true);
         p.heard({key, ctrl}, true, true);
         // The free report comes with false as the third argument, and the chord's letter stays
         // out of the want.
         p.heard({key, ctrl}, false, false);
     },
     {}},
    {"a swallowed key's repeats want every set",
     [](KeyGrabPlan& p) {
         tap(p, {{key, ctrl}});
         // The repeats widen the want from the tap's Ctrl to every modifier set.
         p.setRepeats(key, true);
     },
     sets(everySet())},
    {"a tap of every set takes the repeats already",
     [](KeyGrabPlan& p) {
         tap(p, {{key, any}});
         // AnyModifier already covers every set, so the repeats add nothing.
         p.setRepeats(key, true);
     },
     {true, {}, {}}},
    {"the repeats let go: the tap's set alone",
     [](KeyGrabPlan& p) {
         tap(p, {{key, ctrl}});
         p.setRepeats(key, true);
         // With the repeats let go, only the tap's count is left, and the want is Ctrl alone.
         p.setRepeats(key, false);
     },
     sets({ctrl})},
};

TEST(KeyGrabPlan, WantsWhatTapsChordsAndRepeatsNeedLessWhatOthersHold)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KeyGrabPlan plan;
        // Fixing the every sets here gives each "every set" row a known expected want.
        plan.setEverySets({none, shift, ctrl, ctrlShift});
        row.steps(plan);
        EXPECT_EQ(plan.wantFor(key), row.want);
    }
}

// What the main thread hears: each combination another holds once, for the
// log, and every refusal for the hints until a look finds it free.
TEST(KeyGrabPlan, ToldRefusalsOnceAndForgetsThemWhenFree)
{
    KeyGrabPlan plan;
    tap(plan, {{key, ctrl}});
    plan.chordWants({key, none}, true);
    // Clears the change flag left by counting the tap and the chord, so the checks below see only
    // the refusals.
    plan.takeChanged();
    plan.heard({key, ctrl}, true, false);
    plan.heard({key, none}, true, true);
    // Taking the flag clears it: the second take returns false.
    EXPECT_TRUE(plan.takeChanged());
    EXPECT_FALSE(plan.takeChanged());
    // New refusals come out in the order heard, once; the second take is empty.
    EXPECT_EQ(plan.takeNewRefusals(), (std::vector<Combo>{{key, ctrl}, {key, none}}));
    EXPECT_TRUE(plan.takeNewRefusals().empty());
    // Both stay refused, for the hints, until a look finds each free.
    EXPECT_EQ(plan.refusals(), (std::set<Combo>{{key, ctrl}, {key, none}}));
    plan.heard({key, ctrl}, false, false);
    plan.heard({key, none}, false, true);
    EXPECT_TRUE(plan.refusals().empty());
    // The chord letter reported free is known free until forgetFree clears it, returning true.
    EXPECT_TRUE(plan.knownFree({key, none}));
    EXPECT_TRUE(plan.forgetFree({key, none}));
    EXPECT_FALSE(plan.knownFree({key, none}));
}

} // namespace grabPlan
} // namespace
