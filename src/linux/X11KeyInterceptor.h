#pragma once

#include "linux/KeyCodeMap.h"
#include "linux/KeyGrabThread.h"
#include "linux/KeyListenerTable.h"
#include "linux/ModifierMap.h"
#include "platform/KeyInterceptor.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <xcb/xinput.h>

#include <QTimer>

namespace quillon::platform::linux_ {

/// Consuming key taps as XInput 2 passive grabs on the root window, owned by
/// a thread with an X connection of its own (`KeyGrabThread`). A tap that
/// takes its keys with every modifier holds one grab per key with
/// AnyModifier, minus the modifier sets another client holds (punched out of
/// it); any other tap's key is grabbed per modifier combination that can be
/// held with it and per Lock/NumLock variant. Never AnyKey, which fails whole
/// as soon as any client grabs any key. The grabs are synchronous: the keyboard waits
/// after each grabbed press until the handlers, on the main thread, answer —
/// swallow, or replay the press to the focused window — or until the thread
/// gives up waiting and passes it. A press whose newest tap takes every press
/// is swallowed by the thread at once, and its handlers hear it afterwards.
class X11KeyInterceptor final : public KeyInterceptor {
public:
    X11KeyInterceptor() = default;
    ~X11KeyInterceptor() override;

    bool isAvailable() override { return connect(); }
    std::optional<int> arm(const KeyGrab& keys, Handler handler) override;
    void disarm(int token) override;
    void setClosingKeys(int token, std::vector<uint16_t> keys) override;
    void afterRelease(std::function<void()> done) override;
    void setChords(Chords chords, Handler handler) override;

    /// Whether a press we swallowed may still hold the keyboard's grab.
    bool holdsKeyboard() const { return m_thread && m_thread->holdsKeyboard(); }
    /// Whether a tap holds the whole keyboard now.
    bool holdsWholeKeyboard() const { return m_thread && m_thread->holdsWholeKeyboard(); }
    /// The key-and-modifier combinations the server grabs for us, the chords'
    /// (taken on the key thread) with them.
    int grabCount() const
    {
        if (!m_thread)
            return 0;
        const auto lock = m_thread->lockCombos();
        return int(m_grabCount.size() - m_refused.size() + m_thread->chordCombos().size());
    }
    /// The leader keys' combinations the key thread has taken from the chords
    /// published last: a leader pressed before then is ordinary typing.
    int leaderGrabCount() const { return m_thread ? m_thread->leaderGrabCount() : 0; }
    bool isRefused(uint16_t keyCode, EventFlags flags) override;

    /// What the key listeners of this process want from the key thread's
    /// stream.
    KeyListenerTable& listenerTable() { return m_listenerTable; }
    /// `heard` gets the events the table says a listener wants, on the main
    /// thread, in order with the taps' keys; the key thread hears raw key
    /// events while it is set. Null stops it. False without a key thread.
    bool setKeyListener(std::function<void(const KeyEvent&)> heard);

private:
    /// An X key code with an X modifier set, or with `anyModifier`.
    using Combo = std::pair<uint8_t, uint16_t>;
    static constexpr uint16_t anyModifier = KeyGrabThread::anyModifier;
    struct Tap {
        std::set<Combo> combos;
        std::set<uint8_t> keys;
        Handler handler;
        /// Takes the whole keyboard (an active grab) besides its combos.
        bool whole = false;
        bool hearsModifiers = false;
        /// What it asked for: the key thread answers for a tap that takes
        /// every press.
        KeyGrab grab;
    };

    bool connect();
    const ModifierMap& modifiers();
    std::set<Combo> combosFor(const KeyGrab& keys);
    /// The X modifier sets that one combination of held modifier keys makes.
    std::set<uint16_t> xModifierSets(EventFlags combination);
    void grab(const std::map<uint8_t, std::vector<uint32_t>>& combos);
    /// Grabs each key with AnyModifier where the server lets us, and punches
    /// out of it the modifier sets another client holds.
    void grabAnyModifier(const std::vector<uint8_t>& keys);
    void ungrab(const std::map<uint8_t, std::vector<uint32_t>>& combos);
    /// After an ungrab, which drops more of a key's grabs than asked for:
    /// grabs again what the armed taps still count for each key.
    void restore(const std::set<uint8_t>& keys);
    void shareCombos();
    /// Gives up a core grab made to see whether another client holds a
    /// combination, in the request right after it.
    void giveUpProbe(uint8_t xKey, uint16_t modifiers);
    /// Another client holds the combination: it is not ours.
    void refuse(const Combo& combo);
    /// Logs once that another client holds the combination.
    void report(const Combo& combo);
    bool pressed(const KeyGrabThread::Press& press);
    /// Hands the chord sets to the key thread in its terms.
    void shareChords();
    void chordPressed(const KeyEvent& event);
    /// Hears raw key events while a tap or the chords need them.
    void updateListening();
    bool wantsWholeKeyboard() const;
    /// Takes the whole keyboard, or tries again each second while another
    /// client holds it.
    void takeWholeKeyboard();
    void wholeKeyboardAnswered(bool taken);
    void heldPress(const KeyEvent& event);
    void released(uint8_t xKey, const KeyEvent& event);
    void flagsChanged(const KeyEvent& event);
    /// Hands an event that needs no answer to the taps that hear it, newest
    /// first.
    void tell(const std::function<bool(const Tap&)>& hears, const KeyEvent& event);

    // Read by the key thread: it outlives the thread.
    KeyListenerTable m_listenerTable;
    std::function<void(const KeyEvent&)> m_keyListener;
    std::unique_ptr<KeyGrabThread> m_thread;
    std::optional<ModifierMap> m_modifiers;
    std::map<int, Tap> m_taps;
    int m_lastToken = 0;
    /// How many armed taps need each combination: X11 keeps one grab per
    /// client and combination, and one tap's disarm must not drop another's.
    std::map<Combo, int> m_grabCount;
    /// Counted combinations that another client holds (a window manager's
    /// bindings): they cannot be ours.
    std::set<Combo> m_refused;
    /// The modifier sets another client holds, punched out of each key's
    /// AnyModifier grab.
    std::map<uint8_t, std::vector<uint32_t>> m_holes;
    std::set<Combo> m_reported;
    bool m_listening = false;
    Chords m_chords;
    Handler m_chordHandler;
    /// Keys whose press the chords took, until their release.
    std::set<uint16_t> m_chordDown;
    /// Chord combinations another client holds.
    std::set<Combo> m_chordRefused;
    std::unique_ptr<QTimer> m_wholeRetry;
    /// Ctrl+Alt+Esc gave the keyboard back: not taken again until a new tap.
    bool m_wholeFreed = false;
    bool m_toldWholeRefused = false;
};

} // namespace quillon::platform::linux_
