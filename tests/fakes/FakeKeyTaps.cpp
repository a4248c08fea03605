/*
 * Key taps, chords, synthetic strokes and key text for tests, none of which reach the desktop. A
 * press is turned into facts (`pressOf`): the taps that hold the key, newest first, and whether
 * the chords or a leader key take it. `PressPolicy` decides from these facts; the chord handler or
 * the taps then hear the press, and the keys swallowed are kept so that a release answers as its
 * press did. Releases and modifier changes go to every tap that hears them, then to `ChordArming`
 * and the chord handler. `FakeKeySynth` pairs synthetic events with the strokes it posted, and
 * `FakeKeyCharacters` reads key text from a table.
 */
#include "fakes/FakeKeyTaps.h"

namespace quillon::fakes {

namespace {

namespace F = platform::KeyFlags;

// The flags a modifier key's own press adds, as the desktop matches a grab
// on the modifiers held before the press.
platform::EventFlags withoutOwnFlags(uint16_t keyCode, platform::EventFlags flags)
{
    // A modifier key's row: the bit of its own side, the bit of the other side, and the bit both
    // sides share.
    struct Side {
        uint16_t key;
        platform::EventFlags bit, otherBit, mask;
    };
    constexpr Side sides[] = {
        {54, F::rightCommand, F::leftCommand, F::command}, {55, F::leftCommand, F::rightCommand, F::command},
        {56, F::leftShift, F::rightShift, F::shift},       {60, F::rightShift, F::leftShift, F::shift},
        {58, F::leftOption, F::rightOption, F::option},    {61, F::rightOption, F::leftOption, F::option},
        {59, F::leftControl, F::rightControl, F::control}, {62, F::rightControl, F::leftControl, F::control},
    };
    // A left Shift press with leftShift|shift held loses leftShift, and since rightShift is not
    // held it loses shift as well, leaving 0; with rightShift also held, shift stays. A key not in
    // the table keeps its flags.
    for (const Side& side : sides) {
        if (side.key != keyCode)
            continue;
        flags &= ~side.bit;
        if (!(flags & side.otherBit))
            flags &= ~side.mask;
    }
    return flags;
}

bool tapHolds(const FakeKeyInterceptor::Tap& tap, uint16_t keyCode, platform::EventFlags flags)
{
    // The whole keyboard taken actively: every key, whatever is held.
    if (tap.keys.wholeKeyboard)
        return true;
    // Stripped before matching, so a modifier's own press is judged by the modifiers held before
    // it.
    flags = withoutOwnFlags(keyCode, flags);
    // Unless the grab takes every key, the key has to be one of its listed codes.
    if (!tap.keys.everyKey &&
        std::find(tap.keys.keyCodes.begin(), tap.keys.keyCodes.end(), keyCode) == tap.keys.keyCodes.end())
        return false;
    return tap.keys.admits(flags);
}

} // namespace

// An unavailable interceptor arms nothing and counts nothing. Tokens start at 1 and only grow, so
// `taps` iterates oldest first.
std::optional<int> FakeKeyInterceptor::arm(const platform::KeyGrab& keys, Handler handler)
{
    if (!available)
        return std::nullopt;
    ++arms;
    const int token = ++m_lastToken;
    taps.emplace(token, Tap{keys, std::move(handler)});
    return token;
}

void FakeKeyInterceptor::setChords(platform::Chords table, Handler handler)
{
    ++chordPublishes;
    // An empty table is replaced by a default-constructed one.
    chords = table.isEmpty() ? platform::Chords() : std::move(table);
    // The handler is kept only while there are sets. Without one, the keys recorded as chord-down
    // are forgotten.
    m_chordHandler = chords.sets.empty() ? nullptr : std::move(handler);
    if (!m_chordHandler)
        m_chordDown.clear();
    // One combination per key: the set's grab says which modifiers it takes.
    std::vector<platform::ChordArming::Set> sets;
    // Each key of each set becomes a combination with modifiers 0, under the set's lead.
    for (const platform::ChordKeys& set : chords.sets) {
        platform::ChordArming::Set plain{set.lead, {}};
        for (const uint16_t key : set.keys.keyCodes)
            plain.combos.emplace(key, 0);
        sets.push_back(std::move(plain));
    }
    m_arming.publish(std::move(sets));
}

bool FakeKeyInterceptor::chordTakes(uint16_t keyCode, platform::EventFlags flags) const
{
    // The combination always carries modifiers 0. The flags lose the key's own modifier bit, and
    // the policy is told whether this key is already down as a chord key.
    return platform::PressPolicy::chordTakes(m_arming, chords, {keyCode, 0}, withoutOwnFlags(keyCode, flags),
                                             m_chordDown.count(keyCode) > 0);
}

bool FakeKeyInterceptor::isLeaderKey(uint16_t keyCode, platform::EventFlags flags) const
{
    return std::any_of(chords.leaders.begin(), chords.leaders.end(), [&](const platform::KeyGrab& grab) {
        // Each leader grab is wrapped in a handlerless Tap, so leaders match by the same rules as
        // taps.
        return tapHolds(Tap{grab, nullptr}, keyCode, flags);
    });
}

bool FakeKeyInterceptor::holds(uint16_t keyCode, platform::EventFlags flags) const
{
    // Chords and leaders count here even while no chord handler is set, which `pressOf` does not
    // allow.
    if (chordTakes(keyCode, flags) || isLeaderKey(keyCode, flags))
        return true;
    for (const auto& [token, tap] : taps) {
        if (tapHolds(tap, keyCode, flags))
            return true;
    }
    return false;
}

platform::PressPolicy::Press FakeKeyInterceptor::pressOf(uint16_t keyCode, platform::EventFlags flags) const
{
    platform::PressPolicy::Press press;
    // Reverse token order, so the newest tap comes first in `press.taps`.
    for (auto it = taps.rbegin(); it != taps.rend(); ++it) {
        const platform::KeyGrab& keys = it->second.keys;
        if (!tapHolds(it->second, keyCode, flags))
            continue;
        const bool closing =
            std::find(keys.closingKeys.begin(), keys.closingKeys.end(), keyCode) != keys.closingKeys.end();
        // A key is holding only when it is also closing for that tap.
        press.taps.push_back(
            {it->first, keys.takesEveryPress, closing, closing && keys.holdsTypingAfter(keyCode)});
    }
    // Without a chord handler, neither the chords nor the leaders take a press.
    press.chordKey = m_chordHandler && chordTakes(keyCode, flags);
    press.leaderKey = m_chordHandler && isLeaderKey(keyCode, flags);
    return press;
}

bool FakeKeyInterceptor::ask(const platform::KeyEvent& event)
{
    // The tokens are taken before any handler runs, so a handler that arms or disarms taps leaves
    // the loop intact.
    const std::vector<int> tokens =
        tokensOf([&event](const Tap& tap) { return tapHolds(tap, uint16_t(event.keyCode), event.flags); });
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
        const auto tap = taps.find(*it);
        // A tap disarmed by a handler that ran earlier is skipped.
        if (tap == taps.end())
            continue;
        // A handler may disarm its own tap while it runs.
        const Handler handler = tap->second.handler;
        // The first handler that swallows ends the asking; older taps do not hear the press.
        if (handler(event))
            return true;
    }
    return false;
}

