#include "app/AppDelegate.h"

#include "app/FeatureTable.h"
#include "app/LaunchOptions.h"
#include "features/autoquit/AutoQuitFeature.h"
#include "features/awake/AwakeFeature.h"
#include "features/breaks/BreaksFeature.h"
#include "features/clipboard/ClipboardFeature.h"
#include "features/colorpicker/ColorPickerFeature.h"
#include "features/focus/FocusFeature.h"
#include "features/jump/JumpFeature.h"
#include "features/ocr/OCRFeature.h"
#include "features/snap/SnapFeature.h"
#include "features/snippets/SnippetsFeature.h"
#include "features/sweep/SweepEngine.h"
#include "features/swipe/SwipeFeature.h"
#include "notch/NotchFeature.h"
#include "notch/NotchGeometry.h"
#include "notch/NotchStates.h"
#include "permissions/ScreenRecordingPermission.h"
#include "platform/Platform.h"
#include "platform/Tasks.h"
#include "shelf/ScreenshotThumbnail.h"
#include "shelf/ShelfFeature.h"
#include "shelf/ShelfStore.h"
#include "support/AppFiles.h"
#include "support/CrashReporter.h"
#include "support/FileLog.h"
#include "support/Log.h"
#include "support/MachineInfo.h"
#include "support/Notifier.h"
#include "support/OwnFile.h"
#include "support/SessionHeader.h"
#include "ui/SettingsWindowController.h"
#include "ui/StatusItemIcon.h"
#include "ui/StatusMenuController.h"
#include "windows/WindowSpaces.h"

#include <limits>

