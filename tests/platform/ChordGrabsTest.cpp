#include "linux/ChordGrabs.h"
#include "linux/KeyCodeMap.h"

#include <gtest/gtest.h>

using namespace quillon::platform;
using namespace quillon::platform::linux_;

namespace {
namespace chordGrabs {

using Combo = ChordGrabs::Combo;
constexpr uint16_t vJ = 38, vK = 40, vRightCtrl = 54;
constexpr EventFlags rightCtrl = KeyFlags::rightCommand | KeyFlags::command;

// One set, J and K with nothing else held, led by right Ctrl; right Ctrl's
// own press is the leader. The modifier map here has no bits: the letters'
// combinations are each key with no set and with Caps Lock.
struct Chorded : ::testing::Test {
    Chorded()
    {
        Chords chords;
        chords.sets.push_back({KeyFlags::rightCommand, KeyGrab{{vJ, vK}, {0}}});
        chords.leaders.push_back(KeyGrab{{vRightCtrl}, {0}});
        grabs.setTable(chords);
        grabs.install(modifiers);
        j = *KeyCodeMap::xKeyCode(vJ);
        k = *KeyCodeMap::xKeyCode(vK);
        leader = *KeyCodeMap::xKeyCode(vRightCtrl);
        asked.clear();
        synced.clear();
    }
    bool holds(uint8_t key) const { return !plan.wantFor(key).sets.empty(); }
    /// The lingering letters' moment is over, the keyboard quiet.
    void endLinger()
    {
        if (const auto until = grabs.lingerUntil())
            grabs.endLinger(*until, true);
    }

