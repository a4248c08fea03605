#pragma once

#include "linux/SynthStroke.h"
#include "linux/TypingHold.h"

#include <bitset>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

namespace quillon::platform::linux_ {

/// The key thread's hold of the person's typing from a pick until the
/// stroke the pick asked for (its paste) has gone out, on the key thread's
/// connection.
///
/// A key typed right behind the pick waits in the keyboard frozen for that
/// pick's answer, and would reach the window the moment it is answered, long
/// before the main thread has read the clipboard and posted the paste. So the
/// answer is an active grab of the master keyboards, on a window of our own
/// (its events are told apart from those of our passive grabs on the root):
/// it replaces the passive grab that froze the keyboard, and what follows,
/// already queued or typed later, comes to us and is recorded. The stroke is
/// then sent with the server grabbed: the keyboards given back, the stroke,
/// and what was held played again through XTest in the order typed, so no
/// other client's request and no replayed key comes in between. Past
/// `TypingHold::longest`, or at Ctrl+Alt+Esc, the keyboards are given back
/// and the keys played again without waiting for the stroke.
class TypingHoldGrab {
public:
    TypingHoldGrab(xcb_connection_t* c, xcb_window_t root);

    // Any thread; the key thread carries them out once woken.
    /// Ends the hold with this stroke ahead of what was held; with no hold
    /// up (it ran out), sends the stroke as it is.
    void order(SynthStroke stroke);
    /// Ends the hold with no stroke of the flow's.
    void orderRelease();

    // Key thread.
    /// Takes the keyboards; the press `frozenDevice` is frozen on is
    /// swallowed by it. Needs raw key events selected.
    void begin(const std::vector<uint16_t>& keyboards, uint16_t frozenDevice);
    bool isUp() const { return m_hold.isUp(); }
    /// Takes a key event of the hold's grab (false for any other event):
    /// recorded while the hold is up; one that was under way as the hold
    /// ended is played at once.
    bool takes(const xcb_generic_event_t* event);
    /// A raw release: a key the XTest device holds down for the person is let
    /// go there once the person lets go of it on their own keyboard.
    void rawRelease(uint8_t xKey, bool synthetic);
    /// Carries out the orders and the deadline; true when a hold ended.
    bool step(TypingHold::Clock::time_point now);
    /// The loop's sleep (ms, -1 for good), cut to the hold's deadline.
    int limit(int timeout, TypingHold::Clock::time_point now) const;
    /// Raw key events are needed: a hold is up, or a key is held down for
    /// the person on the XTest device.
    bool wantsRaw() const { return m_hold.isUp() || m_heldForPerson.any(); }
    /// As the connection closes (the thread has stopped): the keyboards and
    /// every key the XTest device holds for the person are given back, since
    /// the server keeps an XTest key down after its client has gone.
    void giveBack();

private:
    void finish(const std::optional<SynthStroke>& stroke);
    void fake(bool press, uint8_t xKey);

    xcb_connection_t* m_c;
    xcb_window_t m_root;
    xcb_window_t m_window = 0;
    TypingHold m_hold;
    std::vector<uint16_t> m_grabbed;
    /// Keys pressed on the XTest device for the person, who still holds them.
    std::bitset<256> m_heldForPerson;

    // From the main thread.
    std::mutex m_lock;
    /// Strokes to send, in order; none: a release.
    std::vector<std::optional<SynthStroke>> m_orders;
};

} // namespace quillon::platform::linux_
