/*
 * Maps X key codes to virtual key codes in both directions through a table reached by an atomic
 * pointer, which readers follow without a lock. The table starts as a compile-time one built from
 * the evdev pairs, and load can replace it with one derived from the server's XKB key names. The
 * KeyCodeMap functions read whichever table is current. KeyStream keeps which X keys are down and
 * turns each press or release into a keyDown, keyUp or flagsChanged event. It recounts the
 * modifier flags from the held modifier keys through the same table.
 */
#include "linux/KeyCodeMap.h"

#include "support/Log.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <linux/input-event-codes.h>
#include <mutex>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace quillon::platform::linux_ {

namespace {

// Example: KEY_ESC, evdev code 1, is X key code 9.
constexpr int evdevOffset = 8;
// Marks an X key code that has no virtual key in byX; virtual keys here stay below 128, so it
// never collides with one.
constexpr uint16_t none = 0xFFFF;

// Virtual key codes by evdev code. Ctrl is Command, Alt is Option, Super is
// Control; Insert sits where the Help key is.
struct Pair {
    int evdev;
    uint16_t virtualKey;
};
// virtualKeyOfEvdev scans this list directly; byVirtual is indexed by these virtual keys, all of
// which are below 128.
constexpr Pair pairs[] = {
    {KEY_A, 0},           {KEY_S, 1},          {KEY_D, 2},           {KEY_F, 3},
    {KEY_H, 4},           {KEY_G, 5},          {KEY_Z, 6},           {KEY_X, 7},
    {KEY_C, 8},           {KEY_V, 9},          {KEY_102ND, 10},      {KEY_B, 11},
    {KEY_Q, 12},          {KEY_W, 13},         {KEY_E, 14},          {KEY_R, 15},
    {KEY_Y, 16},          {KEY_T, 17},         {KEY_1, 18},          {KEY_2, 19},
    {KEY_3, 20},          {KEY_4, 21},         {KEY_6, 22},          {KEY_5, 23},
    {KEY_EQUAL, 24},      {KEY_9, 25},         {KEY_7, 26},          {KEY_MINUS, 27},
    {KEY_8, 28},          {KEY_0, 29},         {KEY_RIGHTBRACE, 30}, {KEY_O, 31},
    {KEY_U, 32},          {KEY_LEFTBRACE, 33}, {KEY_I, 34},          {KEY_P, 35},
    {KEY_ENTER, 36},      {KEY_L, 37},         {KEY_J, 38},          {KEY_APOSTROPHE, 39},
    {KEY_K, 40},          {KEY_SEMICOLON, 41}, {KEY_BACKSLASH, 42},  {KEY_COMMA, 43},
    {KEY_SLASH, 44},      {KEY_N, 45},         {KEY_M, 46},          {KEY_DOT, 47},
    {KEY_TAB, 48},        {KEY_SPACE, 49},     {KEY_GRAVE, 50},      {KEY_BACKSPACE, 51},
    {KEY_ESC, 53},        {KEY_RIGHTCTRL, 54}, {KEY_LEFTCTRL, 55},   {KEY_LEFTSHIFT, 56},
    {KEY_CAPSLOCK, 57},   {KEY_LEFTALT, 58},   {KEY_LEFTMETA, 59},   {KEY_RIGHTSHIFT, 60},
    {KEY_RIGHTALT, 61},   {KEY_RIGHTMETA, 62}, {KEY_F17, 64},        {KEY_KPDOT, 65},
    {KEY_KPASTERISK, 67}, {KEY_KPPLUS, 69},    {KEY_NUMLOCK, 71},    {KEY_VOLUMEUP, 72},
    {KEY_VOLUMEDOWN, 73}, {KEY_MUTE, 74},      {KEY_KPSLASH, 75},    {KEY_KPENTER, 76},
    {KEY_KPMINUS, 78},    {KEY_F18, 79},       {KEY_F19, 80},        {KEY_KPEQUAL, 81},
    {KEY_KP0, 82},        {KEY_KP1, 83},       {KEY_KP2, 84},        {KEY_KP3, 85},
    {KEY_KP4, 86},        {KEY_KP5, 87},       {KEY_KP6, 88},        {KEY_KP7, 89},
    {KEY_F20, 90},        {KEY_KP8, 91},       {KEY_KP9, 92},        {KEY_YEN, 93},
    {KEY_RO, 94},         {KEY_KPCOMMA, 95},   {KEY_F5, 96},         {KEY_F6, 97},
    {KEY_F7, 98},         {KEY_F3, 99},        {KEY_F8, 100},        {KEY_F9, 101},
    {KEY_MUHENKAN, 102},  {KEY_F11, 103},      {KEY_HENKAN, 104},    {KEY_F13, 105},
    {KEY_F16, 106},       {KEY_F14, 107},      {KEY_F10, 109},       {KEY_COMPOSE, 110},
    {KEY_F12, 111},       {KEY_F15, 113},      {KEY_INSERT, 114},    {KEY_HOME, 115},
    {KEY_PAGEUP, 116},    {KEY_DELETE, 117},   {KEY_F4, 118},        {KEY_END, 119},
    {KEY_F2, 120},        {KEY_PAGEDOWN, 121}, {KEY_F1, 122},        {KEY_LEFT, 123},
    {KEY_RIGHT, 124},     {KEY_DOWN, 125},     {KEY_UP, 126},
};

struct Tables {
    // Indexed by X key code; none where the code has no virtual key.
    std::array<uint16_t, 256> byX{};
    // Indexed by virtual key; 0 means no X key, since every X key code written here is evdev + 8
    // or a server key code.
    std::array<uint8_t, 128> byVirtual{};
    constexpr Tables()
    {
        // Every X key code starts unmapped before any pair is written.
        for (auto& v : byX)
            v = none;
    }
    // Writes both directions; load calls it only for a virtual key not yet given an X key.
    void set(int xKey, uint16_t virtualKey)
    {
        byX[size_t(xKey)] = virtualKey;
        byVirtual[virtualKey] = uint8_t(xKey);
    }
};

constexpr Tables evdevTables()
{
    Tables t;
    for (const Pair& p : pairs) {
        t.byX[size_t(p.evdev + evdevOffset)] = p.virtualKey;
        t.byVirtual[p.virtualKey] = uint8_t(p.evdev + evdevOffset);
    }
    return t;
}
// Built at compile time and never changed, so it is the fallback whenever no derived table is
// current.
constexpr Tables evdev = evdevTables();

// The tables in use: evdev's until the server's key names have been read.
// Tables are never freed (a keymap changes a handful of times a session), so
// a reader on another thread never holds a stale pointer.
std::atomic<const Tables*> current{&evdev};
// Serialises load: appending to derived and storing into current happen together, and the told
// flag is read under it.
std::mutex derivedLock;
// A deque, because emplace_back leaves earlier elements in place, so a pointer already published
// in current stays valid.
std::deque<Tables> derived;

const Tables& tables()
{
    // Acquire pairs with the release store in load, so a reader sees a derived table fully filled.
    return *current.load(std::memory_order_acquire);
}

// The flags each modifier key contributes: its side's device bit and the mask.
constexpr EventFlags modifierFlags(uint16_t virtualKey)
{
    // The cases are the modifier rows of pairs: 54 right Ctrl, 55 left Ctrl, 56 left Shift, 60
    // right Shift, 58 left Alt, 61 right Alt, 59 left Super, 62 right Super.
    switch (virtualKey) {
    case 54:
        return KeyFlags::rightCommand | KeyFlags::command;
    case 55:
        return KeyFlags::leftCommand | KeyFlags::command;
    case 56:
        return KeyFlags::leftShift | KeyFlags::shift;
    case 60:
        return KeyFlags::rightShift | KeyFlags::shift;
    case 58:
        return KeyFlags::leftOption | KeyFlags::option;
    case 61:
        return KeyFlags::rightOption | KeyFlags::option;
    case 59:
        return KeyFlags::leftControl | KeyFlags::control;
    case 62:
        return KeyFlags::rightControl | KeyFlags::control;
    default:
        return 0;
    }
}

// seed reports the first of these whose state changed, so the order decides which key a multi-key
// change names.
constexpr uint16_t modifierKeys[] = {54, 55, 56, 58, 59, 60, 61, 62};

} // namespace

