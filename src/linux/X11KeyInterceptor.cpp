#include "linux/X11KeyInterceptor.h"

#include "support/Log.h"

#include <QString>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace quillon::platform::linux_ {

X11KeyInterceptor::~X11KeyInterceptor()
{
    if (m_thread)
        m_thread->wholeKeyboard().ungrab();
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
        if (press.holdsTyping)
            m_typingHeld = true;
        if (press.chord) {
            chordPressed(press.event);
            return;
        }
        if (pressed(press))
            return;
        Log::debug([] { return QStringLiteral("Keys: no handler took a key its tap takes"); });
        // Nothing picked: no stroke comes to end the typing it held.
        if (press.holdsTyping)
            releaseTyping();
        // A closing key no handler took closed nothing: the flow goes on, and
        // its tap takes its keys again.
        if (press.closes && m_taps.count(*press.closes))
            m_thread->orders().reopenTap(*press.closes);
    };
    callbacks.onRelease = [this](const KeyGrabThread::Release& release) { released(release); };
    callbacks.onFlags = [this](const KeyEvent& event) { flagsChanged(event); };
    callbacks.listeners = &m_listenerTable;
    callbacks.onListened = [this](const KeyEvent& event) {
        // The listener may stop itself while it runs: called on a copy.
        if (const auto heard = m_keyListener)
            heard(event);
    };
    callbacks.onRefused = [this](const std::vector<KeyGrabThread::Combo>& combos) {
        for (const KeyGrabThread::Combo& combo : combos)
            report(combo);
    };
    callbacks.onRefusalsChanged = [this] {
        // A callback may replace itself: called on a copy.
        if (const auto changed = m_refusalsChanged)
            changed();
    };
    callbacks.onKeymapFollowed = [] {
        Log::debug(
            [] { return QStringLiteral("Keys: the keyboard map changed; the chords and taps follow it"); });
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
    if (m_thread && !m_ownGrabs.empty())
        m_thread->orders().setOwnGrabs(m_ownGrabs);
    return m_thread != nullptr;
}

void X11KeyInterceptor::setOwnGrabs(std::set<KeyGrabThread::Combo> combos)
{
    m_ownGrabs = std::move(combos);
    if (m_thread)
        m_thread->orders().setOwnGrabs(m_ownGrabs);
}

void X11KeyInterceptor::report(const KeyGrabThread::Combo& combo)
{
    if (m_reported.insert(combo).second) {
        Log::debug([&] {
            return QStringLiteral(
                       "KeyInterceptor: key %1 with modifiers 0x%2 is grabbed by another program; it "
                       "stays with that program")
                .arg(combo.first)
                .arg(combo.second, 0, 16);
        });
    }
}

std::optional<int> X11KeyInterceptor::arm(const KeyGrab& keys, Handler handler)
{
    if (!connect())
        return std::nullopt;
    const int token = ++m_lastToken;
    m_taps.emplace(token, Tap{std::move(handler), keys.wholeKeyboard, keys.modifierChanges, keys});
    shareTaps();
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
    if (!m_thread || m_wholeFreed || !wantsWholeKeyboard() || m_thread->wholeKeyboard().held())
        return;
    m_thread->wholeKeyboard().grab([this](bool taken) { wholeKeyboardAnswered(taken); });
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
        m_thread->wholeKeyboard().afterServer(std::move(done));
    else
        KeyInterceptor::afterRelease(std::move(done));
}

void X11KeyInterceptor::disarm(int token)
{
    if (!m_taps.erase(token))
        return;
    if (!wantsWholeKeyboard()) {
        m_thread->wholeKeyboard().ungrab();
        m_wholeFreed = false;
        if (m_wholeRetry)
            m_wholeRetry->stop();
    }
    shareTaps();
}

void X11KeyInterceptor::releaseTyping()
{
    if (!std::exchange(m_typingHeld, false) || !m_thread)
        return;
    m_thread->typingHold().orderRelease();
    m_thread->wake();
}

bool X11KeyInterceptor::sendAfterHeldTyping(const SynthStroke& stroke)
{
    if (!std::exchange(m_typingHeld, false) || !m_thread)
        return false;
    m_thread->typingHold().order(stroke);
    m_thread->wake();
    return true;
}

void X11KeyInterceptor::setClosingKeys(int token, std::vector<uint16_t> keys)
{
    const auto it = m_taps.find(token);
    if (it == m_taps.end() || it->second.grab.closingKeys == keys)
        return;
    it->second.grab.closingKeys = std::move(keys);
    shareTaps();
}

bool X11KeyInterceptor::setKeyListener(std::function<void(const KeyEvent&)> heard)
{
    if (heard && !connect())
        return false;
    m_keyListener = std::move(heard);
    if (m_thread)
        m_thread->orders().setListenersWanted(m_keyListener != nullptr);
    return m_thread != nullptr;
}

void X11KeyInterceptor::shareTaps()
{
    std::vector<KeyGrabOrders::TapOrder> order;
    for (auto it = m_taps.rbegin(); it != m_taps.rend(); ++it)
        order.push_back({it->first, it->second.grab});
    m_thread->orders().setTaps(std::move(order));
}

void X11KeyInterceptor::setChords(Chords chords, Handler handler)
{
    if (!connect())
        return;
    if (chords.isEmpty())
        chords = Chords();
    m_chordHandler = chords.sets.empty() ? nullptr : std::move(handler);
    if (!m_chordHandler)
        m_chordDown.clear();
    m_thread->orders().setChords(std::move(chords));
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

bool X11KeyInterceptor::isRefused(uint16_t keyCode, EventFlags flags)
{
    return connect() && m_thread->isRefused(keyCode, flags);
}

void X11KeyInterceptor::released(const KeyGrabThread::Release& release)
{
    tell(release.tokens, release.event);
    if (m_chordHandler && m_chordDown.erase(uint16_t(release.event.keyCode))) {
        const Handler handler = m_chordHandler;
        handler(release.event);
    }
}

void X11KeyInterceptor::flagsChanged(const KeyEvent& event)
{
    std::vector<int> tokens;
    for (auto it = m_taps.rbegin(); it != m_taps.rend(); ++it) {
        if (it->second.hearsModifiers)
            tokens.push_back(it->first);
    }
    tell(tokens, event);
    if (m_chordHandler) {
        const Handler handler = m_chordHandler;
        handler(event);
    }
}

void X11KeyInterceptor::tell(const std::vector<int>& tokens, const KeyEvent& event)
{
    // A handler may disarm taps, itself included: each is called on a copy.
    for (const int token : tokens) {
        const auto tap = m_taps.find(token);
        if (tap != m_taps.end()) {
            const Handler handler = tap->second.handler;
            handler(event);
        }
    }
}

// The taps the key thread found for the press, newest first: those whose
// grab it matched, or, during a grab an earlier swallowed press activated,
// those that hold the key.
bool X11KeyInterceptor::pressed(const KeyGrabThread::Press& press)
{
    for (const int token : press.tokens) {
        const auto tap = m_taps.find(token);
        if (tap == m_taps.end())
            continue;
        const Handler handler = tap->second.handler;
        if (handler(press.event))
            return true;
    }
    return false;
}

} // namespace quillon::platform::linux_
