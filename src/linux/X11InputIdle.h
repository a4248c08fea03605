#pragma once

#include "platform/InputIdle.h"

#include <memory>
#include <optional>

namespace quillon::platform::linux_ {

class X11Connection;
class X11KeyEvents;

/// Input idle time from the X server's screen-saver extension (any device),
/// and key-down time from the key stream, held open while asked to listen:
/// the key thread keeps the time of the last press, and no press wakes the
/// main thread for it.
class X11InputIdle final : public InputIdle {
public:
    /// `keys` outlives this.
    explicit X11InputIdle(X11KeyEvents& keys);
    ~X11InputIdle() override;

    double secondsSinceInput() override;
    double secondsSinceKeyDown() override;
    void listen(bool on) override;

private:
    X11KeyEvents& m_keys;
    std::unique_ptr<X11Connection> m_x;
    std::optional<int> m_listener;
    /// When listening began, in the monotonic clock's seconds.
    double m_since = 0;
};

} // namespace quillon::platform::linux_
