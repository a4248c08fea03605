/*
 * Watches window notifications of one process and calls onWindowsChanged when they arrive.
 * attemptStart creates an observer through windowEvents().observe and registers the trigger
 * notifications; if no observer is made or no registration succeeds, it retries later with the
 * delays in retryDelays, until they run out. Callbacks hold a weak copy of m_self, which the
 * destructor sets to null, so a notification or retry arriving after destruction does nothing. The
 * thorough strategy watches element destruction on the whole application; the efficient one
 * registers it on each window, at start, on refresh and when a window is created.
 */
#include "windows/WindowObserver.h"

#include "platform/Platform.h"
#include "support/Log.h"

namespace quillon {

using platform::RegistrationStatus;
using platform::WindowNotification;

// Always registered; the constructor's extra triggers are appended after these.
const std::vector<WindowNotification> WindowObserver::windowScopedTriggers{
    WindowNotification::focusedWindowChanged, WindowNotification::mainWindowChanged,
    WindowNotification::windowCreated};

WindowObserver::WindowObserver(int32_t pid, SweepStrategy strategy,
                               std::vector<WindowNotification> extraTriggers)
    : m_pid(pid)
    , m_strategy(strategy)
    , m_extraTriggers(std::move(extraTriggers))
    , m_self(std::make_shared<WindowObserver*>(this))
{
}

WindowObserver::~WindowObserver()
{
    // Cancels the retry and removes the observer before the slot is cleared.
    invalidate();
    *m_self = nullptr;
}

void WindowObserver::start()
{
    attemptStart();
}

void WindowObserver::refresh()
{
    if (m_observer) {
        // With a live observer, refreshing only covers windows opened since the last registration.
        registerWindowDestroyObservers();
        return;
    }
    if (m_pendingRetry)
        return;
    // No observer and no retry pending, including after the delays ran out: the retry count
    // restarts so the whole schedule runs again.
    m_retryAttempt = 0;
    attemptStart();
}

void WindowObserver::invalidate()
{
    if (m_pendingRetry)
        m_pendingRetry->cancel();
    m_pendingRetry.reset();
    if (m_observer)
        platform::platform().windowEvents().remove(*m_observer);
    m_observer.reset();
    // After invalidation nothing calls back until onWindowsChanged is set again.
    onWindowsChanged = nullptr;
}

void WindowObserver::attemptStart()
{
    // Drops the handle of the retry that led here; scheduleRetry refuses to schedule while a
    // handle is held.
    m_pendingRetry.reset();
    auto& events = platform::platform().windowEvents();
    std::weak_ptr<WindowObserver*> self = m_self;
    const auto observer =
        events.observe(m_pid, [self](WindowNotification notification, platform::WindowId window) {
            // Both checks are needed: the slot may have expired, or hold null once the observer is
            // destroyed.
            if (auto alive = self.lock(); alive && *alive)
                (*alive)->handle(notification, window);
        });
    if (!observer) {
        scheduleRetry();
        return;
    }
    bool anyRegistered = false;
    if (m_strategy == SweepStrategy::thorough)
        anyRegistered = registerOn(*observer, WindowNotification::elementDestroyed, events.application);
    auto triggers = windowScopedTriggers;
    triggers.insert(triggers.end(), m_extraTriggers.begin(), m_extraTriggers.end());
    for (const WindowNotification notification : triggers)
        anyRegistered = registerOn(*observer, notification, events.application) || anyRegistered;
    if (!anyRegistered) {
        Log::debug([&] {
            return QStringLiteral("pid %1: window events not ready (%2), retrying")
                .arg(m_pid)
                .arg(rawValue(m_strategy));
        });
        // The unusable observer is removed so each attempt starts from nothing.
        events.remove(*observer);
        scheduleRetry();
        return;
    }
    m_observer = observer;
    // Windows that already existed get their destroy registrations, then one change is reported so
    // listeners see them too.
    registerWindowDestroyObservers();
    Log::debug(
        [&] { return QStringLiteral("pid %1: observer active (%2)").arg(m_pid).arg(rawValue(m_strategy)); });
    if (onWindowsChanged)
        onWindowsChanged();
}

bool WindowObserver::registerOn(int observer, WindowNotification notification, platform::WindowId target)
{
    const RegistrationStatus status = platform::platform().windowEvents().add(observer, notification, target);
    // An existing registration counts as success, so registering again is harmless.
    if (status == RegistrationStatus::success || status == RegistrationStatus::alreadyRegistered)
        return true;
    Log::debug([&] {
        return QStringLiteral("pid %1: %2 failed (%3)")
            .arg(m_pid)
            .arg(rawValue(notification), rawValue(status));
    });
    return false;
}

void WindowObserver::registerWindowDestroyObservers()
{
    if (m_strategy != SweepStrategy::efficient || !m_observer)
        return;
    // The windows the events' source knows are the ones it can register, and
    // it knows them without a round trip to the server: this runs each time
    // the app comes to the front, many times a second while windows churn.
    auto& events = platform::platform().windowEvents();
    auto windows = events.windows(*m_observer);
    // Falls back to the window control's own list when the event source cannot list windows.
    if (!windows)
        windows = platform::platform().windowControl().windows(m_pid);
    if (!windows)
        return;
    // Registering a window twice is harmless, so this may run again at will.
    for (const platform::WindowId window : *windows)
        events.add(*m_observer, WindowNotification::elementDestroyed, window);
}

void WindowObserver::scheduleRetry()
{
    if (m_pendingRetry)
        return;
    // Out of delays: logs once per attempt to retry and stops; refresh resets the count.
    if (m_retryAttempt >= int(retryDelays.size())) {
        Log::error(
            QStringLiteral("Giving up on pid %1 until its next activation: app not accessible").arg(m_pid));
        return;
    }
    // The first retry uses retryDelays[0], the next one [1], and so on.
    const double delay = retryDelays[size_t(m_retryAttempt)];
    ++m_retryAttempt;
    std::weak_ptr<WindowObserver*> self = m_self;
    m_pendingRetry = platform::platform().mainQueue().after(delay, [self] {
        auto alive = self.lock();
        if (!alive || !*alive)
            return;
        WindowObserver* observer = *alive;
        // Cleared first so the attemptStart below can schedule the next retry; a start that
        // succeeded meanwhile is left alone.
        observer->m_pendingRetry.reset();
        if (!observer->m_observer)
            observer->attemptStart();
    });
}

void WindowObserver::handle(WindowNotification notification, platform::WindowId window)
{
    // A newly created window gets its destroy registration at once, so its closing is reported.
    if (m_strategy == SweepStrategy::efficient && notification == WindowNotification::windowCreated &&
        m_observer)
        platform::platform().windowEvents().add(*m_observer, WindowNotification::elementDestroyed, window);
    Log::debug(
        [&] { return QStringLiteral("pid %1: window event %2").arg(m_pid).arg(rawValue(notification)); });
    // Every notification reaches the listener, destroy events included.
    if (onWindowsChanged)
        onWindowsChanged();
}

} // namespace quillon
