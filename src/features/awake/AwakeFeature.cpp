/*
 * Holds a sleep assertion for the length of a keep-awake session and ends sessions by writing the
 * enabled switch off, mostly through a posted main-queue task, so that the settings reconcile then
 * calls deactivate. activate both starts a session and, when one already runs, re-applies the
 * display kind, the battery watch and the timer. Timed sessions end at a wall-clock deadline; the
 * low-battery watch ends sessions, and trigger observers for apps, displays and volumes start or
 * end them, with m_triggerStarted and m_forceIndefinite shaping the next activate. Deferred
 * callbacks reach the object only through a weak pointer to a slot the destructor nulls.
 */
#include "features/awake/AwakeFeature.h"

#include "notch/BatteryMonitor.h"
#include "platform/Platform.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"
#include "support/Log.h"
#include "support/Notifier.h"

#include <algorithm>

namespace quillon {

namespace {
// One id shared by the timed-end and the low-battery notices.
const QString kEndedId = QStringLiteral("awake-ended");
const QString kEndedTitle = QStringLiteral("Keep-awake session ended");
constexpr double kNoticeLifetime = 30;
} // namespace

AwakeFeature::AwakeFeature(Settings& settings, BatteryMonitor& battery)
    : m_settings(settings)
    , m_battery(battery)
    , m_self(std::make_shared<AwakeFeature*>(this))
{
}

AwakeFeature::~AwakeFeature()
{
    // Released quietly: whoever listened may be gone already.
    onSessionChange = nullptr;
    // deactivate runs with onSessionChange already cleared, so no listener hears this end; trigger
    // observers are removed separately because deactivate leaves them in place.
    deactivate();
    removeTriggerObservers();
    *m_self = nullptr;
}

QString AwakeFeature::assertionReason()
{
    return QStringLiteral("Quillon is keeping this computer awake");
}

int AwakeFeature::requestedMinutes() const
{
    // A quick or trigger start forces 0, meaning no expiry, whatever duration is stored.
    if (m_forceIndefinite)
        return 0;
    // 64-bit settings, clamped to what a session can hold; 0 or less = no limit.
    const qint64 minutes = m_settings.defaults().integerForKey(SettingsKeys::awakeDurationMinutes);
    // For example, -5 gives 0 (no limit), 90 stays 90, and a huge stored value caps at 1000000000,
    // which fits an int and keeps minutes times 60 within qint64 in scheduleExpiry.
    return int(std::clamp<qint64>(minutes, 0, 1000000000));
}

SleepAssertion::Kind AwakeFeature::requestedKind() const
{
    return m_settings.awakeAllowDisplaySleep() ? SleepAssertion::Kind::allowDisplaySleep
                                               : SleepAssertion::Kind::keepDisplayOn;
}

void AwakeFeature::writeEnabledLater(bool on)
{
    std::weak_ptr<AwakeFeature*> weak = m_self;
    // Deferred to the main queue, so the switch changes after the current call has returned rather
    // than from inside it.
    platform::platform().mainQueue().post([weak, on] {
        if (const auto self = weak.lock(); self && *self)
            (*self)->m_settings.setAwakeEnabled(on);
    });
}

void AwakeFeature::tell(const QString& notice)
{
    if (onNotice)
        onNotice(notice);
}

void AwakeFeature::displaySettingRefused()
{
    // The kind actually held decides both the message and the value written back, so the setting
    // ends up matching the held kind.
    const bool allowsSleep = m_assertion.kind() == SleepAssertion::Kind::allowDisplaySleep;
    tell(allowsSleep
             ? QStringLiteral("Keep Awake can't keep the display on here; the display may still sleep")
             : QStringLiteral("Keep Awake can't let the display sleep here; it stays on"));
    std::weak_ptr<AwakeFeature*> weak = m_self;
    platform::platform().mainQueue().post([weak, allowsSleep] {
        if (const auto self = weak.lock(); self && *self)
            (*self)->m_settings.setAwakeAllowDisplaySleep(allowsSleep);
    });
}

void AwakeFeature::activate()
{
    // Already running: a settings change re-applies the display kind and the battery watch, and
    // re-times only when the minutes differ, so an unchanged duration keeps its deadline.
    if (m_active) {
        if (!m_assertion.acquire(requestedKind(), assertionReason()))
            displaySettingRefused();
        applyBatteryWatch();
        const int minutes = requestedMinutes();
        if (minutes == m_sessionMinutes)
            return;
        scheduleExpiry(minutes);
        if (onSessionChange)
            onSessionChange(true, minutes);
        return;
    }
    const int minutes = requestedMinutes();
    // On failure m_active stays false, and the switch is turned back off through a deferred write.
    if (!m_assertion.acquire(requestedKind(), assertionReason())) {
        Log::error(QStringLiteral("Awake: power assertion unavailable; session not started"));
        tell(QStringLiteral("Keep Awake couldn't start: the system would not hold off sleep"));
        // The session never ran: what would have shaped it must not carry
        // over to the next one started from the settings.
        m_triggerStarted = false;
        m_forceIndefinite = false;
        writeEnabledLater(false);
        return;
    }
    m_active = true;
    const auto state = m_battery.currentState();
    // Starting on battery below 11% would end the session at once; the override lets it run until
    // the level rises above 10%, when handleBattery clears it.
    m_batteryOverride =
        m_settings.awakeEndOnLowBattery() && state && state->isOnBattery && state->percent < 11;
    applyBatteryWatch();
    scheduleExpiry(minutes);
    platform::platform().haptics().perform();
    if (onSessionChange)
        onSessionChange(true, minutes);
    Log::debug([&] {
        return QStringLiteral("Awake session started (%1)")
            .arg(minutes == 0 ? QStringLiteral("indefinite") : QStringLiteral("%1m").arg(minutes));
    });
}

void AwakeFeature::deactivate()
{
    if (!m_active)
        return;
    m_active = false;
    // Clears both start flags, so the next session is shaped by the settings alone.
    m_triggerStarted = false;
    m_forceIndefinite = false;
    if (m_expiry)
        m_expiry->cancel();
    m_expiry.reset();
    m_endsAt.reset();
    m_battery.remove(this);
    m_assertion.release();
    platform::platform().haptics().perform();
    if (onSessionChange)
        onSessionChange(false, 0);
    Log::debug("Awake session ended");
}

void AwakeFeature::toggleQuick()
{
    if (m_settings.isAwakeEnabled()) {
        m_settings.setAwakeEnabled(false);
        return;
    }
    // Set before the write, so the activate that the write leads to sees it and runs with no
    // limit.
    m_forceIndefinite = true;
    m_settings.setAwakeEnabled(true);
}

void AwakeFeature::scheduleExpiry(int minutes)
{
    if (m_expiry)
        m_expiry->cancel();
    m_expiry.reset();
    m_sessionMinutes = minutes;
    // Zero means no limit: no timer and no end time.
    if (minutes < 1) {
        m_endsAt.reset();
        return;
    }
    // On the wall clock, so that time asleep counts.
    const QDateTime deadline = platform::platform().clock().now().addSecs(qint64(minutes) * 60);
    m_endsAt = deadline;
    std::weak_ptr<AwakeFeature*> weak = m_self;
    // Scheduled at an absolute wall-clock time, unlike the relative delay the auto-quit timers
    // use.
    m_expiry = platform::platform().mainQueue().at(deadline, [weak] {
        const auto self = weak.lock();
        if (!self || !*self)
            return;
        Notifier::postTransient(kEndedId, kEndedTitle,
                                QStringLiteral("The timed session finished; the computer may sleep now."),
                                kNoticeLifetime);
        (*self)->m_settings.setAwakeEnabled(false);
    });
}

void AwakeFeature::applyBatteryWatch()
{
    if (!m_settings.awakeEndOnLowBattery()) {
        // With the option off, the watch is dropped and no battery end applies.
        m_battery.remove(this);
        return;
    }
    std::weak_ptr<AwakeFeature*> weak = m_self;
    m_battery.add(this, [weak](BatteryMonitor::State state) {
        if (const auto self = weak.lock(); self && *self)
            (*self)->handleBattery(state.isOnBattery, state.percent);
    });
    // A new handler is not told the present state: read it here.
    if (const auto state = m_battery.currentState())
        handleBattery(state->isOnBattery, state->percent);
}

void AwakeFeature::handleBattery(bool onBattery, int percent)
{
    // Above 10% the override lapses: a session started at 8% under the override runs on, is freed
    // at 12% while charging, and then ends if the level falls back to 10% on battery.
    if (percent > 10)
        m_batteryOverride = false;
    // Ends only with the option on, no override, running on battery at 10% or below, and a session
    // active.
    if (!m_settings.awakeEndOnLowBattery() || m_batteryOverride || !onBattery || percent >= 11 || !m_active)
        return;
    Log::info(QStringLiteral("Awake: ending session, battery at %1%").arg(percent));
    Notifier::postTransient(
        kEndedId, kEndedTitle,
        QStringLiteral("Battery at %1% — the session was ended to save power.").arg(percent),
        kNoticeLifetime);
    writeEnabledLater(false);
}

std::optional<QString> AwakeFeature::activeTriggerReason() const
{
    // Tests apps, then external display, then external drive, and returns the text of the first
    // that holds.
    const QSet<QString> apps = m_settings.awakeTriggerApps();
    if (!apps.isEmpty()) {
        for (const auto& app : platform::platform().workspace().runningApps()) {
            if (!app.appId.isEmpty() && apps.contains(app.appId))
                return (app.name.isEmpty() ? QStringLiteral("an app") : app.name) +
                       QStringLiteral(" is running");
        }
    }
    if (m_settings.awakeOnExternalDisplay()) {
        const auto screens = platform::platform().displays().screens();
        if (std::any_of(screens.begin(), screens.end(), [](const auto& screen) { return !screen.builtIn; }))
            return QStringLiteral("an external display is connected");
    }
    if (m_settings.awakeOnDriveMounted()) {
        // A volume that may belong to the computer (internal not known) is
        // not taken for an external drive.
        const auto volumes = platform::platform().volumes().mounted();
        if (std::any_of(volumes.begin(), volumes.end(),
                        [](const auto& volume) { return !volume.hidden && volume.internal == false; }))
            return QStringLiteral("an external drive is mounted");
    }
    return std::nullopt;
}

void AwakeFeature::startTriggerSession()
{
    // A session already running, manual or timed, is left alone and not marked as trigger-started,
    // so triggers never end it.
    if (m_settings.isAwakeEnabled())
        return;
    m_triggerStarted = true;
    m_forceIndefinite = true;
    m_settings.setAwakeEnabled(true);
}

void AwakeFeature::endTriggerSessionIfReasonGone()
{
    // Ends only a session a trigger started, and only once no trigger at all still holds.
    if (!m_triggerStarted || !m_settings.isAwakeEnabled() || activeTriggerReason())
        return;
    m_triggerStarted = false;
    writeEnabledLater(false);
}

void AwakeFeature::applyTriggers()
{
    const bool display = m_settings.awakeOnExternalDisplay();
    const bool drive = m_settings.awakeOnDriveMounted();
    const QSet<QString> apps = m_settings.awakeTriggerApps();
    // changed counts any difference, newlyOn only additions: adding an app to the list can start a
    // session, removing one cannot.
    const bool changed =
        apps != m_lastTriggerApps || display != m_lastDisplayTrigger || drive != m_lastDriveTrigger;
    const bool newlyOn = !(apps - m_lastTriggerApps).isEmpty() || (display && !m_lastDisplayTrigger) ||
                         (drive && !m_lastDriveTrigger);
    // Stored first: the session started below reconciles, which calls here again.
    m_lastTriggerApps = apps;
    m_lastDisplayTrigger = display;
    m_lastDriveTrigger = drive;
    if (changed)
        installTriggerObservers();
    // Only a newly added trigger starts a session here, so a later call does not restart a session
    // switched off by hand while a trigger still holds.
    if (newlyOn && !m_settings.isAwakeEnabled() && activeTriggerReason())
        startTriggerSession();
    endTriggerSessionIfReasonGone();
}

void AwakeFeature::removeTriggerObservers()
{
    if (m_workspaceToken)
        platform::platform().workspace().removeHandler(*m_workspaceToken);
    m_workspaceToken.reset();
    if (m_screenToken)
        platform::platform().displays().removeChangeHandler(*m_screenToken);
    m_screenToken.reset();
    if (m_volumeToken)
        platform::platform().volumes().removeChangeHandler(*m_volumeToken);
    m_volumeToken.reset();
}

void AwakeFeature::installTriggerObservers()
{
    // Removed first, so each call leaves at most one handler for each source.
    removeTriggerObservers();
    std::weak_ptr<AwakeFeature*> weak = m_self;
    if (!m_lastTriggerApps.isEmpty()) {
        m_workspaceToken = platform::platform().workspace().addHandler(
            [weak](platform::AppNotice notice, const platform::RunningApp& app) {
                const auto self = weak.lock();
                if (!self || !*self || app.appId.isEmpty())
                    return;
                AwakeFeature& feature = **self;
                // Reads the live setting, not the stored copy, so a list change takes effect even
                // before the next applyTriggers.
                if (!feature.m_settings.awakeTriggerApps().contains(app.appId))
                    return;
                // A listed app's launch starts a session even when another trigger already holds;
                // its end stops the session only if nothing else holds.
                if (notice == platform::AppNotice::launched)
                    feature.startTriggerSession();
                else if (notice == platform::AppNotice::terminated)
                    feature.endTriggerSessionIfReasonGone();
            });
    }
    const auto follow = [weak] {
        const auto self = weak.lock();
        if (self && *self)
            (*self)->followTriggerChange();
    };
    // Display and volume changes share follow, which re-checks every trigger, not only the one
    // that changed.
    if (m_lastDisplayTrigger)
        m_screenToken = platform::platform().displays().addChangeHandler(follow);
    if (m_lastDriveTrigger)
        m_volumeToken = platform::platform().volumes().addChangeHandler(follow);
}

void AwakeFeature::followTriggerChange()
{
    // Any trigger that holds starts a session when the switch is off; startTriggerSession ignores
    // the call while one runs.
    if (activeTriggerReason())
        startTriggerSession();
    else
        endTriggerSessionIfReasonGone();
}

} // namespace quillon
