/*
 * Checks three keyboard translations: X key codes to the product's virtual key numbers and back,
 * raw evdev codes to the product's named key codes, and KeyStream, which turns presses and
 * releases into key events carrying side-specific modifier flags. A last test compiles real
 * xkbcommon keymaps to show that keys are found by their XKB names, so the same virtual key comes
 * out under two different key code sets.
 */
#include "input/KeyCodes.h"
#include "linux/KeyCodeMap.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

using namespace quillon::platform;
using namespace quillon::platform::linux_;
namespace F = quillon::platform::KeyFlags;

namespace {

// X key codes are evdev codes plus 8: KEY_A, evdev 30, becomes X code 38, as the last test's row
// for A also shows.
constexpr uint8_t x(int evdev)
{
    return uint8_t(evdev + 8);
}

TEST(KeyCodeMap, MapsPhysicalKeysBothWays)
{
    struct Row {
        int evdev;
        uint16_t virtualKey;
    };
    // Every row is checked in both directions, so the two maps must be inverses over these keys;
    // the left and right key of each modifier get separate numbers.
    const Row rows[] = {
        {KEY_A, 0},           {KEY_V, 9},         {KEY_RIGHTBRACE, 30}, {KEY_ENTER, 36},
        {KEY_SEMICOLON, 41},  {KEY_COMMA, 43},    {KEY_SLASH, 44},      {KEY_DOT, 47},
        {KEY_GRAVE, 50},      {KEY_1, 18},        {KEY_0, 29},          {KEY_SPACE, 49},
        {KEY_ESC, 53},        {KEY_LEFTCTRL, 55}, {KEY_RIGHTCTRL, 54},  {KEY_LEFTALT, 58},
        {KEY_RIGHTALT, 61},   {KEY_LEFTMETA, 59}, {KEY_RIGHTMETA, 62},  {KEY_LEFTSHIFT, 56},
        {KEY_RIGHTSHIFT, 60}, {KEY_LEFT, 123},    {KEY_RIGHT, 124},     {KEY_DOWN, 125},
        {KEY_UP, 126},        {KEY_F1, 122},      {KEY_F12, 111},       {KEY_DELETE, 117},
        {KEY_KP0, 82},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(KeyCodeMap::virtualKey(x(row.evdev)), row.virtualKey) << row.evdev;
        EXPECT_EQ(KeyCodeMap::xKeyCode(row.virtualKey), x(row.evdev)) << row.virtualKey;
    }
    // Code 0, the power key, virtual key 52 and the out-of-range 500 have no mapping and give
    // nullopt.
    EXPECT_EQ(KeyCodeMap::virtualKey(0), std::nullopt);
    EXPECT_EQ(KeyCodeMap::virtualKey(x(KEY_POWER)), std::nullopt);
    EXPECT_EQ(KeyCodeMap::xKeyCode(52), std::nullopt);
    EXPECT_EQ(KeyCodeMap::xKeyCode(500), std::nullopt);
}

// The product's key names and the Linux side's evdev names must mean the
// same keys: a wrong number in either would bind a shortcut to a neighbour.
TEST(KeyCodeMap, ProductKeyNamesAreTheLinuxKeysOfTheSameName)
{
    struct Row {
        int evdev;
        uint16_t keyCode;
    };
    const Row rows[] = {
        {KEY_A, quillon::KeyCode::a},
        {KEY_S, quillon::KeyCode::s},
        {KEY_D, quillon::KeyCode::d},
        {KEY_F, quillon::KeyCode::f},
        {KEY_G, quillon::KeyCode::g},
        {KEY_Z, quillon::KeyCode::z},
        {KEY_X, quillon::KeyCode::x},
        {KEY_C, quillon::KeyCode::c},
        {KEY_V, quillon::KeyCode::v},
        {KEY_E, quillon::KeyCode::e},
        {KEY_T, quillon::KeyCode::t},
        {KEY_U, quillon::KeyCode::u},
        {KEY_I, quillon::KeyCode::i},
        {KEY_J, quillon::KeyCode::j},
        {KEY_K, quillon::KeyCode::k},
        {KEY_ENTER, quillon::KeyCode::returnKey},
        {KEY_KPENTER, quillon::KeyCode::keypadEnter},
        {KEY_SEMICOLON, quillon::KeyCode::semicolon},
        {KEY_SPACE, quillon::KeyCode::space},
        {KEY_GRAVE, quillon::KeyCode::grave},
        {KEY_BACKSPACE, quillon::KeyCode::backspace},
        {KEY_ESC, quillon::KeyCode::escape},
        {KEY_RIGHTCTRL, quillon::KeyCode::rightCommand},
        {KEY_LEFTALT, quillon::KeyCode::leftOption},
        {KEY_RIGHTALT, quillon::KeyCode::rightOption},
        {KEY_LEFT, quillon::KeyCode::leftArrow},
        {KEY_RIGHT, quillon::KeyCode::rightArrow},
        {KEY_DOWN, quillon::KeyCode::downArrow},
        {KEY_UP, quillon::KeyCode::upArrow},
    };
    // virtualKeyOfEvdev takes the raw evdev code, without the +8 of X key codes.
    for (const Row& row : rows)
        EXPECT_EQ(KeyCodeMap::virtualKeyOfEvdev(row.evdev), row.keyCode) << row.evdev;
    EXPECT_EQ(KeyCodeMap::virtualKeyOfEvdev(KEY_POWER), std::nullopt);
}

// Flags come from the modifier keys physically held, each with its side's bit.
TEST(KeyStream, ModifierFlagsFollowThePhysicalKeysHeld)
{
    struct Step {
        int evdev;
        bool press;
        std::optional<KeyEvent::Type> type;
        EventFlags flags;
    };
    using T = KeyEvent::Type;
    // The generic bit of a modifier stays while either side is held: after right Ctrl is let go
    // with left Ctrl still down, command remains together with leftCommand alone. Ctrl sets
    // command, Alt option, Shift shift and Meta control. A held modifier's repeat and an unmapped
    // key such as power return no event and leave the flags as they were.
    const Step steps[] = {
        {KEY_RIGHTCTRL, true, T::flagsChanged, F::command | F::rightCommand},
        {KEY_LEFTCTRL, true, T::flagsChanged, F::command | F::rightCommand | F::leftCommand},
        {KEY_RIGHTCTRL, false, T::flagsChanged, F::command | F::leftCommand},
        {KEY_A, true, T::keyDown, F::command | F::leftCommand},
        {KEY_A, false, T::keyUp, F::command | F::leftCommand},
        {KEY_LEFTCTRL, false, T::flagsChanged, 0},
        {KEY_RIGHTALT, true, T::flagsChanged, F::option | F::rightOption},
        {KEY_RIGHTALT, true, std::nullopt, F::option | F::rightOption}, // a modifier's repeat changes nothing
        {KEY_LEFTSHIFT, true, T::flagsChanged, F::option | F::rightOption | F::shift | F::leftShift},
        {KEY_RIGHTSHIFT, true, T::flagsChanged,
         F::option | F::rightOption | F::shift | F::leftShift | F::rightShift},
        {KEY_LEFTSHIFT, false, T::flagsChanged, F::option | F::rightOption | F::shift | F::rightShift},
        {KEY_RIGHTSHIFT, false, T::flagsChanged, F::option | F::rightOption},
        {KEY_RIGHTALT, false, T::flagsChanged, 0},
        {KEY_LEFTMETA, true, T::flagsChanged, F::control | F::leftControl},
        {KEY_RIGHTMETA, true, T::flagsChanged, F::control | F::leftControl | F::rightControl},
        {KEY_LEFTMETA, false, T::flagsChanged, F::control | F::rightControl},
        {KEY_LEFTALT, true, T::flagsChanged, F::control | F::rightControl | F::option | F::leftOption},
        {KEY_POWER, true, std::nullopt, F::control | F::rightControl | F::option | F::leftOption},
    };
    KeyStream stream;
    for (const Step& step : steps) {
        // handle takes X key codes, hence x().
        const auto event = stream.handle(x(step.evdev), step.press);
        ASSERT_EQ(event.has_value(), step.type.has_value()) << step.evdev;
        EXPECT_EQ(stream.flags(), step.flags) << step.evdev;
        if (event) {
            EXPECT_EQ(event->type, *step.type) << step.evdev;
            // A key's own event carries the flags in force after it, so each release reports what
            // is still held.
            EXPECT_EQ(event->flags, step.flags) << step.evdev;
            EXPECT_EQ(event->keyCode, KeyCodeMap::virtualKey(x(step.evdev))) << step.evdev;
        }
    }
}

TEST(KeyStream, SecondPressOfAHeldKeyIsARepeat)
{
    KeyStream stream;
    // A second press without a release is a repeat; the release, and the fresh press after it, are
    // not.
    EXPECT_FALSE(stream.handle(x(KEY_J), true)->isRepeat);
    EXPECT_TRUE(stream.handle(x(KEY_J), true)->isRepeat);
    EXPECT_FALSE(stream.handle(x(KEY_J), false)->isRepeat);
    EXPECT_FALSE(stream.handle(x(KEY_J), true)->isRepeat);
}

TEST(KeyStream, SeedingCountsModifiersHeldBeforeListening)
{
    // A 256-bit set, one bit per X key code: code k is bit k%8 of byte k/8, so right Ctrl, X code
    // 105, is byte 13, bit 1.
    uint8_t keys[32] = {};
    const uint8_t rightCtrl = x(KEY_RIGHTCTRL);
    keys[rightCtrl / 8] |= uint8_t(1u << (rightCtrl % 8));
    KeyStream stream;
    // The held key is told as the change it is, once.
    const auto seeded = stream.seed(keys);
    ASSERT_TRUE(seeded);
    EXPECT_EQ(seeded->type, KeyEvent::Type::flagsChanged);
    EXPECT_EQ(seeded->flags, F::command | F::rightCommand);
    EXPECT_EQ(stream.flags(), F::command | F::rightCommand);
    EXPECT_FALSE(stream.seed(keys)) << "nothing changed since";
    const auto option = stream.handle(x(KEY_LEFTALT), true);
    EXPECT_EQ(option->flags, F::command | F::rightCommand | F::option | F::leftOption);
    // Releasing right Ctrl after seeding clears its bits, so the seeded press counts like a real
    // one.
    EXPECT_EQ(stream.handle(x(KEY_RIGHTCTRL), false)->flags, F::option | F::leftOption);
    // Let go while nobody listened: the seed tells that too.
    const uint8_t none[32] = {};
    // An empty set releases everything, and the event's serial comes after the last handled
    // event's serial.
    const auto letGo = stream.seed(none);
    ASSERT_TRUE(letGo);
    EXPECT_EQ(letGo->flags, EventFlags{0});
    EXPECT_GT(letGo->serial, option->serial);
}

// Positions come from the key names, not from the key codes: a server with
// the old XFree86 key codes still has right Ctrl at right Ctrl.
TEST(KeyCodeMap, KeysAreMatchedByTheirXkbNamesOnAnyKeyCodeSet)
{
    // Ignoring the XKB_DEFAULT_* environment variables keeps the user's own settings out of the
    // compiled keymaps.
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    ASSERT_TRUE(context);
    const auto mapOf = [&](const char* rules) {
        // pc105 with a us layout, compiled under evdev rules and under base rules, gives the two
        // key code sets; byName reads the keymap, which is then released whether or not it gave a
        // table.
        const xkb_rule_names names{rules, "pc105", "us", "", ""};
        xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        auto byX = keymap ? KeyCodeMap::byName(keymap) : std::nullopt;
        if (keymap)
            xkb_keymap_unref(keymap);
        return byX;
    };
    const auto evdev = mapOf("evdev");
    const auto xfree86 = mapOf("base");
    xkb_context_unref(context);
    ASSERT_TRUE(evdev && xfree86);
    struct Row {
        uint8_t evdevKey, xfree86Key;
        uint16_t virtualKey;
    };
    // The same virtual key must come from different X codes: right Ctrl is 105 under evdev and 109
    // under base, and both give 54.
    const Row rows[] = {
        {38, 38, 0},     // A
        {105, 109, 54},  // right Ctrl
        {108, 113, 61},  // right Alt
        {111, 98, 126},  // Up
        {118, 106, 114}, // Insert
    };
    for (const Row& row : rows) {
        EXPECT_EQ((*evdev)[row.evdevKey], row.virtualKey) << int(row.evdevKey);
        EXPECT_EQ((*xfree86)[row.xfree86Key], row.virtualKey) << int(row.xfree86Key);
    }
}

} // namespace
