#pragma once

#include "platform/KeyEvents.h"
#include "platform/KeyFlags.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quillon::platform {

/// The keys a tap takes over while it is armed.
struct KeyGrab {
    /// Virtual key codes.
    std::vector<uint16_t> keyCodes;
    /// The modifier keys that may be held with them, one entry per
    /// combination, as flags: a side bit (KeyFlags::rightCommand) names that
    /// key, a mask without its side bit (KeyFlags::shift) stands for either
    /// key of the pair, 0 is no modifier. Presses with other modifiers held
    /// never reach the tap.
    std::vector<EventFlags> modifiers{0};
    /// Every key but the modifier keys, besides `keyCodes`: for a flow that
    /// reads whatever is typed while it is open.
    bool everyKey = false;

    /// Every combination of Shift, Ctrl, Alt and Super, either key of each:
    /// for a flow that ignores modifiers. A tap given all of them takes its
    /// keys with whatever modifiers are held, locks and other modifiers too.
    static std::vector<EventFlags> everyModifier()
    {
        const EventFlags bits[] = {KeyFlags::shift, KeyFlags::command, KeyFlags::option, KeyFlags::control};
        std::vector<EventFlags> all;
        for (int mask = 0; mask < 16; ++mask) {
            EventFlags flags = 0;
            for (int i = 0; i < 4; ++i)
                if (mask & (1 << i))
                    flags |= bits[i];
            all.push_back(flags);
        }
        return all;
    }
    /// The whole keyboard, taken actively: every key reaches the tap, the
    /// window manager's own combinations included, and none is replayed.
    /// Where the session cannot take it, `everyKey` still stands.
    bool wholeKeyboard = false;
    /// The tap also hears every change of the modifier keys held (as
    /// flagsChanged events, answer ignored), in order with its keys: a
    /// modifier let go right after a key reaches the tap after that key.
    bool modifierChanges = false;
    /// The tap takes every press its keys and modifiers let through: the
    /// interceptor swallows such a press at once, without waiting for the
    /// handler, which hears it afterwards (its answer is then only a report).
    /// For a tap whose keys are taken whatever happens, so that a busy main
    /// thread never lets one through to the focused window.
    bool takesEveryPress = false;
    /// Keys whose press closes the flow of a tap that takes every press (its
    /// Esc, its Return, a digit that picks): once the interceptor has
    /// swallowed one, the tap is over for it, and a key of the tap typed
    /// before the main thread disarms it passes to the focused window at
    /// once. A digit typed right behind the Esc reaches the window.
    std::vector<uint16_t> closingKeys{};
    /// Closing keys after which the flow posts a stroke of its own (a pick
    /// that pastes): once the interceptor has swallowed one, what the person
    /// types next is held back from the focused window until that stroke
    /// (the flow's next `KeySynth::post`) has gone out, or `releaseTyping()`,
    /// or half a second at most, and then reaches it behind the stroke, in
    /// the order typed.
    std::vector<uint16_t> holdingKeys{};

    bool holdsTypingAfter(int keyCode) const
    {
        return std::find(holdingKeys.begin(), holdingKeys.end(), keyCode) != holdingKeys.end();
    }

    /// Whether the modifier keys held are one of `modifiers`: a side bit
    /// names that key alone, a mask either key, nothing no key of the pair.
    bool admits(EventFlags held) const;
    bool operator==(const KeyGrab&) const = default;
};

/// Keys taken only while their leading modifier keys are held.
struct ChordKeys {
    /// The modifier flags that lead the set, all held (a side bit names that
    /// key, a mask either key). The first set whose lead is held is taken.
    EventFlags lead = 0;
    /// The keys taken under it, with the modifiers that may be held with them.
    KeyGrab keys;
    bool operator==(const ChordKeys&) const = default;
};

/// Every chord set, and the keys that lead them.
struct Chords {
    std::vector<ChordKeys> sets;
    /// The leading modifier keys' own presses, each with the modifiers held
    /// before it. They are held by grabs of their own so that a key typed
    /// right behind one waits until its set is taken; each passes on at once.
    std::vector<KeyGrab> leaders;
    bool operator==(const Chords&) const = default;

    bool isEmpty() const
    {
        return std::all_of(sets.begin(), sets.end(),
                           [](const ChordKeys& set) { return set.keys.keyCodes.empty(); });
    }
};

/// Consuming key taps. While a tap is armed, presses of its keys reach it
/// before the focused window; it swallows or passes each at once. Nothing
/// else of the person's typing passes through the process.
class KeyInterceptor {
public:
    /// Answers true to swallow a press; the answer for a release is ignored.
    using Handler = std::function<bool(const KeyEvent&)>;

    virtual ~KeyInterceptor() = default;

    /// Whether taps can be armed in this session.
    virtual bool isAvailable() = 0;

    /// Arms a tap; none when the session gives no such taps. Several taps may
    /// be armed at once: a press goes to the newest tap first and to older
    /// ones only while each newer one passes it. Releases of the tap's keys
    /// reach every tap that holds them; a release is swallowed exactly when
    /// its press was, so the focused window never sees half a key stroke.
    /// Never waits: the tap is in effect once the interceptor has sent its
    /// grabs to the desktop, a moment later; a key typed before then is the
    /// focused window's.
    virtual std::optional<int> arm(const KeyGrab& keys, Handler handler) = 0;
    /// Removes a tap at once for its handler, which hears nothing more; its
    /// keys are the focused window's again once the interceptor has sent
    /// their release (see `afterRelease`). Never waits.
    virtual void disarm(int token) = 0;
    /// New closing keys for an armed tap (what the flow shows changed: the
    /// number of entries a digit picks).
    virtual void setClosingKeys(int token, std::vector<uint16_t> keys) = 0;
    /// Runs `done` on the main thread, later, once the desktop has acted on
    /// every arm and disarm so far (the interceptor has sent them, and the
    /// desktop has answered a request sent after them): the keys of a
    /// disarmed tap are the focused window's again. A flow that took the
    /// keyboard shows itself over only then, so that a key typed the moment
    /// it goes reaches the window. Never waits.
    virtual void afterRelease(std::function<void()> done);
    /// Publishes the chord sets (empty: none). The interceptor takes a set's
    /// keys over itself the moment its lead is held, and gives them back once
    /// the lead is let go and no key swallowed under it is still down; a press
    /// of a taken key is swallowed at once, whatever the handler answers.
    /// Keys another program holds are left out: asked when published and
    /// again each time a lead arms them, and taken again once let go. `handler`
    /// hears, in the order they were typed, every change of the modifier keys
    /// held (flagsChanged), each taken press and the release of each.
    virtual void setChords(Chords chords, Handler handler) = 0;
    /// Whether another program holds the key with these modifier flags, so
    /// that no tap of ours gets it, as the interceptor last heard: asked each
    /// time a tap or a chord's letters take it, so a program that took it
    /// since or let it go is known from then on (`onRefusalsChanged`). Asks
    /// the desktop nothing.
    virtual bool isRefused(uint16_t keyCode, EventFlags flags)
    {
        (void)keyCode;
        (void)flags;
        return false;
    }
    /// `changed` runs on the main thread whenever what `isRefused` answers
    /// may have changed (another program took a key or let it go); one
    /// callback, replaced by the next, none for nullptr.
    virtual void onRefusalsChanged(std::function<void()> changed) { (void)changed; }
    /// The flow that a holding key closed posts no stroke after all: what
    /// the person typed since goes on to the focused window now.
    virtual void releaseTyping() {}
};

} // namespace quillon::platform
