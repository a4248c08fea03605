/*
 * Exercises SpaceSwitcher directly, with hand-built DisplaySpaces snapshots of what the window
 * manager last reported; the fake platform records each switch the switcher asks for.
 * overrideSwitch turns a replaced swipe into one step onward or back. It keeps a predicted index
 * per display, and later swipes count from that prediction while the reported snapshot lags
 * behind. swipeOnce, switchToSpace, resetPredictions and turning prediction off each clear the
 * prediction. The display acted on comes from the pointer display named in the snapshot, and
 * pointerDisplayInfo gives that display's Space count and current index.
 */
#include "spaceswitch/SpaceSwitcher.h"
#include "fakes/FakePlatform.h"

#include <gtest/gtest.h>

using namespace quillon;

namespace {

// The directions as overrideSwitch and swipeOnce take them: 1 goes to the next Space, 0 to the one
// before.
constexpr int onward = 1;
constexpr int back = 0;

/// One set of `count` Spaces spanning every display (ids 1 to count), the
/// Space at `current` showing, as the window manager last reported it.
DisplaySpaces spanning(int count, int current)
{
    // For example, spanning(4, 2) gives ids 1 to 4 with id 3 showing, which is index 2. The
    // display is left unnamed, so its prediction is looked up with an empty name, while
    // pointerDisplay names a display that is not listed.
    DisplaySpaces spaces;
    spaces.available = true;
    spaces.activeSpace = uint64_t(current) + 1;
    ManagedDisplay display;
    for (int i = 1; i <= count; ++i)
        display.spaces.push_back(uint64_t(i));
    display.currentSpace = spaces.activeSpace;
    spaces.displays.push_back(display);
    spaces.pointerDisplay = QStringLiteral("screen-1");
    return spaces;
}

/// Two displays with Spaces of their own: "left" 1 to 3 showing 2, "right" 4
/// and 5 showing 4.
DisplaySpaces twoDisplays(std::optional<QString> pointer)
{
    DisplaySpaces spaces;
    spaces.available = true;
    spaces.activeSpace = 2;
    spaces.displays.push_back(ManagedDisplay{QStringLiteral("left"), {1, 2, 3}, 2});
    spaces.displays.push_back(ManagedDisplay{QStringLiteral("right"), {4, 5}, 4});
    spaces.pointerDisplay = std::move(pointer);
    return spaces;
}

class SpaceSwitcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Prediction is on for every test. onSwitch records each reported index as an int, so the
        // callbacks compare against the same list as switches().
        switcher.setPredicting(true);
        switcher.onSwitch = [this](uint32_t index) { callbacks.push_back(int(index)); };
    }
    std::vector<int>& switches() { return fake.spacesImpl.switches; }

    fakes::FakePlatform fake;
    SpaceSwitcher switcher;
    std::vector<int> callbacks;
};

TEST_F(SpaceSwitcherTest, QuickSwipesCountFromThePredictionAndStopAtTheEdges)
{
    struct Row {
        const char* name;
        int count;
        int current;
        std::vector<int> swipes;
        std::vector<int> switches;
    };
    const Row rows[] = {
        {"on from the first", 4, 0, {onward}, {1}},
        {"back from the third", 4, 2, {back}, {1}},
        {"on at the last does nothing", 4, 3, {onward}, {}},
        {"back at the first does nothing", 4, 0, {back}, {}},
        {"two quick swipes go two Spaces", 4, 0, {onward, onward}, {1, 2}},
        {"quick swipes stop at the last Space", 4, 1, {onward, onward, onward, onward}, {2, 3}},
        {"there and back", 4, 1, {onward, back}, {2, 1}},
        {"quick swipes back", 4, 3, {back, back, back, back}, {2, 1, 0}},
        {"a single Space", 1, 0, {onward, back}, {}},
    };
    for (const Row& row : rows) {
        // Clearing and resetting on each row keeps one row's predictions from reaching the next.
        switches().clear();
        callbacks.clear();
        switcher.resetPredictions();
        // The window manager has not reported any of the switches yet.
        const DisplaySpaces spaces = spanning(row.count, row.current);
        // Every swipe sees the same stale snapshot, so each one counts from the previous swipe's
        // prediction. With four Spaces and index 1 showing, four onward swipes go to 2, then 3,
        // and then stop.
        for (const int direction : row.swipes)
            switcher.overrideSwitch(direction, spaces);
        EXPECT_EQ(switches(), row.switches) << row.name;
        EXPECT_EQ(callbacks, row.switches) << row.name;
    }
}