std::optional<uint16_t> KeyCodeMap::virtualKey(uint8_t xKeyCode)
{
    const uint16_t v = tables().byX[xKeyCode];
    if (v == none)
        return std::nullopt;
    return v;
}

std::optional<uint8_t> KeyCodeMap::xKeyCode(uint16_t virtualKey)
{
    // A virtual key is a uint16_t but byVirtual has only 128 entries, so larger values are refused
    // before indexing.
    if (virtualKey >= tables().byVirtual.size() || tables().byVirtual[virtualKey] == 0)
        return std::nullopt;
    return tables().byVirtual[virtualKey];
}

std::optional<uint16_t> KeyCodeMap::virtualKeyOfEvdev(int evdevCode)
{
    // Reads the constant pairs, so the answer does not depend on which table load made current.
    for (const Pair& p : pairs) {
        if (p.evdev == evdevCode)
            return p.virtualKey;
    }
    return std::nullopt;
}

EventFlags KeyCodeMap::modifierSideFlag(uint16_t virtualKey)
{
    const EventFlags masks = KeyFlags::command | KeyFlags::shift | KeyFlags::option | KeyFlags::control;
    // Example: 54 gives rightCommand | command, and removing the four masks leaves rightCommand.
    return modifierFlags(virtualKey) & ~masks;
}

