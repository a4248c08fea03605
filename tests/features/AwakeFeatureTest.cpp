/*
 * Tests AwakeFeature, which holds a power assertion while a keep-awake session runs. AwakeRig
 * plays the delegate's part. After each settings write it drains the fake queue, activates or
 * deactivates the feature to match the enabled switch, applies the triggers again and drains once
 * more. It repeats while the switch and the feature disagree, because the feature can turn the
 * switch off itself: on a timed end, a low battery or a refused assertion. The tests cover the
 * deadline from the duration, retiming, time asleep, battery ends, app, display and drive
 * triggers, refusals, and swapping the assertion for display sleep.
 */
#include "features/awake/AwakeFeature.h"
#include "fakes/FakePlatform.h"
#include "notch/BatteryMonitor.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using Kind = SleepAssertion::Kind;

/// The feature with the delegate's part played by hand: every settings
/// write is followed by a reconcile, as the settings observer does.
struct AwakeRig {
    AwakeRig()
    {
        // Records each (active, minutes) pair the feature reports. ADurationChange… checks the
        // latest is (true, 60) after a retime.
        feature.onSessionChange = [this](bool active, int minutes) { changes.emplace_back(active, minutes); };
    }
    void reconcile()
    {
        // Runs queued work first, so the decision below sees any switch the feature turned off
        // from the queue.
        fake.queue.drain();
        if (settings.isAwakeEnabled())
            feature.activate();
        else
            feature.deactivate();
        // Called on both paths, so the trigger state is applied whether the switch is on or off.
        feature.applyTriggers();
        fake.queue.drain();
        // Repeats only while the switch and the feature differ. Each pass is needed when the
        // feature, while starting or ending, writes the switch back, as after a refused assertion.
        if (settings.isAwakeEnabled() != feature.isActive())
            reconcile();
    }
    void set(const QString& key, const platform::PlistValue& value)
    {
        // Writes straight to the defaults, then reconciles, standing in for the settings observer.
        settings.defaults().set(key, value);
        reconcile();
    }
    bool noticed(const QString& body) const
    {
        // Matches only posts with the "awake-ended" identifier and exactly this body.
        return std::any_of(fake.notifications.posts.begin(), fake.notifications.posts.end(),
                           [&](const auto& p) { return p.identifier == "awake-ended" && p.body == body; });
    }
    platform::RunningApp app(int32_t pid, const QString& id, const QString& name)
    {
        platform::RunningApp a;
        a.pid = pid;
        a.appId = id;
        a.name = name;
        a.regular = true;
        return a;
    }
    void launch(const platform::RunningApp& a)
    {
        fake.workspaceImpl.apps.push_back(a);
        fake.workspaceImpl.send(platform::AppNotice::launched, a);
        reconcile();
    }
    void quit(int32_t pid)
    {
        auto& apps = fake.workspaceImpl.apps;
        // The pid must be in `apps`.
        const auto it = std::find_if(apps.begin(), apps.end(), [&](const auto& a) { return a.pid == pid; });
        // Copied before erase, because the notice below still needs the app's details after the
        // entry is gone.
        const auto gone = *it;
        apps.erase(it);
        fake.workspaceImpl.send(platform::AppNotice::terminated, gone);
        reconcile();
    }

    fakes::FakePlatform fake;
    Settings settings{fake.defaults, QStringLiteral("app.quillon.Quillon")};
    BatteryMonitor battery;
    // Declared after `fake`, `settings` and `battery`, which it takes at construction and which
    // are therefore built first.
    AwakeFeature feature{settings, battery};
    std::vector<std::pair<bool, int>> changes;
};

