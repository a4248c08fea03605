/*
 * Checks how FeatureChords, registered on a LeaderWatcher, turns a leader-plus-key press into a
 * hint pulse and an action, a snippet picker or a media key. The fixture wires each FeatureChords
 * callback to append one line to events, so a test compares that list with what it expects.
 * Presses go through the fake interceptor while the fake key-event stream reports the held
 * modifiers. The chord's work is posted to the fake main queue and appears only once the queue
 * runs. The settings switches and the two live flags decide which keys the chords take.
 */
#include "input/FeatureChords.h"
#include "fakes/FakePlatform.h"
#include "input/LeaderWatcher.h"
#include "input/ModifierWatcher.h"
#include "settings/Settings.h"

#include "common/HookKeys.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing::hook;
namespace F = quillon::platform::KeyFlags;
using Key = FeatureChords::Key;

namespace {

struct FeatureChordsTest : ::testing::Test {
    FeatureChordsTest()
    {
        // Each callback records one line, so the expected list shows which callbacks fired and in
        // what order; a taken A gives "pulse A" before "action A".
        chords.onHintPress = [this](const QString& letter) { events << "pulse " + letter; };
        chords.onSnippetPicker = [this] { events << "snippet picker"; };
        // Both live checks read the fixture's flags, so a row must set them before the keys are
        // published again.
        chords.isSnippetsLive = [this] { return snippetsLive; };
        chords.isNowPlayingLive = [this] { return nowPlayingLive; };
        // The media key is logged as its integer value, which is why the rows named previous,
        // play-pause and next expect 0, 1 and 2.
        chords.onMediaKey = [this](MediaKey key) { events << QStringLiteral("media %1").arg(int(key)); };
        chords.registerAction([this](Key key) { events << "action " + FeatureChordTable::letter(key); });
    }
    /// Holds the modifiers, presses and releases the key, lets the queue run.
    bool chord(platform::EventFlags flags, uint16_t key)
    {
        // The modifiers go out on the shared stream before the press so the watcher has picked the
        // leader and armed its keys; they drop to 0 after the release so the next call starts with
        // no leader held.
        fake.keyEventsImpl.sendFlags(flags);
        const bool swallowed = fake.interceptorImpl.press(key, flags);
        fake.interceptorImpl.release(key, flags);
        fake.keyEventsImpl.sendFlags(0);
        // Draining runs the posted work; the return value reports only whether the interceptor
        // swallowed the press.
        fake.queue.drain();
        return swallowed;
    }

