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
    EXPECT_EQ(synced, (std::vector<std::set<uint8_t>>{{j, k}}));
    // Never looked at: looked at once the keyboard is quiet, not now.
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(lookedNow.empty());
    ASSERT_TRUE(grabs.hasLaterLooks());
    grabs.askLater();
    EXPECT_EQ(asked, (std::set<Combo>{{j, 0}, {j, 2}, {k, 0}, {k, 2}}));
    grabs.flags(0);
    EXPECT_FALSE(holds(j) || holds(k));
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