TEST_F(SpaceSwitcherTest, ResetSwipeOnceAndSwitchToSpaceForgetThePredictions)
{
    const DisplaySpaces atFirst = spanning(4, 0);
    struct Row {
        const char* name;
        std::function<void()> clear;
        std::vector<int> switches;
    };
    const Row rows[] = {
        {"reset", [&] { switcher.resetPredictions(); }, {1, 1}},
        {"one step", [&] { EXPECT_TRUE(switcher.swipeOnce(onward, atFirst)); }, {1, 1, 1}},
        {"to a Space", [&] { EXPECT_TRUE(switcher.switchToSpace(4, atFirst)); }, {1, 3, 1}},
        {"no longer predicting", [&] { switcher.setPredicting(false); }, {1, 1}},
    };
    for (const Row& row : rows) {
        switches().clear();
        switcher.setPredicting(true);
        switcher.resetPredictions();
        switcher.overrideSwitch(onward, atFirst);
        // The prediction is kept under the display's name, which is empty for the spanning set.
        ASSERT_EQ(switcher.prediction(QString()), 1) << row.name;
        row.clear();
        EXPECT_EQ(switcher.prediction(QString()), std::nullopt) << row.name;
        switcher.overrideSwitch(onward, atFirst);
        // In each row the first override goes to 1. Whatever the clearing step switched, the
        // second override goes to 1 again, counted from the reported index 0 rather than from 2.
        EXPECT_EQ(switches(), row.switches) << row.name << ": the swipe counts from the reported Space again";
    }
}

TEST_F(SpaceSwitcherTest, APredictionHoldsOnlyWhileTheReportedSpaceIsOnItsWay)
{
    switcher.overrideSwitch(onward, spanning(5, 0));
    // The same report twice: 0 to 1, then 1 to 2 by the prediction.
    switcher.overrideSwitch(onward, spanning(5, 0));
    ASSERT_EQ(switches(), (std::vector<int>{1, 2}));

    // The first switch shows, the second not yet: still counting on from 2.
    switcher.overrideSwitch(onward, spanning(5, 1));
    // The reported index 1 lies between the start and the predicted 2, so the prediction stands
    // and onward goes to 3.
    EXPECT_EQ(switches().back(), 3);

    // Someone else switched to the last Space: the prediction is void, and
    // a swipe back goes to the one before the last, not back from 3.
    switcher.overrideSwitch(back, spanning(5, 4));
    // Back from the reported 4 lands on 3, and 3 becomes the new prediction.
    EXPECT_EQ(switches().back(), 3);
    switcher.overrideSwitch(back, spanning(5, 4));
    EXPECT_EQ(switches().back(), 2) << "a quick second swipe back counts from the new prediction";
}

TEST_F(SpaceSwitcherTest, UnknownSpacesSwitchNothing)
{
    DisplaySpaces unavailable;
    DisplaySpaces noActive = spanning(4, 0);
    noActive.activeSpace = 0;
    noActive.displays[0].currentSpace = 0;
    DisplaySpaces currentNotListed = spanning(4, 0);
    currentNotListed.activeSpace = 9;
    currentNotListed.displays[0].currentSpace = 9;
    // Each snapshot fails a different way: unavailable, no active Space (id 0), and a current id
    // missing from the list. None of them may switch or report.
    for (const DisplaySpaces* spaces : {&unavailable, &noActive, &currentNotListed}) {
        switcher.overrideSwitch(onward, *spaces);
        EXPECT_FALSE(switcher.swipeOnce(onward, *spaces));
        EXPECT_FALSE(switcher.switchToSpace(2, *spaces));
    }
    EXPECT_TRUE(switches().empty());
    EXPECT_TRUE(callbacks.empty());
}

