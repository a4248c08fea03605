/*
 * Runs background work inline, lays out fake folders, searches captured log lines, picks the main
 * screen and swaps the fake platform in and out. InlineTasks runs work and its follow-up on the
 * calling thread. Serial queues from makeSerial either do the same or park jobs in the shared
 * `held` deque until runHeldJob drains it.
 */
#include "fakes/FakePlatform.h"

#include <QDir>

namespace quillon::fakes {

namespace {

class InlineSerialQueue final : public platform::SerialQueue {
public:
    InlineSerialQueue(InlineTasks& tasks, bool hold) : m_tasks(tasks), m_hold(hold) {}
    void run(std::function<void()> work, std::function<void()> then) override
    {
        // m_hold was copied when the queue was made, so changing holdSerialJobs later leaves
        // existing queues as they were.
        if (m_hold)
            m_tasks.held.emplace_back(std::move(work), std::move(then));
        else
            m_tasks.run(std::move(work), std::move(then));
    }

private:
    InlineTasks& m_tasks;
    bool m_hold;
};

} // namespace

void InlineTasks::run(std::function<void()> work, std::function<void()> then)
{
    work();
    if (then)
        then();
}

std::unique_ptr<platform::SerialQueue> InlineTasks::makeSerial()
{
    return std::make_unique<InlineSerialQueue>(*this, holdSerialJobs);
}

bool InlineTasks::runHeldJob()
{
    if (held.empty())
        return false;
    // Popped before running, so a job that queues onto a holding queue lands at the back and
    // runHeldJobs drains it in the same loop.
    auto [work, then] = std::move(held.front());
    held.pop_front();
    run(std::move(work), std::move(then));
    return true;
}

int InlineTasks::runHeldJobs()
{
    int count = 0;
    while (runHeldJob())
        ++count;
    return count;
}

FakePaths::FakePaths()
{
    QDir().mkpath(home());
    QDir().mkpath(tempDir());
}

bool FakeSystemLog::contains(const QString& text) const
{
    for (const auto& line : lines) {
        if (line.message.contains(text))
            return true;
    }
    return false;
}

std::optional<platform::Screen> FakeDisplays::mainScreen() const
{
    if (screenList.empty())
        return std::nullopt;
    const int index = mainIndex.value_or(0);
    // An out-of-range mainIndex falls back to the first screen; index 3 with two screens returns
    // screenList[0].
    if (index < 0 || index >= int(screenList.size()))
        return screenList.front();
    return screenList[size_t(index)];
}

void FakeDisplays::setScreens(std::vector<platform::Screen> screens)
{
    screenList = std::move(screens);
    m_handlers.notify();
}

FakePlatform::FakePlatform()
{
    // The destructor reinstalls this pointer, or null when nothing was set, so fakes must be
    // destroyed in reverse order of creation.
    if (platform::hasPlatform())
        m_previous = &platform::platform();
    platform::setPlatform(this);
    keyEventsImpl.onSend = [this](const platform::KeyEvent& event) {
        if (event.type == platform::KeyEvent::Type::flagsChanged)
            interceptorImpl.flagsChanged(event);
    };
}

FakePlatform::~FakePlatform() { platform::setPlatform(m_previous); }

platform::Screen makeScreen(const QRectF& frame, double menuBar, const QString& id)
{
    platform::Screen s;
    s.id = id;
    s.name = id;
    s.frame = frame;
    // Only the height shrinks and y stays put, so in the y-up space the bar comes off the top: a
    // 0,0,1440,900 frame with 25 gives 0,0,1440,875.
    s.visibleFrame = QRectF(frame.x(), frame.y(), frame.width(), frame.height() - menuBar);
    return s;
}

} // namespace quillon::fakes