namespace quillon {

namespace {

QString suiteName()
{
    const QString id = platform::platform().buildInfo().appId;
    return id.isEmpty() ? QStringLiteral("Quillon") : id;
}

template <typename T, typename... Args> T& lazily(std::unique_ptr<T>& slot, Args&&... args)
{
    if (!slot)
        slot = std::make_unique<T>(std::forward<Args>(args)...);
    return *slot;
}

} // namespace

AppDelegate::AppDelegate()
    : m_settings(std::make_unique<Settings>(platform::platform().userDefaults(), suiteName()))
    , m_self(std::make_shared<AppDelegate*>(this))
{
}

AppDelegate::~AppDelegate()
{
    OwnFile::setTeller(nullptr);
    if (m_displaysToken)
        platform::platform().displays().removeChangeHandler(*m_displaysToken);
    // The window and the menu hold on to the features: they go first. The
    // features then go in the reverse of the walk, before the services they
    // were made with.
    m_settingsWindow.reset();
    m_statusMenu.reset();
    m_features.clear();
    const auto& rows = featureRows();
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        m_made.erase(row->pane);
}

// Lazy parts: each is made on first use, with the services it needs.

LeaderWatcher& AppDelegate::leaderKeys()
{
    return lazily(m_leaderKeys, m_modifiers);
}
FeatureChords& AppDelegate::featureChords()
{
    return lazily(m_featureChords, *m_settings, leaderKeys());
}
Feature& AppDelegate::feature(SettingsPane pane)
{
    auto& slot = m_made[pane];
    if (!slot) {
        const FeatureRow* row = featureRow(pane);
        Q_ASSERT(row);
        slot = row->make(*this);
    }
    return *slot;
}

// Each feature's own type, for the wiring that reaches it.
SweepEngine& AppDelegate::sweep()
{
    return static_cast<SweepEngine&>(feature(SettingsPane::sweep));
}
SwipeFeature& AppDelegate::swipe()
{
    return static_cast<SwipeFeature&>(feature(SettingsPane::swipe));
}
AwakeFeature& AppDelegate::awake()
{
    return static_cast<AwakeFeature&>(feature(SettingsPane::awake));
}
SnapFeature& AppDelegate::snap()
{
    return static_cast<SnapFeature&>(feature(SettingsPane::snap));
}
JumpFeature& AppDelegate::jump()
{
    return static_cast<JumpFeature&>(feature(SettingsPane::jump));
}
NotchFeature& AppDelegate::notch()
{
    return static_cast<NotchFeature&>(feature(SettingsPane::notch));
}
ShelfFeature& AppDelegate::shelf()
{
    return static_cast<ShelfFeature&>(feature(SettingsPane::shelf));
}
FocusFeature& AppDelegate::focus()
{
    return static_cast<FocusFeature&>(feature(SettingsPane::focus));
}
BreaksFeature& AppDelegate::breaks()
{
    return static_cast<BreaksFeature&>(feature(SettingsPane::breaks));
}
ClipboardFeature& AppDelegate::clipboard()
{
    return static_cast<ClipboardFeature&>(feature(SettingsPane::clipboard));
}
SnippetsFeature& AppDelegate::snippets()
{
    return static_cast<SnippetsFeature&>(feature(SettingsPane::snippets));
}
OCRFeature& AppDelegate::ocr()
{
    return static_cast<OCRFeature&>(feature(SettingsPane::ocr));
}
ColorPickerFeature& AppDelegate::colorPicker()
{
    return static_cast<ColorPickerFeature&>(feature(SettingsPane::colorPicker));
}
AutoQuitFeature& AppDelegate::autoQuit()
{
    return static_cast<AutoQuitFeature&>(feature(SettingsPane::autoQuit));
}
StatusMenuController& AppDelegate::statusMenu()
{
    return lazily(m_statusMenu);
}

SettingsWindowController& AppDelegate::settingsWindow()
{
    if (!m_settingsWindow) {
        auto featurePage = [](SettingsModel& model, SettingsPane pane) -> PaneView* {
            const FeatureRow* row = featureRow(pane);
            return row ? row->paneView(model) : nullptr;
        };
        auto tourDemo = [](SettingsPane pane) -> std::optional<TourDemos::Demo> {
            const FeatureRow* row = featureRow(pane);
            return row ? row->tourDemo : std::nullopt;
        };
        // Reading the features in this order makes those not made yet.
        AppFeatures bundle{*m_settings, m_permission, snap(),  jump(),   focus(), snippets(),  clipboard(),
                           shelf(),     notch(),      awake(), breaks(), ocr(),   featurePage, tourDemo};
        m_settingsWindow = std::make_unique<SettingsWindowController>(bundle);
    }
    return *m_settingsWindow;
}

const std::vector<FeatureEntry>& AppDelegate::features()
{
    if (m_features.empty()) {
        for (const FeatureRow& row : featureRows())
            m_features.push_back({row.pane, &feature(row.pane)});
    }
    return m_features;
}

bool AppDelegate::hasFeature(SettingsPane pane) const
{
    const auto made = m_made.find(pane);
    return made != m_made.end() && made->second;
}

bool AppDelegate::needsAccessibilityNow() const
{
    return FeatureFacts::needsAccessibilityNow(*m_settings);
}

// Start-up. The order matters: the features exist before the first
// reconcile switches them, the status item before reconcile draws its icon,
// and the options act on a fully started application.
void AppDelegate::applicationDidFinishLaunching(const QStringList& arguments)
{
    const LaunchOptions options = LaunchOptions::parse(arguments);
    // Taken first, so the snapshot's panes show the grants a launched
    // application sees.
    ScreenRecordingPermission::snapshotAtLaunch();
    if (options.settingsPNG) {
        renderSettingsSnapshot(options);
        return;
    }
    // The tray icon first, before the log's start too: the tray host docks
    // it while the rest starts. Its menu and clicks are wired below, before
    // the loop can deliver one.
    makeStatusItem();
    // Here rather than in main(): a second launch, which only hands over to
    // the running Quillon, or a snapshot run must not touch its log.
    FileLog::removeLeftovers();
    Log::isDebugEnabled = m_settings->diagnosticsLogging();
    CrashReporter::install();
    Log::session([] { return SessionHeader::atLaunch(); });
    Log::endStartUp();
    tellIfWayland();
    for (const AppFiles::Refusal& refusal : AppFiles::refusals()) {
        Log::error(refusal.notice);
        notice(refusal.notice);
    }
    // Another account's file found in the user's folders, by any thread
    // (the log is written from any): told as a refused folder is, each in
    // the log, and those found in one pass as one notice per folder.
    OwnFile::setTeller(
        [tell = weakly([](AppDelegate& self, const QString& text) { self.tellSetAside(text); })](
            const QString& text) { platform::platform().mainQueue().post([tell, text] { tell(text); }); });
    m_permission.onChange = weakly([](AppDelegate& self, bool granted) { self.permissionChanged(granted); });
    featureChords().registerAction(
        weakly([](AppDelegate& self, FeatureChords::Key key) { self.runFeatureKey(key); }));
    m_settings->addObserver(weakly([](AppDelegate& self) { self.reconcile(); }));
    connectStatusMenu();
    connectFeatureCallbacks();
    m_permission.startMonitoring();
    if (needsAccessibilityNow())
        m_permission.requestAccess();
    observeDisplays();
    settingsWindow();
    reconcile();
    // After the first reconcile, so that a settings folder found unusable at
    // start is told at the notch, as is a stored file a feature found
    // unreadable while the notch was not up yet.
    platform::platform().userDefaults().setSaveFailureHandler(noticeHandler());
    for (const QString& text : std::exchange(m_noticesAtLaunch, std::nullopt).value_or(QStringList()))
        notice(text);
    narrowFileModes();
    actOnOptions(options);
    // Building the window takes longer than all of the above: it waits for
    // the loop's next turn, so the icon and the features are up before it.
    platform::platform().mainQueue().post(weakly([](AppDelegate& self) { self.openSettingsOnFirstRun(); }));
}

bool AppDelegate::applicationShouldHandleReopen()
{
    settingsWindow().show();
    return true;
}

void AppDelegate::narrowFileModes()
{
    platform::platform().tasks().runWithResult<int>(
        // The shelf's folder may hold files the user put there: those keep
        // their modes.
        [folders = AppFiles::folders(),
         shelf = AppFiles::SharedFolder{ShelfFeature::folder(), &ShelfStore::isOwnEntry}] {
            return AppFiles::narrowModes(folders, {shelf});
        },
        [](int changed) {
            Log::debug([&] { return QStringLiteral("File modes checked: %1 narrowed").arg(changed); });
            if (changed > 0)
                Log::info(QStringLiteral("Made %1 entries in Quillon's folders readable by this account only")
                              .arg(changed));
        });
}

void AppDelegate::tellSetAside(const QString& text)
{
    Log::error(text);
    const bool first = m_setAside.isEmpty();
    m_setAside.add(text);
    // Those set aside in the same pass were posted before this: they are
    // all in by the next turn.
    if (first)
        platform::platform().mainQueue().post(weakly([](AppDelegate& self) {
            for (const QString& notice : self.m_setAside.take())
                self.notice(notice);
        }));
}

void AppDelegate::notice(const QString& text)
{
    if (m_noticesAtLaunch) {
        m_noticesAtLaunch->append(text);
        return;
    }
    // Said again while it still waits or shows, it is not taken twice.
    if (notices().holds(text))
        return;
    const bool atTheNotch = notch().isActive() && m_notchStage.arbiter().takeovers.empty();
    Log::debug([&] {
        return (atTheNotch ? QStringLiteral("Notice at the notch: ") : QStringLiteral("Notice: ")) + text;
    });
    notices().notice(text);
}

NoticeQueue& AppDelegate::notices()
{
    if (m_notices)
        return *m_notices;
    NoticeQueue::Route route;
    route.notchActive = weaklyOr(false, [](AppDelegate& self) { return self.notch().isActive(); });
    route.notchTakenOver =
        weaklyOr(false, [](AppDelegate& self) { return !self.m_notchStage.arbiter().takeovers.empty(); });
    route.notchBusy =
        weaklyOr(false, [](AppDelegate& self) { return self.notch().controller().chipSlotBusy(); });
    route.showAtNotch = weaklyOr(
        false, [](AppDelegate& self, const QString& text, double seconds, std::function<void()> cut) {
            if (!self.notch().isActive())
                return false;
            const auto hud = NotchGeometry::hudScreen();
            const double limit = hud ? NotchStates::noticeCaptionLimit(hud->screen.frame, hud->notch)
                                     : std::numeric_limits<double>::infinity();
            return self.notch().controller().showChip(NotchStates::noticeChip(text, limit), seconds, true,
                                                      std::move(cut));
        });
    route.postToDesktop = [](const QString& text, std::function<void(bool)> taken) {
        Notifier::post(QStringLiteral("notice: ") + text, QStringLiteral("Quillon"), text, std::move(taken));
    };
    m_notices = std::make_unique<NoticeQueue>(std::move(route), noticeDuration);
    notch().controller().onChipSlotFree = weakly([](AppDelegate& self) {
        if (self.m_notices)
            self.m_notices->notchFreed();
    });
    // On a later turn: the takeover's owner is still tidying up when it lets go.
    m_notchStage.onFreed = weakly([](AppDelegate& self) {
        platform::platform().mainQueue().post(self.weakly([](AppDelegate& me) {
            if (me.m_notices)
                me.m_notices->notchFreed();
        }));
    });
    return *m_notices;
}

std::function<void(const QString&)> AppDelegate::noticeHandler(const QString& lead)
{
    return weakly([lead](AppDelegate& self, const QString& text) { self.notice(lead + text); });
}

void AppDelegate::applicationWillTerminate()
{
    Log::debug("Quillon quitting normally");
    // Gives the screenshot thumbnail back, but only a holding of this run's.
    if (ScreenshotThumbnail::claimedHere())
        ScreenshotThumbnail::restore();
}

// Global keys and other programs' windows are out of reach under Wayland;
// the tray menu and the settings still work, so Quillon says so once and
// keeps running.
void AppDelegate::tellIfWayland()
{
    if (qEnvironmentVariable("XDG_SESSION_TYPE") != QLatin1String("wayland") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    const QString text = QStringLiteral("Quillon needs an X11 session: choose an Xorg session at login");
    Log::error(text);
    Log::debug([&] { return text; });
    Notifier::post(QStringLiteral("wayland-session"), QStringLiteral("Quillon"), text);
}

void AppDelegate::permissionChanged(bool granted)
{
    if (!granted && needsAccessibilityNow()) {
        Notifier::post(QStringLiteral("accessibility-lost"),
                       QStringLiteral("Quillon: keyboard and pointer access lost"),
                       QStringLiteral("Features are paused: window and key control need an X11 session. "
                                      "Log in to an X11 session to resume them."));
    }
    reconcile();
}

void AppDelegate::connectStatusMenu()
{
    StatusMenuController& menu = statusMenu();
    menu.onOpenSettings = weakly([](AppDelegate& self) { self.settingsWindow().show(); });
    menu.tourProgress = weakly([](AppDelegate& self) {
        self.settingsWindow();
        return std::optional<StatusMenuController::TourProgress>();
    });
    menu.onResumeTour = weakly([](AppDelegate& self) {
        self.settingsWindow().show();
        self.settingsWindow().select(SettingsPane::tour);
    });
    menu.onToggleAwake = weakly([](AppDelegate& self) { self.awake().toggleQuick(); });
    menu.awakeSession = weakly([](AppDelegate& self) -> std::optional<StatusMenuController::AwakeSession> {
        AwakeFeature& awake = self.awake();
        if (!awake.isActive())
            return std::nullopt;
        return StatusMenuController::AwakeSession{
            awake.endsAt(), awake.startedByTrigger() ? awake.activeTriggerReason() : std::nullopt};
    });
    menu.awakeDuration = weakly([](AppDelegate& self) {
        return int(self.settings().defaults().integerForKey(SettingsKeys::awakeDurationMinutes));
    });
    menu.setAwakeDuration = weakly([](AppDelegate& self, int minutes) {
        self.settings().set(qint64(minutes), SettingsKeys::awakeDurationMinutes);
    });
    menu.allowsDisplaySleep =
        weakly([](AppDelegate& self) { return self.settings().awakeAllowDisplaySleep(); });
    menu.setAllowsDisplaySleep = weakly([](AppDelegate& self, bool allow) {
        self.settings().set(allow, SettingsKeys::awakeAllowDisplaySleep);
    });
    if (m_updater.controller())
        menu.onCheckForUpdates =
            weakly([](AppDelegate& self) { self.m_updater.controller()->checkForUpdates(); });
}

void AppDelegate::observeDisplays()
{
    m_displaysToken = platform::platform().displays().addChangeHandler(weakly([](AppDelegate& self) {
        Log::debug([] { return QStringLiteral("Displays changed: ") + MachineInfo::displays(); });
        self.notch().displaysChanged();
    }));
}

void AppDelegate::makeStatusItem()
{
    // The icon goes out before the menu is built: its dock request waits
    // for nothing the menu needs.
    auto item = platform::platform().statusBar().makeItem();
    item->setToolTip(QStringLiteral("Quillon"));
    item->setIcon(StatusItemIcon::make(false));
    StatusMenuController& menu = statusMenu();
    menu.statusItem = std::move(item);
    menu.statusItem->setMenu(&menu.menu());
    menu.statusItem->onClick = weakly([](AppDelegate& self) { self.statusMenu().statusItemClicked(); });
    menu.statusItem->onContextClick =
        weakly([](AppDelegate& self) { self.statusMenu().statusItemContextClicked(); });
}

void AppDelegate::openSettingsOnFirstRun()
{
    bool anyOn = false;
    for (const SettingsPane pane : SettingsPane::features()) {
        if (pane == SettingsPane::awake)
            continue;
        const auto path = pane.enabledKeyPath();
        if (path && path->get(*m_settings)) {
            anyOn = true;
            break;
        }
    }
    // With nowhere to put the tray icon, the window is the only way in.
    const bool noTray = !platform::platform().statusBar().isAvailable();
    if (noTray)
        Log::debug("No system tray: opening the settings window");
    if (!anyOn || noTray)
        settingsWindow().show();
}

void AppDelegate::actOnOptions(const LaunchOptions& options)
{
    // An appearance asked for on the command line wins over the desktop's.
    if (options.appearance)
        platform::platform().appShell().setAppearance(*options.appearance);
    else
        platform::platform().appShell().followDesktopAppearance();
}

// A snapshot run may sit beside a running Quillon: it makes the features and
// the settings window but starts nothing (no status item, no grabs, no
// reconcile, no first-run window, no settings writes), renders and quits.
void AppDelegate::renderSettingsSnapshot(const LaunchOptions& options)
{
    actOnOptions(options);
    settingsWindow().debugSnapshot(options.settingsPNG->directory, options.settingsPNG->panes, [this] {
        platform::platform().appShell().terminate(settingsWindow().snapshotExitStatus());
    });
}

void AppDelegate::reconcile()
{
    const bool logging = m_settings->diagnosticsLogging();
    if (Log::isDebugEnabled != logging) {
        Log::isDebugEnabled = logging;
        Log::session([] { return SessionHeader::diagnosticsOn(); });
    }

    LeaderWatcher& leader = leaderKeys();
    if (m_permission.isGranted()) {
        if (!leader.isRunning() && leader.hasConsumers())
            leader.start();
    } else {
        leader.stop();
    }

    const bool drawsWithoutNotch = m_settings->notchOnNotchlessDisplays();
    if (NotchGeometry::drawsWithoutNotch != drawsWithoutNotch) {
        NotchGeometry::drawsWithoutNotch = drawsWithoutNotch;
        NotchGeometry::notifier().post();
    }

    FeatureRegistry::walk(features(), *m_settings, m_permission.isGranted());
    pushLiveSettings();
    // What the consumers take follows the settings just applied and the
    // features they switched on or off: the key thread arms only what is
    // published, so a feature started by the walk must be in it.
    if (m_permission.isGranted())
        leader.refreshKeys();
    m_registry.reportToggles(features(), notch().isActive(), [this](const NotchContent& content) {
        notch().controller().showChip(content, NotchFeature::chipDuration, true);
    });
    warnIfSpacesUnavailable();
    statusMenu().updateIcon(awake().isActive());
}

void AppDelegate::pushLiveSettings()
{
    focus().applyAlpha(m_settings->defaults().doubleForKey(SettingsKeys::focusAlpha));
    autoQuit().applySettings();
    sweep().syncWatchList();
    if (jump().isActive())
        jump().rebuildAutoBindings();
    awake().applyTriggers();
    breaks().applySettings();
}

void AppDelegate::warnIfSpacesUnavailable()
{
    if (!m_settings->isSweepEnabled() || m_warnedSpacesUnavailable ||
        WindowSpaces::shared().symbolsResolved())
        return;
    m_warnedSpacesUnavailable = true;
    Notifier::post(QStringLiteral("spaces-api-unavailable"),
                   QStringLiteral("Quillon: limited window detection"),
                   QStringLiteral("The window manager does not report workspaces, so an app with a window on "
                                  "another workspace may be quit when you close its last visible window. "
                                  "Everything else works normally."));
}

} // namespace quillon
