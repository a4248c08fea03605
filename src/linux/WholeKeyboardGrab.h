#pragma once

#include "linux/KeyGrabOrders.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>
#include <xcb/xcb.h>

namespace quillon::platform::linux_ {

/// The whole keyboard taken with an active grab of every master keyboard,
/// on the key thread's connection. The main thread asks (its orders go
/// through `KeyGrabOrders`, in order with everything else it publishes); the
/// key thread sends the grabs and waits for their replies, and the answer
/// comes back on the main thread: it never waits on the server.
class WholeKeyboardGrab {
public:
    using WholeOrder = KeyGrabOrders::WholeOrder;
    /// What it needs of the key thread.
    struct Thread {
        /// Hands an order to the key thread and wakes it; false once no
        /// thread reads the connection any more.
        std::function<bool(WholeOrder)> queue;
        /// Runs on the main thread, in order with the key thread's other
        /// callbacks.
        std::function<void(std::function<void()>)> post;
        /// Key thread: our active grab replaced every grab a swallowed
        /// press activated.
        std::function<void()> grabsReplaced;
    };

    /// `keyboards`: the key thread's master keyboards, read as it begins.
    WholeKeyboardGrab(xcb_connection_t* c, xcb_window_t root, const std::vector<uint16_t>& keyboards,
                      Thread thread);

    /// Main thread: takes the whole keyboard. `taken` comes back on the main
    /// thread, false when another client holds a keyboard (nothing is then
    /// taken), and only while no later grab or ungrab has been asked for.
    /// Ctrl+Alt+Esc gives the keyboard back at once, from the key thread.
    void grab(std::function<void(bool taken)> done);
    /// Main thread: gives the whole keyboard back, after any grab asked for
    /// before.
    void ungrab();
    /// Main thread: `done` runs on the main thread, later, once the server
    /// has answered a request the key thread sent after everything asked of
    /// its connection so far (grabs, ungrabs, the keyboard given back).
    void afterServer(std::function<void()> done);
    /// Any thread.
    bool held() const { return m_held.load(); }

    /// Key thread: carries out these orders, in order.
    void run(std::deque<WholeOrder> orders);
    /// Key thread: gives the keyboards back.
    void drop();

private:
    void queue(WholeOrder order);
    bool take();

    xcb_connection_t* m_c;
    xcb_window_t m_root;
    const std::vector<uint16_t>& m_keyboards;
    Thread m_thread;
    std::atomic<bool> m_held{false};

    // The main thread's own.
    /// The last grab or ungrab asked for; a grab's answer counts only while
    /// it is the last.
    uint64_t m_lastOrder = 0;
    std::map<uint64_t, std::function<void(bool)>> m_answers;
    /// A grab was asked for since the last ungrab.
    bool m_asked = false;
};

} // namespace quillon::platform::linux_
