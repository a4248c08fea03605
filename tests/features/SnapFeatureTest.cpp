/*
 * Checks SnapFeature against a fake platform: the modifier chord that opens the mouse dial after a
 * delay, the settings toggles that each activation applies, and the window-snapping hot keys. The
 * hot-key tests include refused keys and keys that are found held by another program after
 * registering. Tests drive it by sending modifier flags, advancing the fake queue's clock and
 * firing registered hot keys. The fixture records every onChordHold, onChordRelease and onShortcut
 * call so each test can compare what was reported.
 */
#include "features/snap/SnapFeature.h"
#include "features/SnapFixture.h"
#include "input/DragWatcher.h"
#include "input/HotKeyWatcher.h"
#include "input/ModifierWatcher.h"
#include "platform/HotKeys.h"
#include "settings/Settings.h"

namespace quillon {
namespace {

using platform::KeyFlags::command;
using platform::KeyFlags::control;
using platform::KeyFlags::option;
using platform::KeyFlags::shift;

class SnapFeatureTest : public testing::SnapFixture {
protected:
    SnapFeatureTest()
    {
        feature.onChordHold = [this](bool snappable) { holds.push_back(snappable); };
        feature.onChordRelease = [this] { ++releases; };
        feature.onShortcut = [this](SnapPosition position) { shortcuts.push_back(position); };
    }

    // Sends a modifier-flags change as the platform would on a key press or release.
    void flags(platform::EventFlags value) { fake.keyEventsImpl.sendFlags(value); }
    /// Fires the registered hot key of a key code and mask.
    void press(uint32_t keyCode, uint32_t modifiers)
    {
        // Looks up the registration with this exact key code and mask; a key that was never
        // registered fails the test instead of silently doing nothing.
        for (const auto& [ref, key] : fake.hotKeysImpl.registered) {
            if (key.keyCode == keyCode && key.modifiers == modifiers)
                return fake.hotKeysImpl.fire(ref);
        }
        ADD_FAILURE() << "no hot key " << keyCode;
    }