bool FakeKeyInterceptor::press(const platform::KeyEvent& event)
{
    using Answer = platform::PressPolicy::Answer;
    const auto keyCode = uint16_t(event.keyCode);
    const platform::PressPolicy::Press facts = pressOf(keyCode, event.flags);
    const platform::PressPolicy::Decision decision = m_policy.decide(facts);
    // Marked as chord-down and swallowed, so the release also returns true and reaches the chord
    // handler.
    if (decision.answer == Answer::take && decision.chord) {
        m_arming.swallowed(keyCode);
        m_chordDown.insert(keyCode);
        m_swallowed.insert(keyCode);
        // A copy, so a call to `setChords` from inside the handler does not destroy the function
        // while it runs.
        const Handler handler = m_chordHandler;
        handler(event);
        return true;
    }
    if (decision.answer == Answer::take) {
        m_swallowed.insert(keyCode);
        // Once set, this stays set until `releaseTyping`.
        typingHeld = typingHeld || decision.holdsTyping;
        // The handlers hear it afterwards; their answer is only a report.
        ask(event);
        return true;
    }
    if (decision.answer == Answer::pass) {
        // The leader key's press: its modifiers are heard, and its set
        // taken, before it goes on.
        if (facts.leaderKey)
            flagsChanged({platform::KeyEvent::Type::flagsChanged, event.keyCode, event.flags, false});
        // Passed: the press is not swallowed, and no tap is asked.
        return false;
    }
    // No decision either way: the taps decide, and the press is swallowed only if one of them
    // returns true.
    if (!ask(event))
        return false;
    m_swallowed.insert(keyCode);
    return true;
}

