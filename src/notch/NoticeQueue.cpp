#include "notch/NoticeQueue.h"

#include "platform/Platform.h"

#include <utility>

namespace quillon {

NoticeQueue::NoticeQueue(Route route, double seconds)
    : m_route(std::move(route))
    , m_seconds(seconds)
{
}

NoticeQueue::~NoticeQueue()
{
    m_turn.cancel();
}

void NoticeQueue::notice(const QString& text)
{
    if (!m_route.notchActive()) {
        m_route.postToDesktop(text, nullptr);
        return;
    }
    // A chip made now would be torn down unseen, or never made at all.
    if (m_route.notchTakenOver()) {
        toDesktopOrWait(text);
        return;
    }
    m_waiting.push_back(text);
    showNext();
}

void NoticeQueue::notchFreed()
{
    showNext();
}

void NoticeQueue::toDesktopOrWait(const QString& text)
{
    std::weak_ptr<NoticeQueue*> weak = m_self;
    m_route.postToDesktop(text, [weak, text](bool taken) {
        const auto self = weak.lock();
        if (!self || taken)
            return;
        (*self)->m_waiting.push_back(text);
        (*self)->showNext();
    });
}

// One at a time, each for its full time: a second notice right behind the
// first would otherwise replace it before anyone could read it.
void NoticeQueue::showNext()
{
    if (m_showing || m_waiting.empty())
        return;
    if (!m_route.notchActive()) {
        for (const QString& text : std::exchange(m_waiting, {}))
            m_route.postToDesktop(text, nullptr);
        return;
    }
    if (m_route.notchTakenOver())
        return;
    const QString text = m_waiting.front();
    m_waiting.pop_front();
    m_showing = true;
    m_route.showAtNotch(text, m_seconds);
    std::weak_ptr<NoticeQueue*> weak = m_self;
    m_turn = platform::platform().mainQueue().after(m_seconds, [weak] {
        if (const auto self = weak.lock()) {
            (*self)->m_showing = false;
            (*self)->showNext();
        }
    });
}

} // namespace quillon
