/*
 * Tests KeyListenerTable, which takes the interests listeners publish and, for each key event it
 * hears, returns whether the event is posted to the main thread. Alongside, it keeps the time of
 * the last key press whether or not any listener asked for it.
 */
#include "linux/KeyListenerTable.h"

#include <gtest/gtest.h>

using namespace quillon::platform;
using namespace quillon::platform::linux_;

namespace {

using Type = KeyEvent::Type;
// Key codes for A and V.
constexpr int a = 0, v = 9;

KeyEvent event(Type type, int keyCode, EventFlags flags = 0)
{
    KeyEvent e;
    e.type = type;
    e.keyCode = keyCode;
    e.flags = flags;
    return e;
}

// What reaches the main thread: only what some listener's interest covers.
TEST(KeyListenerTable, PostsOnlyWhatSomeListenerWants)
{
    namespace F = KeyFlags;
    // The flags these events carry while Ctrl is held.
    const EventFlags ctrl = F::command | F::leftCommand;
    const KeyEvent events[] = {
        event(Type::flagsChanged, 55, ctrl),
        event(Type::keyDown, a),
        event(Type::keyUp, a),
        event(Type::keyDown, v),
        event(Type::keyDown, v, ctrl),
        event(Type::keyUp, v, ctrl),
    };
    struct Row {
        const char* listeners;
        std::vector<KeyInterest> wanted;
        // Ctrl down, A down, A up, V down, Ctrl+V down, Ctrl+V up
        bool posted[6];
    };
    // posted[i] is the expected answer of hear for events[i], in the order listed above.
    const Row rows[] = {
        {"nobody", {}, {false, false, false, false, false, false}},
        {"the input idle time only", {KeyInterest::nothing()}, {false, false, false, false, false, false}},
        {"the modifier watcher", {KeyInterest::modifierChanges()}, {true, false, false, false, false, false}},
        {"a watcher of V", {KeyInterest::keysOf({v})}, {false, false, false, true, true, true}},
        {"a watcher of Ctrl+V",
         {KeyInterest::keysOf({v}, F::command)},
         {false, false, false, false, true, true}},
        {"the modifier watcher and a watcher of Ctrl+V",
         {KeyInterest::modifierChanges(), KeyInterest::keysOf({v}, F::command)},
         {true, false, false, false, true, true}},
        {"a flow's listening tap", {KeyInterest{false, true, {}}}, {false, true, true, true, true, true}},
        {"every event", {KeyInterest::all()}, {true, true, true, true, true, true}},
    };
    for (const Row& row : rows) {
        KeyListenerTable table;
        // A fresh table per row, so only this row's interests are published.
        table.publish(row.wanted);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(table.hear(events[i]), row.posted[i]) << row.listeners << ", event " << i;
    }
}

// The time of the last press is kept whoever listens, and only presses move
// it.
TEST(KeyListenerTable, KeepsTheTimeOfTheLastPressWithoutAListenerWantingIt)
{
    KeyListenerTable table;
    // Empty until a press is heard; modifier changes and releases leave it empty.
    EXPECT_FALSE(table.lastKeyDown());
    table.hear(event(Type::flagsChanged, 54));
    table.hear(event(Type::keyUp, a));
    EXPECT_FALSE(table.lastKeyDown()) << "no press yet";

    const auto before = KeyListenerTable::Clock::now();
    // No listener is published, so nothing is posted, yet the press time is still kept.
    EXPECT_FALSE(table.hear(event(Type::keyDown, a)));
    const auto pressed = table.lastKeyDown();
    ASSERT_TRUE(pressed);
    // The kept time lies between the clock read just before and just after the press.
    EXPECT_GE(*pressed, before);
    EXPECT_LE(*pressed, KeyListenerTable::Clock::now());
    table.hear(event(Type::keyUp, a));
    table.hear(event(Type::flagsChanged, 54));
    // A release and a modifier change after the press leave the kept time as it was.
    EXPECT_EQ(table.lastKeyDown(), pressed);
}

} // namespace
