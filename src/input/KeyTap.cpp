#include "input/KeyTap.h"

#include "input/KeyCodes.h"
#include "platform/Platform.h"
#include "support/Log.h"

#include <algorithm>

namespace quillon {

namespace {

void addKeys(std::vector<uint16_t>& keys, const std::unordered_map<uint16_t, QChar>& table)
{
    for (const auto& [code, ch] : table)
        keys.push_back(code);
}

const char* nameOf(Leader leader)
{
    switch (leader) {
    case Leader::command:
        return "command";
    case Leader::option:
        return "option";
    case Leader::feature:
        break;
    }
    return "feature";
}

} // namespace

KeyTap::~KeyTap()
{
    stop();
}

bool KeyTap::start()
{
    if (m_started)
        return true;
    if (!platform::platform().keyInterceptor().isAvailable())
        return false;
    m_started = true;
    publish();
    return true;
}

void KeyTap::setLeaderKeys(const std::set<Leader>& leaders)
{
    m_leaderKeys = leaders;
    publish();
}

void KeyTap::stop()
{
    if (m_published)
        platform::platform().keyInterceptor().setChords({}, nullptr);
    m_published.reset();
    m_armable.clear();
    m_logic = KeyTapLogic();
    m_started = false;
}

std::vector<std::pair<Leader, platform::EventFlags>> KeyTap::leads()
{
    namespace F = platform::KeyFlags;
    return {{Leader::feature, F::rightCommand | F::option},
            {Leader::command, F::rightCommand},
            {Leader::option, F::rightOption}};
}

platform::Chords KeyTap::chords() const
{
    platform::Chords chords;
    for (const auto& [leader, lead] : leads()) {
        platform::KeyGrab grab = grabFor(leader);
        if (keysFor) {
            // Only what a consumer takes: a key nobody serves reaches the
            // focused window untouched, without a grab.
            const std::vector<uint16_t> wanted = keysFor(leader);
            std::erase_if(grab.keyCodes, [&](uint16_t key) {
                return std::find(wanted.begin(), wanted.end(), key) == wanted.end();
            });
        }
        grab.takesEveryPress = true;
        // Every leader has its set, empty or not: right Ctrl with Alt is the
        // feature leader even where only the command leader has keys.
        chords.sets.push_back({lead, std::move(grab)});
        if (m_leaderKeys.count(leader)) {
            for (const platform::KeyGrab& keys : leaderKeyGrabs(leader))
                chords.leaders.push_back(keys);
        }
    }
    return chords;
}

void KeyTap::publish()
{
    if (!m_started)
        return;
    platform::Chords next = chords();
    if (next.isEmpty()) {
        if (m_published)
            platform::platform().keyInterceptor().setChords({}, nullptr);
        m_published.reset();
        m_armable.clear();
        return;
    }
    if (m_published == next)
        return;
    m_armable.clear();
    const auto leaders = leads();
    for (size_t i = 0; i < leaders.size(); ++i) {
        if (!next.sets[i].keys.keyCodes.empty())
            m_armable.insert(leaders[i].first);
    }
    m_published = next;
    platform::platform().keyInterceptor().setChords(
        std::move(next), [this](const platform::KeyEvent& event) { return chordEvent(event); });
}

bool KeyTap::chordEvent(const platform::KeyEvent& event)
{
    using Type = platform::KeyEvent::Type;
    if (event.type == Type::flagsChanged) {
        // Our own strokes' modifiers (a paste's Ctrl) make no leader.
        if (!platform::platform().keySynth().isOwn(event))
            handleFlags(event.flags);
        return false;
    }
    if (event.type == Type::keyDown && !event.isRepeat)
        handleFlags(event.flags);
    return handleKey(event);
}

bool KeyTap::isEnabled() const
{
    if (!m_started || !m_published)
        return false;
    return !m_logic.consumedKeys.empty() || (m_logic.leader && m_armable.count(*m_logic.leader));
}

void KeyTap::handleWatchedFlags(platform::EventFlags flags)
{
    // The interceptor's stream tells the modifiers in order with the keys;
    // the shared watcher's, a connection of its own, may run ahead of them
    // or lag behind.
    if (!m_published)
        handleFlags(flags);
}

void KeyTap::handleFlags(platform::EventFlags flags)
{
    if (!m_logic.handleFlags(flags))
        return;
    // The interceptor took the leader's keys before this stream told of it.
    if (m_logic.leader && m_published && m_armable.count(*m_logic.leader)) {
        Log::debug([&] {
            return QStringLiteral("Keys: the %1 leader's keys are armed")
                .arg(QLatin1String(nameOf(*m_logic.leader)));
        });
    }
    if (onLeaderChange)
        onLeaderChange(m_logic.leader);
}

bool KeyTap::handleKey(const platform::KeyEvent& event)
{
    bool taken = false;
    if (event.keyCode >= 0 && event.keyCode <= 0xFFFF) {
        const auto keyCode = uint16_t(event.keyCode);
        if (event.type == platform::KeyEvent::Type::keyDown) {
            const bool repeat = m_logic.consumedKeys.count(keyCode) > 0;
            taken = m_logic.keyDown(keyCode, event.flags, onKey);
            // The interceptor swallowed it whatever the consumer said: its
            // repeats are not handed on again, and its release is ours.
            if (!repeat)
                m_logic.consumedKeys.insert(keyCode);
        } else if (event.type == platform::KeyEvent::Type::keyUp) {
            taken = m_logic.keyUp(keyCode);
        }
    }
    // A consumer may have stopped the tap while it took the key; what the
    // logic noted after that belongs to no running tap.
    if (!m_started)
        m_logic = KeyTapLogic();
    return taken;
}

platform::KeyGrab KeyTap::grabFor(Leader leader)
{
    namespace F = platform::KeyFlags;
    platform::KeyGrab grab;
    addKeys(grab.keyCodes, KeyCodes::letterByKeyCode);
    // Right Ctrl leads whether or not left Ctrl is down too: the keys are
    // taken with both held, so the key thread takes each press at once.
    const auto also = [](platform::EventFlags extra) {
        return [extra](std::vector<platform::EventFlags> modifiers) {
            const size_t count = modifiers.size();
            for (size_t i = 0; i < count; ++i)
                modifiers.push_back(modifiers[i] | extra);
            return modifiers;
        };
    };
    const auto alsoLeftCommand = also(F::leftCommand);
    const auto alsoShift = also(F::shift);
    switch (leader) {
    case Leader::command:
        addKeys(grab.keyCodes, KeyCodes::digitByKeyCode);
        addKeys(grab.keyCodes, KeyCodes::mediaByKeyCode);
        grab.keyCodes.push_back(KeyCode::semicolon);
        grab.modifiers = alsoLeftCommand({F::rightCommand, F::rightCommand | F::shift});
        break;
    case Leader::feature:
        addKeys(grab.keyCodes, KeyCodes::digitByKeyCode);
        grab.keyCodes.push_back(KeyCode::grave);
        // Right Ctrl with either Alt key, or both (xdotool's keydown Alt_R
        // presses left Alt too); both named apart so that under a layout
        // where right Alt is AltGr the two modifier bits are taken together.
        grab.modifiers = alsoLeftCommand({F::rightCommand | F::leftOption, F::rightCommand | F::rightOption,
                                          F::rightCommand | F::leftOption | F::rightOption});
        grab.modifiers = alsoShift(grab.modifiers);
        break;
    case Leader::option:
        grab.modifiers = {F::rightOption, F::rightOption | F::shift, F::rightOption | F::leftOption,
                          F::rightOption | F::leftOption | F::shift};
        break;
    }
    return grab;
}

std::vector<platform::KeyGrab> KeyTap::leaderKeyGrabs(Leader leader)
{
    namespace F = platform::KeyFlags;
    // Right Ctrl is grabbed also with left Ctrl down (xdotool's keydown
    // Control_R presses both): a press that no grab holds arms the letters
    // only once the modifier stream reaches the main thread, and a letter
    // typed right behind it would beat them to the window.
    switch (leader) {
    case Leader::command:
        return {{{KeyCode::rightCommand}, {0, F::shift, F::leftCommand, F::leftCommand | F::shift}}};
    case Leader::feature:
        return {{{KeyCode::leftOption, KeyCode::rightOption}, {F::command, F::command | F::shift}},
                {{KeyCode::rightCommand},
                 {F::option, F::option | F::shift, F::option | F::leftCommand,
                  F::option | F::leftCommand | F::shift, F::leftOption | F::rightOption,
                  F::leftOption | F::rightOption | F::shift, F::leftOption | F::rightOption | F::leftCommand,
                  F::leftOption | F::rightOption | F::leftCommand | F::shift}}};
    case Leader::option:
        return {{{KeyCode::rightOption}, {0, F::shift}}};
    }
    return {};
}

} // namespace quillon
