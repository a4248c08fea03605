/*
 * Drives the exported css_ switching functions end to end against a fake platform. Starting claims
 * the fake's sideways swipes, and each whole swipe is fed through them. The tests then check which
 * Space indices the fake window manager was told to show and which indices reached the start
 * callback. The fake begins with four Spaces and the first one showing, and each switch moves its
 * current index, so later calls count from there. TearDown stops switching after every test, so
 * each test begins unstarted.
 */
#include "spaceswitch/SpaceSwitch.h"
#include "fakes/FakePlatform.h"
#include "spaceswitch/SwipeTracker.h"

#include <gtest/gtest.h>

using namespace quillon;
using platform::GestureStart;
using platform::SwipePhase;

namespace {

// This is exactly the tracker's decision distance, so the tests pass only if a movement of that
// size already counts as a decided swipe.
constexpr double farEnough = SwipeTracker::decisionDistance;

class SpaceSwitchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One 1440 by 900 screen, with the pointer at (700, 400) inside it, so the pointer lies on
        // a known display.
        fake.displaysImpl.setScreens({fakes::makeScreen(QRectF(0, 0, 1440, 900))});
        fake.pointerImpl.position = QPointF(700, 400);
    }
    void TearDown() override { css_stop(); }

    /// One whole sideways swipe; negative dx goes on.
    void swipe(double dx)
    {
        // The switch is checked only after the whole sequence: began, a single change of dx, then
        // ended.
        gestures().swipe(SwipePhase::began);
        gestures().swipe(SwipePhase::changed, dx);
        gestures().swipe(SwipePhase::ended);
    }
    fakes::FakeSpaceGestures& gestures() { return fake.spaceGesturesImpl; }
    std::vector<int>& switches() { return fake.spacesImpl.switches; }

    fakes::FakePlatform fake;
    std::vector<uint32_t> reported;
};

