#include "fakes/FakePlatform.h"
#include "input/KeyTap.h"
#include "input/SyntheticPaste.h"
#include "input/TransientKeyTap.h"

#include "common/HookKeys.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quillon;
using namespace quillon::testing::hook;
using platform::KeyEvent;
namespace F = quillon::platform::KeyFlags;

namespace {

struct KeyTaps : ::testing::Test {
    fakes::FakePlatform fake;
    fakes::FakeKeyInterceptor& interceptor = fake.interceptorImpl;
};

// --- KeyTap

struct LeaderTap : KeyTaps {
    LeaderTap()
    {
        tap.onKey = [this](Leader leader, QChar ch) {
            taken.emplace_back(leader, ch);
            return ch != 'k';
        };
        tap.onLeaderChange = [this](std::optional<Leader> leader) { changes.push_back(leader); };
    }
    // The modifiers as the interceptor's own stream tells them.
    void hold(platform::EventFlags flags)
    {
        interceptor.flagsChanged({KeyEvent::Type::flagsChanged, 0, flags, false});
    }
    KeyTap tap;
    std::vector<std::pair<Leader, QChar>> taken;
    std::vector<std::optional<Leader>> changes;
};

TEST_F(LeaderTap, ArmedOnlyWhileALeaderIsHeldOrASwallowedKeyIsDown)
{
    ASSERT_TRUE(tap.start());
    EXPECT_FALSE(tap.isEnabled());
    EXPECT_FALSE(interceptor.holds(keyJ, rightCommand));
    // Ordinary typing reaches no tap at all.
    EXPECT_FALSE(interceptor.press(keyJ));

    hold(rightCommand);
    EXPECT_TRUE(tap.isEnabled());
    EXPECT_TRUE(interceptor.press(keyJ, rightCommand));
    // J's auto-repeats are swallowed without asking the consumer again.
    EXPECT_TRUE(interceptor.press(keyJ, rightCommand, true));
    // The leader goes while J is still down: J stays taken for its release.
    hold(0);
    EXPECT_TRUE(tap.isEnabled());
    EXPECT_TRUE(interceptor.holds(keyJ));
    EXPECT_FALSE(interceptor.holds(keyK, rightCommand));
    // Its repeats, which the keyboard grab still brings here, stay swallowed.
    EXPECT_TRUE(tap.handleKey(KeyEvent{KeyEvent::Type::keyDown, keyJ, 0, true}));
    EXPECT_TRUE(interceptor.release(keyJ));
    EXPECT_FALSE(tap.isEnabled());
    EXPECT_FALSE(interceptor.holds(keyJ, rightCommand));

    EXPECT_EQ(taken, (std::vector<std::pair<Leader, QChar>>{{Leader::command, 'j'}}));
    EXPECT_EQ(changes, (std::vector<std::optional<Leader>>{Leader::command, std::nullopt}));
}

TEST_F(LeaderTap, EachLeaderTakesTheKeysItsConsumersCanBeHanded)
{
    struct Row {
        platform::EventFlags leader;
        uint16_t key;
        platform::EventFlags held;
        bool taken;
    };
    const Row rows[] = {
        {rightCommand, keyJ, rightCommand, true},
        {rightCommand, keyJ, rightCommand | leftShift, true},
        {rightCommand, keySemicolon, rightCommand, true},
        {rightCommand, keyComma, rightCommand, true},
        {rightCommand, key1, rightCommand, true},
        {rightCommand, keyGrave, rightCommand, false},
        // Control with any leader passes, so it is never taken.
        {rightCommand, keyJ, rightCommand | leftControl, false},
        {rightCommand | leftOption, keyGrave, rightCommand | leftOption, true},
        {rightCommand | leftOption, key1, rightCommand | leftOption, true},
        {rightCommand | rightOption, keyJ, rightCommand | rightOption, true},
        {rightCommand | leftOption, keySemicolon, rightCommand | leftOption, false},
        // Both Alt keys down (xdotool's keydown Alt_R presses left Alt too).
        {rightCommand | leftOption | rightOption, keyGrave, rightCommand | leftOption | rightOption, true},
        {rightCommand | leftOption | rightOption, key1, rightCommand | leftOption | rightOption | leftShift,
         true},
        {rightOption, keyJ, rightOption, true},
        {rightOption, keyJ, rightOption | leftShift, true},
        {rightOption, key1, rightOption, false},
        // Right Option with Command passes.
        {rightOption, keyJ, rightOption | leftCommand, false},
    };
    ASSERT_TRUE(tap.start());
    for (const Row& row : rows) {
        hold(row.leader);
        EXPECT_EQ(interceptor.holds(row.key, row.held), row.taken)
            << std::hex << row.leader << " " << std::dec << row.key << " " << std::hex << row.held;
        hold(0);
        EXPECT_FALSE(interceptor.holds(row.key, row.held));
    }
}

// A key the leader takes is the leader's whatever its consumer makes of it:
// passed on, it would reach the window as Ctrl+letter.
TEST_F(LeaderTap, OptionJoiningMovesToTheFeatureLeaderAndADeclinedKeyIsStillTaken)
{
    ASSERT_TRUE(tap.start());
    hold(rightCommand);
    hold(rightCommand | leftOption);
    EXPECT_TRUE(interceptor.holds(keyGrave, rightCommand | leftOption));
    EXPECT_FALSE(interceptor.holds(keySemicolon, rightCommand));
    EXPECT_TRUE(interceptor.press(keyGrave, rightCommand | leftOption));
    EXPECT_TRUE(interceptor.release(keyGrave));
    // The consumer declines K: it is taken all the same, its release too.
    EXPECT_TRUE(interceptor.press(40, rightCommand | leftOption));
    EXPECT_TRUE(interceptor.release(40));

    EXPECT_EQ(taken, (std::vector<std::pair<Leader, QChar>>{{Leader::feature, '~'}, {Leader::feature, 'k'}}));
    EXPECT_EQ(changes, (std::vector<std::optional<Leader>>{Leader::command, Leader::feature}));
}

// A key taken under one leader and still down when the leader changes to one
// that has no use for it: its release must still reach the tap, or the tap
// would stay armed and swallow the key's next press unasked.
TEST_F(LeaderTap, ASwallowedKeyIsStillHeardAfterTheLeaderChanges)
{
    ASSERT_TRUE(tap.start());
    hold(rightCommand);
    EXPECT_TRUE(interceptor.press(keyComma, rightCommand));
    hold(rightCommand | leftOption);
    hold(rightOption);
    EXPECT_TRUE(interceptor.release(keyComma, rightOption));
    hold(0);
    EXPECT_FALSE(tap.isEnabled());
    EXPECT_FALSE(interceptor.holds(keyComma, rightCommand));

    hold(rightCommand);
    EXPECT_TRUE(interceptor.press(keyComma, rightCommand));
    EXPECT_EQ(taken, (std::vector<std::pair<Leader, QChar>>{{Leader::command, ','}, {Leader::command, ','}}));
}

TEST_F(LeaderTap, WithoutKeyTapsTheLeaderIsStillReportedButNothingIsTaken)
{
    interceptor.available = false;
    EXPECT_FALSE(tap.start());
    tap.handleFlags(rightOption);
    EXPECT_FALSE(tap.isEnabled());
    EXPECT_EQ(interceptor.chordPublishes, 0);
    EXPECT_EQ(changes, (std::vector<std::optional<Leader>>{Leader::option}));

    // Once taps work, stop forgets the held leader and takes nothing more.
    interceptor.available = true;
    ASSERT_TRUE(tap.start());
    hold(rightCommand);
    EXPECT_TRUE(interceptor.press(keyJ, rightCommand));
    tap.stop();
    EXPECT_TRUE(interceptor.chords.sets.empty());
    EXPECT_FALSE(tap.isEnabled());
}

// --- TransientKeyTap

struct Transient : KeyTaps {
    std::vector<TransientKeyTap::KeyEvent> seen;
    auto recorder(bool answer)
    {
        return [this, answer](const TransientKeyTap::KeyEvent& e) {
            seen.push_back(e);
            return answer;
        };
    }
};

TEST_F(Transient, ConsumingTapSwallowsWhatItsOwnerAsksAndHearsReleasesOnlyWhenWatched)
{
    const platform::KeyGrab keys{{keyEscape, keyA}, {0, F::shift}};
    {
        TransientKeyTap tap(true, false, 0, keys);
        tap.onKey = recorder(true);
        tap.arm();
        tap.arm();
        EXPECT_EQ(interceptor.arms, 1);
        EXPECT_TRUE(interceptor.press(keyEscape));
        EXPECT_TRUE(interceptor.release(keyEscape));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].code, keyEscape);
        EXPECT_FALSE(seen[0].isKeyUp);
    }
    // Gone with its owner.
    EXPECT_TRUE(interceptor.taps.empty());

    seen.clear();
    TransientKeyTap watching(true, true, 0, keys);
    watching.onKey = recorder(false);
    watching.arm();
    EXPECT_FALSE(interceptor.press(keyA, leftShift, true));
    EXPECT_FALSE(interceptor.release(keyA, leftShift));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].isRepeat);
    EXPECT_EQ(seen[0].flags, leftShift);
    EXPECT_TRUE(seen[1].isKeyUp);
    watching.disarm();
    EXPECT_TRUE(interceptor.taps.empty());
}

