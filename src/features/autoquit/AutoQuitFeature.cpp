/*
 * Runs one main-queue timer per backgrounded, qualifying app and quits that app when its timer
 * fires. activate registers a workspace handler and arms what is already in the background; from
 * then on, workspace notices arm, re-arm or cancel timers by pid, and applySettings prunes them
 * after a settings change. Every callback captures a weak pointer to a shared slot holding this,
 * which the destructor nulls, so a callback that arrives late does nothing.
 */
#include "features/autoquit/AutoQuitFeature.h"

#include "features/sweep/QuitPolicy.h"
#include "platform/Platform.h"
#include "settings/Settings.h"
#include "support/Log.h"

#include <unistd.h>

namespace quillon {

AutoQuitFeature::AutoQuitFeature(Settings& settings)
    : m_settings(settings)
    , m_workspace(platform::platform().workspace())
    , m_self(std::make_shared<AutoQuitFeature*>(this))
{
}

AutoQuitFeature::~AutoQuitFeature()
{
    // Handler and timers go first; the slot is then nulled so any callback already queued finds
    // null and returns.
    deactivate();
    *m_self = nullptr;
}

void AutoQuitFeature::activate()
{
    if (m_active)
        return;
    m_active = true;
    std::weak_ptr<AutoQuitFeature*> weak = m_self;
    // Deactivation re-arms with a fresh deadline, a launch arms only an app with no timer yet, and
    // activation or termination drops the app's timer.
    m_token = m_workspace.addHandler([weak](platform::AppNotice notice, const platform::RunningApp& app) {
        const auto self = weak.lock();
        if (!self || !*self)
            return;
        // An app that starts while we run is armed as it joins, as those
        // already running were at switch-on: a program that never takes the
        // focus (a clock, a monitor) never stops being the front app, and
        // would otherwise never be armed at all.
        if (notice == platform::AppNotice::deactivated)
            (*self)->arm(app);
        else if (notice == platform::AppNotice::launched && !(*self)->isArmed(app.pid))
            (*self)->arm(app);
        else if (notice == platform::AppNotice::activated || notice == platform::AppNotice::terminated)
            (*self)->cancel(app.pid);
    });
    // What is already in the background starts its idle time now.
    armBackgrounded();
}

void AutoQuitFeature::deactivate()
{
    if (!m_active)
        return;
    m_active = false;
    if (m_token)
        m_workspace.removeHandler(*m_token);
    m_token.reset();
    for (auto& [pid, timer] : m_timers)
        timer.cancel();
    m_timers.clear();
}

void AutoQuitFeature::applySettings()
{
    if (!m_active)
        return;
    // erase returns the next iterator, so the loop advances by hand only for entries it keeps. A
    // pid that has ended or stopped qualifying (say, taken off the list) loses its timer here.
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        const auto app = m_workspace.app(it->first);
        if (app && isWatched(*app)) {
            ++it;
            continue;
        }
        it->second.cancel();
        it = m_timers.erase(it);
    }
    armBackgrounded();
}

bool AutoQuitFeature::isWatched(const platform::RunningApp& app) const
{
    // Qualifies only as a regular app that is not this process, has an id, is not on the
    // system-critical list and passes the auto-quit list in its configured mode.
    return app.regular && app.pid != ::getpid() && !app.appId.isEmpty() &&
           !QuitPolicy::systemCriticalAppIds().contains(app.appId) &&
           QuitPolicy::passesList(QuitPolicy::autoQuitListMode(m_settings), m_settings.autoQuitApps(),
                                  app.appId);
}

void AutoQuitFeature::arm(const platform::RunningApp& app)
{
    // The front app is never armed; it gets its timer when it is deactivated.
    if (!isWatched(app) || app.active)
        return;
    // Replacing an old timer restarts the idle count, so each deactivation sets a new full
    // deadline.
    cancel(app.pid);
    std::weak_ptr<AutoQuitFeature*> weak = m_self;
    // A setting of 15 minutes gives a 900-second timer.
    const double seconds = double(m_settings.autoQuitMinutes()) * 60.0;
    m_timers[app.pid] = platform::platform().mainQueue().after(seconds, [weak, pid = app.pid] {
        if (const auto self = weak.lock(); self && *self)
            (*self)->fire(pid);
    });
}

void AutoQuitFeature::cancel(int32_t pid)
{
    const auto it = m_timers.find(pid);
    if (it == m_timers.end())
        return;
    it->second.cancel();
    m_timers.erase(it);
}

void AutoQuitFeature::armBackgrounded()
{
    for (const auto& app : m_workspace.runningApps()) {
        // A running timer keeps the deadline it was given.
        if (!isArmed(app.pid))
            arm(app);
    }
}

void AutoQuitFeature::fire(int32_t pid)
{
    // Erased first, so the pid reads as unarmed even when the checks below skip the quit.
    m_timers.erase(pid);
    const auto app = m_workspace.app(pid);
    // Checked again at fire time: the app may have ended, come to the front or stopped qualifying
    // since it was armed.
    if (!app || !isWatched(*app) || app->active)
        return;
    const QString id = app->appId.isEmpty() ? QStringLiteral("?") : app->appId;
    Log::info(
        QStringLiteral("AutoQuit: quitting %1 after %2m idle").arg(id).arg(m_settings.autoQuitMinutes()));
    m_workspace.quit(pid);
}

} // namespace quillon