    ModifierMap modifiers;
    KeyGrabPlan plan;
    std::set<Combo> asked, lookedNow, othersHoldNow;
    std::vector<std::set<uint8_t>> synced;
    ChordGrabs grabs{plan,
                     {[this](const std::set<Combo>& combos) { asked.insert(combos.begin(), combos.end()); },
                      [this](const std::set<Combo>& combos) {
                          lookedNow.insert(combos.begin(), combos.end());
                          return othersHoldNow;
                      },
                      [this](const std::set<uint8_t>& keys) { synced.push_back(keys); }}};
    uint8_t j = 0, k = 0, leader = 0;
};

TEST_F(Chorded, LeadersAreHeldAlwaysAndLettersWhileTheirLeadIs)
{
    EXPECT_TRUE(holds(leader));
    EXPECT_FALSE(holds(j));
    EXPECT_TRUE(grabs.isLeader({leader, 0}));
    grabs.flags(rightCtrl);
    EXPECT_TRUE(holds(j) && holds(k));
    // Every letter of its set is grabbed: the leader's press need not wait.
    EXPECT_FALSE(holds(leader));
    EXPECT_EQ(synced, (std::vector<std::set<uint8_t>>{{j, k}, {leader}}));
    // Never looked at: looked at once the keyboard is quiet, not now.
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(lookedNow.empty());
    ASSERT_TRUE(grabs.hasLaterLooks());
    grabs.askLater();
    EXPECT_EQ(asked, (std::set<Combo>{{j, 0}, {j, 2}, {k, 0}, {k, 2}}));
    grabs.flags(0);
    endLinger();
    EXPECT_FALSE(holds(j) || holds(k));
    EXPECT_TRUE(holds(leader));
}

// The letters a lead gives back stay grabbed a moment, and the leader given
// up with them: a burst of chords costs the server no grab and no ungrab a
// chord. They go once the moment is over and the keyboard is quiet, the
// leader grabbed again first.
TEST_F(Chorded, LettersLingerAfterTheirLeadAndGoOnceTheKeyboardIsQuiet)
{
    grabs.flags(rightCtrl);
    grabs.flags(0);
    EXPECT_TRUE(grabs.lingers({j, 0}) && grabs.lingers({k, 2}));
    EXPECT_TRUE(holds(j) && holds(k));
    EXPECT_FALSE(holds(leader));
    ASSERT_TRUE(grabs.lingerUntil());
    const auto until = *grabs.lingerUntil();
    grabs.endLinger(until - std::chrono::milliseconds(1), true);
    EXPECT_TRUE(holds(j)) << "too soon";
    grabs.endLinger(until, false);
    EXPECT_TRUE(holds(j)) << "a press of ours waits";
    // The lead again: the letters are the set's, no longer lingering.
    grabs.flags(rightCtrl);
    EXPECT_FALSE(grabs.lingers({j, 0}));
    EXPECT_FALSE(grabs.lingerUntil());
    grabs.flags(0);
    synced.clear();
    endLinger();
    EXPECT_FALSE(holds(j) || holds(k));
    EXPECT_TRUE(holds(leader));
    ASSERT_EQ(synced.size(), 2u);
    EXPECT_EQ(synced[0], (std::set<uint8_t>{leader})) << "the leader before its letters";
    EXPECT_FALSE(grabs.lingerUntil());
}

// A new table takes the lingering letters at once, and a letter another
// program takes makes the leader wait again: it is looked at as it is
// pressed.
TEST_F(Chorded, ANewTableOrALetterTakenByAnotherProgramEndsTheShortcuts)
{
    grabs.flags(rightCtrl);
    grabs.flags(0);
    grabs.install(modifiers);
    EXPECT_FALSE(holds(j) || holds(k));
    EXPECT_TRUE(holds(leader));
    EXPECT_FALSE(grabs.lingerUntil());

    grabs.flags(rightCtrl);
    ASSERT_FALSE(holds(leader));
    EXPECT_TRUE(grabs.heard({k, 0}, true));
    EXPECT_TRUE(holds(leader));
    EXPECT_EQ(plan.wantFor(k).sets, (std::set<uint16_t>{2}));
    // With a letter not ours (still held at the lead's look) the leader is
    // not given up at the next lead.
    othersHoldNow = {{k, 0}};
    grabs.flags(0);
    endLinger();
    grabs.flags(rightCtrl);
    EXPECT_TRUE(holds(leader));
}

// A letter swallowed under the lead stays the chords' until it comes up; as
// the lead gives it back it is looked at again, the others not.
TEST_F(Chorded, ALetterTypedUnderTheLeadIsLookedAtAgainAsItIsGivenBack)
{
    grabs.flags(rightCtrl);
    for (const Combo& combo : std::set<Combo>{{j, 0}, {j, 2}, {k, 0}, {k, 2}})
        plan.heard(combo, false, true);
    grabs.askLater();
    asked.clear();
    grabs.swallowed(j, false);
    grabs.flags(0);
    EXPECT_TRUE(holds(j)) << "still down";
    EXPECT_TRUE(grabs.takes({j, 0}, 0, true)) << "its repeat";
    EXPECT_TRUE(grabs.released(j));
    EXPECT_FALSE(grabs.released(k));
    EXPECT_TRUE(grabs.lingers({j, 0}));
    endLinger();
    EXPECT_FALSE(holds(j));
    grabs.askLater();
    EXPECT_EQ(asked, (std::set<Combo>{{j, 0}, {j, 2}}));
}

// A letter another program held at the last look is looked at before the
// lead's press is answered: let go, it is ours at this very chord; still
// held, it stays out.
TEST_F(Chorded, ALetterAnotherProgramHeldIsLookedAtAsItsLeadArmsIt)
{
    plan.heard({j, 0}, true, false);
    plan.heard({k, 0}, true, false);
    othersHoldNow = {{k, 0}};
    grabs.flags(rightCtrl);
    EXPECT_EQ(lookedNow, (std::set<Combo>{{j, 0}, {k, 0}}));
    EXPECT_EQ(plan.wantFor(j).sets, (std::set<uint16_t>{0, 2}));
    EXPECT_EQ(plan.wantFor(k).sets, (std::set<uint16_t>{2}));
}

} // namespace chordGrabs
} // namespace
