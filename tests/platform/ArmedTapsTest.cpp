#include "linux/ArmedTaps.h"

#include <gtest/gtest.h>

using namespace quillon::platform;
using namespace quillon::platform::linux_;

namespace {
namespace armedTaps {

constexpr uint8_t a = 38, s = 39, esc = 9;
constexpr uint16_t none = 0, ctrl = 4;

// The newer tap takes A and Esc with every set, every press, Esc closing it;
// the older one asks about A and S with Ctrl.
ArmedTaps taps()
{
    KeyGrab every{{0, 53}, KeyGrab::everyModifier()};
    every.takesEveryPress = true;
    every.closingKeys = {53};
    ArmedTaps armed;
    armed.taps.push_back(
        {2, every, {{a, KeyCombos::anyModifier}, {esc, KeyCombos::anyModifier}}, {a, esc}, {esc}, {}});
    armed.taps.push_back({1, KeyGrab{{0, 1}, {KeyFlags::command}}, {{a, ctrl}, {s, ctrl}}, {a, s}, {}, {}});
    return armed;
}

TEST(ArmedTaps, TellsWhichTapsAPressAndAReleaseAreFor)
{
    const ArmedTaps armed = taps();
    struct Row {
        const char* name;
        uint8_t key;
        uint16_t modifiers;
        std::vector<int> pressedFor;
        std::vector<int> holding;
    };
    const Row rows[] = {
        {"both match A with Ctrl, newest first", a, ctrl, {2, 1}, {2, 1}},
        {"S without Ctrl matches none: those holding S", s, none, {1}, {1}},
        {"Esc, the newer one's only", esc, ctrl, {2}, {2}},
        {"a key no tap holds", 40, none, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(armed.pressedFor(row.key, row.modifiers), row.pressedFor);
        EXPECT_EQ(armed.holding(row.key), row.holding);
    }
    EXPECT_EQ(armed.tokens(), (std::set<int>{1, 2}));
}

// What the press policy hears: the matched taps newest first, whether each
// takes the press at once with the modifiers held, and whether it is one of
// its closing keys.
TEST(ArmedTaps, TellThePolicyWhatEachMatchedTapMakesOfThePress)
{
    const ArmedTaps armed = taps();
    const auto ctrlA = armed.matching(a, ctrl, KeyFlags::leftCommand | KeyFlags::command);
    ASSERT_EQ(ctrlA.size(), 2u);
    EXPECT_EQ(ctrlA[0].token, 2);
    EXPECT_TRUE(ctrlA[0].takesEveryPress);
    EXPECT_FALSE(ctrlA[0].closingKey);
    EXPECT_EQ(ctrlA[1].token, 1);
    EXPECT_FALSE(ctrlA[1].takesEveryPress);
    const auto escape = armed.matching(esc, none, 0);
    ASSERT_EQ(escape.size(), 1u);
    EXPECT_TRUE(escape[0].closingKey);
    EXPECT_TRUE(armed.matching(s, none, 0).empty());
}

} // namespace armedTaps
} // namespace