std::optional<std::array<uint16_t, 256>> KeyCodeMap::byName(xkb_keymap* keymap)
{
    // The evdev key codes of the XKB key names (<AC01> is the A position, …),
    // from the evdev keycodes the XKB data defines, aliases resolved.
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    // Every failure in here returns none, and load then falls back to evdev codes.
    if (!context)
        return std::nullopt;
    // A US pc105 keymap from the evdev rules, whose key codes are evdev codes + 8, the same
    // indices as evdev.byX.
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    xkb_keymap* reference = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_context_unref(context);
    if (!reference)
        return std::nullopt;
    std::array<uint16_t, 256> byX;
    byX.fill(none);
    bool any = false;
    // Clamped so that key always fits byX's 256 entries.
    const xkb_keycode_t last = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap), 255);
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= last; ++key) {
        const char* name = xkb_keymap_key_get_name(keymap, key);
        if (!name || !*name)
            continue;
        const xkb_keycode_t evdevKey = xkb_keymap_key_by_name(reference, name);
        // A name the reference keymap lacks, or one beyond the table, leaves that key none.
        if (evdevKey == XKB_KEYCODE_INVALID || evdevKey > 255)
            continue;
        // Example: a key named <AC01> resolves to reference code 38 (KEY_A 30 + 8), so it gets
        // virtual key 0 whatever its own code is.
        byX[key] = evdev.byX[evdevKey];
        any = any || byX[key] != none;
    }
    xkb_keymap_unref(reference);
    // No name matched a known key, so mapping by name would leave every key unmapped.
    if (!any)
        return std::nullopt;
    return byX;
}

