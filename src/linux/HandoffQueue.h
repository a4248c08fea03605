#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace quillon::platform::linux_ {

/// Work another thread hands to the main thread, run there in the order it
/// was handed over, without the handing thread ever waiting for the main
/// thread. Qt's own queued calls take the receiving thread's event-list lock,
/// which a main thread stopped at the wrong moment (a debugger, a loaded
/// machine's scheduler) keeps held: the key thread would then sit on it with
/// the keyboard frozen. Here a hand-over is one atomic exchange and a
/// non-blocking eventfd write, and the main thread watches the eventfd.
class HandoffQueue {
public:
    /// On the main thread, whose event loop runs what is handed over.
    HandoffQueue();
    /// On the main thread, once no thread hands anything over any more: what
    /// is still queued is dropped.
    ~HandoffQueue();
    HandoffQueue(const HandoffQueue&) = delete;
    HandoffQueue& operator=(const HandoffQueue&) = delete;

    /// False when no eventfd could be made: nothing would ever run.
    bool isValid() const { return m_fd >= 0; }
    /// Any thread: `fn` runs later on the main thread, after everything
    /// handed over before it. Takes no lock.
    void post(std::function<void()> fn);

private:
    struct Node {
        std::function<void()> fn;
        Node* next = nullptr;
    };
    /// Main thread: runs what came, oldest first.
    void run();
    /// Main thread: moves what was handed over, oldest first, behind `m_ready`.
    void collect();

    /// Newest first; pushed by the handing threads, taken whole by the main
    /// thread.
    std::atomic<Node*> m_head{nullptr};
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    /// Main thread: collected and not yet run. A callback may spin an event
    /// loop of its own, which runs the rest from here in the same order.
    std::deque<std::function<void()>> m_ready;
    /// Cleared as the queue goes: a callback may destroy its owner.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quillon::platform::linux_