TEST_F(Transient, ListeningTapHearsEveryKeyAndNeverTakesOne)
{
    TransientKeyTap tap(false, false);
    tap.onKey = recorder(true);
    tap.arm();
    EXPECT_TRUE(interceptor.taps.empty());
    EXPECT_EQ(fake.keyEventsImpl.listenerCount(), 1);
    fake.keyEventsImpl.send({KeyEvent::Type::keyDown, keyV, leftCommand, false});
    fake.keyEventsImpl.send({KeyEvent::Type::keyUp, keyV, leftCommand, false});
    fake.keyEventsImpl.sendFlags(0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, keyV);
    tap.disarm();
    EXPECT_EQ(fake.keyEventsImpl.listenerCount(), 0);
}

TEST_F(Transient, OurOwnPastePassesUntouchedAndTheSameKeyFromOthersDoesNot)
{
    TransientKeyTap tap(true, true, 0, platform::KeyGrab{{keyV}, {F::command}});
    tap.onKey = recorder(true);
    tap.arm();

    ASSERT_TRUE(SyntheticPaste::paste());
    KeyEvent down{KeyEvent::Type::keyDown, keyV, leftCommand, false};
    down.fromSyntheticDevice = true;
    EXPECT_FALSE(interceptor.press(down));
    EXPECT_TRUE(seen.empty());
    // Once the stroke has come back, the next synthetic V is somebody else's.
    EXPECT_TRUE(interceptor.press(down));
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(Transient, ScrollWheelReachesTheOwnerOnlyWhenWatchedAndTypesNoText)
{
    fake.keyCharactersImpl.text[{keyA, leftShift}] = "A";
    TransientKeyTap plain(true, true, 0, platform::KeyGrab{{keyA}, {F::shift}});
    plain.arm();
    EXPECT_EQ(fake.pointerImpl.scrollMonitorCount(), 0);

    TransientKeyTap tap(true, false, TransientKeyTap::scrollWheelMask, platform::KeyGrab{{keyA}, {F::shift}});
    tap.onKey = recorder(true);
    tap.arm();
    fake.pointerImpl.scroll(5);
    EXPECT_TRUE(interceptor.press(keyA, leftShift));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].code, -1);
    EXPECT_EQ(seen[0].characters(), "");
    EXPECT_EQ(seen[1].characters(), "A");
    tap.disarm();
    EXPECT_EQ(fake.pointerImpl.scrollMonitorCount(), 0);
}