TEST(AwakeFeature, TheDurationGivesTheDeadline)
{
    struct Row {
        qint64 minutes;
        std::optional<qint64> secondsToEnd;
    };
    // A duration of -5 or 0 gives no deadline. 30 minutes gives 1800 s, and 60,000 minutes gives
    // 3,600,000 s, computed in qint64 to match secondsToEnd.
    const Row table[] = {{-5, std::nullopt}, {0, std::nullopt}, {30, 30 * 60}, {60'000, qint64(60'000) * 60}};
    for (const Row& row : table) {
        SCOPED_TRACE(row.minutes);
        AwakeRig rig;
        rig.settings.defaults().set(SettingsKeys::awakeDurationMinutes, row.minutes);
        rig.set(SettingsKeys::awakeIsEnabled, true);
        ASSERT_TRUE(rig.feature.isActive());
        const QDateTime started = rig.fake.queue.now();
        EXPECT_EQ(rig.feature.endsAt().has_value(), row.secondsToEnd.has_value());
        if (row.secondsToEnd) {
            EXPECT_EQ(started.secsTo(*rig.feature.endsAt()), *row.secondsToEnd);
            // Advances to one second before the end, then reconciles, to show the session is still
            // running right up to its deadline.
            rig.fake.queue.advance(double(*row.secondsToEnd) - 1);
            rig.reconcile();
            EXPECT_TRUE(rig.feature.isActive()) << "a long session does not end early";
        }
        // Whatever the duration, exactly one assertion is held, carrying this reason.
        EXPECT_EQ(rig.fake.powerAssertionsImpl.held.size(), 1u);
        EXPECT_EQ(rig.fake.powerAssertionsImpl.held[0].reason, "Quillon is keeping this computer awake");
    }
}

TEST(AwakeFeature, ADurationChangeRetimesOnlyASessionStartedFromTheSettings)
{
    AwakeRig rig;
    rig.settings.defaults().set(SettingsKeys::awakeDurationMinutes, qint64(30));
    rig.set(SettingsKeys::awakeIsEnabled, true);
    // Ten minutes into a 30-minute session the duration becomes 60. The end moves to now plus 3600
    // s, not start plus 3600 s.
    rig.fake.queue.advance(600);
    rig.set(SettingsKeys::awakeDurationMinutes, qint64(60));
    EXPECT_EQ(rig.fake.queue.now().secsTo(*rig.feature.endsAt()), 3600) << "the new length counts from now";
    EXPECT_EQ(rig.changes.back(), std::make_pair(true, 60));
    rig.set(SettingsKeys::awakeIsEnabled, false);

    // A quick toggle starts a session without the settings switch. Its lack of a time limit
    // survives a duration change, and a second toggle ends it.
    rig.feature.toggleQuick();
    rig.reconcile();
    ASSERT_TRUE(rig.feature.isActive());
    EXPECT_FALSE(rig.feature.endsAt()) << "a quick session has no time limit";
    rig.set(SettingsKeys::awakeDurationMinutes, qint64(5));
    EXPECT_FALSE(rig.feature.endsAt());
    rig.feature.toggleQuick();
    rig.reconcile();
    EXPECT_FALSE(rig.feature.isActive());
}

TEST(AwakeFeature, TimeAsleepCountsTowardsTheEnd)
{
    AwakeRig rig;
    rig.settings.defaults().set(SettingsKeys::awakeDurationMinutes, qint64(30));
    rig.set(SettingsKeys::awakeIsEnabled, true);
    const double uptime = rig.fake.queue.uptime();
    // Moves the wall clock two hours on while uptime stays put (asserted next). The 30-minute
    // session still ends, so its end is judged by the wall clock.
    rig.fake.queue.setNow(rig.fake.queue.now().addSecs(2 * 3600)); // asleep for two hours
    rig.reconcile();
    EXPECT_EQ(rig.fake.queue.uptime(), uptime);
    EXPECT_FALSE(rig.feature.isActive());
    EXPECT_FALSE(rig.settings.isAwakeEnabled());
    EXPECT_TRUE(rig.noticed("The timed session finished; the computer may sleep now."));
    EXPECT_TRUE(rig.fake.powerAssertionsImpl.held.empty());
}

