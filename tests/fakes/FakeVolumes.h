/*
 * Scripted mounted-volume list: mount appends an entry, unmount drops every entry at the given
 * mount point, and both notify the change handlers.
 */
#pragma once

#include "platform/Volumes.h"
#include "support/Observers.h"

namespace quillon::fakes {

/// Scripted volumes: `mount` and `unmount` tell the handlers.
class FakeVolumes final : public platform::Volumes {
public:
    std::vector<platform::Volume> mounted() override { return volumes; }
    // Always returns a token; the optional is never empty here.
    std::optional<int> addChangeHandler(std::function<void()> handler) override
    {
        return m_handlers.add(std::move(handler));
    }
    void removeChangeHandler(int token) override { m_handlers.remove(token); }

    void mount(platform::Volume volume)
    {
        volumes.push_back(std::move(volume));
        m_handlers.notify();
    }
    void unmount(const QString& mountPoint)
    {
        // Handlers are told even when nothing matched, so an unknown mount point still fires a
        // change.
        std::erase_if(volumes, [&](const platform::Volume& v) { return v.mountPoint == mountPoint; });
        m_handlers.notify();
    }
    bool watching() const { return !m_handlers.empty(); }

    std::vector<platform::Volume> volumes;

private:
    Observers<> m_handlers;
};

} // namespace quillon::fakes