    Settings settings{fake.defaults, QStringLiteral("app.quillon.Quillon")};
    ModifierWatcher modifiers;
    DragWatcher drags;
    HotKeyWatcher hotKeyWatcher;
    // Declared after the settings and watchers it takes, so members are built in that order before
    // the feature.
    SnapFeature feature{settings, modifiers, drags, hotKeyWatcher};
    std::vector<bool> holds;
    int releases = 0;
    std::vector<SnapPosition> shortcuts;
};

TEST_F(SnapFeatureTest, ChordHeldForTheDelayReportsTheWindowReleasedEarlyOnlyReleases)
{
    feature.activate();
    flags(control | option);
    // Released after 0.1 s, before the default delay: one release is reported, no hold, and the
    // dial stays shut even after another second.
    fake.queue.advance(0.1);
    flags(0);
    fake.queue.advance(1.0);
    EXPECT_TRUE(holds.empty());
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(feature.mouseSnap().isOpen());

    settings.setNotchHintDelay(0.5);
    // With a 0.5 s delay the hold is reported at exactly 0.4 + 0.1 s, and the extra lock bit is
    // ignored.
    flags(control | option | 0x10000 /* caps lock does not matter */);
    fake.queue.advance(0.4);
    EXPECT_TRUE(holds.empty());
    fake.queue.advance(0.1);
    EXPECT_EQ(holds, std::vector<bool>{true});
    EXPECT_TRUE(feature.mouseSnap().isOpen()) << "the dial opens over a snappable window";
    flags(0);
    EXPECT_EQ(releases, 2);
    EXPECT_FALSE(feature.mouseSnap().isOpen());

    // Once the window cannot be resized, the hold reports false and the dial does not open.
    fake.windowControlImpl.findMutable(windowId)->resizable = false;
    flags(control | option);
    fake.queue.advance(0.5);
    EXPECT_EQ(holds, (std::vector<bool>{true, false}));
    EXPECT_FALSE(feature.mouseSnap().isOpen());
}

TEST_F(SnapFeatureTest, OnlyExactlySuperAndAltMakeTheChord)
{
    feature.activate();
    // Extra shift or command stops the chord, as does control alone, so the only hold comes from
    // the plain pair.
    for (const platform::EventFlags other : {shift, command, platform::EventFlags(0)}) {
        flags(control | option | other);
        fake.queue.advance(1.0);
        flags(0);
    }
    flags(control);
    fake.queue.advance(1.0);
    EXPECT_EQ(holds, std::vector<bool>{true}) << "only the plain chord held";
    // Shift joining a held chord breaks it.
    flags(control | option);
    // Shift added while the pair is held cancels it before the delay passes.
    flags(control | option | shift);
    fake.queue.advance(1.0);
    EXPECT_EQ(holds.size(), 1u);
}

TEST_F(SnapFeatureTest, SubTogglesApplyOnEveryActivation)
{
    struct Row {
        bool shortcuts, drag, mouse, hints;
        size_t hotKeys;
        bool edge, chord;
    };
    // 18 hot keys exist only with shortcuts on. Edge snapping follows the drag toggle, and the
    // chord is watched while either the mouse dial or hints are on. Activating again with new
    // settings changes what is running.
    const Row table[] = {
        {true, true, true, true, 18, true, true},      {false, true, true, false, 0, true, true},
        {true, false, false, true, 18, false, true},   {true, true, false, false, 18, true, false},
        {false, false, false, false, 0, false, false},
    };
    for (const Row& row : table) {
        settings.setSnapKeyboardShortcuts(row.shortcuts);
        settings.setSnapOnDrag(row.drag);
        settings.setSnapMouseSnap(row.mouse);
        settings.setNotchSnapHints(row.hints);
        feature.activate();
        EXPECT_EQ(feature.hotKeys().ids().size(), row.hotKeys);
        EXPECT_EQ(fake.hotKeysImpl.registered.size(), row.hotKeys);
        EXPECT_EQ(feature.edgeSnap().isStarted(), row.edge);
        EXPECT_EQ(feature.isWatchingChord(), row.chord);
        EXPECT_EQ(modifiers.isRunning(), row.chord);
    }
    feature.activate();
    feature.deactivate();
    EXPECT_FALSE(feature.isActive());
    EXPECT_TRUE(fake.hotKeysImpl.registered.empty());
    EXPECT_FALSE(modifiers.isRunning());
}

TEST_F(SnapFeatureTest, StoppingTheWatchReleasesOnlyAChordThatWasWatched)
{
    // Both sources of the watch off: reconcile after reconcile must not drop
    // another feature's hint row.
    settings.setSnapMouseSnap(false);
    settings.setNotchSnapHints(false);
    // Twice activated with nothing to watch: no release is sent.
    feature.activate();
    feature.activate();
    feature.deactivate();
    EXPECT_EQ(releases, 0);

    settings.setNotchSnapHints(true);
    feature.activate();
    settings.setNotchSnapHints(false);
    // Turning hints off stops the watch and sends one release; activating again with the watch
    // already stopped sends none.
    feature.activate();
    EXPECT_EQ(releases, 1) << "the watch that stops lets go once";
    feature.activate();
    EXPECT_EQ(releases, 1);
}

TEST_F(SnapFeatureTest, HotKeysRegisterOnceMapToSuperAltAndSnap)
{
    feature.activate();
    // A second registerAll after activation does not add keys; the count stays at 18.
    feature.hotKeys().registerAll();
    EXPECT_EQ(fake.hotKeysImpl.registered.size(), 18u);
    using namespace platform::HotKeyModifiers;
    press(123, controlKey | optionKey);
    // Left half of a 1440-wide screen with 875 points of usable height.
    EXPECT_EQ(upFrame(), QRectF(0, 0, 720, 875));
    press(51, controlKey | optionKey);
    EXPECT_EQ(upFrame(), QRectF(100, 500, 400, 300));
    EXPECT_EQ(shortcuts, (std::vector<SnapPosition>{SnapPosition::leftHalf, SnapPosition::restore}));

    feature.hotKeys().unregisterAll();
    EXPECT_TRUE(feature.hotKeys().ids().empty());
    EXPECT_TRUE(fake.hotKeysImpl.registered.empty());
    feature.hotKeys().registerAll();
    EXPECT_EQ(fake.hotKeysImpl.registered.size(), 18u);
}

TEST_F(SnapFeatureTest, ARefusedCombinationIsSkippedAndTheOthersWork)
{
    using namespace platform::HotKeyModifiers;
    fake.hotKeysImpl.refused = {{123, controlKey | optionKey}, {124, controlKey | optionKey | cmdKey}};
    feature.activate();
    // Two refused combinations leave 16 of the 18 registered.
    EXPECT_EQ(feature.hotKeys().ids().size(), 16u);
    press(124, controlKey | optionKey);
    // The other right-hand combination still works and gives the right half at x 720.
    EXPECT_EQ(upFrame(), QRectF(720, 0, 720, 875));
}

// X says nothing when another program lets a grab go: a refused key is tried
// again on a new keyboard mapping and every ten seconds, logged once by its
// name, and nothing is scheduled once every key is ours.
TEST_F(SnapFeatureTest, AKeyHeldElsewhereIsTriedAgainUntilTakenAndThenNothingRuns)
{
    using namespace platform::HotKeyModifiers;
    const std::pair<uint32_t, uint32_t> left{123, controlKey | optionKey};
    fake.hotKeysImpl.refused = {left};
    int changes = 0;
    feature.hotKeys().addMissingHandler([&] { ++changes; });
    feature.activate();
    // The refused key is listed as missing and the handler runs once for the change.
    EXPECT_EQ(feature.hotKeys().missing(), std::vector{SnapPosition::leftHalf});
    EXPECT_EQ(changes, 1);
    const auto attemptsOfLeft = [&] {
        return std::count_if(fake.hotKeysImpl.attempts.begin(), fake.hotKeysImpl.attempts.end(),
                             [&](const auto& key) { return std::pair(key.keyCode, key.modifiers) == left; });
    };
    const auto refusalLines = [&] {
        return std::count_if(fake.log.lines.begin(), fake.log.lines.end(), [](const auto& line) {
            return line.message == "HotKeyWatcher: Super+Alt+Left used by another program (status 10)";
        });
    };
    EXPECT_EQ(attemptsOfLeft(), 1);
    EXPECT_EQ(refusalLines(), 1);

    fake.queue.advance(SnapHotKeys::retrySeconds);
    // One retry after retrySeconds, and a keyboard mapping change triggers another at once.
    // Neither logs again nor calls the handler, as the missing list is unchanged.
    EXPECT_EQ(attemptsOfLeft(), 2);
    fake.hotKeysImpl.remap();
    EXPECT_EQ(attemptsOfLeft(), 3);
    EXPECT_EQ(refusalLines(), 1);
    EXPECT_EQ(changes, 1);

    fake.hotKeysImpl.refused.clear();
    fake.queue.advance(SnapHotKeys::retrySeconds);
    // The fourth attempt succeeds: the list empties and the handler runs for that change. No timer
    // or mapping handler is left, so another 60 s adds no attempts.
    EXPECT_TRUE(feature.hotKeys().missing().empty());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(fake.hotKeysImpl.registered.size(), 18u);
    press(123, controlKey | optionKey);
    EXPECT_EQ(shortcuts, std::vector{SnapPosition::leftHalf});
    EXPECT_EQ(fake.queue.pendingCount(), 0);
    EXPECT_TRUE(fake.hotKeysImpl.mappingHandlers.empty());
    fake.queue.advance(60);
    EXPECT_EQ(attemptsOfLeft(), 4);

    // Turned off while a key is missing: the retries stop with it.
    feature.hotKeys().unregisterAll();
    fake.hotKeysImpl.refused = {left};
    feature.hotKeys().registerAll();
    ASSERT_EQ(feature.hotKeys().missing().size(), 1u);
    // Unregistering while a key is missing cancels its retry timer and mapping handler too.
    feature.hotKeys().unregisterAll();
    EXPECT_TRUE(feature.hotKeys().missing().empty());
    EXPECT_EQ(fake.queue.pendingCount(), 0);
    EXPECT_TRUE(fake.hotKeysImpl.mappingHandlers.empty());
}

// A key whose registration succeeds and which the platform then finds held by
// another program (a window manager's XInput grab) is missing like a refused
// one: named once, tried again, and said to be ours only once it truly is.
TEST_F(SnapFeatureTest, AKeyFoundHeldAfterRegisteringIsMissingUntilItIsOurs)
{
    using namespace platform::HotKeyModifiers;
    const std::pair<uint32_t, uint32_t> right{124, controlKey | optionKey};
    fake.hotKeysImpl.heldLater = {right};
    int changes = 0;
    feature.hotKeys().addMissingHandler([&] { ++changes; });
    feature.activate();
    // Registration succeeds at first, so nothing is missing until the platform settles and finds
    // the key held, which leaves 17 registered.
    EXPECT_TRUE(feature.hotKeys().missing().empty());
    fake.hotKeysImpl.settle();
    EXPECT_EQ(feature.hotKeys().missing(), std::vector{SnapPosition::rightHalf});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(feature.hotKeys().ids().size(), 17u);
    EXPECT_EQ(fake.hotKeysImpl.registered.size(), 17u);
    const auto lines = [&](const QString& text) {
        return std::count_if(fake.log.lines.begin(), fake.log.lines.end(),
                             [&](const auto& line) { return line.message == text; });
    };
    const QString named = "HotKeyWatcher: Super+Alt+Right used by another program (status 10)";
    const QString again = "HotKeyWatcher: Super+Alt+Right is ours again";
    EXPECT_EQ(lines(named), 1);

    // Still held at the retry: registered, found held again, said nothing new.
    fake.queue.advance(SnapHotKeys::retrySeconds);
    fake.hotKeysImpl.settle();
    EXPECT_EQ(feature.hotKeys().missing(), std::vector{SnapPosition::rightHalf});
    // At the retry the key is still found held: it stays missing and neither message repeats.
    EXPECT_EQ(lines(named), 1);
    EXPECT_EQ(lines(again), 0);

    fake.hotKeysImpl.heldLater.clear();
    fake.queue.advance(SnapHotKeys::retrySeconds);
    // The retry alone does not say the key is ours; only settling confirms it and logs once.
    EXPECT_EQ(lines(again), 0);
    fake.hotKeysImpl.settle();
    EXPECT_TRUE(feature.hotKeys().missing().empty());
    EXPECT_EQ(lines(again), 1);
    press(124, controlKey | optionKey);
    EXPECT_EQ(shortcuts, std::vector{SnapPosition::rightHalf});
    EXPECT_EQ(fake.queue.pendingCount(), 0);
}

TEST_F(SnapFeatureTest, AHotKeySnapClosesAnOpenDialWithoutApplyingIt)
{
    feature.activate();
    flags(control | option);
    fake.queue.advance(1.0);
    ASSERT_TRUE(feature.mouseSnap().isOpen());
    using namespace platform::HotKeyModifiers;
    // The hot key shuts the open dial, and releasing the chord afterwards applies nothing from the
    // dial.
    press(126, controlKey | optionKey);
    EXPECT_FALSE(feature.mouseSnap().isOpen());
    flags(0);
    EXPECT_EQ(fake.windowControlImpl.frameRequests.size(), 1u) << "only the hot key's snap";
    // Upper half in y-up points: the top 437.5 of the 875-point height.
    EXPECT_EQ(upFrame(), QRectF(0, 437.5, 1440, 437.5));
}

} // namespace
} // namespace quillon
