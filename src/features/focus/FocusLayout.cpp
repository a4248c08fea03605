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

LitParts litParts(const std::vector<QRectF>& screens, std::optional<qulonglong> lit,
                  std::optional<qint64> owner, const std::vector<Owned>& onScreen,
                  const std::vector<std::optional<qulonglong>>& anchors)
{
    LitParts parts{std::vector<QRegion>(screens.size()), std::vector<QRegion>(screens.size())};
    // Lit, as dimCandidates leaves them: the lit window and the owner's
    // windows in front of it.
    const auto litAt = std::find_if(onScreen.begin(), onScreen.end(),
                                    [&](const Owned& o) { return lit && o.window.id == *lit; });
    if (litAt == onScreen.end())
        return parts;
    // Front to back: a lit window met after a screen's anchor lies under
    // that screen's overlay, and shows where no dimmed window in front of it
    // covers it; one met before lies above the overlay.
    std::vector<bool> pastAnchor(screens.size(), false);
    QRegion dimmedInFront;
    for (auto it = onScreen.begin(); it <= litAt; ++it) {
        const QRect bounds = it->window.bounds.toAlignedRect();
        if (it != litAt && (!owner || it->pid != *owner)) {
            for (std::size_t i = 0; i < screens.size() && i < anchors.size(); ++i)
                pastAnchor[i] = pastAnchor[i] || anchors[i] == it->window.id;
            dimmedInFront += bounds;
            continue;
        }
        for (std::size_t i = 0; i < screens.size(); ++i) {
            const QRect screen = screens[i].toAlignedRect();
            const QRegion own = QRegion(bounds.intersected(screen)).translated(-screen.topLeft());
            if (pastAnchor[i])
                parts.cutOuts[i] += own - dimmedInFront.translated(-screen.topLeft());
            else
                parts.above[i] += own;
        }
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
    plan.anchors = topmostWindowPerScreen(facts.screens, dimCandidates(plan.lit, plan.owner, plan.onScreen));
    auto parts = litParts(facts.screens, plan.lit, plan.owner, plan.onScreen, plan.anchors);
    plan.cutOuts = std::move(parts.cutOuts);
    plan.litAbove = std::move(parts.above);
    return plan;
}

} // namespace quillon::FocusLayout
