/*
 * Owns global hot key registrations made through the platform's hot key service. registerHotKey
 * installs the press and verdict handlers on demand, registers the key under our signature with a
 * new id, and records the platform ref, the key and the action in three maps keyed by that id.
 * unregister and a negative verdict both remove all three entries, and removeHandlerWhenUnused
 * takes the handlers down once m_refs is empty. Presses reach actions by id; refusals are logged
 * once per combination until the key is confirmed ours again.
 */
#include "input/HotKeyWatcher.h"

#include "input/KeyCodes.h"
#include "platform/Platform.h"
#include "support/KeyNames.h"
#include "support/Log.h"

#include <QStringList>

#include <algorithm>
#include <limits>
#include <utility>

namespace quillon {

HotKeyWatcher::~HotKeyWatcher()
{
    // unregister erases the first entry, so this loop empties the map one key at a time.
    while (!m_refs.empty())
        unregister(m_refs.begin()->first);
    // Covers the case where no key was registered, so the loop never ran.
    removeHandlerWhenUnused();
}

std::optional<uint32_t> HotKeyWatcher::registerHotKey(int64_t keyCode, uint32_t modifiers,
                                                      std::function<void()> action)
{
    auto& hotKeys = platform::platform().hotKeys();
    // Handlers are installed before validation; each failure path below calls
    // removeHandlerWhenUnused to take them down again when no key remains.
    if (!m_handler)
        m_handler = hotKeys.installHandler([this](platform::HotKeyId hotKey) { handleHotKey(hotKey); });
    if (!m_verdicts)
        m_verdicts = hotKeys.addVerdictHandler([this](int ref, int status) { handleVerdict(ref, status); });

    // Rejects values that the uint32_t cast would wrap, such as -1 or 4294967296.
    if (keyCode < 0 || keyCode > int64_t(std::numeric_limits<uint32_t>::max())) {
        Log::error(QStringLiteral("HotKeyWatcher: invalid key code %1").arg(keyCode));
        removeHandlerWhenUnused();
        return std::nullopt;
    }

    // m_nextID advances only on success, so a refused attempt leaves its number for the next
    // registration.
    const uint32_t id = m_nextID;
    const auto registration = hotKeys.registerKey(uint32_t(keyCode), modifiers, {signature, id});
    if (registration.status != 0 || !registration.ref) {
        logRefusal(keyCode, modifiers, registration.status);
        removeHandlerWhenUnused();
        return std::nullopt;
    }
    ++m_nextID;
    m_refs[id] = *registration.ref;
    m_keys[id] = {keyCode, modifiers};
    m_actions[id] = std::move(action);
    return id;
}

void HotKeyWatcher::logRefusal(int64_t keyCode, uint32_t modifiers, int status)
{
    // A combination already in the set is not logged again.
    if (!m_refusalsLogged.insert({keyCode, modifiers}).second)
        return;
    const QString why = status == platform::HotKeys::statusTaken ? QStringLiteral("used by another program")
                                                                 : QStringLiteral("registration failed");
    Log::error(
        QStringLiteral("HotKeyWatcher: %1 %2 (status %3)").arg(keyText(keyCode, modifiers), why).arg(status));
}

// A registration that succeeded is the key's only once the platform's second
// look finds nobody else holding it: only then is a key refused before said
// to be ours again, so a retry of a key still held elsewhere logs nothing.
void HotKeyWatcher::handleVerdict(int ref, int status)
{
    // Verdicts name the platform ref, not our id, so a linear search maps back; an unknown ref,
    // such as an already unregistered key, is ignored.
    const auto it =
        std::find_if(m_refs.begin(), m_refs.end(), [ref](const auto& entry) { return entry.second == ref; });
    if (it == m_refs.end())
        return;
    const uint32_t id = it->first;
    const auto [keyCode, modifiers] = m_keys.at(id);
    if (status == 0) {
        // erase answers 1 only when this combination was logged as refused, so "ours again"
        // appears only after a refusal.
        if (m_refusalsLogged.erase({keyCode, modifiers}))
            Log::info(QStringLiteral("HotKeyWatcher: %1 is ours again").arg(keyText(keyCode, modifiers)));
        else
            Log::debug([&, key = keyCode, mods = modifiers] {
                return QStringLiteral("HotKeyWatcher: %1 is ours").arg(keyText(key, mods));
            });
        return;
    }
    // The platform has given the key up already.
    m_refs.erase(id);
    m_keys.erase(id);
    m_actions.erase(id);
    logRefusal(keyCode, modifiers, status);
    // Notified after all three maps are cleared, so a handler that registers the key again starts
    // from a clean state.
    m_refusals.notify(id);
    removeHandlerWhenUnused();
}

QString HotKeyWatcher::keyText(int64_t keyCode, uint32_t modifiers)
{
    using namespace platform::HotKeyModifiers;
    QStringList parts;
    // Modifiers always appear in this order, whatever the mask: a control and command mask with
    // the left arrow gives control, then command, then "Left", joined by "+".
    const std::pair<uint32_t, const char*> held[] = {
        {controlKey, "⌃"}, {optionKey, "⌥"}, {shiftKey, "⇧"}, {cmdKey, "⌘"}};
    for (const auto& [mask, glyph] : held) {
        if (modifiers & mask)
            parts << KeyNames::modifier(QString::fromUtf8(glyph));
    }
    static const std::map<int64_t, const char*> named{
        {KeyCode::leftArrow, "Left"}, {KeyCode::rightArrow, "Right"}, {KeyCode::upArrow, "Up"},
        {KeyCode::downArrow, "Down"}, {KeyCode::returnKey, "Return"}, {KeyCode::backspace, "Backspace"},
        {KeyCode::space, "Space"},    {KeyCode::escape, "Escape"},
    };
    // Named keys are tried first, then letters, then digits, and anything else falls back to "key
    // N"; the 0 to 0xFFFF guard protects the uint16_t cast.
    if (const auto it = named.find(keyCode); it != named.end())
        parts << QString::fromLatin1(it->second);
    else if (const auto letter =
                 keyCode >= 0 && keyCode <= 0xFFFF ? KeyCodes::letter(uint16_t(keyCode)) : std::nullopt)
        parts << letter->toUpper();
    else if (const auto digit =
                 keyCode >= 0 && keyCode <= 0xFFFF ? KeyCodes::digit(uint16_t(keyCode)) : std::nullopt)
        parts << *digit;
    else
        parts << QStringLiteral("key %1").arg(keyCode);
    return parts.join(QLatin1Char('+'));
}

void HotKeyWatcher::unregister(uint32_t id)
{
    const auto it = m_refs.find(id);
    // An unknown id has nothing to unregister, but the erasures and the handler cleanup still run
    // harmlessly.
    if (it != m_refs.end())
        platform::platform().hotKeys().unregisterKey(it->second);
    m_refs.erase(id);
    m_keys.erase(id);
    m_actions.erase(id);
    removeHandlerWhenUnused();
}

void HotKeyWatcher::handleHotKey(platform::HotKeyId hotKey)
{
    if (hotKey.signature != signature)
        return;
    const auto it = m_actions.find(hotKey.id);
    if (it == m_actions.end())
        return;
    // The action may unregister its own hot key.
    const auto action = it->second;
    if (action)
        action();
}

void HotKeyWatcher::removeHandlerWhenUnused()
{
    if (!m_refs.empty())
        return;
    auto& hotKeys = platform::platform().hotKeys();
    if (m_verdicts)
        hotKeys.removeVerdictHandler(*std::exchange(m_verdicts, std::nullopt));
    if (m_handler)
        hotKeys.removeHandler(*std::exchange(m_handler, std::nullopt));
}

} // namespace quillon
