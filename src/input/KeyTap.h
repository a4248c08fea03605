#pragma once

#include "input/KeyTapLogic.h"
#include "platform/KeyEvents.h"
#include "platform/KeyInterceptor.h"

#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace quillon {

/// The leader's key tap. It publishes each leader's keys to the interceptor,
/// which takes them over itself exactly while that leader is held or a key
/// it swallowed is still down, so ordinary typing never passes through the
/// application and a busy main thread never lets a chord's letter through.
/// The tap hears the modifiers and the taken keys in the order they were
/// typed and hands each press to `KeyTapLogic`.
class KeyTap {
public:
    /// A consumer for a key under a leader; true when it took the key.
    std::function<bool(Leader, QChar)> onKey;
    /// Called after every change of the held leader.
    std::function<void(std::optional<Leader>)> onLeaderChange;
    /// The keys the consumers take under a leader, read whenever the keys are
    /// published: only those (of the keys `grabFor` names) are taken over.
    /// Unset, every key `grabFor` names is. Each press of a taken key is
    /// swallowed, whatever `onKey` answers.
    std::function<std::vector<uint16_t>(Leader)> keysFor;

    KeyTap() = default;
    ~KeyTap();
    KeyTap(const KeyTap&) = delete;
    KeyTap& operator=(const KeyTap&) = delete;

    /// Makes the tap ready; true when key taps can work in this session.
    bool start();
    /// Removes the tap and forgets the leader and every swallowed key.
    void stop();
    /// Publishes the keys again, with these leaders' own keys taken over so
    /// that a key typed right after the leader waits until the leader's keys
    /// are. Only leaders whose consumers take keys: each such press costs the
    /// focused window a focus change. Nothing is published again when nothing
    /// changed.
    void setLeaderKeys(const std::set<Leader>& leaders);
    bool isStarted() const { return m_started; }
    /// Whether the held leader's keys, or a key swallowed under a leader, are
    /// taken over just now (as far as the keys heard so far tell).
    bool isEnabled() const;

    /// The modifier flags of every modifier change.
    void handleFlags(platform::EventFlags flags);
    /// The same from the shared modifier watcher: heard only while no keys
    /// are published, whose own stream then tells the modifiers.
    void handleWatchedFlags(platform::EventFlags flags);
    /// A press or release of a taken key; true when the consumer took it.
    bool handleKey(const platform::KeyEvent& event);

    /// The keys a leader's consumers can be handed, with the modifier keys
    /// that may be held with them (Control with any leader, and Command with
    /// the option leader, make a key pass, so they are not taken).
    static platform::KeyGrab grabFor(Leader leader);
    /// The leader keys pressed into a leader, with the modifiers held before
    /// them: right Ctrl alone (or with left Ctrl) for the command leader,
    /// either Alt with Control or right Ctrl with Alt (and perhaps left Ctrl)
    /// for the feature leader, right Alt alone for the option leader.
    static std::vector<platform::KeyGrab> leaderKeyGrabs(Leader leader);
    /// The modifier flags that make a leader, as `KeyTapLogic::leaderFrom`
    /// reads them, first match first.
    static std::vector<std::pair<Leader, platform::EventFlags>> leads();
    /// What is published: each leader's keys and the leader keys to take.
    platform::Chords chords() const;

private:
    void publish();
    bool chordEvent(const platform::KeyEvent& event);

    KeyTapLogic m_logic;
    bool m_started = false;
    std::set<Leader> m_leaderKeys;
    /// What the interceptor holds now; none published while it is empty.
    std::optional<platform::Chords> m_published;
    /// The leaders whose published set has keys.
    std::set<Leader> m_armable;
};

} // namespace quillon
