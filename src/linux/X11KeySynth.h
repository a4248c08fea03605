#pragma once

#include "linux/ModifierMap.h"
#include "linux/SynthStroke.h"
#include "linux/XInput.h"
#include "platform/KeySynth.h"
#include "platform/NowPlaying.h"

#include <bitset>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillon::platform::linux_ {

/// Synthetic key strokes through XTest on a connection of our own.
///
/// X11 events carry no field for a marker of our own, and every XTest client
/// (xdotool, on-screen keyboards, test tools) shares the one XTest device, so
/// "came from XTest" does not make an event ours. Each stroke we post is
/// recorded instead, and an event is ours when it comes from an XTest device
/// and matches the oldest record of its key and direction that has not been
/// seen yet, within a short window; each stream of key events goes through
/// the records on its own. A key another XTest client types at the same
/// moment as the very same key of ours cannot be told apart.
///
/// A stroke's modifiers are locked (XKB) for the length of its key, so a
/// person letting go of their Ctrl in the middle of our Ctrl+V never leaves
/// the V bare; and a stroke whose key is held down waits, with the strokes
/// behind it, until that key comes up, however long that takes: the paste of
/// a pick made with V still down goes out when V is let go, since what it
/// pastes is already on the clipboard.
class X11KeySynth final : public KeySynth {
public:
    X11KeySynth() = default;
    ~X11KeySynth() override;

    bool post(uint16_t keyCode, EventFlags flags) override;
    bool isOwn(const KeyEvent& event) override;
    /// One stroke of the keyboard's media key (XF86AudioPrev, XF86AudioPlay,
    /// XF86AudioNext), for whatever on the desktop listens to it.
    bool postMediaKey(MediaKeys::Key key);

    /// Whether a modifier key pressed again for a person is still waiting for
    /// them to let go.
    bool isRestoring() const { return m_restored.any(); }

    /// Asked with each stroke before it goes: true when the key thread,
    /// which holds the person's typing back for it, takes it to send.
    std::function<bool(const SynthStroke&)> onHeldTyping;

private:
    using Clock = std::chrono::steady_clock;
    struct Record {
        uint16_t keyCode;
        bool down;
        Clock::time_point posted;
        /// The stroke it belongs to.
        uint64_t stroke = 0;
        /// Per stream of key events, the serial of the event that matched
        /// it: every stream hears our key once, and each of its listeners
        /// may ask about it.
        std::vector<std::pair<int, uint64_t>> seenBy = {};

        const uint64_t* seenIn(int stream) const;
    };

    /// Press and release of the X key with exactly `flags` held; recorded as
    /// ours under `keyCode` when it has one.
    struct Stroke {
        uint8_t xKey;
        std::optional<uint16_t> keyCode;
        EventFlags flags;
        /// Waits until every key but the modifiers held when it was asked
        /// for has come up: a media key asked for by a chord whose key is
        /// still down.
        bool afterKeysUp = false;
    };

    bool connect();
    /// Queues the stroke behind those that wait, and sends what can go.
    bool stroke(const Stroke& stroke);
    /// Sends the waiting strokes in order, up to one whose key is down;
    /// `firstKeyCameUp`: the first one's key was just heard coming up.
    void sendWaiting(bool firstKeyCameUp);
    /// Sends the stroke; false (nothing sent) while its own key is down.
    bool send(const Stroke& stroke, bool keyCameUp);
    /// The X modifier bits the stroke's flags stand for.
    uint8_t modifierBits(EventFlags flags, const std::optional<ModifierMap>& modifiers) const;
    void fake(bool press, uint8_t xKey);
    /// Keys held on the real keyboards (not the XTest device).
    std::bitset<256> physicallyDown();
    void handle(const xcb_generic_event_t* event);
    void watchReleases(bool on);

    std::unique_ptr<XInput> m_xi;
    /// The server speaks XKB to this connection: a stroke's modifiers are
    /// locked around its key.
    bool m_xkb = false;
    bool m_watching = false;
    /// Strokes in the order they were asked for; the first waits for its
    /// key to come up.
    std::deque<Stroke> m_waiting;
    /// The keys the first stroke waits for, when it waits for keys to come
    /// up, as their raw releases tell.
    std::bitset<256> m_awaitedKeys;
    std::deque<Record> m_records;
    uint64_t m_strokes = 0;
    /// Modifier keys pressed again on the XTest device for a person who
    /// still holds them: the XTest device lets go of each when the person
    /// does, or its own state would keep the key down for every later
    /// synthetic press.
    std::bitset<256> m_restored;
};

} // namespace quillon::platform::linux_