    fakes::FakePlatform fake;
    Settings settings{fake.defaults, QStringLiteral("app.quillon.Quillon")};
    ModifierWatcher modifiers;
    // Members are built in declaration order, and it matters: the leader needs the modifier
    // watcher, and the chords need both the settings and the leader.
    LeaderWatcher leader{modifiers};
    FeatureChords chords{settings, leader};
    bool snippetsLive = false;
    bool nowPlayingLive = false;
    QStringList events;
};

TEST_F(FeatureChordsTest, ChordTable)
{
    struct Row {
        const char* name;
        platform::EventFlags held;
        uint16_t key;
        QStringList switchedOn;
        bool snippetsLive;
        QStringList expected;
        bool nowPlayingLive = false; // empty: the key passes to the focused window
    };
    const Row rows[] = {
        {"awake", featureLeader, keyA, {}, false, {"pulse A", "action A"}},
        {"with left Alt", rightCommand | leftOption, keyA, {}, false, {"pulse A", "action A"}},
        {"focus", featureLeader, keyF, {}, false, {"pulse F", "action F"}},
        {"breaks", featureLeader, keyB, {}, false, {"pulse B", "action B"}},
        {"settings", featureLeader, keyGrave, {}, false, {"pulse ~", "action ~"}},
        {"profile 1", featureLeader, key1, {}, false, {"pulse 1", "action 1"}},
        {"profile 2", featureLeader, key2, {}, false, {"pulse 2", "action 2"}},
        {"shelf off", featureLeader, keyS, {}, false, {}},
        {"shelf on", featureLeader, keyS, {"shelf.isEnabled"}, false, {"pulse S", "action S"}},
        {"ocr off", featureLeader, keyT, {}, false, {}},
        {"ocr on", featureLeader, keyT, {"ocr.isEnabled"}, false, {"pulse T", "action T"}},
        {"clipboard off", featureLeader, keyC, {}, false, {}},
        {"clipboard on", featureLeader, keyC, {"clipboard.isEnabled"}, false, {"pulse C", "action C"}},
        {"no chord on J", featureLeader, keyJ, {}, false, {}},
        {"with Super", featureLeader | F::control | F::leftControl, keyA, {}, false, {}},
        {"command leader letter", rightCommand, keyA, {}, false, {}},
        {"option leader letter", rightOption, keyA, {}, false, {}},
        {"snippets picker", rightCommand, keySemicolon, {}, true, {"snippet picker"}},
        {"snippets off", rightCommand, keySemicolon, {}, false, {}},
        {"previous", rightCommand, keyComma, {}, false, {"media 0"}, true},
        {"play-pause", rightCommand, keySlash, {}, false, {"media 1"}, true},
        {"next", rightCommand, keyPeriod, {}, false, {"media 2"}, true},
        {"media keys while nothing plays", rightCommand, keySlash, {}, false, {}, false},
        {"media keys are the command leader's", featureLeader, keySlash, {}, false, {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All three switches are written on every row, off unless listed, so one row's switch
        // cannot leak into the next.
        for (const char* key : {"shelf.isEnabled", "ocr.isEnabled", "clipboard.isEnabled"})
            settings.set(row.switchedOn.contains(key), key);
        snippetsLive = row.snippetsLive;
        nowPlayingLive = row.nowPlayingLive;
        // As the application does on every change of settings: the keys the
        // chords take are published again.
        leader.refreshKeys();
        events.clear();
        // A press is swallowed exactly when something is expected, so a row with an empty list
        // also checks that the key passes.
        EXPECT_EQ(chord(row.held, row.key), !row.expected.isEmpty());
        EXPECT_EQ(events, row.expected);
    }
}

// The tap answers at once; the chord's work follows on the main queue.
TEST_F(FeatureChordsTest, ActionsRunAfterTheKeyWasAnswered)
{
    fake.keyEventsImpl.sendFlags(featureLeader);
    EXPECT_TRUE(fake.interceptorImpl.press(keyA, featureLeader));
    EXPECT_TRUE(events.isEmpty());
    fake.queue.drain();
    EXPECT_EQ(events, (QStringList{"pulse A", "action A"}));
}

TEST_F(FeatureChordsTest, HintTilesForTheLiveKeysOfTheFeatureLeaderOnly)
{
    std::vector<std::pair<Leader, QStringList>> holds;
    // Each hold records the leader and its tiles' badges, checking each tile along the way.
    leader.onHold = [&](Leader held, const std::vector<NotchBarItem>& items) {
        QStringList badges;
        for (const NotchBarItem& item : items) {
            EXPECT_TRUE(item.icon.has_value()) << item.badge->toStdString();
            // A feature tile carries only an icon and a badge: no text, value, dimming or pulse
            // key.
            EXPECT_FALSE(item.text || item.value || item.dimmed || item.pulseKey);
            badges << item.badge.value_or(QString());
        }
        holds.emplace_back(held, badges);
    };
    settings.set(true, "clipboard.isEnabled");
    fake.keyEventsImpl.sendFlags(featureLeader);
    fake.queue.advance(1);
    ASSERT_EQ(holds.size(), 1u);
    // Only clipboard is switched on, so C is listed while S and T are absent.
    EXPECT_EQ(holds[0].second, (QStringList{"A", "F", "B", "C", "~", "1", "2"}));

    // The command leader: the chords serve it, but have no tiles for it.
    fake.keyEventsImpl.sendFlags(rightCommand);
    fake.queue.advance(1);
    EXPECT_EQ(holds.size(), 1u);

    // With the feature hints off there are no tiles, yet the chords work.
    settings.set(false, "notch.featureHints");
    // The tile list is empty once the hints are off, yet B below is still swallowed.
    EXPECT_TRUE(chords.hintItems().empty());
    fake.keyEventsImpl.sendFlags(featureLeader);
    fake.queue.advance(1);
    EXPECT_EQ(holds.size(), 1u);
    EXPECT_TRUE(fake.interceptorImpl.press(keyB, featureLeader));
}

TEST_F(FeatureChordsTest, ChordLabelsPerPane)
{
    EXPECT_EQ(FeatureChordTable::chords(SettingsPane::awake), (QStringList{"r\u2318 r\u2325 A"}));
    EXPECT_EQ(FeatureChordTable::chords(SettingsPane::general),
              (QStringList{"r\u2318 r\u2325 ~", "r\u2318 r\u2325 1", "r\u2318 r\u2325 2"}));
    // The snap pane has no feature chords, so its label list is empty.
    EXPECT_TRUE(FeatureChordTable::chords(SettingsPane::snap).isEmpty());
}

TEST_F(FeatureChordsTest, GoneChordsTakeNoKeys)
{
    // The fixture's chords leave the watcher first, so the new instance is its only consumer.
    leader.remove(&chords);
    auto other = std::make_unique<FeatureChords>(settings, leader);
    int actions = 0;
    other->registerAction([&](Key) { ++actions; });
    fake.keyEventsImpl.sendFlags(featureLeader);
    ASSERT_TRUE(fake.interceptorImpl.press(keyA, featureLeader));
    // The press was already swallowed and its work posted; the instance is destroyed before the
    // queue runs.
    other.reset(); // its posted work must not run
    fake.queue.drain();
    EXPECT_EQ(actions, 0);
    // With its only consumer gone, the watcher has stopped.
    EXPECT_FALSE(leader.isRunning()) << "it left the watcher";
}

} // namespace
