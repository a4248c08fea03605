#include "linux/HandoffQueue.h"

#include <QSocketNotifier>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quillon::platform::linux_ {

HandoffQueue::HandoffQueue()
    : m_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (m_fd < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { run(); });
}

HandoffQueue::~HandoffQueue()
{
    *m_alive = false;
    // Deleted later: a callback may be ending the queue from the notifier's
    // own signal.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier.release()->deleteLater();
    }
    if (m_fd >= 0)
        close(m_fd);
    Node* node = m_head.exchange(nullptr, std::memory_order_acquire);
    while (node) {
        Node* next = node->next;
        delete node;
        node = next;
    }
}

void HandoffQueue::post(std::function<void()> fn)
{
    auto* node = new Node{std::move(fn), m_head.load(std::memory_order_relaxed)};
    // Only the main thread's exchange competes with this: a stopped main
    // thread holds nothing that keeps it from succeeding.
    while (!m_head.compare_exchange_weak(node->next, node, std::memory_order_release, std::memory_order_relaxed)) {
    }
    // Non-blocking: the counter is far from full, and a wake already pending
    // wakes the main thread for this one too.
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = write(m_fd, &one, sizeof one);
}

void HandoffQueue::collect()
{
    Node* node = m_head.exchange(nullptr, std::memory_order_acquire);
    // The list is newest first: turned round, it runs in the order handed over.
    Node* oldest = nullptr;
    while (node) {
        Node* next = node->next;
        node->next = oldest;
        oldest = node;
        node = next;
    }
    while (oldest) {
        Node* next = oldest->next;
        m_ready.push_back(std::move(oldest->fn));
        delete oldest;
        oldest = next;
    }
}

void HandoffQueue::run()
{
    // Read first: what is handed over after this wakes the loop again.
    uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(m_fd, &count, sizeof count);
    collect();
    const std::shared_ptr<bool> alive = m_alive;
    while (*alive && !m_ready.empty()) {
        const std::function<void()> fn = std::move(m_ready.front());
        m_ready.pop_front();
        fn();
    }
}

} // namespace quillon::platform::linux_
