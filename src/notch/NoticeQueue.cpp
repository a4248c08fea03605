#include "notch/NoticeQueue.h"

#include "platform/Platform.h"

#include <algorithm>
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

bool NoticeQueue::holds(const QString& text) const
{
    return (m_showing && m_shown == text) ||
           std::find(m_waiting.begin(), m_waiting.end(), text) != m_waiting.end();
}

bool NoticeQueue::notice(const QString& text)
{
    if (holds(text))
        return false;
    if (!m_route.notchActive()) {
        m_route.postToDesktop(text, nullptr);
        return true;
    }
    // A chip made now would be torn down unseen, or never made at all.
    if (m_route.notchTakenOver()) {
        toDesktopOrWait(text);
        return true;
    }
    m_waiting.push_back(text);
    showNext();
    return true;
}

void NoticeQueue::cut(const QString& text)
{
    if (!m_showing || m_shown != text)
        return;
    m_turn.cancel();
    m_turn = {};
    m_showing = false;
    m_shown.clear();
    if (m_route.notchActive() && m_route.notchTakenOver()) {
        toDesktopOrWait(text);
        return;
    }
    m_waiting.push_front(text);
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
    if (m_route.notchTakenOver() || (m_route.notchBusy && m_route.notchBusy()))
        return;
    const QString text = m_waiting.front();
    m_waiting.pop_front();
    std::weak_ptr<NoticeQueue*> weak = m_self;
    const auto cut = [weak, text] {
        if (const auto self = weak.lock())
            (*self)->cut(text);
    };
    if (!m_route.showAtNotch(text, m_seconds, cut)) {
        // No bar can be made there now: the desktop shows it instead.
        m_route.postToDesktop(text, nullptr);
        showNext();
        return;
    }
    m_showing = true;
    m_shown = text;
    m_turn = platform::platform().mainQueue().after(m_seconds, [weak] {
        if (const auto self = weak.lock()) {
            (*self)->m_showing = false;
            (*self)->m_shown.clear();
            (*self)->showNext();
        }
    });
}

} // namespace quillon
