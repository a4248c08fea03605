/*
 * Checks KeyTapLogic on its own, with no platform: leaderFrom maps modifier flags to a leader, and
 * handleFlags tracks the held leader, returning whether it changed. keyDown decides per key code
 * whether a press is swallowed, handing the consumer the key's character under the current leader.
 * Swallowed codes stay in consumedKeys until their release, and that set keeps isNeeded true after
 * the leader is gone.
 */
#include "input/KeyTapLogic.h"

#include "common/HookKeys.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing::hook;
namespace F = quillon::platform::KeyFlags;

namespace {

TEST(KeyTapLogic, LeaderFollowsTheRightHandModifiers)
{
    struct Row {
        platform::EventFlags flags;
        std::optional<Leader> leader;
    };
    // Only right-hand modifiers choose a leader: right Command alone gives command, right Option
    // alone gives option, and right Command with either Option gives feature. Left-hand keys and
    // Shift never change the result.
    const Row rows[] = {
        {0, std::nullopt},
        {leftCommand, std::nullopt},
        {leftOption, std::nullopt},
        {leftCommand | leftOption, std::nullopt},
        {rightCommand, Leader::command},
        {rightCommand | leftCommand, Leader::command},
        {rightCommand | leftOption, Leader::feature},
        {rightCommand | rightOption, Leader::feature},
        {rightOption, Leader::option},
        {rightOption | leftCommand, Leader::option},
        {rightOption | F::shift | F::leftShift, Leader::option},
    };
    for (const Row& row : rows)
        EXPECT_EQ(KeyTapLogic::leaderFrom(row.flags), row.leader) << std::hex << row.flags;
}

TEST(KeyTapLogic, OptionJoiningAndLeavingSwitchesBetweenCommandAndFeature)
{
    KeyTapLogic logic;
    // Left Option alone makes no leader, so nothing changed and handleFlags returns false.
    EXPECT_FALSE(logic.handleFlags(leftOption));
    EXPECT_TRUE(logic.handleFlags(rightCommand));
    EXPECT_EQ(logic.leader, Leader::command);
    // Shift joining keeps the command leader, so no change is reported.
    EXPECT_FALSE(logic.handleFlags(rightCommand | F::shift | F::leftShift));
    EXPECT_TRUE(logic.handleFlags(rightCommand | leftOption));
    EXPECT_EQ(logic.leader, Leader::feature);
    EXPECT_TRUE(logic.handleFlags(rightCommand));
    EXPECT_EQ(logic.leader, Leader::command);
    EXPECT_TRUE(logic.handleFlags(0));
    EXPECT_EQ(logic.leader, std::nullopt);
    // A second release with nothing held reports no change.
    EXPECT_FALSE(logic.handleFlags(0));
}

// One key press under a held modifier state: whether it is swallowed and what
// the consumer receives (a consumer that takes every key).
TEST(KeyTapLogic, KeyPressesAreSwallowedOrPassedByLeaderAndKey)
{
    struct Row {
        const char* what;
        platform::EventFlags flags;
        uint16_t keyCode;
        std::optional<Leader> leader;
        bool swallow;
        std::optional<QChar> received;
    };
    // Any Control in the flags passes the key, as does left Command under the option leader. Each
    // punctuation or digit code is taken only under the leaders whose rows mark it true;
    // semicolon, for one, is taken under command alone and grave under feature alone.
    const Row rows[] = {
        {"no leader", leftCommand, 0, std::nullopt, false, std::nullopt},
        {"letter under command", rightCommand, 0, Leader::command, true, QChar('a')},
        {"letter under option", rightOption, 38, Leader::option, true, QChar('j')},
        {"letter under feature", rightCommand | leftOption, 2, Leader::feature, true, QChar('d')},
        {"letter with shift", rightCommand | F::shift | F::leftShift, 45, Leader::command, true, QChar('n')},
        {"control held", rightCommand | leftControl, 0, Leader::command, false, std::nullopt},
        {"control with option", rightOption | leftControl, 0, Leader::option, false, std::nullopt},
        {"command-c under option", rightOption | leftCommand, 8, Leader::option, false, std::nullopt},
        {"semicolon under command", rightCommand, 41, Leader::command, true, QChar(':')},
        {"semicolon under option", rightOption, 41, Leader::option, false, std::nullopt},
        {"semicolon under feature", rightCommand | leftOption, 41, Leader::feature, false, std::nullopt},
        {"comma under command", rightCommand, 43, Leader::command, true, QChar(',')},
        {"slash under command", rightCommand, 44, Leader::command, true, QChar('/')},
        {"period under command", rightCommand, 47, Leader::command, true, QChar('.')},
        {"period under feature", rightCommand | leftOption, 47, Leader::feature, false, std::nullopt},
        {"grave under feature", rightCommand | leftOption, 50, Leader::feature, true, QChar('~')},
        {"grave under command", rightCommand, 50, Leader::command, false, std::nullopt},
        {"digit under command", rightCommand, 18, Leader::command, true, QChar('1')},
        {"digit 6 under feature", rightCommand | leftOption, 22, Leader::feature, true, QChar('6')},
        {"digit 5 under feature", rightCommand | leftOption, 23, Leader::feature, true, QChar('5')},
        {"digit under option", rightOption, 18, Leader::option, false, std::nullopt},
        {"zero under command", rightCommand, 29, Leader::command, false, std::nullopt},
        {"zero under feature", rightCommand | leftOption, 29, Leader::feature, false, std::nullopt},
        {"return under command", rightCommand, 36, Leader::command, false, std::nullopt},
    };
    for (const Row& row : rows) {
        // A fresh logic for each row, so consumedKeys starts empty.
        KeyTapLogic logic;
        logic.handleFlags(row.flags);
        EXPECT_EQ(logic.leader, row.leader) << row.what;
        std::optional<QChar> received;
        std::optional<Leader> receivedUnder;
        // This consumer takes every key, so the outcome depends only on whether the logic hands
        // the key over at all.
        const bool swallow = logic.keyDown(row.keyCode, row.flags, [&](Leader leader, QChar ch) {
            received = ch;
            receivedUnder = leader;
            return true;
        });
        EXPECT_EQ(swallow, row.swallow) << row.what;
        EXPECT_EQ(received, row.received) << row.what;
        if (received) {
            EXPECT_EQ(receivedUnder, row.leader) << row.what;
        }
        // A swallowed code is remembered once; a passed one is not remembered.
        EXPECT_EQ(logic.consumedKeys.count(row.keyCode) == 1, row.swallow) << row.what;
    }
}

TEST(KeyTapLogic, AKeyTheConsumerDeclinesOrNoConsumerPasses)
{
    KeyTapLogic logic;
    logic.handleFlags(rightCommand);
    int calls = 0;
    // A declined key is neither swallowed nor remembered.
    EXPECT_FALSE(logic.keyDown(0, rightCommand, [&](Leader, QChar) {
        ++calls;
        return false;
    }));
    EXPECT_EQ(calls, 1);
    // With no consumer, the key passes without a call.
    EXPECT_FALSE(logic.keyDown(0, rightCommand, {}));
    EXPECT_TRUE(logic.consumedKeys.empty());
    // Releasing a code that was never remembered passes too.
    EXPECT_FALSE(logic.keyUp(0));
}

// A letter taken under the leader and held while the leader goes: its
// repeats are swallowed without asking the consumer again, and its release is
// swallowed too; only then is the tap no longer needed.
TEST(KeyTapLogic, ASwallowedKeyStaysSwallowedUntilItsRelease)
{
    KeyTapLogic logic;
    int calls = 0;
    const auto consumer = [&](Leader, QChar) {
        ++calls;
        return true;
    };
    logic.handleFlags(rightCommand);
    EXPECT_TRUE(logic.keyDown(40, rightCommand, consumer));
    // The repeat is answered from consumedKeys without calling the consumer, so calls stays at 1.
    EXPECT_TRUE(logic.keyDown(40, rightCommand, consumer)); // repeat
    EXPECT_EQ(calls, 1);

    // The leader leaving is a change, yet isNeeded stays true while code 40 is down.
    EXPECT_TRUE(logic.handleFlags(0));
    EXPECT_TRUE(logic.isNeeded());
    EXPECT_TRUE(logic.keyDown(40, 0, consumer)); // repeat with the leader gone
    // Even with Control held, the held code's repeat is swallowed; the Control rule only decides
    // fresh presses.
    EXPECT_TRUE(logic.keyDown(40, leftControl, consumer));
    EXPECT_FALSE(logic.keyDown(0, 0, consumer)); // another key with no leader passes
    EXPECT_EQ(calls, 1);
    // Releasing another code passes and leaves 40 remembered.
    EXPECT_FALSE(logic.keyUp(1));
    EXPECT_TRUE(logic.keyUp(40));
    EXPECT_FALSE(logic.isNeeded());
    // A second release of 40 passes, as the first release already forgot it.
    EXPECT_FALSE(logic.keyUp(40));
}

} // namespace
