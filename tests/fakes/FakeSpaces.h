/*
 * Fake Spaces service that keeps one immutable snapshot behind a shared pointer. set replaces the
 * whole snapshot and notifies handlers, so a reader holding the old one keeps it unchanged.
 * Window-to-Space lists come from windowSpaces. switchTo records each valid index and republishes
 * with that Space active.
 */
#pragma once

#include "platform/Spaces.h"
#include "support/Observers.h"

#include <map>

namespace quillon::fakes {

/// A settable snapshot and each window's Spaces; switches are recorded.
class FakeSpaces final : public platform::Spaces {
public:
    // Starts available, with Space 1 active out of 4; this already runs set, but no handler is
    // registered yet.
    FakeSpaces() { set(true, 1, 4); }

    std::shared_ptr<const platform::SpacesSnapshot> snapshot() const override { return m_snapshot; }
    std::optional<std::vector<uint64_t>> spacesOfWindow(platform::WindowId window) override
    {
        const auto it = windowSpaces.find(window);
        // An unavailable snapshot and an unknown window both read as no answer.
        if (!m_snapshot->available || it == windowSpaces.end())
            return std::nullopt;
        return it->second;
    }
    bool switchTo(int index) override
    {
        if (!m_snapshot->available || index < 0 || index >= m_snapshot->count)
            return false;
        switches.push_back(index);
        set(true, uint64_t(index) + 1, m_snapshot->count);
        return true;
    }
    int addChangeHandler(std::function<void()> handler) override { return m_handlers.add(std::move(handler)); }
    void removeChangeHandler(int token) override { m_handlers.remove(token); }

    /// Publishes a new snapshot and tells the handlers.
    void set(bool available, uint64_t activeSpace, int count,
             const QString& reason = QStringLiteral("window manager does not report workspaces"))
    {
        auto next = std::make_shared<platform::SpacesSnapshot>();
        next->available = available;
        // When unavailable, the id and count are forced to zero and only the reason is kept.
        next->activeSpace = available ? activeSpace : 0;
        next->count = available ? count : 0;
        next->reason = available ? QString() : reason;
        m_snapshot = std::move(next);
        m_handlers.notify();
    }

    std::map<platform::WindowId, std::vector<uint64_t>> windowSpaces;
    std::vector<int> switches;

private:
    std::shared_ptr<const platform::SpacesSnapshot> m_snapshot;
    Observers<> m_handlers;
};

} // namespace quillon::fakes
