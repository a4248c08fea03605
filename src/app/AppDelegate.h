#pragma once

#include "app/FeatureRegistry.h"
#include "input/DragWatcher.h"
#include "input/FeatureChords.h"
#include "input/HotKeyWatcher.h"
#include "input/LeaderWatcher.h"
#include "input/ModifierWatcher.h"
#include "notch/BatteryMonitor.h"
#include "notch/NotchStage.h"
#include "notch/NoticeQueue.h"
#include "permissions/AccessibilityPermission.h"
#include "settings/Settings.h"
#include "support/AsideNotices.h"
#include "support/Updater.h"

#include <QStringList>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace quillon {

struct LaunchOptions;

class AutoQuitFeature;
class NotchBarView;
struct NotchContent;
class AwakeFeature;
class BreaksFeature;
class ClipboardFeature;
class ColorPickerFeature;
class FocusFeature;
class JumpFeature;
class NotchFeature;
class OCRFeature;
class SettingsWindowController;
class ShelfFeature;
class SnapFeature;
class SnippetsFeature;
class StatusMenuController;
class SweepEngine;
class SwipeFeature;

/// The one owner of every service and feature of the process. It starts
/// them up, switches the features on and off as the settings and the
/// Accessibility trust change (reconcile), and connects what they report.
///
/// The shared services are made at construction; everything else on first use.
class AppDelegate {
public:
    AppDelegate();
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    /// Start-up, once the event loop is about to run; `arguments` are the
    /// process's (for the diagnostic options).
    void applicationDidFinishLaunching(const QStringList& arguments);
    /// Another launch (or the desktop's launcher) asked this one to show itself.
    bool applicationShouldHandleReopen();
    void applicationWillTerminate();

    /// Brings logging, the leader watcher, the notch geometry and every
    /// feature in line with the settings and the trust.
    void reconcile();
    /// Some switched-on feature needs Accessibility.
    bool needsAccessibilityNow() const;

    Settings& settings() { return *m_settings; }
    AccessibilityPermission& permission() { return m_permission; }
    NotchStage& notchStage() { return m_notchStage; }
    LeaderWatcher& leaderKeys();
    FeatureChords& featureChords();
    ModifierWatcher& modifiers() { return m_modifiers; }
    BatteryMonitor& battery() { return m_battery; }
    DragWatcher& drags() { return m_drags; }
    HotKeyWatcher& hotKeys() { return m_hotKeys; }

    SweepEngine& sweep();
    SwipeFeature& swipe();
    AwakeFeature& awake();
    SnapFeature& snap();
    JumpFeature& jump();
    NotchFeature& notch();
    ShelfFeature& shelf();
    FocusFeature& focus();
    BreaksFeature& breaks();
    ClipboardFeature& clipboard();
    SnippetsFeature& snippets();
    OCRFeature& ocr();
    ColorPickerFeature& colorPicker();
    AutoQuitFeature& autoQuit();
    StatusMenuController& statusMenu();
    SettingsWindowController& settingsWindow();
    /// The feature of a pane, made on first use from its row; the pane
    /// must have a row (features()).
    Feature& feature(SettingsPane pane);
    /// The features with their panes, in the fixed order of the walk.
    const std::vector<FeatureEntry>& features();

    /// Whether the feature of this pane has been made yet.
    bool hasFeature(SettingsPane pane) const;

    /// Performs a feature chord (its keycap has been pulsed already).
    void runFeatureKey(FeatureChords::Key key);

    /// Seconds the recognised-text chip stays.
    static constexpr double ocrChipDuration = 4.5;
    /// Seconds the shelf chord's "drag a file" chip stays.
    static constexpr double shelfHintChipDuration = 1.2;
    /// Seconds a notice of something gone wrong stays at the notch.
    static constexpr double noticeDuration = 6.0;

    /// A handler that tells of a failure as a notice (after `lead`), for as
    /// long as the delegate lives.
    std::function<void(const QString&)> noticeHandler(const QString& lead = {});

private:
    void permissionChanged(bool granted);
    void connectStatusMenu();
    void connectFeatureCallbacks();
    void observeDisplays();
    void makeStatusItem();
    void openSettingsOnFirstRun();
    void actOnOptions(const LaunchOptions& options);
    void renderSettingsSnapshot(const LaunchOptions& options);
    void tellIfWayland();
    void pushLiveSettings();
    void snapChordHeld(bool windowSupported);
    /// Recognised text goes to the clipboard and, while it keeps a history,
    /// into it.
    void recognisedText(const QString& text);
    /// The shelf neither opens nor stays open under a break screen.
    void quietShelfDuringBreak(bool breakShown);
    void relaunchNeeded();
    // What the delegate shows at the notch; each does nothing while the
    // notch feature is off (the action behind it still happens).
    void chip(const NotchContent& content, double duration);
    /// Under the mounted hint row.
    void caption(const QString& text);
    /// The shelf chord found nothing to show: how to start.
    void shelfChordHint();
    /// Flashes the hint row's key.
    void pulse(const QString& key);
    NotchBarView* hintBar();
    void warnIfSpacesUnavailable();
    /// Tells the person of something gone wrong that they should act on: at
    /// the notch while it runs, else as a notification.
    void notice(const QString& text);
    /// Logs an entry of another account's that was set aside, and tells it
    /// with the others of its pass.
    void tellSetAside(const QString& text);
    NoticeQueue& notices();
    /// Takes group and other access away from what is already in Quillon's
    /// folders, in the background, and logs what changed.
    void narrowFileModes();
    /// A callback that does nothing once the delegate is gone (answering
    /// the result type's empty value).
    template <typename F> auto weakly(F&& fn)
    {
        return [weak = std::weak_ptr<AppDelegate*>(m_self), fn = std::forward<F>(fn)](auto&&... args) {
            using Result = decltype(fn(std::declval<AppDelegate&>(), args...));
            if (auto self = weak.lock())
                return fn(**self, args...);
            return Result();
        };
    }
    /// The same, answering `fallback` once the delegate is gone.
    template <typename R, typename F> auto weaklyOr(R fallback, F&& fn)
    {
        return
            [weak = std::weak_ptr<AppDelegate*>(m_self), fallback, fn = std::forward<F>(fn)](auto&&... args) {
                if (auto self = weak.lock())
                    return R(fn(**self, args...));
                return fallback;
            };
    }

    std::unique_ptr<Settings> m_settings;
    AccessibilityPermission m_permission;
    ModifierWatcher m_modifiers;
    BatteryMonitor m_battery;
    DragWatcher m_drags;
    HotKeyWatcher m_hotKeys;
    std::unique_ptr<LeaderWatcher> m_leaderKeys;
    std::unique_ptr<FeatureChords> m_featureChords;
    NotchStage m_notchStage;
    std::unique_ptr<NoticeQueue> m_notices;
    /// Notices met while the features start, told once they are up.
    std::optional<QStringList> m_noticesAtLaunch = QStringList();
    /// Entries of another account's set aside in this turn, told on the next.
    AsideNotices m_setAside;
    /// The features made so far, by their pane.
    std::map<SettingsPane::Case, std::unique_ptr<Feature>> m_made;
    std::unique_ptr<StatusMenuController> m_statusMenu;
    Updater m_updater;
    std::unique_ptr<SettingsWindowController> m_settingsWindow;
    std::vector<FeatureEntry> m_features;
    bool m_warnedSpacesUnavailable = false;
    FeatureRegistry m_registry;
    std::optional<int> m_displaysToken;
    std::shared_ptr<AppDelegate*> m_self;
};

} // namespace quillon