TEST_F(Transient, WithoutKeyTapsArmingDoesNothing)
{
    interceptor.available = false;
    TransientKeyTap tap(true, true, TransientKeyTap::scrollWheelMask, platform::KeyGrab{{keyA}});
    tap.arm();
    EXPECT_FALSE(tap.isArmed());
    EXPECT_EQ(fake.pointerImpl.scrollMonitorCount(), 0);
}

// --- The interceptor's order

// The fake decides a press by the policy the desktop's key thread follows:
// the newest open tap with a fixed answer first, then the chords, then the
// taps that are asked. A fixed tap closed by one of its closing keys takes no
// more, and a key only it holds passes to the window unasked. Here with the
// handlers and the chord arming around it.
struct PressOrder : KeyTaps {
    PressOrder()
    {
        platform::Chords chords;
        chords.sets.push_back({rightCommand, platform::KeyGrab{{keyJ, keyK}, {rightCommand}}});
        chords.leaders.push_back(platform::KeyGrab{{rightCommandKey}});
        interceptor.setChords(chords, [this](const KeyEvent& event) {
            if (event.type == KeyEvent::Type::keyDown)
                heard += 'c';
            return true;
        });
        // Asked: swallows K only.
        interceptor.arm(platform::KeyGrab{{keyK, keyS}}, [this](const KeyEvent& event) {
            heard += 'a';
            return event.keyCode == keyK;
        });
        // Like the paste menu's keys, taken with whatever modifiers are held.
        platform::KeyGrab fixed{{keyJ, keyEscape, key1}, platform::KeyGrab::everyModifier()};
        fixed.takesEveryPress = true;
        fixed.closingKeys = {keyEscape};
        menu = *interceptor.arm(fixed, [this](const KeyEvent& event) {
            if (event.type == KeyEvent::Type::keyDown)
                heard += 'm';
            return false;
        });
    }
    struct Step {
        uint16_t key;
        platform::EventFlags held;
        bool swallowed;
        // Who heard the press, in order: m the fixed tap, c the chords, a the
        // asked tap.
        std::string heard;
    };
    void run(const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            heard.clear();
            interceptor.flagsChanged({KeyEvent::Type::flagsChanged, 0, step.held, false});
            EXPECT_EQ(interceptor.press(step.key, step.held), step.swallowed)
                << step.key << " with " << std::hex << step.held;
            EXPECT_EQ(heard, step.heard) << step.key << " with " << std::hex << step.held;
            EXPECT_EQ(interceptor.release(step.key, step.held), step.swallowed) << step.key;
        }
    }
    static constexpr uint16_t rightCommandKey = 54;
    int menu = 0;
    std::string heard;
};

