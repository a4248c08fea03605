#pragma once

#include "platform/MainQueue.h"
#include "platform/Platform.h"

#include <memory>
#include <utility>

namespace quillon {

/// The life of an owner, for the work it hands out: callbacks, posted work
/// and timers made through it do nothing once the owner is gone. Held as the
/// owner's last member, so it goes before the others.
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    /// `fn` as a callback that does nothing once this is gone: for windows
    /// that are deleted later than their owner, and for work that runs later.
    template <typename F> auto guard(F fn) const
    {
        std::weak_ptr<bool> alive = m_alive;
        return [alive, fn = std::move(fn)](auto&&... args) mutable {
            if (alive.lock())
                fn(std::forward<decltype(args)>(args)...);
        };
    }
    /// Runs `fn` on the main thread once the current event is handled.
    template <typename F> void post(F fn) const
    {
        platform::platform().mainQueue().post(guard(std::move(fn)));
    }
    template <typename F> platform::WorkItem after(double seconds, F fn) const
    {
        return platform::platform().mainQueue().after(seconds, guard(std::move(fn)));
    }

    /// A handle that expires with this, for work that runs either way and
    /// only partly needs the owner.
    std::weak_ptr<bool> token() const { return m_alive; }

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quillon