bool FakeKeyInterceptor::press(uint16_t keyCode, platform::EventFlags flags, bool isRepeat)
{
    // Built as a keyDown that does not come from the synthetic device.
    return press(platform::KeyEvent{platform::KeyEvent::Type::keyDown, keyCode, flags, isRepeat});
}

bool FakeKeyInterceptor::release(uint16_t keyCode, platform::EventFlags flags)
{
    // Every tap that lists the key hears the release, whatever the modifiers and whether or not it
    // held the press; what the handlers return is ignored.
    tell(
        [keyCode](const Tap& tap) {
            const auto& codes = tap.keys.keyCodes;
            return tap.keys.everyKey || std::find(codes.begin(), codes.end(), keyCode) != codes.end();
        },
        {platform::KeyEvent::Type::keyUp, keyCode, flags, false});
    // The chord handler hears the release only when the key went down as a chord key.
    if (m_chordDown.erase(keyCode)) {
        m_arming.released(keyCode);
        if (m_chordHandler) {
            const Handler handler = m_chordHandler;
            handler({platform::KeyEvent::Type::keyUp, keyCode, flags, false});
        }
    }
    // Erased, so a second release of the same key returns false.
    return m_swallowed.erase(keyCode) > 0;
}

void FakeKeyInterceptor::flagsChanged(const platform::KeyEvent& event)
{
    // The taps hear first, then the arming is updated, and only then does the chord handler hear
    // the change.
    tell([](const Tap& tap) { return tap.keys.modifierChanges; }, event);
    m_arming.flags(event.flags);
    if (m_chordHandler) {
        const Handler handler = m_chordHandler;
        handler(event);
    }
}

std::vector<int> FakeKeyInterceptor::tokensOf(const std::function<bool(const Tap&)>& which) const
{
    std::vector<int> tokens;
    // Ascending tokens, so the list is oldest first.
    for (const auto& [token, tap] : taps) {
        if (which(tap))
            tokens.push_back(token);
    }
    return tokens;
}

void FakeKeyInterceptor::tell(const std::function<bool(const Tap&)>& hears, const platform::KeyEvent& event)
{
    const std::vector<int> tokens = tokensOf(hears);
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
        // Looked up again, because an earlier handler may have disarmed this tap.
        const auto tap = taps.find(*it);
        if (tap != taps.end()) {
            const Handler handler = tap->second.handler;
            handler(event);
        }
    }
}

bool FakeKeySynth::post(uint16_t keyCode, platform::EventFlags flags)
{
    // When unavailable, nothing is recorded or queued.
    if (!available)
        return false;
    strokes.push_back({keyCode, flags});
    // Each stroke is expected back as a down and then an up.
    m_pending.emplace_back(keyCode, true);
    m_pending.emplace_back(keyCode, false);
    return true;
}

bool FakeKeySynth::isOwn(const platform::KeyEvent& event)
{
    if (!event.fromSyntheticDevice)
        return false;
    // Any type other than keyDown is matched as an up.
    const bool down = event.type == platform::KeyEvent::Type::keyDown;
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        // The first pending entry with the same key and direction is used up, so two posts of one
        // key match two downs and two ups.
        if (it->first == event.keyCode && it->second == down) {
            m_pending.erase(it);
            return true;
        }
    }
    return false;
}

QString FakeKeyCharacters::characters(uint16_t keyCode, platform::EventFlags flags)
{
    const auto it = text.find({keyCode, flags});
    // Only an exact match of key and flags gives text; anything else gives an empty string.
    return it == text.end() ? QString() : it->second;
}

} // namespace quillon::fakes
