/*
 * Shares one leader `KeyTap` among consumers registered by owner, kept in a map for lookup and in
 * `m_order` for registration order. The tap calls back into `deliver` for keys, `leaderChanged`
 * for leader changes and `declaredKeys` whenever it publishes. A held leader schedules a
 * main-queue work item that, after the hold delay, gathers tiles through `tiles` and hands them to
 * `onHold`; `m_shown` remembers which leader's hints are up.
 */
#include "input/LeaderWatcher.h"

#include "input/ModifierWatcher.h"
#include "platform/Platform.h"
#include "support/Log.h"

#include <algorithm>

namespace quillon {

LeaderWatcher::LeaderWatcher(ModifierWatcher& modifiers)
    : m_modifiers(modifiers)
{
    // The tap lives and dies with the watcher, so its callbacks may hold it
    // directly.
    m_keyTap.onKey = [this](Leader leader, QChar character) { return deliver(leader, character); };
    m_keyTap.onLeaderChange = [this](std::optional<Leader> leader) { leaderChanged(leader); };
    // The tap calls this on every publish, so each consumer's `KeyDeclaration` is asked again on
    // every `refreshKeys`.
    m_keyTap.keysFor = [this](Leader leader) { return declaredKeys(leader); };
}

LeaderWatcher::~LeaderWatcher()
{
    // Cancels a pending hold without calling `onRelease`; the tap's own destructor stops it.
    cancelHold();
    if (m_running)
        m_modifiers.remove(this);
}

void LeaderWatcher::add(const void* owner, std::set<Leader> leaders, KeyDeclaration keys, KeyHandler onKey,
                        HintProvider hints)
{
    // Only a new owner is appended, so a replaced consumer keeps its place.
    if (!m_consumers.count(owner))
        m_order.push_back(owner);
    m_consumers[owner] = Consumer{std::move(leaders), std::move(keys), std::move(onKey), std::move(hints)};
    start();
    refreshKeys();
}

void LeaderWatcher::remove(const void* owner)
{
    m_consumers.erase(owner);
    m_order.erase(std::remove(m_order.begin(), m_order.end(), owner), m_order.end());
    // Stopping calls `release`, so the owner also hears `onRelease`.
    if (m_consumers.empty())
        stop();
    else
        refreshKeys();
}

std::vector<uint16_t> LeaderWatcher::declaredKeys(Leader leader) const
{
    std::vector<uint16_t> keys;
    // Walks in registration order and drops duplicates: declarations {0,1} then {1,2} give
    // {0,1,2}.
    for (const void* owner : m_order) {
        const auto it = m_consumers.find(owner);
        if (it == m_consumers.end() || !it->second.leaders.count(leader) || !it->second.keys)
            continue;
        for (const uint16_t key : it->second.keys(leader)) {
            if (std::find(keys.begin(), keys.end(), key) == keys.end())
                keys.push_back(key);
        }
    }
    return keys;
}

void LeaderWatcher::refreshKeys()
{
    std::set<Leader> taking;
    // A leader with no declared keys stays out of `taking`, so its leader key is not grabbed.
    for (const Leader leader : {Leader::command, Leader::feature, Leader::option}) {
        if (!declaredKeys(leader).empty())
            taking.insert(leader);
    }
    m_keyTap.setLeaderKeys(taking);
}

void LeaderWatcher::start()
{
    if (m_running)
        return;
    // `m_running` stays false, so the next `add` tries again.
    if (!m_keyTap.start()) {
        Log::error(QStringLiteral("LeaderWatcher: could not create key tap (no X11 session with XTest and "
                                  "XInput 2.2?)"));
        return;
    }
    m_running = true;
    // The tap uses these flags only while it has nothing published.
    m_modifiers.add(this, [this](platform::EventFlags flags) { m_keyTap.handleWatchedFlags(flags); });
    refreshKeys();
}

void LeaderWatcher::stop()
{
    if (!m_running)
        return;
    // Cleared first, so a second `stop` returns at once.
    m_running = false;
    m_modifiers.remove(this);
    m_keyTap.stop();
    release();
}

void LeaderWatcher::dismissHint()
{
    release();
}

void LeaderWatcher::release()
{
    cancelHold();
    if (onRelease)
        onRelease();
}

void LeaderWatcher::cancelHold()
{
    m_hold.cancel();
    // Resetting `m_shown` makes `refreshHints` a no-op until hints show again.
    m_hold = {};
    m_shown.reset();
}

void LeaderWatcher::refreshHints()
{
    if (m_shown)
        holdElapsed(*m_shown);
}

bool LeaderWatcher::deliver(Leader leader, QChar character)
{
    // A consumer's handler may register or remove consumers: walk a copy.
    const std::vector<const void*> order = m_order;
    for (const void* owner : order) {
        const auto it = m_consumers.find(owner);
        if (it == m_consumers.end() || !it->second.leaders.count(leader))
            continue;
        // A copy, because the handler may remove its own consumer and destroy the map's function.
        const KeyHandler handler = it->second.onKey;
        if (handler && handler(leader, character))
            return true;
    }
    return false;
}

void LeaderWatcher::leaderChanged(std::optional<Leader> leader)
{
    // Every change drops a pending hold and the shown leader.
    cancelHold();
    if (!leader) {
        // On release, the declared keys are read again.
        refreshKeys();
        if (onRelease)
            onRelease();
        return;
    }
    const bool served = std::any_of(m_consumers.begin(), m_consumers.end(), [&](const auto& entry) {
        return entry.second.leaders.count(*leader) > 0;
    });
    // No consumer serves this leader, so no hold is scheduled.
    if (!served)
        return;
    // If the watcher is destroyed first, `m_self` dies with it and `lock` fails, so the item does
    // nothing.
    std::weak_ptr<LeaderWatcher*> weak = m_self;
    const Leader held = *leader;
    // Unset `holdDelay` falls back to 0.2 seconds.
    m_hold = platform::platform().mainQueue().after(holdDelay ? holdDelay() : 0.2, [weak, held] {
        if (auto self = weak.lock())
            (*self)->holdElapsed(held);
    });
}

// The work item stays in m_hold after it ran, until the next change or dismissal.
void LeaderWatcher::holdElapsed(Leader leader)
{
    std::vector<HintSource> sources;
    for (const void* owner : m_order) {
        const auto it = m_consumers.find(owner);
        if (it != m_consumers.end())
            sources.emplace_back(it->second.leaders, it->second.hints);
    }
    const auto items = tiles(leader, sources);
    Log::debug([&] {
        QStringList badges;
        for (const NotchBarItem& item : items.value_or(std::vector<NotchBarItem>{}))
            badges << item.badge.value_or(QStringLiteral("-"));
        return QStringLiteral("LeaderWatcher: hint tiles: %1").arg(badges.join(QLatin1Char(' ')));
    });
    // `m_shown` is set only when there are tiles and an `onHold` to show them.
    if (items && onHold) {
        m_shown = leader;
        onHold(leader, *items);
    }
}

std::optional<std::vector<NotchBarItem>> LeaderWatcher::tiles(Leader leader,
                                                              const std::vector<HintSource>& sources)
{
    std::vector<NotchBarItem> items;
    for (const auto& [leaders, hints] : sources) {
        // A source without a provider adds nothing even if it serves the leader.
        if (!leaders.count(leader) || !hints)
            continue;
        const std::vector<NotchBarItem> more = hints(leader);
        items.insert(items.end(), more.begin(), more.end());
    }
    // Turning an empty list into none keeps `onHold` from ever seeing an empty list.
    if (items.empty())
        return std::nullopt;
    return items;
}

} // namespace quillon