TEST(AwakeFeature, LowBattery)
{
    struct Row {
        const char* name;
        std::vector<int> readings; // on battery; the first at the start
        bool ended;
        bool onBattery = true;
    };
    // Rows start above, below and across 10 %. Starting at 8 % keeps the session, falling to 10 %
    // from above ends it, and on mains power no reading ends anything.
    const Row table[] = {
        {"started at 8 % on battery is kept", {8, 7, 6}, false},
        {"11 % then 10 % ends", {11, 10}, true},
        {"started low, charged above 10 %, low again ends", {8, 12, 10}, true},
        {"on mains power nothing ends", {11, 5}, false, false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        AwakeRig rig;
        rig.settings.setAwakeEndOnLowBattery(true);
        // The first reading is in place before the session starts, so it is the starting level.
        rig.fake.powerSourcesImpl.set(row.onBattery, row.readings.front());
        rig.set(SettingsKeys::awakeIsEnabled, true);
        ASSERT_TRUE(rig.feature.isActive());
        for (size_t i = 1; i < row.readings.size(); ++i) {
            rig.fake.powerSourcesImpl.set(row.onBattery, row.readings[i]);
            // Fires the power-source observers for each later reading, then lets the rig reconcile
            // any end.
            rig.fake.powerSourcesImpl.change();
            rig.reconcile();
        }
        EXPECT_EQ(!rig.feature.isActive(), row.ended);
        if (row.ended) {
            EXPECT_TRUE(rig.noticed(QStringLiteral("Battery at %1% — the session was ended to save power.")
                                        .arg(row.readings.back())));
            // Every ending row ends on a 10 % reading, so the log line is the same for all of
            // them.
            EXPECT_TRUE(rig.fake.log.contains(QStringLiteral("Awake: ending session, battery at 10%")));
        }
    }
}

TEST(AwakeFeature, Triggers)
{
    struct Row {
        const char* name;
        std::function<void(AwakeRig&)> script;
        bool active;
        bool byTrigger;
        std::optional<QString> reason;
    };
    const Row table[] = {
        {"a manual session outlives a trigger app",
         [](AwakeRig& r) {
             // Sets the trigger list through the setter and reconciles by hand. The manual quick
             // session then outlives the trigger app's launch and quit, and is not marked as
             // started by a trigger.
             r.settings.setAwakeTriggerApps({"org.example.Player"});
             r.reconcile();
             r.feature.toggleQuick();
             r.reconcile();
             r.launch(r.app(10, "org.example.Player", "Player"));
             r.quit(10);
         },
         true, false, std::nullopt},
        {"a trigger app starts and ends a session",
         [](AwakeRig& r) {
             r.set(SettingsKeys::awakeTriggerApps, QStringList{"org.example.Player"});
             r.launch(r.app(10, "org.example.Player", "Player"));
             EXPECT_TRUE(r.feature.isActive());
             EXPECT_FALSE(r.feature.endsAt()) << "no time limit";
             r.quit(10);
         },
         false, false, std::nullopt},
        {"two trigger apps: the session lasts while either runs",
         [](AwakeRig& r) {
             r.set(SettingsKeys::awakeTriggerApps, QStringList{"org.example.Player", "org.example.Game"});
             r.launch(r.app(10, "org.example.Player", "Player"));
             // The second trigger app has an empty name. Once Player quits, Game alone keeps the
             // session, and the reason falls back to "an app is running".
             r.launch(r.app(11, "org.example.Game", ""));
             r.quit(10);
         },
         true, true, QStringLiteral("an app is running")},
        {"adding a running app starts a session at once",
         [](AwakeRig& r) {
             r.launch(r.app(10, "org.example.Player", "Player"));
             r.set(SettingsKeys::awakeTriggerApps, QStringList{"org.example.Player"});
         },
         true, true, QStringLiteral("Player is running")},
        {"a listed id that matches nothing running starts nothing",
         [](AwakeRig& r) { r.set(SettingsKeys::awakeTriggerApps, QStringList{"org.example.Nothing"}); },
         false, false, std::nullopt},
        {"an app comes before an external display",
         [](AwakeRig& r) {
             // This screen is not marked built-in, unlike the one in the next row, so it counts as
             // external. With both triggers on, the reason names the running app.
             r.fake.displaysImpl.setScreens({fakes::makeScreen(QRectF(0, 0, 1440, 900))});
             r.settings.setAwakeOnExternalDisplay(true);
             r.launch(r.app(10, "org.example.Player", "Player"));
             r.set(SettingsKeys::awakeTriggerApps, QStringList{"org.example.Player"});
         },
         true, true, QStringLiteral("Player is running")},
        {"an external display starts and ends a session",
         [](AwakeRig& r) {
             auto builtIn = fakes::makeScreen(QRectF(0, 0, 1440, 900));
             builtIn.builtIn = true;
             r.fake.displaysImpl.setScreens({builtIn});
             r.set(SettingsKeys::awakeOnExternalDisplay, true);
             EXPECT_FALSE(r.feature.isActive());
             r.fake.displaysImpl.setScreens({builtIn, fakes::makeScreen(QRectF(1440, 0, 1920, 1080))});
             r.reconcile();
             EXPECT_EQ(r.feature.activeTriggerReason(), QStringLiteral("an external display is connected"));
             EXPECT_TRUE(r.feature.startedByTrigger());
             r.fake.displaysImpl.setScreens({builtIn});
             r.reconcile();
         },
         false, false, std::nullopt},
        {"an external drive starts and ends a session",
         [](AwakeRig& r) {
             r.set(SettingsKeys::awakeOnDriveMounted, true);
             // The fields read as path, hidden flag and internal flag, matching the row for
             // hidden, internal and unknown volumes, where nullopt is the unknown case.
             r.fake.volumesImpl.mount({QStringLiteral("/media/backup"), false, false});
             r.reconcile();
             EXPECT_TRUE(r.feature.isActive());
             EXPECT_EQ(r.feature.activeTriggerReason(), QStringLiteral("an external drive is mounted"));
             r.fake.volumesImpl.unmount(QStringLiteral("/media/backup"));
             r.reconcile();
         },
         false, false, std::nullopt},
        {"hidden, internal and unknown volumes are no external drive",
         [](AwakeRig& r) {
             r.fake.volumesImpl.mount({QStringLiteral("/boot/efi"), true, false});
             r.fake.volumesImpl.mount({QStringLiteral("/"), false, true});
             r.fake.volumesImpl.mount({QStringLiteral("/mnt/what"), false, std::nullopt});
             r.set(SettingsKeys::awakeOnDriveMounted, true);
         },
         false, false, std::nullopt},
        {"a drive mounted before the trigger is switched on starts a session at once",
         [](AwakeRig& r) {
             r.fake.volumesImpl.mount({QStringLiteral("/media/stick"), false, false});
             r.set(SettingsKeys::awakeOnDriveMounted, true);
         },
         true, true, QStringLiteral("an external drive is mounted")},
        {"the drive trigger switched off stops following mounts",
         [](AwakeRig& r) {
             r.set(SettingsKeys::awakeOnDriveMounted, true);
             r.set(SettingsKeys::awakeOnDriveMounted, false);
             // Switching the drive trigger off also stops the volume watch, so a later mount
             // starts nothing.
             EXPECT_FALSE(r.fake.volumesImpl.watching());
             r.fake.volumesImpl.mount({QStringLiteral("/media/stick"), false, false});
             r.reconcile();
         },
         false, false, std::nullopt},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        AwakeRig rig;
        row.script(rig);
        EXPECT_EQ(rig.feature.isActive(), row.active);
        EXPECT_EQ(rig.feature.startedByTrigger(), row.byTrigger);
        // The reason is compared only for sessions started by a trigger.
        if (row.byTrigger) {
            EXPECT_EQ(rig.feature.activeTriggerReason(), row.reason);
        }
    }
}

TEST(AwakeFeature, ARefusedAssertionLeavesNoTraceForTheNextSession)
{
    AwakeRig rig;
    rig.settings.setAwakeTriggerApps({"org.example.Player"});
    rig.reconcile();
    // The next assertion request is refused, so the trigger app's launch cannot start a session.
    rig.fake.powerAssertionsImpl.failNext = 1;
    rig.launch(rig.app(10, "org.example.Player", "Player"));
    EXPECT_FALSE(rig.feature.isActive());
    EXPECT_FALSE(rig.settings.isAwakeEnabled()) << "the switch goes back off";
    EXPECT_TRUE(rig.fake.log.contains("Awake: power assertion unavailable; session not started"));
    rig.quit(10);

    // A later session from the settings starts normally. It is not marked as started by a trigger
    // and takes the 20-minute duration, 1200 s.
    rig.settings.defaults().set(SettingsKeys::awakeDurationMinutes, qint64(20));
    rig.set(SettingsKeys::awakeIsEnabled, true);
    ASSERT_TRUE(rig.feature.isActive());
    EXPECT_FALSE(rig.feature.startedByTrigger());
    ASSERT_TRUE(rig.feature.endsAt()) << "a session from the settings takes its duration";
    EXPECT_EQ(rig.fake.queue.now().secsTo(*rig.feature.endsAt()), 20 * 60);
}

TEST(AwakeFeature, ARefusalIsToldAndTheSwitchesShowWhatIsHeld)
{
    AwakeRig rig;
    QStringList notices;
    // Collects each notice so the exact texts can be compared.
    rig.feature.onNotice = [&](const QString& text) { notices << text; };
    rig.fake.powerAssertionsImpl.failNext = 1;
    rig.set(SettingsKeys::awakeIsEnabled, true);
    EXPECT_FALSE(rig.settings.isAwakeEnabled());
    EXPECT_EQ(notices, QStringList{"Keep Awake couldn't start: the system would not hold off sleep"});

    notices.clear();
    rig.set(SettingsKeys::awakeIsEnabled, true);
    ASSERT_TRUE(rig.feature.isActive());
    rig.fake.powerAssertionsImpl.failNext = 1;
    // With a session running, the swap to an assertion that allows display sleep is refused. One
    // notice is posted, the switch flips back, and the session keeps its old keepDisplayOn
    // assertion.
    rig.set(SettingsKeys::awakeAllowDisplaySleep, true);
    EXPECT_EQ(notices, QStringList{"Keep Awake can't let the display sleep here; it stays on"});
    EXPECT_FALSE(rig.settings.awakeAllowDisplaySleep()) << "the switch shows the display kept on";
    EXPECT_TRUE(rig.feature.isActive());
    const auto& events = rig.fake.powerAssertionsImpl.events;
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(events.back().created) << "the old assertion is still held";
    EXPECT_EQ(events.back().kind, Kind::keepDisplayOn);
    EXPECT_EQ(notices.size(), 1);
}

TEST(AwakeFeature, TheDisplaySettingSwapsTheAssertionWithoutAGap)
{
    AwakeRig rig;
    rig.set(SettingsKeys::awakeIsEnabled, true);
    rig.set(SettingsKeys::awakeAllowDisplaySleep, true);
    const auto& events = rig.fake.powerAssertionsImpl.events;
    // Three events in order: keepDisplayOn created, allowDisplaySleep created, then the first
    // handle released. The new assertion exists before the old one goes, so there is no moment
    // without either.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_TRUE(events[0].created);
    EXPECT_EQ(events[0].kind, Kind::keepDisplayOn);
    EXPECT_TRUE(events[1].created);
    EXPECT_EQ(events[1].kind, Kind::allowDisplaySleep);
    EXPECT_FALSE(events[2].created);
    EXPECT_EQ(events[2].handle, events[0].handle);
    EXPECT_EQ(rig.fake.hapticsImpl.count, 1);
}

} // namespace
} // namespace quillon
