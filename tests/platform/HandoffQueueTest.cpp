#include "linux/HandoffQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

using quillon::platform::linux_::HandoffQueue;

namespace {

bool runLoopUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

} // namespace

// Another thread hands work over while the main thread is held up and never
// comes to its loop: every hand-over returns all the same, and the work then
// runs on the main thread in the order it was handed over.
TEST(HandoffQueue, HandsOverWithoutTheMainThreadAndRunsThereInOrder)
{
    HandoffQueue queue;
    ASSERT_TRUE(queue.isValid());
    const auto mainThread = std::this_thread::get_id();
    constexpr int count = 2000;
    std::vector<int> ran;
    bool offMain = false;
    std::latch handed(1);
    std::thread other([&] {
        for (int i = 0; i < count; ++i) {
            queue.post([&, i] {
                offMain = offMain || std::this_thread::get_id() != mainThread;
                ran.push_back(i);
            });
        }
        handed.count_down();
    });
    // The main thread waits here, outside its loop, for every hand-over.
    handed.wait();
    other.join();
    EXPECT_TRUE(ran.empty());
    ASSERT_TRUE(runLoopUntil([&] { return int(ran.size()) == count; })) << ran.size() << " ran";
    EXPECT_FALSE(offMain);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(ran[size_t(i)], i);
}

// A callback may end the queue's owner: what was still queued is dropped.
TEST(HandoffQueue, ACallbackMayEndTheQueue)
{
    auto queue = std::make_unique<HandoffQueue>();
    std::vector<int> ran;
    queue->post([&] {
        ran.push_back(1);
        queue.reset();
    });
    queue->post([&] { ran.push_back(2); });
    ASSERT_TRUE(runLoopUntil([&] { return !queue; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, std::vector<int>{1});
}
