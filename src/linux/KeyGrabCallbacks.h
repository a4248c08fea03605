#pragma once

#include "linux/KeyListenerTable.h"
#include "platform/KeyEvents.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quillon::platform::linux_ {

/// What the key thread hands the main thread, and how: each callback runs on
/// the main thread, in the order the server delivered the keys.
struct KeyGrabCallbacks {
    /// A grabbed press waiting for its answer.
    struct Press {
        uint64_t id = 0;
        uint8_t xKey = 0;
        /// The X modifier state of the press.
        uint16_t modifiers = 0;
        KeyEvent event;
        /// Taken by the thread for the chord sets.
        bool chord = false;
        /// The taps the press is for, newest first: those whose grab it
        /// matched, or, when none did (a key during a grab an earlier
        /// swallowed press activated), those that hold the key.
        std::vector<int> tokens;
        /// The tap whose closing key this is: the thread took it as the end
        /// of that tap's flow.
        std::optional<int> closes;
        /// The closing key picked: typing is held back until the flow's
        /// stroke (`KeyGrabThread::typingHold`).
        bool holdsTyping = false;
    };
    /// A key let go that a tap holds or whose press a chord took.
    struct Release {
        KeyEvent event;
        /// The taps that hold the key, newest first.
        std::vector<int> tokens;
        /// A chord took its press.
        bool chord = false;
    };
    /// On the main thread: a press to answer with `answer()` (after
    /// `claim()` said it is still waiting).
    std::function<void(const Press&)> onPress;
    /// On the main thread: a press the thread swallowed at once, for a
    /// tap that takes every press of its keys; it needs no answer.
    std::function<void(const Press&)> onTaken;
    /// On the main thread: a key released (by any device) that an armed
    /// tap holds or whose press the chords took, for the handlers that
    /// hold it; it needs no answer. A key nobody holds is not told.
    std::function<void(const Release&)> onRelease;
    /// On the main thread: the modifier keys held changed (a flagsChanged
    /// event), in order with the presses and releases around it.
    std::function<void(const KeyEvent&)> onFlags;
    /// On the main thread: one line for the log.
    std::function<void(const QString&)> onLog;
    /// On the main thread: a press while the whole keyboard is ours; it
    /// went nowhere and needs no answer.
    std::function<void(const KeyEvent&)> onHeldPress;
    /// On the main thread: Ctrl+Alt+Esc gave the whole keyboard back.
    std::function<void()> onKeyboardFreed;
    /// On the main thread: combinations another client holds, left out
    /// of our grabs.
    std::function<void(const std::vector<std::pair<uint8_t, uint16_t>>&)> onRefused;
    /// On the main thread: what `isRefused` answers has changed.
    std::function<void()> onRefusalsChanged;
    /// On the main thread: the keyboard's maps changed, and the chords
    /// and armed taps have been made again from the new ones.
    std::function<void()> onKeymapFollowed;
    /// Read on the thread for every key event: what the main thread's
    /// key listeners want (it outlives the thread); none: no listeners.
    KeyListenerTable* listeners = nullptr;
    /// On the main thread: a key event `listeners` wants, in order with
    /// the presses and releases around it.
    std::function<void(const KeyEvent&)> onListened;
};

} // namespace quillon::platform::linux_
