#pragma once

#include "platform/MainQueue.h"

#include <QString>

#include <deque>
#include <functional>
#include <memory>

namespace quillon {

/// Notices of something gone wrong, each seen by the person. While the notch
/// is free they show there one after another, each for its full time; while
/// something holds the notch as a whole (the open shelf) a notice goes to the
/// desktop's notifications, as every notice does with the notch off. Where
/// no notification server takes it, it waits for the notch to be free.
///
/// A notice never takes a chip's place: while hints are up or a chip has its
/// time it waits, and shows once the chip slot is free. One cut short (hints
/// or a chip came) goes back to the head of the line and shows again in full.
class NoticeQueue {
public:
    struct Route {
        /// The notch feature runs.
        std::function<bool()> notchActive;
        /// A takeover holds the notch: nothing else shows there.
        std::function<bool()> notchTakenOver;
        /// The chip slot is taken (hints, a chip having its time).
        std::function<bool()> notchBusy;
        /// Shows the notice; answers whether it shows. `cut` hears that it
        /// left before its time.
        std::function<bool(const QString& text, double seconds, std::function<void()> cut)> showAtNotch;
        /// Posts a notification; `taken` hears whether a server took it.
        std::function<void(const QString& text, std::function<void(bool taken)> taken)> postToDesktop;
    };

    NoticeQueue(Route route, double seconds);
    ~NoticeQueue();
    NoticeQueue(const NoticeQueue&) = delete;
    NoticeQueue& operator=(const NoticeQueue&) = delete;

    /// Takes a notice; one already waiting or showing is not taken twice.
    /// Answers whether it was taken.
    bool notice(const QString& text);
    /// Whether the notice waits or shows now.
    bool holds(const QString& text) const;
    /// The takeover that held the notch ended, or the chip slot became
    /// free: what waited shows now.
    void notchFreed();

    /// Notices waiting for the notch, oldest first.
    const std::deque<QString>& waiting() const { return m_waiting; }
    bool showing() const { return m_showing; }

private:
    void showNext();
    void cut(const QString& text);
    void toDesktopOrWait(const QString& text);

    Route m_route;
    double m_seconds;
    std::deque<QString> m_waiting;
    bool m_showing = false;
    QString m_shown;
    platform::WorkItem m_turn;
    std::shared_ptr<NoticeQueue*> m_self = std::make_shared<NoticeQueue*>(this);
};

} // namespace quillon
