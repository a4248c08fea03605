/*
 * Scripted battery: a test writes `battery` and calls change, or calls set to do both. With
 * refuseWatching set, registration returns no token, so handlers never attach.
 */
#pragma once

#include "platform/PowerSources.h"
#include "support/Observers.h"

namespace quillon::fakes {

/// A scripted battery: set `battery`, then `change()` tells the handlers.
class FakePowerSources final : public platform::PowerSources {
public:
    std::optional<platform::BatteryReading> internalBattery() override { return battery; }
    std::optional<int> addChangeHandler(std::function<void()> handler) override
    {
        // Counted even when refused, so tests can see every registration attempt.
        ++addCalls;
        if (refuseWatching)
            return std::nullopt;
        return m_handlers.add(std::move(handler));
    }
    void removeChangeHandler(int token) override { m_handlers.remove(token); }

    void change() { m_handlers.notify(); }
    void set(bool onBattery, double percent)
    {
        battery = platform::BatteryReading{onBattery, percent};
        change();
    }
    // True while at least one change handler is still registered.
    bool watching() const { return !m_handlers.empty(); }

    std::optional<platform::BatteryReading> battery;
    bool refuseWatching = false;
    int addCalls = 0;

private:
    Observers<> m_handlers;
};

} // namespace quillon::fakes
