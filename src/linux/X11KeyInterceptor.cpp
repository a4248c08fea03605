#include "linux/X11KeyInterceptor.h"

#include "linux/X11Connection.h"
#include "support/Log.h"

#include <QTimer>
#include <algorithm>
#include <xcb/xinput.h>

namespace quillon::platform::linux_ {

namespace {

// Each modifier pair: its mask and the virtual key codes of its left and
// right keys with their side bits.
struct ModifierPair {
    EventFlags mask;
    uint16_t leftKey;
    EventFlags leftBit;
    uint16_t rightKey;
    EventFlags rightBit;
};
constexpr ModifierPair modifierPairs[] = {
    {KeyFlags::shift, 56, KeyFlags::leftShift, 60, KeyFlags::rightShift},
    {KeyFlags::command, 55, KeyFlags::leftCommand, 54, KeyFlags::rightCommand},
    {KeyFlags::option, 58, KeyFlags::leftOption, 61, KeyFlags::rightOption},
    {KeyFlags::control, 59, KeyFlags::leftControl, 62, KeyFlags::rightControl},
};

// A tap that names every combination of the four modifier pairs ignores
// modifiers: AnyModifier stands for them all.
bool coversEveryModifier(const std::vector<EventFlags>& modifiers)
{
    for (const EventFlags flags : KeyGrab::everyModifier())
        if (std::find(modifiers.begin(), modifiers.end(), flags) == modifiers.end())
            return false;
    return true;
}

} // namespace

X11KeyInterceptor::~X11KeyInterceptor()
{
    if (m_thread)
        m_thread->ungrabKeyboard();
}

bool X11KeyInterceptor::connect()
{
    if (m_thread)
        return true;
    KeyGrabThread::Callbacks callbacks;
    callbacks.onPress = [this](const KeyGrabThread::Press& press) {
        if (!m_thread->claim(press.id))
            return;
        const bool swallow = pressed(press);
        // A handler may have stopped every tap, the thread with them.
        if (m_thread && !m_thread->answer(press.id, swallow) && swallow)
            Log::error(QStringLiteral("Keys: a key was taken after it had passed to the focused window"));
    };
    callbacks.onTaken = [this](const KeyGrabThread::Press& press) {
        if (press.chord) {
            chordPressed(press.event);
            return;
        }
        if (!pressed(press))
            Log::debug([] { return QStringLiteral("Keys: no handler took a key its tap takes"); });
    };
    callbacks.onRelease = [this](uint8_t xKey, const KeyEvent& event) { released(xKey, event); };
    callbacks.onFlags = [this](const KeyEvent& event) { flagsChanged(event); };
    callbacks.listeners = &m_listenerTable;
    callbacks.onListened = [this](const KeyEvent& event) {
        // The listener may stop itself while it runs: called on a copy.
        if (const auto heard = m_keyListener)
            heard(event);
    };
    callbacks.onMappingChange = [this] {
        m_modifiers.reset();
        // Another keyboard may bring other key codes for the same keys.
        KeyCodeMap::load(m_thread->connection());
        m_thread->wake();
        if (m_chordHandler)
            shareChords();
    };
    callbacks.onRefused = [this](const std::vector<Combo>& combos) {
        for (const Combo& combo : combos) {
            m_chordRefused.insert(combo);
            report(combo);
        }
    };
    callbacks.onLog = [](const QString& line) {
        Log::error(line);
        // Also in the diagnostics file: it tells why a key reached the window
        // that a chord should have taken.
        Log::debug([&line] { return line; });
    };
    callbacks.onHeldPress = [this](const KeyEvent& event) { heldPress(event); };
    callbacks.onKeyboardFreed = [this] {
        m_wholeFreed = true;
        if (m_wholeRetry)
            m_wholeRetry->stop();
    };
    m_thread = KeyGrabThread::start(std::move(callbacks));
    if (m_thread) {
        KeyCodeMap::loadOnce(m_thread->connection());
        m_thread->wake();
    }
    return m_thread != nullptr;
}

const ModifierMap& X11KeyInterceptor::modifiers()
{
    if (!m_modifiers) {
        m_modifiers = ModifierMap::load(m_thread->connection()).value_or(ModifierMap());
        m_thread->wake();
    }
    return *m_modifiers;
}

std::set<uint16_t> X11KeyInterceptor::xModifierSets(EventFlags combination)
{
    const ModifierMap& map = modifiers();
    const auto bitsOf = [&](uint16_t virtualKey) -> uint16_t {
        const auto xKey = KeyCodeMap::xKeyCode(virtualKey);
        return xKey ? map.bitsOf(*xKey) : 0;
    };
    std::set<uint16_t> sets{0};
    for (const ModifierPair& pair : modifierPairs) {
        // The modifier bits this pair may add: the named keys together, or
        // either key when the combination names no side.
        std::set<uint16_t> choices;
        if (combination & (pair.leftBit | pair.rightBit)) {
            uint16_t bits = 0;
            if (combination & pair.leftBit)
                bits |= bitsOf(pair.leftKey);
            if (combination & pair.rightBit)
                bits |= bitsOf(pair.rightKey);
            choices.insert(bits);
        } else if (combination & pair.mask) {
            choices = {bitsOf(pair.leftKey), bitsOf(pair.rightKey)};
        } else {
            continue;
        }
        std::set<uint16_t> next;
        for (const uint16_t set : sets) {
            for (const uint16_t choice : choices)
                next.insert(uint16_t(set | choice));
        }
        sets = std::move(next);
    }
    std::set<uint16_t> withLocks;
    for (const uint16_t set : sets) {
        for (const uint16_t variant : map.lockVariants(set))
            withLocks.insert(variant);
    }
    return withLocks;
}

std::set<X11KeyInterceptor::Combo> X11KeyInterceptor::combosFor(const KeyGrab& keys)
{
    std::set<uint16_t> sets;
    if (coversEveryModifier(keys.modifiers)) {
        sets = {anyModifier};
    } else {
        for (const EventFlags combination : keys.modifiers)
            sets.merge(xModifierSets(combination));
    }
    std::vector<uint16_t> keyCodes = keys.keyCodes;
    if (keys.everyKey) {
        // Keys the server counts as modifiers (Num Lock, a layout's level
        // shifts) stay free, or holding one would be read as a key press.
        const ModifierMap& map = modifiers();
        for (uint16_t virtualKey = 0; virtualKey < 128; ++virtualKey) {
            const auto xKey = KeyCodeMap::xKeyCode(virtualKey);
            if (xKey && map.bitsOf(*xKey) == 0 && KeyCodeMap::modifierSideFlag(virtualKey) == 0)
                keyCodes.push_back(virtualKey);
        }
    }
    std::set<Combo> combos;
    for (const uint16_t keyCode : keyCodes) {
        const auto xKey = KeyCodeMap::xKeyCode(keyCode);
        if (!xKey)
            continue;
        for (const uint16_t set : sets)
            combos.emplace(*xKey, set);
    }
    return combos;
}

std::optional<int> X11KeyInterceptor::arm(const KeyGrab& keys, Handler handler)
{
    if (!connect())
        return std::nullopt;
    // Read afresh for every tap: a layout change (right Alt becoming a level
    // three shift) may be only just under way, its notice not yet here.
    m_modifiers.reset();
    Tap tap{combosFor(keys), {}, std::move(handler), false, false, keys};
    const auto comboLock = m_thread->lockCombos();
    std::map<uint8_t, std::vector<uint32_t>> fresh;
    std::vector<uint8_t> freshAny;
    for (const Combo& combo : tap.combos) {
        tap.keys.insert(combo.first);
        if (m_grabCount[combo]++ > 0)
            continue;
        if (combo.second == anyModifier)
            freshAny.push_back(combo.first);
        else
            fresh[combo.first].push_back(combo.second);
    }
    grab(fresh);
    grabAnyModifier(freshAny);
    tap.whole = keys.wholeKeyboard;
    tap.hearsModifiers = keys.modifierChanges;
    const int token = ++m_lastToken;
    m_taps.emplace(token, std::move(tap));
    shareCombos();
    updateListening();
    if (keys.wholeKeyboard) {
        m_wholeFreed = false;
        takeWholeKeyboard();
    }
    return token;
}

bool X11KeyInterceptor::wantsWholeKeyboard() const
{
    return std::any_of(m_taps.begin(), m_taps.end(), [](const auto& entry) { return entry.second.whole; });
}

// A client holding the keyboard (an open menu) refuses the grab; the passive
// grabs of every key stand meanwhile, and the grab is asked for again.
void X11KeyInterceptor::takeWholeKeyboard()
{
    if (!m_thread || m_wholeFreed || !wantsWholeKeyboard() || m_thread->holdsWholeKeyboard())
        return;
    m_thread->grabKeyboard([this](bool taken) { wholeKeyboardAnswered(taken); });
}

void X11KeyInterceptor::wholeKeyboardAnswered(bool taken)
{
    if (taken) {
        if (m_wholeRetry)
            m_wholeRetry->stop();
        return;
    }
    if (m_wholeFreed || !wantsWholeKeyboard())
        return;
    if (!m_toldWholeRefused)
        Log::info(QStringLiteral("Keys: another program holds the keyboard; taking it once it lets go"));
    m_toldWholeRefused = true;
    if (!m_wholeRetry) {
        m_wholeRetry = std::make_unique<QTimer>();
        m_wholeRetry->setInterval(1000);
        QObject::connect(m_wholeRetry.get(), &QTimer::timeout, [this] { takeWholeKeyboard(); });
    }
    m_wholeRetry->start();
}

void X11KeyInterceptor::heldPress(const KeyEvent& event)
{
    std::vector<int> tokens;
    for (const auto& [token, tap] : m_taps) {
        if (tap.whole)
            tokens.push_back(token);
    }
    // The newest whole-keyboard tap hears it; nothing is replayed whatever
    // it answers.
    if (!tokens.empty()) {
        const Handler handler = m_taps.at(tokens.back()).handler;
        handler(event);
    }
}

// The grabs are given back on the key thread's connection, and whatever
// shows the flow as over goes through another: the server takes requests of
// two connections in either order. A request the thread sends after the
// release comes back only once the release is done.
void X11KeyInterceptor::afterRelease(std::function<void()> done)
{
    if (m_thread)
        m_thread->afterServer(std::move(done));
    else
        KeyInterceptor::afterRelease(std::move(done));
}

void X11KeyInterceptor::disarm(int token)
{
    const auto it = m_taps.find(token);
    if (it == m_taps.end())
        return;
    std::map<uint8_t, std::vector<uint32_t>> unused;
    std::set<uint8_t> touched;
    const auto comboLock = m_thread->lockCombos();
    for (const Combo& combo : it->second.combos) {
        if (--m_grabCount[combo] > 0)
            continue;
        m_grabCount.erase(combo);
        if (combo.second == anyModifier)
            m_holes.erase(combo.first);
        // A refused combination was never ours; the next arm asks again.
        if (!m_refused.erase(combo)) {
            unused[combo.first].push_back(combo.second);
            touched.insert(combo.first);
        }
    }
    m_taps.erase(it);
    if (!wantsWholeKeyboard()) {
        m_thread->ungrabKeyboard();
        m_wholeFreed = false;
        if (m_wholeRetry)
            m_wholeRetry->stop();
    }
    ungrab(unused);
    restore(touched);
    xcb_flush(m_thread->connection());
    // A flush that waits for room to write reads what the server sent
    // meanwhile: a key now queued in xcb no longer wakes the thread.
    m_thread->wake();
    shareCombos();
    updateListening();
}

void X11KeyInterceptor::setClosingKeys(int token, std::vector<uint16_t> keys)
{
    const auto it = m_taps.find(token);
    if (it == m_taps.end() || it->second.grab.closingKeys == keys)
        return;
    it->second.grab.closingKeys = std::move(keys);
    shareCombos();
}

bool X11KeyInterceptor::setKeyListener(std::function<void(const KeyEvent&)> heard)
{
    if (heard && !connect())
        return false;
    m_keyListener = std::move(heard);
    if (m_thread)
        updateListening();
    return m_thread != nullptr;
}

void X11KeyInterceptor::updateListening()
{
    const bool needed = !m_taps.empty() || m_chordHandler || m_keyListener;
    if (needed != m_listening) {
        m_listening = needed;
        m_thread->listen(needed);
    }
}

void X11KeyInterceptor::setChords(Chords chords, Handler handler)
{
    if (!connect())
        return;
    m_chords = chords.isEmpty() ? Chords() : std::move(chords);
    m_chordHandler = m_chords.sets.empty() ? nullptr : std::move(handler);
    if (!m_chordHandler)
        m_chordDown.clear();
    // Raw events first: the thread follows the modifiers from then on.
    updateListening();
    // Read afresh, once for the whole table: a layout change (right Alt
    // becoming a level three shift) may be only just under way.
    m_modifiers.reset();
    shareChords();
}

void X11KeyInterceptor::shareChords()
{
    KeyGrabThread::ChordTable table;
    for (const ChordKeys& set : m_chords.sets)
        table.sets.push_back({set.lead, combosFor(set.keys), set.keys});
    for (const KeyGrab& leader : m_chords.leaders)
        table.leaders.merge(combosFor(leader));
    m_thread->setChords(std::move(table));
}

void X11KeyInterceptor::chordPressed(const KeyEvent& event)
{
    if (!m_chordHandler)
        return;
    if (!event.isRepeat)
        m_chordDown.insert(uint16_t(event.keyCode));
    // A handler may publish other chords while it runs: called on a copy.
    const Handler handler = m_chordHandler;
    handler(event);
}

void X11KeyInterceptor::shareCombos()
{
    std::set<Combo> combos;
    for (const auto& [combo, count] : m_grabCount) {
        if (!m_refused.count(combo))
            combos.insert(combo);
    }
    m_thread->setTapCombos(std::move(combos), m_holes);
    std::vector<KeyGrabThread::TapOrder> order;
    for (auto it = m_taps.rbegin(); it != m_taps.rend(); ++it) {
        std::set<uint8_t> closing;
        for (const uint16_t keyCode : it->second.grab.closingKeys) {
            if (const auto xKey = KeyCodeMap::xKeyCode(keyCode))
                closing.insert(*xKey);
        }
        order.push_back({it->second.combos, it->second.grab, it->first, std::move(closing)});
    }
    m_thread->setTapOrder(std::move(order));
}

bool X11KeyInterceptor::isRefused(uint16_t keyCode, EventFlags flags)
{
    if (!connect())
        return false;
    const auto xKey = KeyCodeMap::xKeyCode(keyCode);
    if (!xKey)
        return false;
    const auto holes = m_holes.find(*xKey);
    for (const uint16_t set : xModifierSets(flags)) {
        if (m_refused.count({*xKey, set}) || m_chordRefused.count({*xKey, set}))
            return true;
        if (holes != m_holes.end() &&
            std::find(holes->second.begin(), holes->second.end(), set) != holes->second.end())
            return true;
    }
    return m_refused.count({*xKey, anyModifier}) > 0;
}

void X11KeyInterceptor::released(uint8_t xKey, const KeyEvent& event)
{
    tell([xKey](const Tap& tap) { return tap.keys.count(xKey) > 0; }, event);
    if (m_chordHandler && m_chordDown.erase(uint16_t(event.keyCode))) {
        const Handler handler = m_chordHandler;
        handler(event);
    }
}

void X11KeyInterceptor::flagsChanged(const KeyEvent& event)
{
    tell([](const Tap& tap) { return tap.hearsModifiers; }, event);
    if (m_chordHandler) {
        const Handler handler = m_chordHandler;
        handler(event);
    }
}

void X11KeyInterceptor::tell(const std::function<bool(const Tap&)>& hears, const KeyEvent& event)
{
    std::vector<int> tokens;
    for (const auto& [token, tap] : m_taps) {
        if (hears(tap))
            tokens.push_back(token);
    }
    // A handler may disarm taps, itself included: each is called on a copy.
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
        const auto tap = m_taps.find(*it);
        if (tap != m_taps.end()) {
            const Handler handler = tap->second.handler;
            handler(event);
        }
    }
}

// The taps whose grab this press matched; during a grab that an earlier
// swallowed press activated, any key comes here, and goes to the taps that
// hold that key.
bool X11KeyInterceptor::pressed(const KeyGrabThread::Press& press)
{
    const Combo combo{press.xKey, press.modifiers};
    std::vector<int> exact, byKey;
    for (const auto& [token, tap] : m_taps) {
        if (tap.combos.count(combo) || tap.combos.count({press.xKey, anyModifier}))
            exact.push_back(token);
        else if (tap.keys.count(press.xKey))
            byKey.push_back(token);
    }
    const std::vector<int>& tokens = exact.empty() ? byKey : exact;
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
        const auto tap = m_taps.find(*it);
        if (tap == m_taps.end())
            continue;
        const Handler handler = tap->second.handler;
        if (handler(press.event))
            return true;
    }
    return false;
}

} // namespace quillon::platform::linux_
