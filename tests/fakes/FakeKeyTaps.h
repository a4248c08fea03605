#pragma once

#include "platform/ChordArming.h"
#include "platform/InputAccess.h"
#include "platform/KeyCharacters.h"
#include "platform/KeyInterceptor.h"
#include "platform/KeySynth.h"
#include "platform/PressPolicy.h"

#include <QString>
#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace quillon::fakes {

/// Key taps that never reach the desktop: a test presses keys into the armed
/// taps and reads what they decided.
class FakeKeyInterceptor final : public platform::KeyInterceptor {
public:
    struct Tap {
        platform::KeyGrab keys;
        Handler handler;
    };

    bool isAvailable() override { return available; }
    std::optional<int> arm(const platform::KeyGrab& keys, Handler handler) override;
    void disarm(int token) override
    {
        taps.erase(token);
        m_policy.forget(token);
    }
    void setClosingKeys(int token, std::vector<uint16_t> keys) override
    {
        if (const auto tap = taps.find(token); tap != taps.end())
            tap->second.keys.closingKeys = std::move(keys);
    }
    /// At once, unless `holdReleases`: then `finishReleases()` runs them.
    void afterRelease(std::function<void()> done) override
    {
        if (holdReleases)
            heldReleases.push_back(std::move(done));
        else
            done();
    }
    void finishReleases()
    {
        const auto held = std::move(heldReleases);
        heldReleases.clear();
        for (const auto& done : held)
            done();
    }
    /// Takes the chord keys over as the desktop's key thread does: from the
    /// modifiers told by `flagsChanged` and by a leader key's press.
    void setChords(platform::Chords chords, Handler handler) override;

    /// A press decided in the desktop key thread's order (`PressPolicy`); the
    /// taps asked hear it newest first, until one swallows it. True =
    /// swallowed.
    bool press(const platform::KeyEvent& event);
    bool press(uint16_t keyCode, platform::EventFlags flags = 0, bool isRepeat = false);
    /// A release: every tap holding the key hears it. True = swallowed, which
    /// it is exactly when its press was.
    bool release(uint16_t keyCode, platform::EventFlags flags = 0);
    /// A change of the modifiers held: the taps that hear such changes hear it.
    void flagsChanged(const platform::KeyEvent& event);
    /// Whether an armed tap holds the key with these modifiers held.
    bool holds(uint16_t keyCode, platform::EventFlags flags = 0) const;
    /// Held by another program: the keys and modifier flags in `refused`.
    bool isRefused(uint16_t keyCode, platform::EventFlags flags) override
    {
        return refused.count({keyCode, flags}) > 0;
    }

    std::map<int, Tap> taps;
    std::set<std::pair<uint16_t, platform::EventFlags>> refused;
    platform::Chords chords;
    /// Every published table, in order.
    int chordPublishes = 0;
    bool available = true;
    /// How often a tap was armed.
    int arms = 0;
    bool holdReleases = false;
    std::vector<std::function<void()>> heldReleases;
    /// A holding key was taken and typing is held, until `releaseTyping`
    /// (a real interceptor also ends it with the next stroke).
    bool typingHeld = false;
    int typingReleases = 0;
    void releaseTyping() override
    {
        typingHeld = false;
        ++typingReleases;
    }

private:
    /// What the policy is told of a press.
    platform::PressPolicy::Press pressOf(uint16_t keyCode, platform::EventFlags flags) const;
    /// The handlers of the taps holding the key, newest first, until one
    /// swallows it.
    bool ask(const platform::KeyEvent& event);
    /// Whether the chords take this press now.
    bool chordTakes(uint16_t keyCode, platform::EventFlags flags) const;
    bool isLeaderKey(uint16_t keyCode, platform::EventFlags flags) const;
    /// The tokens of the taps `which` picks, oldest first.
    std::vector<int> tokensOf(const std::function<bool(const Tap&)>& which) const;
    /// An event that needs no answer, to the taps that hear it, newest first.
    void tell(const std::function<bool(const Tap&)>& hears, const platform::KeyEvent& event);

    std::set<uint16_t> m_swallowed;
    platform::PressPolicy m_policy;
    int m_lastToken = 0;
    Handler m_chordHandler;
    platform::ChordArming m_arming;
    std::set<uint16_t> m_chordDown;
};

/// Synthetic strokes that are recorded instead of posted. An event counts as
/// ours when it comes from the synthetic device and matches a stroke posted
/// and not yet seen.
class FakeKeySynth final : public platform::KeySynth {
public:
    struct Stroke {
        uint16_t keyCode;
        platform::EventFlags flags;
        bool operator==(const Stroke&) const = default;
    };

    bool post(uint16_t keyCode, platform::EventFlags flags) override;
    bool isOwn(const platform::KeyEvent& event) override;

    std::vector<Stroke> strokes;
    bool available = true;

private:
    std::deque<std::pair<int, bool>> m_pending;
};

/// Key text from a table; keys not in it type nothing.
class FakeKeyCharacters final : public platform::KeyCharacters {
public:
    QString characters(uint16_t keyCode, platform::EventFlags flags) override;
    std::map<std::pair<uint16_t, platform::EventFlags>, QString> text;
};

class FakeInputAccess final : public platform::InputAccess {
public:
    bool secureInputActive() override { return secure; }
    bool secure = false;
};

} // namespace quillon::fakes