TEST_F(SpaceSwitchTest, TakenSwipesSwitchAtOnceAndReportTheNewIndex)
{
    ASSERT_EQ(css_start([this](uint32_t index) { reported.push_back(index); }), 1);
    EXPECT_TRUE(gestures().isStarted());

    // A negative dx moves onward, here from index 0 to 1.
    swipe(-farEnough);
    EXPECT_EQ(switches(), std::vector<int>{1});
    swipe(-farEnough);
    // Onward to 2, then back to 1; the callback gets the same index the fake was told to switch
    // to.
    swipe(farEnough);
    EXPECT_EQ(switches(), (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(reported, (std::vector<uint32_t>{1, 2, 1}));
    EXPECT_EQ(css_current_space_index(), 1);

    // A vertical swipe, and one at the edge, switch nothing.
    gestures().swipe(SwipePhase::began);
    // Movement only along y.
    gestures().swipe(SwipePhase::changed, 0, farEnough);
    gestures().swipe(SwipePhase::ended);
    swipe(farEnough);
    swipe(farEnough);
    // Back from 1 to 0; the second back swipe, at the first Space, switches nothing.
    EXPECT_EQ(switches().back(), 0);
    // The reports so far are 1, 2, 1 and 0.
    EXPECT_EQ(reported.size(), 4u) << "nothing reported at the first Space";

    css_stop();
    EXPECT_FALSE(gestures().isStarted()) << "the swipes are given back";
    // After stopping, the fake no longer accepts a swipe's began phase.
    EXPECT_FALSE(gestures().swipe(SwipePhase::began));
}

TEST_F(SpaceSwitchTest, StartingAgainKeepsTheFirstCallback)
{
    ASSERT_EQ(css_start([this](uint32_t index) { reported.push_back(index); }), 1);
    // A second start still returns 1, but it does not claim the gestures again.
    EXPECT_EQ(css_start([](uint32_t) { FAIL() << "the second callback is not used"; }), 1);
    EXPECT_EQ(gestures().starts, 1);
    swipe(-farEnough);
    EXPECT_EQ(reported, std::vector<uint32_t>{1});
}

TEST_F(SpaceSwitchTest, StartFailsCleanlyWithAReasonInTheLog)
{
    struct Row {
        GestureStart outcome;
        const char* reason;
    };
    const Row rows[] = {
        {GestureStart::noSession, "no X11 session"},
        {GestureStart::unsupported, "the X server has no touchpad gestures (XInput 2.4)"},
        {GestureStart::refused, "another program already takes touchpad swipes"},
    };
    // Each failed claim makes css_start return 0 and log one Error line, made of a fixed prefix
    // and the reason for that outcome. The lines are cleared per row so that the count covers only
    // this attempt.
    for (const Row& row : rows) {
        fake.log.lines.clear();
        gestures().nextStart = row.outcome;
        EXPECT_EQ(css_start([this](uint32_t index) { reported.push_back(index); }), 0) << row.reason;
        EXPECT_FALSE(gestures().isStarted());
        ASSERT_EQ(fake.log.lines.size(), 1u) << row.reason;
        EXPECT_EQ(fake.log.lines[0].level, platform::LogLevel::Error);
        EXPECT_EQ(fake.log.lines[0].message,
                  QStringLiteral("Instant workspace switching unavailable: ") + row.reason);
    }
    // Direct switching needs no swipes.
    EXPECT_EQ(css_switch_to_space(3), 1);
    // Argument 3 lands on index 2.
    EXPECT_EQ(switches(), std::vector<int>{2});

    gestures().nextStart = GestureStart::started;
    // A null callback is accepted.
    EXPECT_EQ(css_start(nullptr), 1) << "a later start may still succeed";
}

TEST_F(SpaceSwitchTest, DirectSwitchingAndTheQueriesFollowTheWindowManager)
{
    EXPECT_EQ(css_space_count(), 4);
    EXPECT_EQ(css_current_space_index(), 0);

    // Argument 4 names the last of the four Spaces, index 3.
    EXPECT_EQ(css_switch_to_space(4), 1);
    EXPECT_EQ(css_current_space_index(), 3);
    EXPECT_EQ(css_switch_to_space(4), 0) << "already there";
    EXPECT_EQ(css_switch_to_space(5), 0) << "no such Space";
    EXPECT_EQ(css_swipe_once(1, 1), 0) << "nothing after the last Space";
    // Back from index 3 goes to 2.
    EXPECT_EQ(css_swipe_once(0, 0), 1);
    EXPECT_EQ(switches(), (std::vector<int>{3, 2}));

    // From here the fake reports no workspaces: a count of 0, an index of -1, and every switch
    // fails.
    fake.spacesImpl.set(false, 0, 0);
    EXPECT_EQ(css_space_count(), 0);
    EXPECT_EQ(css_current_space_index(), -1);
    EXPECT_EQ(css_switch_to_space(1), 0);
    EXPECT_EQ(css_swipe_once(0, 1), 0);
    ASSERT_EQ(css_start(nullptr), 1);
    swipe(-farEnough);
    // Starting still succeeds without workspaces, yet a swipe switches nothing.
    EXPECT_EQ(switches().size(), 2u) << "a swipe without workspaces switches nothing";
}

TEST_F(SpaceSwitchTest, QuickSwipesOutrunTheWindowManagerUntilPredictionsAreReset)
{
    ASSERT_EQ(css_start(nullptr), 1);
    swipe(-farEnough);
    // The window manager has not shown the first switch yet.
    fake.spacesImpl.set(true, 1, 4);
    // The fake reports the first Space again, yet this swipe goes to 2, because it counts from the
    // predicted index 1.
    swipe(-farEnough);
    EXPECT_EQ(switches(), (std::vector<int>{1, 2}));

    fake.spacesImpl.set(true, 1, 4);
    // After the reset, the same report gives index 1, as if there had been no earlier swipe.
    css_reset_predictions();
    swipe(-farEnough);
    EXPECT_EQ(switches().back(), 1) << "counted from the reported Space again";
}

} // namespace
