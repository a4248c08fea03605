/*
 * Tests KeyStreamOrder, which holds back key events heard while an earlier key waits for its
 * answer and delivers them in the order heard. heard delivers at once when nothing waits, caughtUp
 * delivers a key that came through with what came before it, and released delivers all that waits.
 * deliveredFlags follows the modifiers of what was last delivered, not of what was last heard. The
 * second test checks the cap on how many may wait.
 */
#include "linux/KeyStreamOrder.h"

#include <gtest/gtest.h>

#include <string>

using namespace quillon::platform;
using namespace quillon::platform::linux_;

namespace {
namespace streamOrder {

// Key codes for Ctrl, J and K.
constexpr uint8_t ctrl = 37, j = 44, k = 45;
constexpr EventFlags held = KeyFlags::control | KeyFlags::leftCommand;

// heard and heardWaiting both call heard, the second marking the event as waiting; caughtUp and
// released use only kind and, for caughtUp, key and isPress.
struct Step {
    enum Kind { heard, heardWaiting, caughtUp, released } kind;
    uint8_t key = 0;
    bool isPress = true;
    EventFlags flags = 0;
    /// What is delivered: + press, - release, * the modifiers changed.
    std::string delivered;
    /// The modifiers a press typed now carries.
    EventFlags deliveredFlags = 0;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

// Each delivered event reads as + or -, then ctrl, j or k, with * when the modifiers changed; any
// other key shows as k.
std::string describe(const std::vector<KeyStreamOrder::Delivered>& delivered)
{
    std::string text;
    for (const auto& [heard, changed] : delivered) {
        if (!text.empty())
            text += ' ';
        text += heard.isPress ? '+' : '-';
        text += heard.xKey == ctrl ? "ctrl" : heard.xKey == j ? "j" : "k";
        if (changed)
            text += '*';
    }
    return text;
}

const Case cases[] = {
    {"nothing waits: each is delivered as it is heard",
     {{Step::heard, ctrl, true, held, "+ctrl*", held},
      {Step::heard, j, true, held, "+j", held},
      {Step::heard, ctrl, false, 0, "-ctrl*", 0}}},
    {"Ctrl let go while J waits for its answer comes after J, and J carries Ctrl",
     {{Step::heard, ctrl, true, held, "+ctrl*", held},
      {Step::heardWaiting, j, true, held, "", held},
      {Step::heardWaiting, ctrl, false, 0, "", held},
      {Step::caughtUp, j, true, 0, "+j", held},
      {Step::released, 0, true, 0, "-ctrl*", 0}}},
    {"a key caught up delivers what came before it, not what came after",
     {{Step::heardWaiting, ctrl, true, held, "", 0},
      {Step::heardWaiting, j, true, held, "", 0},
      {Step::heardWaiting, k, true, held, "", 0},
      {Step::caughtUp, j, true, 0, "+ctrl* +j", held},
      {Step::caughtUp, k, true, 0, "+k", held}}},
    {"a key never heard, or heard as the other half, delivers nothing",
     {{Step::heardWaiting, j, true, 0, "", 0},
      {Step::caughtUp, k, true, 0, "", 0},
      {Step::caughtUp, j, false, 0, "", 0},
      {Step::released, 0, true, 0, "+j", 0}}},
    {"the first key heard once the keyboard is free takes all before it along",
     {{Step::heardWaiting, ctrl, true, held, "", 0},
      {Step::heardWaiting, j, true, held, "", 0},
      {Step::heard, j, false, held, "+ctrl* +j -j", held}}},
};

TEST(KeyStreamOrder, DeliversWhatWasHeardOnlyOnceTheKeysBeforeItCameThrough)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyStreamOrder order;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& step = c.steps[i];
            std::vector<KeyStreamOrder::Delivered> delivered;
            switch (step.kind) {
            case Step::heard:
            case Step::heardWaiting:
                // The second argument is true only for heardWaiting steps.
                delivered = order.heard({step.key, step.isPress, step.flags, std::nullopt},
                                        step.kind == Step::heardWaiting);
                break;
            case Step::caughtUp:
                delivered = order.caughtUp(step.key, step.isPress);
                break;
            case Step::released:
                delivered = order.released();
                break;
            }
            EXPECT_EQ(describe(delivered), step.delivered);
            EXPECT_EQ(order.deliveredFlags(), step.deliveredFlags);
        }
    }
}

// Held back without end, should the keyboard never come through: the oldest
// goes as it is once too many wait. Modifiers read while something waits do
// not count as delivered.
TEST(KeyStreamOrder, HoldsBackABoundedNumberAndSettlesOnlyWhenNothingWaits)
{
    KeyStreamOrder order;
    // With nothing waiting, settle sets the delivered modifiers directly.
    order.settle(held);
    EXPECT_EQ(order.deliveredFlags(), held);
    order.heard({ctrl, false, 0, std::nullopt}, true);
    // Ctrl's release now waits, so the Shift read is not taken as delivered and the flags stay
    // held.
    order.settle(KeyFlags::shift);
    EXPECT_EQ(order.deliveredFlags(), held);
    // Ctrl's release plus limit minus one J presses make limit events waiting, each heard call
    // delivering nothing.
    for (size_t i = 1; i < KeyStreamOrder::limit; ++i)
        EXPECT_TRUE(order.heard({j, true, 0, std::nullopt}, true).empty());
    // One more pushes the oldest out as it is: Ctrl's release is delivered and the delivered flags
    // drop to 0.
    EXPECT_EQ(describe(order.heard({k, true, 0, std::nullopt}, true)), "-ctrl*");
    EXPECT_EQ(order.deliveredFlags(), 0);
    // Still waiting are limit minus one J presses and K, limit events in all.
    EXPECT_EQ(order.released().size(), KeyStreamOrder::limit);
    EXPECT_TRUE(order.empty());
}

} // namespace streamOrder
} // namespace
