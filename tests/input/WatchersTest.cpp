/*
 * Checks three watchers against a fake platform: a modifier watcher fed flag changes, a drag
 * watcher fed pointer drag phases, and a hot-key watcher fed key presses by id. The modifier and
 * drag watchers keep one handler per owner pointer; the modifier, drag and hot-key watchers each
 * install one platform listener, monitor or handler when their first handler is added and drop it
 * when their last handler goes. The tests also show that a handler may remove itself while it
 * runs, that failures are logged, and that hot-key ids count up from one and are never handed out
 * twice.
 */
#include "fakes/FakePlatform.h"
#include "input/DragWatcher.h"
#include "input/HotKeyWatcher.h"
#include "input/ModifierWatcher.h"

#include <gtest/gtest.h>

using namespace quillon;
using platform::KeyEvent;
namespace F = quillon::platform::KeyFlags;

namespace {

// The two ints are never read; only their addresses matter, as distinct owner keys for add and
// remove.
struct Watchers : ::testing::Test {
    fakes::FakePlatform fake;
    int ownerA = 0;
    int ownerB = 0;
};

// --- ModifierWatcher

TEST_F(Watchers, ModifierListeningIsOpenExactlyWhileSomebodyListens)
{
    ModifierWatcher watcher;
    std::vector<platform::EventFlags> seenA, seenB;
    watcher.add(&ownerA, [&](platform::EventFlags f) { seenA.push_back(f); });
    watcher.add(&ownerB, [&](platform::EventFlags f) { seenB.push_back(f); });
    // A second add for the same owner replaces that owner's handler: the set high bit marks this
    // handler, and seenA below holds only its output.
    watcher.add(&ownerA, [&](platform::EventFlags f) { seenA.push_back(f | 1u << 31); });
    // Three adds still open a single tap with one listener.
    EXPECT_EQ(fake.keyEventsImpl.installs, 1);
    EXPECT_EQ(fake.keyEventsImpl.listenerCount(), 1);

    fake.keyEventsImpl.sendFlags(F::command | F::rightCommand);
    // Only modifier changes reach the handlers.
    fake.keyEventsImpl.send({KeyEvent::Type::keyDown, 0, F::command | F::rightCommand, false});
    EXPECT_EQ(seenA, (std::vector<platform::EventFlags>{F::command | F::rightCommand | 1u << 31}));
    EXPECT_EQ(seenB, (std::vector<platform::EventFlags>{F::command | F::rightCommand}));

    // Removing one owner leaves the tap open for the other; only the last removal closes it.
    watcher.remove(&ownerA);
    EXPECT_TRUE(watcher.isRunning());
    EXPECT_EQ(fake.keyEventsImpl.listenerCount(), 1);
    watcher.remove(&ownerB);
    EXPECT_FALSE(watcher.isRunning());
    EXPECT_EQ(fake.keyEventsImpl.listenerCount(), 0);
    // With the tap closed, a further flag change reaches nobody, so seenB keeps its single entry.
    fake.keyEventsImpl.sendFlags(0);
    EXPECT_EQ(seenB.size(), 1u);
}

TEST_F(Watchers, ModifierHandlerMayRemoveItsOwnerWhileCalled)
{
    ModifierWatcher watcher;
    int calls = 0;
    // The handler removes its own owner while it is being called; the removal takes effect before
    // the next event, so the second change is not delivered and the tap closes.
    watcher.add(&ownerA, [&](platform::EventFlags) {
        ++calls;
        watcher.remove(&ownerA);
    });
    fake.keyEventsImpl.sendFlags(F::shift | F::leftShift);
    fake.keyEventsImpl.sendFlags(0);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(watcher.isRunning());
}

TEST_F(Watchers, ModifierWatcherWithoutAKeyStreamLogsAndRetriesOnTheNextAdd)
{
    // With no key stream the install fails, but the handler is still stored and the failure is
    // logged.
    fake.keyEventsImpl.available = false;
    ModifierWatcher watcher;
    int calls = 0;
    watcher.add(&ownerA, [&](platform::EventFlags) { ++calls; });
    EXPECT_FALSE(watcher.isRunning());
    EXPECT_TRUE(fake.log.contains("ModifierWatcher: could not create flags tap ("));

    // Once the stream is available, the next add retries the install.
    fake.keyEventsImpl.available = true;
    watcher.add(&ownerB, [](platform::EventFlags) {});
    ASSERT_TRUE(watcher.isRunning());
    fake.keyEventsImpl.sendFlags(F::option | F::rightOption);
    EXPECT_EQ(calls, 1); // the first owner's handler was kept
}

// --- DragWatcher

TEST_F(Watchers, DragReportsEveryMovementAndOneEnd)
{
    DragWatcher watcher;
    std::vector<DragWatcher::Event> seen;
    watcher.add(&ownerA, [&](DragWatcher::Event e) { seen.push_back(e); });
    watcher.add(&ownerB, [](DragWatcher::Event) {});
    EXPECT_EQ(fake.pointerImpl.dragMonitorCount(), 1);

    fake.pointerImpl.drag(platform::DragPhase::ended); // a click: no drag under way
    fake.pointerImpl.drag(platform::DragPhase::dragged);
    fake.pointerImpl.drag(platform::DragPhase::dragged);
    // Only an end that follows a dragged phase is reported, and only once: the ended on this line
    // closes the drag, and the next ended is dropped like the click before it.
    fake.pointerImpl.drag(platform::DragPhase::ended);
    fake.pointerImpl.drag(platform::DragPhase::ended);
    using E = DragWatcher::Event;
    EXPECT_EQ(seen, (std::vector<E>{E::dragged, E::dragged, E::ended}));

    // ownerA still listens, so the monitor stays.
    watcher.remove(&ownerB);
    EXPECT_EQ(fake.pointerImpl.dragMonitorCount(), 1);
}

TEST_F(Watchers, RemovingTheLastDragHandlerMidDragForgetsTheDrag)
{
    DragWatcher watcher;
    std::vector<DragWatcher::Event> seen;
    watcher.add(&ownerA, [&](DragWatcher::Event e) { seen.push_back(e); });
    fake.pointerImpl.drag(platform::DragPhase::dragged);
    // Removing the last handler mid-drag closes the monitor and resets the drag state.
    watcher.remove(&ownerA);
    EXPECT_FALSE(watcher.isRunning());
    EXPECT_EQ(fake.pointerImpl.dragMonitorCount(), 0);

    // A new listener does not get the end of the drag it never saw.
    std::vector<DragWatcher::Event> later;
    watcher.add(&ownerB, [&](DragWatcher::Event e) { later.push_back(e); });
    // This end arrives while ownerB listens, but no drag is under way any more, so nothing is
    // reported.
    fake.pointerImpl.drag(platform::DragPhase::ended);
    EXPECT_EQ(seen, std::vector<DragWatcher::Event>{DragWatcher::Event::dragged});
    EXPECT_TRUE(later.empty());
}

// --- HotKeyWatcher

TEST_F(Watchers, HotKeysGetIdsFromOneThatAreNeverReused)
{
    HotKeyWatcher watcher;
    using namespace platform::HotKeyModifiers;
    int left = 0, right = 0;
    // Ids start at 1 and count up: first is 1, second 2.
    const auto first = watcher.registerHotKey(123, controlKey | optionKey, [&] { ++left; });
    const auto second = watcher.registerHotKey(124, controlKey | optionKey, [&] { ++right; });
    ASSERT_EQ(first, 1u);
    ASSERT_EQ(second, 2u);
    // However many keys are registered, the platform gets one handler.
    EXPECT_EQ(fake.hotKeysImpl.handlerCount(), 1);
    const auto& attempt = fake.hotKeysImpl.attempts.front();
    EXPECT_EQ(attempt.keyCode, 123u);
    EXPECT_EQ(attempt.modifiers, controlKey | optionKey);
    // The watcher's signature and the hot-key id together identify the key to the platform.
    EXPECT_EQ(attempt.id, (platform::HotKeyId{HotKeyWatcher::signature, 1}));

    // Presses are routed by id: id 2 runs only the second action.
    fake.hotKeysImpl.fireId({HotKeyWatcher::signature, 2});
    EXPECT_EQ(right, 1);
    EXPECT_EQ(left, 0);

    // After unregistering id 1, its press runs nothing and only one key stays registered, yet the
    // next registration gets 3, not the freed 1.
    watcher.unregister(*first);
    fake.hotKeysImpl.fireId({HotKeyWatcher::signature, 1});
    EXPECT_EQ(left, 0);
    EXPECT_EQ(fake.hotKeysImpl.registered.size(), 1u);
    EXPECT_EQ(watcher.registerHotKey(123, controlKey | optionKey, [] {}), 3u);

    watcher.unregister(*second);
    watcher.unregister(3);
    // With every key gone the platform handler is removed, but the counter survives: the next id
    // is 4.
    EXPECT_FALSE(watcher.hasHandler());
    EXPECT_EQ(fake.hotKeysImpl.handlerCount(), 0);
    EXPECT_EQ(watcher.registerHotKey(126, controlKey, [] {}), 4u);
}

TEST_F(Watchers, HotKeyPressesWithAForeignSignatureAreIgnored)
{
    HotKeyWatcher watcher;
    int calls = 0;
    ASSERT_EQ(watcher.registerHotKey(0, platform::HotKeyModifiers::cmdKey, [&] { ++calls; }), 1u);
    // Same number as the registered id but another signature, so the press is ignored.
    fake.hotKeysImpl.fireId({0x41424344, 1});
    EXPECT_EQ(calls, 0);
    fake.hotKeysImpl.fire(fake.hotKeysImpl.registered.begin()->first);
    EXPECT_EQ(calls, 1);
}

TEST_F(Watchers, RefusedHotKeyIsLoggedAndLeavesNoHandlerInstalled)
{
    HotKeyWatcher watcher;
    // The fake refuses this key; registration returns nullopt, is logged, and the handler
    // installed for the attempt is taken down again.
    fake.hotKeysImpl.refused.insert({49, platform::HotKeyModifiers::cmdKey});
    EXPECT_EQ(watcher.registerHotKey(49, platform::HotKeyModifiers::cmdKey, [] {}), std::nullopt);
    EXPECT_TRUE(fake.log.contains("HotKeyWatcher: Ctrl+Space used by another program (status 10)"));
    EXPECT_FALSE(watcher.hasHandler());
    EXPECT_EQ(fake.hotKeysImpl.handlerCount(), 0);

    // A failure beside a registered key keeps the handler for that key, and
    // the refused attempt used up no id.
    ASSERT_EQ(watcher.registerHotKey(0, platform::HotKeyModifiers::cmdKey, [] {}), 1u);
    // A refusal next to a registered key leaves the shared handler in place, and the next success
    // gets 2, so the refused attempt consumed no id.
    EXPECT_EQ(watcher.registerHotKey(49, platform::HotKeyModifiers::cmdKey, [] {}), std::nullopt);
    EXPECT_TRUE(watcher.hasHandler());
    EXPECT_EQ(watcher.registerHotKey(1, platform::HotKeyModifiers::cmdKey, [] {}), 2u);
}

TEST_F(Watchers, OutOfRangeHotKeyCodesAreRefusedNotTrapped)
{
    HotKeyWatcher watcher;
    // Both codes fall outside the unsigned 32-bit range; they are refused and logged before any
    // platform attempt, and use up no id.
    for (const int64_t code : {int64_t(-1), int64_t(1) << 32}) {
        EXPECT_EQ(watcher.registerHotKey(code, 0, [] {}), std::nullopt) << code;
        EXPECT_TRUE(fake.log.contains(QStringLiteral("HotKeyWatcher: invalid key code %1").arg(code)));
    }
    EXPECT_TRUE(fake.hotKeysImpl.attempts.empty());
    EXPECT_FALSE(watcher.hasHandler());
    EXPECT_EQ(watcher.registerHotKey(0, 0, [] {}), 1u);
}

TEST_F(Watchers, HotKeyActionMayUnregisterItself)
{
    HotKeyWatcher watcher;
    int calls = 0;
    std::optional<uint32_t> id;
    // id is declared before the lambda and captured by reference so the action can unregister its
    // own key.
    id = watcher.registerHotKey(0, 0, [&] {
        ++calls;
        watcher.unregister(*id);
    });
    const int ref = fake.hotKeysImpl.registered.begin()->first;
    fake.hotKeysImpl.fire(ref);
    // The second press, by id, finds nothing registered, so the action ran once.
    fake.hotKeysImpl.fireId({HotKeyWatcher::signature, *id});
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(watcher.hasHandler());
}

} // namespace
