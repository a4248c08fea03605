#include "features/focus/FocusLayout.h"

#include "windows/WindowCensus.h"

#include <algorithm>
#include <cmath>

namespace quillon::FocusLayout {

std::optional<qulonglong> litWindowID(std::optional<qint64> owner, std::optional<qulonglong> focused,
                                      const std::vector<Owned>& onScreen)
{
    if (!owner)
        return std::nullopt;
    if (focused) {
        const bool listed = std::any_of(onScreen.begin(), onScreen.end(), [&](const Owned& o) {
            return o.pid == *owner && o.window.id == *focused;
        });
        if (listed)
            return focused;
    }
    for (const Owned& o : onScreen) {
        if (o.pid == *owner)
            return o.window.id;
    }
    return std::nullopt;
}

std::vector<Window> dimCandidates(std::optional<qulonglong> lit, std::optional<qint64> owner,
                                  const std::vector<Owned>& onScreen)
{
    const auto litAt = std::find_if(onScreen.begin(), onScreen.end(),
                                    [&](const Owned& o) { return lit && o.window.id == *lit; });
    std::vector<Window> dimmed;
    for (auto it = onScreen.begin(); it != onScreen.end(); ++it) {
        if (litAt == onScreen.end() || it > litAt || (it < litAt && (!owner || it->pid != *owner)))
            dimmed.push_back(it->window);
    }
    return dimmed;
}

std::vector<std::optional<qulonglong>> topmostWindowPerScreen(const std::vector<QRectF>& screens,
                                                              const std::vector<Window>& windows)
{
    std::vector<std::optional<qulonglong>> topmost(screens.size());
    for (const Window& w : windows) {
        for (std::size_t i = 0; i < screens.size(); ++i) {
            if (!topmost[i] && w.bounds.intersects(screens[i]))
                topmost[i] = w.id;
        }
    }
    return topmost;
}

std::vector<QRegion> brightParts(const std::vector<QRectF>& screens, const std::vector<Shown>& frontToBack,
                                 const std::vector<std::size_t>& inFront)
{
    std::vector<QRegion> parts;
    parts.reserve(screens.size());
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const QRect screen = screens[i].toAlignedRect();
        const std::size_t depth = std::min(i < inFront.size() ? inFront[i] : 0, frontToBack.size());
        // Front to back, as a painter's algorithm in reverse: a window shows
        // where nothing in front of it lies.
        QRegion bright;
        QRegion covered;
        for (std::size_t n = 0; n < depth; ++n) {
            const Shown& shown = frontToBack[n];
            const QRegion bounds(shown.bounds.toAlignedRect());
            if (shown.bright)
                bright += bounds - covered;
            covered += bounds;
        }
        parts.push_back((bright & screen).translated(-screen.topLeft()));
    }
    return parts;
}

std::optional<qulonglong> matchFrame(const QRectF& frame, qint64 pid, const std::vector<Owned>& onScreen)
{
    const auto near = [](double a, double b) { return std::abs(a - b) < 2.0; };
    for (const Owned& o : onScreen) {
        const QRectF& b = o.window.bounds;
        if (o.pid == pid && near(b.x(), frame.x()) && near(b.y(), frame.y()) &&
            near(b.width(), frame.width()) && near(b.height(), frame.height()))
            return o.window.id;
    }
    return std::nullopt;
}

Plan plan(const Facts& facts)
{
    Plan plan;
    for (const platform::WindowEntry& entry : facts.list) {
        if (!entry.pid || !WindowCensus::isNormalWindow(entry) || facts.overlays.count(entry.id))
            continue;
        plan.onScreen.push_back({*entry.pid, {entry.id, *entry.bounds}});
    }
    const auto listed = [&](qint64 pid) {
        return std::any_of(plan.onScreen.begin(), plan.onScreen.end(),
                           [&](const Owned& o) { return o.pid == pid; });
    };
    if (facts.front && *facts.front != facts.ownPid && listed(*facts.front))
        plan.owner = facts.front;
    else if (facts.front && *facts.front == facts.ownPid && facts.ownWindowVisible)
        plan.owner = facts.ownPid;
    else if (!plan.onScreen.empty())
        plan.owner = plan.onScreen.front().pid;
    plan.frontIsWindowless = !facts.front || plan.owner != facts.front;

    // With one window of the owner listed there is nothing to choose: the
    // question costs the window server a few round trips on every pass.
    std::optional<qulonglong> focused;
    const auto ownerWindows = std::count_if(plan.onScreen.begin(), plan.onScreen.end(), [&](const Owned& o) {
        return plan.owner && o.pid == *plan.owner;
    });
    if (ownerWindows > 1 && facts.focusedWindow)
        focused = facts.focusedWindow(*plan.owner, plan.onScreen);
    plan.lit = litWindowID(plan.owner, focused, plan.onScreen);
    const std::vector<Window> dimmed = dimCandidates(plan.lit, plan.owner, plan.onScreen);
    plan.anchors = topmostWindowPerScreen(facts.screens, dimmed);

    // Bright: the listed windows not dimmed, and those the window manager
    // keeps above the ordinary ones (panels, docks, windows kept on top),
    // which the overlay never went above. Slivers and see-through windows
    // of the ordinary layer are left out: they hide nothing worth keeping.
    std::set<qulonglong> dimmedIds;
    for (const Window& w : dimmed)
        dimmedIds.insert(w.id);
    std::set<qulonglong> listedIds;
    for (const Owned& o : plan.onScreen)
        listedIds.insert(o.window.id);
    // Each screen's overlay lies directly above its anchor, so only what is
    // in front of the anchor stays bright there: another application's
    // window above the lit one dims that whole screen, lit window included,
    // until the order changes.
    std::vector<Shown> shown;
    std::vector<std::size_t> inFront(facts.screens.size(), std::size_t(-1));
    for (const platform::WindowEntry& entry : facts.list) {
        for (std::size_t i = 0; i < plan.anchors.size() && i < inFront.size(); ++i) {
            if (plan.anchors[i] == entry.id && inFront[i] == std::size_t(-1))
                inFront[i] = shown.size();
        }
        if (!entry.bounds || entry.desktopElement || facts.overlays.count(entry.id))
            continue;
        if (listedIds.count(entry.id))
            shown.push_back({*entry.bounds, !dimmedIds.count(entry.id)});
        else if (entry.layer.value_or(platform::WindowEntry::normalLayer) > platform::WindowEntry::normalLayer)
            shown.push_back({*entry.bounds, true});
    }
    plan.cutOuts = brightParts(facts.screens, shown, inFront);
    return plan;
}

} // namespace quillon::FocusLayout