TEST_F(PressOrder, FixedTapsThenChordsThenAskedTapsAndAClosedTapTakesNoMore)
{
    run({
        // The open fixed tap comes before the chords, whatever it answers.
        {keyJ, rightCommand, true, "m"},
        {keyJ, 0, true, "m"},
        // The chords come before the asked tap.
        {keyK, rightCommand, true, "c"},
        {rightCommandKey, rightCommand, false, ""},
        {keyK, 0, true, "a"},
        {keyS, 0, false, "a"},
        // Its closing key is taken and closes it.
        {keyEscape, 0, true, "m"},
        // Typed behind it: a key only the closed tap holds passes unasked,
        // one the chords take is theirs again.
        {key1, 0, false, ""},
        {keyJ, 0, false, ""},
        {keyJ, rightCommand, true, "c"},
        {keyK, 0, true, "a"},
    });
}

TEST_F(PressOrder, NewClosingKeysReplaceTheOldAndDisarmingForgetsTheClosing)
{
    interceptor.setClosingKeys(menu, {key1});
    run({{keyEscape, 0, true, "m"}, {keyJ, 0, true, "m"}, {key1, 0, true, "m"}, {keyJ, 0, false, ""}});

    // Closed by 1; an older open fixed tap takes what the closed one held.
    interceptor.disarm(menu);
    platform::KeyGrab older{{key1}};
    older.takesEveryPress = true;
    interceptor.arm(older, [this](const KeyEvent&) {
        heard += 'o';
        return false;
    });
    platform::KeyGrab newer{{key1}};
    newer.takesEveryPress = true;
    newer.closingKeys = {key1};
    interceptor.arm(newer, [this](const KeyEvent&) {
        heard += 'n';
        return false;
    });
    // The newer one takes 1 and is closed by it; the older one takes the
    // next. Both handlers hear each, newest first, as neither swallows it.
    run({{key1, 0, true, "no"}, {key1, 0, true, "no"}});
}

// --- SyntheticPaste

TEST_F(KeyTaps, PostKeyPostsWholeStrokesAndRefusesCodesOutOfRange)
{
    using Stroke = fakes::FakeKeySynth::Stroke;
    struct Row {
        int code;
        bool posted;
    };
    const Row rows[] = {
        {-1, false}, {65536, false}, {std::numeric_limits<int>::min(), false}, {0, true}, {65535, true}};
    for (const Row& row : rows)
        EXPECT_EQ(SyntheticPaste::postKey(row.code, F::shift), row.posted) << row.code;
    EXPECT_EQ(fake.keySynthImpl.strokes, (std::vector<Stroke>{{0, F::shift}, {65535, F::shift}}));
    EXPECT_TRUE(fake.log.contains("SyntheticPaste: key code 65536 is out of range"));

    EXPECT_TRUE(SyntheticPaste::paste());
    EXPECT_EQ(fake.keySynthImpl.strokes.back(), (Stroke{keyV, F::command}));
    fake.keySynthImpl.available = false;
    EXPECT_FALSE(SyntheticPaste::paste());
}

} // namespace