TEST_F(SpaceSwitcherTest, ASwipeActsOnTheDisplayUnderThePointerWithPredictionsOfItsOwn)
{
    // The pointer is on "right", where the current Space 4 is index 0, so onward goes to index 1,
    // which is id 5.
    switcher.overrideSwitch(onward, twoDisplays(QStringLiteral("right")));
    EXPECT_EQ(switches(), std::vector<int>{1}) << "the right display's second Space";
    EXPECT_EQ(switcher.prediction("right"), 1);
    // The prediction 1 is already the last of the right display's two Spaces.
    switcher.overrideSwitch(onward, twoDisplays(QStringLiteral("right")));
    EXPECT_EQ(switches().size(), 1u) << "the right display has no third Space";

    // For overrideSwitch, a pointer display that matches none falls back to the first display.
    // "left" shows id 2, index 1, so onward gives index 2. Each display keeps its own prediction.
    switcher.overrideSwitch(onward, twoDisplays(QStringLiteral("elsewhere")));
    EXPECT_EQ(switches().back(), 2) << "no match: the first display, from its own current Space";
    EXPECT_EQ(switcher.prediction("left"), 2);
    EXPECT_EQ(switcher.prediction("right"), 1);
}

TEST_F(SpaceSwitcherTest, SwitchToSpaceGoesStraightToTheTargetOfAnyDistance)
{
    struct Row {
        uint64_t space;
        std::optional<int> switched;
    };
    // Four Spaces, the second showing.
    const Row rows[] = {{1, 0}, {3, 2}, {4, 3}, {2, std::nullopt}, {9, std::nullopt}, {0, std::nullopt}};
    for (const Row& row : rows) {
        switches().clear();
        EXPECT_EQ(switcher.switchToSpace(row.space, spanning(4, 1)), row.switched.has_value()) << row.space;
        EXPECT_EQ(switches(), row.switched ? std::vector<int>{*row.switched} : std::vector<int>{})
            << row.space;
    }
    EXPECT_TRUE(callbacks.empty()) << "only replaced swipes are reported";
}

TEST_F(SpaceSwitcherTest, SwitchToSpaceAndTheQueriesUseTheDisplayUnderThePointer)
{
    // Id 5 belongs to the right display, not to the left one under the pointer.
    EXPECT_FALSE(switcher.switchToSpace(5, twoDisplays(QStringLiteral("left"))))
        << "a Space of another display";
    EXPECT_TRUE(switcher.switchToSpace(5, twoDisplays(QStringLiteral("right"))));
    EXPECT_EQ(switches(), std::vector<int>{1});
    // Unlike overrideSwitch, switchToSpace does not fall back to the first display when the
    // pointer display is unlisted.
    EXPECT_FALSE(switcher.switchToSpace(3, twoDisplays(QStringLiteral("elsewhere"))))
        << "no display under the pointer and none spanning every display";

    struct Row {
        const char* name;
        DisplaySpaces spaces;
        std::optional<int> count;
        int index;
    };
    DisplaySpaces repeated = spanning(3, 1);
    // Ids 1, 2, 2 with id 2 showing: the index found is 2, the later of the two matches.
    repeated.displays[0].spaces = {1, 2, 2};
    DisplaySpaces unknownCurrent = spanning(4, 0);
    // A current id of 0 keeps the count of 4 but gives index -1.
    unknownCurrent.displays[0].currentSpace = 0;
    const Row rows[] = {
        {"the spanning set, whatever the pointer", spanning(4, 2), 4, 2},
        {"the display under the pointer", twoDisplays(QStringLiteral("right")), 2, 0},
        {"the pointer on no display: the first", twoDisplays(std::nullopt), 3, 1},
        {"the pointer on an unlisted display", twoDisplays(QStringLiteral("elsewhere")), std::nullopt, -1},
        {"the last of repeated ids", repeated, 3, 2},
        {"current Space unknown", unknownCurrent, 4, -1},
        {"unavailable", DisplaySpaces{}, std::nullopt, -1},
    };
    for (const Row& row : rows) {
        // An absent result is compared as a count of nullopt and an index of -1.
        const auto info = row.spaces.pointerDisplayInfo();
        EXPECT_EQ(info ? std::optional<int>(info->count) : std::nullopt, row.count) << row.name;
        EXPECT_EQ(info ? info->index : -1, row.index) << row.name;
    }
}

} // namespace
