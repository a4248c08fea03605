/*
 * Tests the queue that holds key presses, each keyboard's on its own, until the main thread says
 * whether to swallow them. A press enters through wait and gets an id; claim marks it taken up by
 * the main thread, and answer records the verdict. due hands back the presses whose time has come,
 * with stallBegins set when an unclaimed one expired. Every time is passed in explicitly, so no
 * real clock runs.
 */
#include "linux/PendingPresses.h"

#include <gtest/gtest.h>

using namespace quillon::platform::linux_;
using namespace std::chrono_literals;

namespace {
namespace pendingPresses {

using Clock = PendingPresses::Clock;
// A default time point; each moment in the tests is an offset from it, which keeps the deadlines
// exact.
const Clock::time_point t0{};

PendingPresses::Press pressOf(uint8_t xKey)
{
    PendingPresses::Press press;
    press.xKey = xKey;
    return press;
}

struct Pending : ::testing::Test {
    // As the tests trace, an unclaimed press comes due at 100 ms and a claimed one at 1000 ms.
    PendingPresses pending{100ms, 1000ms};
};

// A press unclaimed by its deadline passes, and so does every later one,
// unasked, until the main thread comes back; a claimed one waits for its
// handlers far longer, and their answer stands.
TEST_F(Pending, AnUnclaimedPressPassesAndLaterOnesPassAtOnceUntilTheMainThreadIsBack)
{
    const auto first = pending.wait(pressOf(38), 3, t0);
    ASSERT_TRUE(first);
    EXPECT_FALSE(pending.wait(pressOf(39), 3, t0)) << "its keyboard is frozen on the first";
    // At 40 ms with the deadline at 100 ms, 60 ms are left; the second argument caps the answer.
    EXPECT_EQ(pending.untilDue(t0 + 40ms, 200ms), 60ms);
    EXPECT_EQ(pending.untilDue(t0 + 40ms, 50ms), 50ms) << "never longer than asked";
    EXPECT_TRUE(pending.due(t0 + 99ms).presses.empty());
    const auto due = pending.due(t0 + 100ms);
    ASSERT_EQ(due.presses.size(), 1u);
    EXPECT_EQ(due.presses[0].state, PendingPresses::State::waiting);
    EXPECT_EQ(due.stallBegins, 100ms);
    EXPECT_FALSE(pending.wait(pressOf(39), 3, t0 + 110ms)) << "stalled: passes at once";
    EXPECT_FALSE(pending.claim(*first, t0 + 120ms)) << "too late, but the main thread is back";
    const auto second = pending.wait(pressOf(40), 3, t0 + 130ms);
    ASSERT_TRUE(second);
    // A new press gets a new id, not the expired one's.
    EXPECT_NE(*second, *first);
    EXPECT_TRUE(pending.claim(*second, t0 + 140ms));
    EXPECT_TRUE(pending.due(t0 + 1000ms).presses.empty()) << "claimed: its handlers are awaited";
    EXPECT_TRUE(pending.answer(*second, true));
    // An answered press is due at once.
    EXPECT_EQ(pending.untilDue(t0 + 1000ms, 50ms), 0ms);
    const auto answered = pending.due(t0 + 1000ms);
    ASSERT_EQ(answered.presses.size(), 1u);
    EXPECT_TRUE(answered.presses[0].swallow);
    EXPECT_FALSE(answered.stallBegins);
    EXPECT_TRUE(pending.empty());
    // With nothing queued there is no wait to report at all.
    EXPECT_FALSE(pending.untilDue(t0, 50ms));
}

TEST_F(Pending, EachKeyboardWaitsOnItsOwnAndAHungHandlerIsToldOnce)
{
    // The same key on keyboards 3 and 12: neither blocks the other.
    const auto a = pending.wait(pressOf(38), 3, t0);
    const auto b = pending.wait(pressOf(38), 12, t0);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(pending.claim(*a, t0));
    EXPECT_TRUE(pending.claim(*b, t0));
    // An id that is neither press's.
    EXPECT_FALSE(pending.answer(*a + *b + 1, false)) << "no such press";
    const auto due = pending.due(t0 + 1000ms);
    EXPECT_EQ(due.presses.size(), 2u);
    EXPECT_EQ(due.stallBegins, 1000ms);
    // Both presses were handed back by due, so a late verdict is refused.
    EXPECT_FALSE(pending.answer(*a, true)) << "passed already";
}

} // namespace pendingPresses
} // namespace
