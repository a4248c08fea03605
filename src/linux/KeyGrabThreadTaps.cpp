#include "linux/KeyGrabThread.h"

#include "linux/KeyGrabMasks.h"
#include "linux/X11Connection.h"

#include <algorithm>
#include <iterator>
#include <xcb/xinput.h>

namespace quillon::platform::linux_ {

namespace {

std::set<uint8_t> xKeysOf(const std::vector<uint16_t>& keyCodes)
{
    std::set<uint8_t> xKeys;
    for (const uint16_t keyCode : keyCodes) {
        if (const auto xKey = KeyCodeMap::xKeyCode(keyCode))
            xKeys.insert(*xKey);
    }
    return xKeys;
}

} // namespace

void KeyGrabThread::takeOrders()
{
    auto [taps, reopened, chords, own, listeners, orders] = m_orders.take();
    if (own)
        applyOwnGrabs(std::move(*own));
    if (taps)
        applyTaps(std::move(*taps));
    for (const int token : reopened)
        m_policy.reopen(token);
    if (chords) {
        m_chordGrabs.setTable(std::move(*chords));
        // Read afresh, once for the whole table.
        loadModifiers();
    }
    // Raw events first: the thread follows the modifiers from then on.
    updateListening(listeners);
    if (chords)
        m_chordGrabs.install(m_modifiers);
    if (taps || chords)
        xcb_flush(conn());
    tellRefusals();
    runWholeOrders(std::move(orders));
}

// Gone taps first: a key another tap still holds is grabbed again at once.
void KeyGrabThread::applyTaps(std::vector<TapOrder> taps)
{
    const auto find = [](auto& list, int token) {
        return std::find_if(list.begin(), list.end(), [token](const auto& tap) { return tap.token == token; });
    };
    for (const ArmedTaps::Tap& tap : m_taps.taps) {
        if (find(taps, tap.token) == taps.end())
            disarmTap(tap.combos);
    }
    const bool fresh = std::any_of(taps.begin(), taps.end(), [&](const TapOrder& order) {
        return find(m_taps.taps, order.token) == m_taps.taps.end();
    });
    if (fresh)
        loadModifiers();
    std::vector<ArmedTaps::Tap> armed(taps.size());
    for (size_t i = taps.size(); i-- > 0;) {
        const auto known = find(m_taps.taps, taps[i].token);
        if (known == m_taps.taps.end()) {
            armed[i] = armTap(taps[i]);
            continue;
        }
        armed[i] = std::move(*known);
        armed[i].grab = taps[i].grab;
    }
    for (ArmedTaps::Tap& tap : armed)
        tap.closingKeys = xKeysOf(tap.grab.closingKeys);
    m_taps.taps = std::move(armed);
    m_policy.keepOnly(m_taps.tokens());
}

// A window manager's bindings are core grabs, which never stand in the way
// of our XInput grabs: which one a press activates is chance. So each new
// combination is probed with a core grab of our own first, and where another
// client holds it, it stays that program's.
ArmedTaps::Tap KeyGrabThread::armTap(const TapOrder& order)
{
    ArmedTaps::Tap tap{order.token, order.grab, KeyCombos::combosFor(m_modifiers, order.grab), {}, {}};
    for (const Combo& combo : tap.combos)
        tap.keys.insert(combo.first);
    std::set<Combo> fresh;
    std::set<uint8_t> freshAny;
    countIn(tap, tap.combos, fresh, freshAny);
    // The probes of a key with every set come before our grab: the ungrab
    // of such a probe was seen to cut into our grabs of the key.
    probeAnyModifier(freshAny);
    std::set<uint8_t> keys = freshAny;
    for (const Combo& combo : fresh)
        keys.insert(combo.first);
    sync(keys);
    std::set<Combo> asked;
    for (const Combo& combo : tap.combos) {
        if (combo.second != anyModifier)
            asked.insert(combo);
    }
    m_looks.ask(asked);
    return tap;
}

void KeyGrabThread::countIn(const ArmedTaps::Tap& tap, const std::set<Combo>& combos, std::set<Combo>& fresh,
                            std::set<uint8_t>& freshAny)
{
    std::set<uint8_t> named;
    for (const Combo& combo : combos) {
        if (std::count(tap.grab.keyCodes.begin(), tap.grab.keyCodes.end(),
                       KeyCodeMap::virtualKey(combo.first).value_or(0xFFFF)))
            named.insert(combo.first);
    }
    m_plan.countIn(combos, named, fresh, freshAny);
}

void KeyGrabThread::disarmTap(const std::set<Combo>& combos)
{
    sync(m_plan.countOut(combos));
}

// A new modifier map (right Alt made a level-three shift, or back) gives a
// tap's modifier flags other X sets. The counts change first and each key's
// grabs after, once: a combination both maps share is never let go between.
void KeyGrabThread::remakeTaps()
{
    std::set<Combo> fresh;
    std::set<uint8_t> freshAny;
    std::set<uint8_t> touched;
    for (ArmedTaps::Tap& tap : m_taps.taps) {
        std::set<Combo> combos = KeyCombos::combosFor(m_modifiers, tap.grab);
        // The sets of a key grabbed with every set follow the map as well.
        touched.insert(tap.keys.begin(), tap.keys.end());
        std::set<Combo> gone, added;
        std::set_difference(tap.combos.begin(), tap.combos.end(), combos.begin(), combos.end(),
                            std::inserter(gone, gone.end()));
        std::set_difference(combos.begin(), combos.end(), tap.combos.begin(), tap.combos.end(),
                            std::inserter(added, added.end()));
        touched.merge(m_plan.countOut(gone));
        countIn(tap, added, fresh, freshAny);
        tap.combos = std::move(combos);
        tap.keys.clear();
        for (const Combo& combo : tap.combos)
            tap.keys.insert(combo.first);
        tap.closingKeys = xKeysOf(tap.grab.closingKeys);
    }
    probeAnyModifier(freshAny);
    touched.merge(freshAny);
    for (const Combo& combo : fresh)
        touched.insert(combo.first);
    sync(touched);
    m_looks.ask(fresh);
}

void KeyGrabThread::followMaps()
{
    if (!m_mapsChanged)
        return;
    m_mapsChanged = false;
    KeyCodeMap::load(conn());
    loadModifiers();
    // The taps first: the chords ask others only about what no tap holds.
    remakeTaps();
    m_chordGrabs.install(m_modifiers);
    xcb_flush(conn());
    tellRefusals();
    if (m_callbacks.onKeymapFollowed)
        post([this] { m_callbacks.onKeymapFollowed(); });
}

// Each master keyboard is grabbed by its own id: the server does not replay
// presses that a grab for all master devices caught. A grab's reply (the
// sets another client's XInput grab holds) is read in the loop as it comes.
void KeyGrabThread::sync(const std::set<uint8_t>& keys)
{
    for (const uint8_t xKey : keys) {
        for (const KeyGrabLedger::Request& request : m_plan.requests(xKey)) {
            std::vector<uint32_t> sets;
            for (const uint16_t set : request.sets)
                sets.push_back(set == anyModifier ? uint32_t(XCB_INPUT_MODIFIER_MASK_ANY) : set);
            for (const uint16_t keyboard : m_keyboards) {
                if (request.kind == KeyGrabLedger::Request::Kind::ungrab) {
                    xcb_input_xi_passive_ungrab_device(conn(), m_root, xKey, keyboard, uint16_t(sets.size()),
                                                       XCB_INPUT_GRAB_TYPE_KEYCODE, sets.data());
                    continue;
                }
                const auto cookie = xcb_input_xi_passive_grab_device(
                    conn(), XCB_CURRENT_TIME, m_root, XCB_NONE, xKey, keyboard, uint16_t(sets.size()), 1,
                    XCB_INPUT_GRAB_TYPE_KEYCODE, XCB_INPUT_GRAB_MODE_22_SYNC, XCB_INPUT_GRAB_MODE_22_ASYNC, 0,
                    &grabMask, sets.data());
                m_looks.grabSent(cookie.sequence, xKey);
            }
        }
    }
}

void KeyGrabThread::loadModifiers()
{
    if (auto map = ModifierMap::load(conn()))
        m_modifiers = std::move(*map);
    std::set<uint16_t> every;
    for (const EventFlags combination : KeyGrab::everyModifier())
        every.merge(KeyCombos::xModifierSets(m_modifiers, combination));
    m_plan.setEverySets(std::move(every));
}

void KeyGrabThread::updateListening(bool listeners)
{
    m_listenersHeard = listeners;
    // A swallowed key still down is heard until it comes up: its release
    // gives back the grabs that keep its repeats from the window, and a
    // press of it then is the window's again.
    const bool swallowed = m_boards.swallowed().any();
    const bool needed =
        listeners || !m_taps.taps.empty() || !m_chordGrabs.empty() || swallowed || m_plan.anyRepeats();
    if (needed == m_listening)
        return;
    m_listening = needed;
    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, needed ? rawKeyMask : 0};
    xcb_input_xi_select_events(conn(), m_root, 1, &selection.head);
    if (needed)
        seed();
}

// Asked after the selection: a key let go from here on is heard.
void KeyGrabThread::seed()
{
    XcbReply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(conn(), xcb_query_keymap(conn()), nullptr));
    if (!keymap)
        return;
    // A modifier pressed before listening began (a leader held as the chord
    // table is first published) is told as a change: its letters are armed
    // and the leader's handler hears it.
    if (const auto change = m_stream.seed(keymap->keys))
        deliver(m_order.heard({0, true, m_stream.flags(), change}, keyboardWaits()));
    else
        m_order.settle(m_stream.flags());
}

} // namespace quillon::platform::linux_
