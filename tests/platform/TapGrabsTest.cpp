#include "linux/TapGrabs.h"
#include "linux/KeyCodeMap.h"

#include <gtest/gtest.h>

using namespace quillon::platform;
using namespace quillon::platform::linux_;

namespace {
namespace tapGrabs {

using Combo = TapGrabs::Combo;
constexpr uint16_t vA = 0, vEscape = 53;

struct Taps : ::testing::Test {
    // As the key thread sets them from a map without modifier bits: no
    // modifier, and Caps Lock.
    Taps() { plan.setEverySets({0, 2}); }
    bool holds(uint16_t virtualKey) const
    {
        const KeyGrabLedger::Want want = plan.wantFor(*KeyCodeMap::xKeyCode(virtualKey));
        return want.any || !want.sets.empty();
    }
    ModifierMap modifiers;
    KeyGrabPlan plan;
    std::set<Combo> asked;
    std::set<uint8_t> lookedAtEverySet;
    int mapsRead = 0;
    TapGrabs taps{
        plan,
        {[this](const std::set<Combo>& combos) { asked.insert(combos.begin(), combos.end()); },
         [this](const std::set<uint8_t>& keys) { lookedAtEverySet.insert(keys.begin(), keys.end()); },
         [](const std::set<uint8_t>&) {},
         [this]() -> const ModifierMap& {
             ++mapsRead;
             return modifiers;
         }}};
};

// Two taps on A: the older one gone, A stays grabbed for the newer; both
// gone, nothing. The map is read afresh for a new tap only.
TEST_F(Taps, AKeyStaysGrabbedWhileATapHoldsItAndNewTapsReadTheMapAfresh)
{
    KeyGrab escapeCloses{{vA, vEscape}};
    escapeCloses.closingKeys = {vEscape};
    taps.apply({{2, escapeCloses}, {1, KeyGrab{{vA}}}}, modifiers);
    EXPECT_EQ(mapsRead, 1);
    EXPECT_TRUE(holds(vA) && holds(vEscape));
    const uint8_t a = *KeyCodeMap::xKeyCode(vA);
    EXPECT_EQ(asked,
              (std::set<Combo>{
                  {a, 0}, {a, 2}, {*KeyCodeMap::xKeyCode(vEscape), 0}, {*KeyCodeMap::xKeyCode(vEscape), 2}}));
    EXPECT_EQ(taps.armed().taps.front().closingKeys, (std::set<uint8_t>{*KeyCodeMap::xKeyCode(vEscape)}));

    taps.apply({{2, escapeCloses}}, modifiers);
    EXPECT_EQ(mapsRead, 1) << "no new tap";
    EXPECT_TRUE(holds(vA));
    taps.apply({}, modifiers);
    EXPECT_FALSE(holds(vA) || holds(vEscape));
    EXPECT_TRUE(taps.armed().taps.empty());
}

// A tap of every modifier on a key it names is looked at set by set before
// its grab, and a new map makes its combinations again.
TEST_F(Taps, ATapOfEveryModifierIsLookedAtFirstAndFollowsANewMap)
{
    taps.apply({{1, KeyGrab{{vEscape}, KeyGrab::everyModifier()}}}, modifiers);
    const uint8_t escape = *KeyCodeMap::xKeyCode(vEscape);
    EXPECT_EQ(lookedAtEverySet, (std::set<uint8_t>{escape}));
    EXPECT_TRUE(holds(vEscape));
    lookedAtEverySet.clear();
    taps.remake(modifiers);
    EXPECT_TRUE(lookedAtEverySet.empty()) << "nothing new to look at";
    EXPECT_TRUE(holds(vEscape));
}

} // namespace tapGrabs
} // namespace
