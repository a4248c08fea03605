#pragma once

#include "linux/KeyGrabThread.h"
#include "linux/KeyListenerTable.h"
#include "platform/KeyInterceptor.h"

#include <functional>
#include <map>
#include <memory>
#include <set>

#include <QTimer>

namespace quillon::platform::linux_ {

/// Consuming key taps as XInput 2 passive grabs on the root window, owned by
/// a thread with an X connection of its own (`KeyGrabThread`). The main
/// thread keeps the taps and their handlers and publishes what they ask for;
/// the key thread alone makes the grabs. Each key is grabbed per modifier
/// combination that can be held with it, with its Lock/NumLock variants: for
/// a tap that takes its keys with every modifier, every combination but
/// those another client holds. Only the keys of a tap of every key (what is
/// typed into a picker) are first grabbed with AnyModifier, one entry each,
/// and set by set where the server refuses that (another client holds the
/// key with one set by an XInput grab). Never AnyKey. The grabs are synchronous: the keyboard waits after each grabbed
/// press until the handlers, on the main thread, answer — swallow, or replay
/// the press to the focused window — or until the thread gives up waiting
/// and passes it. A press whose newest tap takes every press is swallowed by
/// the thread at once, and its handlers hear it afterwards.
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
    bool isRefused(uint16_t keyCode, EventFlags flags) override;
    void onRefusalsChanged(std::function<void()> changed) override { m_refusalsChanged = std::move(changed); }
    void releaseTyping() override;
    /// Hands the stroke to the key thread when it holds the person's typing
    /// back for it: sent there, ahead of what was typed. False otherwise:
    /// the caller sends it.
    bool sendAfterHeldTyping(const SynthStroke& stroke);

    /// Whether a press we swallowed may still hold the keyboard's grab.
    bool holdsKeyboard() const { return m_thread && m_thread->holdsKeyboard(); }
    /// Whether a tap holds the whole keyboard now.
    bool holdsWholeKeyboard() const { return m_thread && m_thread->wholeKeyboard().held(); }
    /// What this process's hot keys hold by grabs of their own connection,
    /// which the key thread never takes for another program's.
    void setOwnGrabs(std::set<KeyGrabThread::Combo> combos);
    /// What the key listeners of this process want from the key thread's
    /// stream.
    KeyListenerTable& listenerTable() { return m_listenerTable; }
    /// `heard` gets the events the table says a listener wants, on the main
    /// thread, in order with the taps' keys; the key thread hears raw key
    /// events while it is set. Null stops it. False without a key thread.
    bool setKeyListener(std::function<void(const KeyEvent&)> heard);

private:
    struct Tap {
        Handler handler;
        /// Takes the whole keyboard (an active grab) besides its keys.
        bool whole = false;
        bool hearsModifiers = false;
        /// What it asked for, as the key thread is told.
        KeyGrab grab;
    };

    bool connect();
    /// Logs once that another client holds the combination.
    void report(const KeyGrabThread::Combo& combo);
    bool pressed(const KeyGrabThread::Press& press);
    /// Hands the armed taps to the key thread, newest first.
    void shareTaps();
    void chordPressed(const KeyEvent& event);
    bool wantsWholeKeyboard() const;
    /// Takes the whole keyboard, or tries again each second while another
    /// client holds it.
    void takeWholeKeyboard();
    void wholeKeyboardAnswered(bool taken);
    void heldPress(const KeyEvent& event);
    void released(const KeyGrabThread::Release& release);
    void flagsChanged(const KeyEvent& event);
    /// Hands an event that needs no answer to these taps, in this order.
    void tell(const std::vector<int>& tokens, const KeyEvent& event);

    // Read by the key thread: it outlives the thread.
    KeyListenerTable m_listenerTable;
    std::function<void(const KeyEvent&)> m_keyListener;
    std::unique_ptr<KeyGrabThread> m_thread;
    std::set<KeyGrabThread::Combo> m_ownGrabs;
    std::map<int, Tap> m_taps;
    int m_lastToken = 0;
    std::set<KeyGrabThread::Combo> m_reported;
    std::function<void()> m_refusalsChanged;
    Handler m_chordHandler;
    /// Keys whose press the chords took, until their release.
    std::set<uint16_t> m_chordDown;
    std::unique_ptr<QTimer> m_wholeRetry;
    /// Ctrl+Alt+Esc gave the keyboard back: not taken again until a new tap.
    bool m_wholeFreed = false;
    bool m_toldWholeRefused = false;
    /// A holding key was taken: the key thread holds typing back until the
    /// next stroke or `releaseTyping`.
    bool m_typingHeld = false;
};

} // namespace quillon::platform::linux_