bool KeyCodeMap::load(xcb_connection_t* c)
{
    std::optional<std::array<uint16_t, 256>> byX;
    // If the XKB extension cannot be set up, byX stays empty and the evdev fallback below applies.
    if (xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr,
                                    nullptr)) {
        const int32_t device = xkb_x11_get_core_keyboard_device_id(c);
        xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        // A negative device id means the server named no core keyboard.
        xkb_keymap* keymap =
            device >= 0 && context
                ? xkb_x11_keymap_new_from_device(context, c, device, XKB_KEYMAP_COMPILE_NO_FLAGS)
                : nullptr;
        if (keymap) {
            byX = byName(keymap);
            xkb_keymap_unref(keymap);
        }
        if (context)
            xkb_context_unref(context);
    }
    std::lock_guard lock(derivedLock);
    if (!byX) {
        // Static and read under derivedLock, so only the first failure in the process is logged.
        static bool told = false;
        if (!told)
            Log::error(
                QStringLiteral("Keys: the X server gives no XKB key names; key codes are taken as evdev's"));
        told = true;
        // Also replaces a table an earlier successful load published.
        current.store(&evdev, std::memory_order_release);
        return false;
    }
    // Each successful load appends a table that stays for the process's life.
    Tables& t = derived.emplace_back();
    for (size_t x = 0; x < byX->size(); ++x) {
        // When two X codes name the same virtual key, only the lower code is set, in both
        // directions; the higher one stays unmapped.
        if ((*byX)[x] != none && !t.byVirtual[(*byX)[x]])
            t.set(int(x), (*byX)[x]);
    }
    // Release publishes t only after all its entries are written.
    current.store(&t, std::memory_order_release);
    return true;
}

void KeyCodeMap::loadOnce(xcb_connection_t* c)
{
    static std::once_flag once;
    // Only the first call loads; later calls, even with another connection, do nothing.
    std::call_once(once, [c] { load(c); });
}

std::optional<KeyEvent> KeyStream::handle(uint8_t xKeyCode, bool isPress)
{
    // Read before the update, so an auto-repeat press of a held key is told apart from a first
    // press.
    const bool wasDown = m_down.test(xKeyCode);
    // Recorded even for keys without a virtual key, so seed and later events see the true down
    // state.
    m_down.set(xKeyCode, isPress);
    const uint16_t v = tables().byX[xKeyCode];
    if (v == none)
        return std::nullopt;
    if (modifierFlags(v)) {
        // A repeated press of a held modifier, or a release of one that was not down, changes
        // nothing and makes no event.
        if (wasDown == isPress)
            return std::nullopt;
        m_flags = heldModifierFlags();
        KeyEvent event{KeyEvent::Type::flagsChanged, v, m_flags, false};
        stamp(event);
        return event;
    }
    // The fourth field marks a press of a key already down (auto-repeat); the event carries the
    // modifiers held at that moment.
    KeyEvent event{isPress ? KeyEvent::Type::keyDown : KeyEvent::Type::keyUp, v, m_flags, isPress && wasDown};
    stamp(event);
    return event;
}

std::optional<KeyEvent> KeyStream::seed(const uint8_t keys[32])
{
    const std::bitset<256> before = m_down;
    // Example: X key 50 (left Shift, 42 + 8) is bit 2 of keys[6].
    for (size_t code = 0; code < 256; ++code)
        m_down.set(code, (keys[code / 8] >> (code % 8)) & 1);
    const EventFlags was = m_flags;
    m_flags = heldModifierFlags();
    if (m_flags == was)
        return std::nullopt;
    // The fallback if no modifier key's state is seen to change.
    uint16_t changed = modifierKeys[0];
    for (const uint16_t v : modifierKeys) {
        const uint16_t x = tables().byVirtual[v];
        // Compares each modifier's X key before and after seeding, so the event names a key that
        // actually went down or up.
        if (before.test(x) != m_down.test(x)) {
            changed = v;
            break;
        }
    }
    KeyEvent event{KeyEvent::Type::flagsChanged, changed, m_flags, false};
    stamp(event);
    return event;
}

// Recounted from the keys held, so releasing one Ctrl keeps the Command mask
// while the other Ctrl is still down.
EventFlags KeyStream::heldModifierFlags() const
{
    EventFlags flags = 0;
    // Each modifier key is looked up through the current table, so the flags follow the keys as
    // the server names them.
    for (const uint16_t v : modifierKeys) {
        if (m_down.test(tables().byVirtual[v]))
            flags |= modifierFlags(v);
    }
    return flags;
}

} // namespace quillon::platform::linux_
