/*
 * Assembles the Linux platform: one Parts struct, owned through m, holds every facility, and each
 * getter hands one out by reference. Cheap facilities are plain members built with Parts; the rest
 * wait in unique_ptr slots that lazy fills on the first call, while the three X window facilities
 * use std::call_once because another thread may ask first. Some factories wire facilities
 * together: key events and input idle are built on the key interceptor, hot keys report their
 * grabs to it, and the key synth sends held typing through it. The destructor uninstalls the
 * global platform only when it is this one.
 */
#include "linux/LinuxPlatform.h"

#include "BuildInfoValues.h"
#include "linux/AutostartLoginItem.h"
#include "linux/BluezBluetooth.h"
#include "linux/ClipboardFileManagerSelection.h"
#include "linux/DevicePixels.h"
#include "linux/FreedesktopNotifications.h"
#include "linux/InotifyScreenshots.h"
#include "linux/JournalLog.h"
#include "linux/JsonUserDefaults.h"
#include "linux/KdeConnectShare.h"
#include "linux/LinuxFilePromises.h"
#include "linux/LinuxMachineFacts.h"
#include "linux/LinuxSystemSettings.h"
#include "linux/LinuxThumbnails.h"
#include "linux/LinuxXAttr.h"
#include "linux/LogindPowerAssertions.h"
#include "linux/LogindSessionEvents.h"
#include "linux/LoupeColorSampler.h"
#include "linux/MprisNowPlaying.h"
#include "linux/NoScreenshotPrefs.h"
#include "linux/PortalMotionPreference.h"
#include "linux/QtAppShell.h"
#include "linux/QtDisplays.h"
#include "linux/QtMainQueue.h"
#include "linux/QtPasteboard.h"
#include "linux/QtStatusItem.h"
#include "linux/QtTasks.h"
#include "linux/SystemClock.h"
#include "linux/TesseractTextRecognizer.h"
#include "linux/UDisksVolumes.h"
#include "linux/UPowerSources.h"
#include "linux/WindowFilePreview.h"
#include "linux/X11DragProbe.h"
#include "linux/X11HotKeys.h"
#include "linux/X11InputAccess.h"
#include "linux/X11InputIdle.h"
#include "linux/X11KeyEvents.h"
#include "linux/X11KeyInterceptor.h"
#include "linux/X11KeySynth.h"
#include "linux/X11OverlayWindows.h"
#include "linux/X11Permissions.h"
#include "linux/X11Pointer.h"
#include "linux/X11ScreenCapture.h"
#include "linux/X11SpaceGestures.h"
#include "linux/X11Spaces.h"
#include "linux/X11WindowControl.h"
#include "linux/X11WindowEvents.h"
#include "linux/X11WindowManagerPrefs.h"
#include "linux/X11WindowServer.h"
#include "linux/X11Workspace.h"
#include "linux/XdgAppDirectory.h"
#include "linux/XdgPaths.h"
#include "linux/XkbKeyCharacters.h"
#include "linux/ZbarBarcodeReader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <mutex>

namespace quillon::platform::linux_ {

namespace {

// Facilities are created on first use: each needs the QApplication, and most
// open an X connection or reach a bus that a process may never need.
template <typename T, typename Make> T& lazy(std::unique_ptr<T>& slot, Make make)
{
    // No lock guards this check and fill; the getters that a background thread may reach first use
    // std::call_once instead.
    if (!slot)
        slot = make();
    return *slot;
}

template <typename T> T& lazy(std::unique_ptr<T>& slot)
{
    // For types that are built with no arguments.
    return lazy(slot, [] { return std::make_unique<T>(); });
}

} // namespace

struct LinuxPlatform::Parts {
    // Filled from build-time macros; the fifth field is left as an empty QString.
    BuildInfo build{QStringLiteral(QUILLON_APP_ID),
                    QStringLiteral(QUILLON_VERSION),
                    QStringLiteral(QUILLON_BUILD),
                    QStringLiteral(QUILLON_COMMIT),
                    QString(),
                    QStringLiteral(QUILLON_HOMEPAGE)};
    // Read once, as Parts is built; machineFacts hands back this same value.
    MachineFacts machine = readMachineFacts();
    QtMainQueue queue;
    SystemClock clock;
    // Takes queue, so queue must stay declared above it: members are constructed in declaration
    // order.
    QtTasks tasks{queue};
    XdgPaths paths;
    JournalLog log;
    // The unique_ptr slots stay null until their getter first runs; value members such as clock
    // are built together with Parts.
    std::unique_ptr<JsonUserDefaults> defaults;
    std::unique_ptr<QtDisplays> displays;
    // The key listeners hear the key interceptor's thread, and the input
    // idle time the listeners: each outlives what reads it.
    std::unique_ptr<X11KeyInterceptor> keyInterceptor;
    // Declared after keyInterceptor, so it is destroyed first: members are destroyed in reverse
    // order of declaration.
    std::unique_ptr<X11KeyEvents> keyEvents;
    std::unique_ptr<X11Pointer> pointer;
    std::unique_ptr<X11HotKeys> hotKeys;
    std::unique_ptr<X11Permissions> permissions;
    std::unique_ptr<FreedesktopNotifications> notifications;
    LinuxSystemSettings systemSettings;
    std::unique_ptr<QtAppShell> appShell;
    std::unique_ptr<X11OverlayWindows> overlays;
    std::unique_ptr<PortalMotionPreference> motion;
    QtStatusBar statusBar;
    // Each on an X connection of its own; the first three can be first
    // asked for from the sweep's census thread.
    std::once_flag windowServerOnce, windowControlOnce, spacesOnce;
    // Set only inside call_once, so any thread that returns from call_once sees the finished
    // object.
    std::unique_ptr<X11WindowServer> windowServer;
    std::unique_ptr<X11WindowControl> windowControl;
    std::unique_ptr<X11Spaces> spaces;
    // Unlike the three above, it is made through lazy, with no once flag.
    std::unique_ptr<X11WindowEvents> windowEvents;
    std::unique_ptr<XdgAppDirectory> appDirectory;
    std::unique_ptr<X11Workspace> workspace;
    std::unique_ptr<MprisNowPlaying> mpris;
    std::unique_ptr<UPowerSources> power;
    std::unique_ptr<LogindPowerAssertions> powerAssertions;
    std::unique_ptr<BluezBluetooth> bluetooth;
    // Also made on demand by the media key callback in nowPlaying.
    std::unique_ptr<X11KeySynth> keySynth;
    std::unique_ptr<XkbKeyCharacters> keyCharacters;
    std::unique_ptr<X11InputAccess> inputAccess;
    QtPasteboard pasteboard;
    X11SpaceGestures spaceGestures;
    std::unique_ptr<X11DragProbe> dragProbe;
    // Value member: readableTypes and receivers both return empty.
    LinuxFilePromises filePromises;
    std::unique_ptr<InotifyScreenshots> screenshots;
    NoScreenshotPrefs screenshotPrefs;
    std::unique_ptr<AutostartLoginItem> loginItem;
    std::unique_ptr<X11WindowManagerPrefs> windowManagerPrefs;
    std::unique_ptr<UDisksVolumes> volumes;
    LinuxXAttr xattr;
    X11ScreenCapture screenCapture;
    TesseractTextRecognizer textRecognizer;
    ZbarBarcodeReader barcodeReader;
    std::unique_ptr<LoupeColorSampler> colorSampler;
    LinuxThumbnails thumbnails;
    // Declared after keyEvents, so it is destroyed before the key events it reads.
    std::unique_ptr<X11InputIdle> inputIdle;
    std::unique_ptr<LogindSessionEvents> sessionEvents;
    std::unique_ptr<WindowFilePreview> filePreview;
    std::unique_ptr<KdeConnectShare> share;
    ClipboardFileManagerSelection fileManagerSelection;
};

// Building Parts reads the machine facts and constructs every value member at once.
LinuxPlatform::LinuxPlatform()
    : m(std::make_unique<Parts>())
{
    // The window list may be read first on a background thread, which cannot
    // ask Qt for the screens' scale itself.
    DevicePixels::follow();
}

LinuxPlatform::~LinuxPlatform()
{
    // hasPlatform is checked first, so platform() is never asked when nothing is installed;
    // another installed platform is left in place, and a platform destroyed while installed leaves
    // no dangling global.
    if (hasPlatform() && &platform() == this)
        setPlatform(nullptr);
}

MainQueue& LinuxPlatform::mainQueue()
{
    return m->queue;
}
Clock& LinuxPlatform::clock()
{
    return m->clock;
}
Tasks& LinuxPlatform::tasks()
{
    return m->tasks;
}
Paths& LinuxPlatform::paths()
{
    return m->paths;
}
SystemLog& LinuxPlatform::systemLog()
{
    return m->log;
}
const BuildInfo& LinuxPlatform::buildInfo()
{
    return m->build;
}
const MachineFacts& LinuxPlatform::machineFacts()
{
    return m->machine;
}

// Created on first use: loading a domain may log, which needs the platform installed.
UserDefaults& LinuxPlatform::userDefaults()
{
    // Both arguments come from Parts members that are built before any getter can run.
    return lazy(m->defaults,
                [&] { return std::make_unique<JsonUserDefaults>(m->paths.configDir(), m->build.appId); });
}

Displays& LinuxPlatform::displays()
{
    return lazy(m->displays);
}

KeyEvents& LinuxPlatform::keyEvents()
{
    // The inner lazy makes the key interceptor if it does not exist yet, and the key events are
    // built on it.
    return lazy(m->keyEvents, [&] { return std::make_unique<X11KeyEvents>(lazy(m->keyInterceptor)); });
}

Pointer& LinuxPlatform::pointer()
{
    return lazy(m->pointer);
}

HotKeys& LinuxPlatform::hotKeys()
{
    return lazy(m->hotKeys, [&] {
        auto hotKeys = std::make_unique<X11HotKeys>();
        // The key thread's looks at others' grabs find the hot keys' grabs
        // held, as another program's would be.
        hotKeys->onGrabbedChanged = [this, keys = hotKeys.get()] {
            // Runs on each change of the hot keys' grabs; the captured raw pointer stays valid
            // because the object lives on in the slot after the unique_ptr is moved there.
            lazy(m->keyInterceptor).setOwnGrabs(keys->grabbed());
        };
        return hotKeys;
    });
}

Permissions& LinuxPlatform::permissions()
{
    return lazy(m->permissions);
}

UserNotifications& LinuxPlatform::userNotifications()
{
    return lazy(m->notifications, [&] { return std::make_unique<FreedesktopNotifications>(m->build.appId); });
}

SystemSettings& LinuxPlatform::systemSettings()
{
    return m->systemSettings;
}

AppShell& LinuxPlatform::appShell()
{
    return lazy(m->appShell, [&] { return std::make_unique<QtAppShell>(m->build.appId); });
}

OverlayWindows& LinuxPlatform::overlayWindows()
{
    return lazy(m->overlays);
}

MotionPreference& LinuxPlatform::motionPreference()
{
    return lazy(m->motion);
}

StatusBar& LinuxPlatform::statusBar()
{
    return m->statusBar;
}

WindowServer& LinuxPlatform::windowServer()
{
    // Each of the three opens an X connection of its own when it is first made.
    std::call_once(m->windowServerOnce,
                   [this] { m->windowServer = std::make_unique<X11WindowServer>(X11Connection::open()); });
    return *m->windowServer;
}

WindowControl& LinuxPlatform::windowControl()
{
    std::call_once(m->windowControlOnce,
                   [this] { m->windowControl = std::make_unique<X11WindowControl>(X11Connection::open()); });
    return *m->windowControl;
}

Spaces& LinuxPlatform::spaces()
{
    std::call_once(m->spacesOnce, [this] { m->spaces = std::make_unique<X11Spaces>(X11Connection::open()); });
    return *m->spaces;
}

WindowEvents& LinuxPlatform::windowEvents()
{
    return lazy(m->windowEvents, [&] { return std::make_unique<X11WindowEvents>(X11Connection::open()); });
}

AppDirectory& LinuxPlatform::appDirectory()
{
    return lazy(m->appDirectory);
}

Workspace& LinuxPlatform::workspace()
{
    // appDirectory() makes the app directory first if needed, and the workspace is built with it.
    return lazy(m->workspace,
                [&] { return std::make_unique<X11Workspace>(X11Connection::open(), appDirectory()); });
}

// D-Bus services, reached on first use. Now playing and the media keys are
// one MPRIS client: the keys go to the player the music follows, and to the
// keyboard's media keys where no player takes them.
NowPlaying& LinuxPlatform::nowPlaying()
{
    // Built by hand rather than through lazy, with a callback that posts media keys through the
    // key synth.
    if (!m->mpris) {
        m->mpris = std::make_unique<MprisNowPlaying>([this](MediaKeys::Key key) {
            // Called for its effect of making the synth if needed; the key then goes through the
            // slot directly.
            keySynth();
            return m->keySynth->postMediaKey(key);
        });
    }
    return *m->mpris;
}

MediaKeys& LinuxPlatform::mediaKeys()
{
    // Called for its effect: the one MPRIS client serves as both now playing and media keys.
    nowPlaying();
    return *m->mpris;
}

PowerSources& LinuxPlatform::powerSources()
{
    return lazy(m->power);
}
PowerAssertions& LinuxPlatform::powerAssertions()
{
    return lazy(m->powerAssertions);
}

Haptics& LinuxPlatform::haptics()
{
    // No pointing device here gives touch feedback.
    class NoHaptics final : public Haptics {
    public:
        void perform() override {}
    };
    // One function-static instance, made on the first call, serves every caller; perform does
    // nothing.
    static NoHaptics none;
    return none;
}

Bluetooth& LinuxPlatform::bluetooth()
{
    return lazy(m->bluetooth);
}

KeyInterceptor& LinuxPlatform::keyInterceptor()
{
    return lazy(m->keyInterceptor);
}

KeySynth& LinuxPlatform::keySynth()
{
    return lazy(m->keySynth, [&] {
        auto synth = std::make_unique<X11KeySynth>();
        // A stroke a pick asked for goes out on the key thread, which holds
        // the person's typing back until it has.
        synth->onHeldTyping = [this](const SynthStroke& stroke) {
            // Returns false when no interceptor exists yet, and does not make one.
            return m->keyInterceptor && m->keyInterceptor->sendAfterHeldTyping(stroke);
        };
        return synth;
    });
}

KeyCharacters& LinuxPlatform::keyCharacters()
{
    return lazy(m->keyCharacters);
}

InputAccess& LinuxPlatform::inputAccess()
{
    if (!m->inputAccess) {
        // The check never makes an interceptor: while none has been made, the keyboard counts as
        // not held.
        m->inputAccess = std::make_unique<X11InputAccess>(
            [this] { return m->keyInterceptor && m->keyInterceptor->holdsKeyboard(); });
    }
    return *m->inputAccess;
}

// Connects only when started.
SpaceGestures& LinuxPlatform::spaceGestures()
{
    return m->spaceGestures;
}

WindowManagerPrefs& LinuxPlatform::windowManagerPrefs()
{
    return lazy(m->windowManagerPrefs, [&] {
        // The parent of the configuration folder: a configDir of ~/.config/app gives ~/.config.
        return std::make_unique<X11WindowManagerPrefs>(QFileInfo(m->paths.configDir()).path());
    });
}

LoginItem& LinuxPlatform::loginItem()
{
    // The autostart folder sits beside our own configuration folder.
    return lazy(m->loginItem, [&] {
        // With a configDir of ~/.config/app, the folder is ~/.config/autostart; the entry records
        // the path of the running executable.
        return std::make_unique<AutostartLoginItem>(QFileInfo(m->paths.configDir()).path() +
                                                        QStringLiteral("/autostart"),
                                                    m->build.appId, QCoreApplication::applicationFilePath());
    });
}

Pasteboard& LinuxPlatform::pasteboard()
{
    return m->pasteboard;
}

// Opens its connection on first use, on the main thread.
DragProbe& LinuxPlatform::dragProbe()
{
    return lazy(m->dragProbe);
}

FilePromises& LinuxPlatform::filePromises()
{
    return m->filePromises;
}

Screenshots& LinuxPlatform::screenshots()
{
    return lazy(m->screenshots);
}

ScreenshotPrefs& LinuxPlatform::screenshotPrefs()
{
    return m->screenshotPrefs;
}
Volumes& LinuxPlatform::volumes()
{
    return lazy(m->volumes);
}
XAttr& LinuxPlatform::xattr()
{
    return m->xattr;
}
// Opens its connection on first use.
ScreenCapture& LinuxPlatform::screenCapture()
{
    return m->screenCapture;
}
TextRecognizer& LinuxPlatform::textRecognizer()
{
    return m->textRecognizer;
}
BarcodeReader& LinuxPlatform::barcodeReader()
{
    return m->barcodeReader;
}
// Its windows are made when it first opens, on the main thread.
ColorSampler& LinuxPlatform::colorSampler()
{
    return lazy(m->colorSampler);
}
Thumbnails& LinuxPlatform::thumbnails()
{
    return m->thumbnails;
}

InputIdle& LinuxPlatform::inputIdle()
{
    return lazy(m->inputIdle, [&] {
        // The qualified call skips any override, so this class's getter fills m->keyEvents, and
        // the interceptor, before it is dereferenced.
        LinuxPlatform::keyEvents();
        return std::make_unique<X11InputIdle>(*m->keyEvents);
    });
}

SessionEvents& LinuxPlatform::sessionEvents()
{
    return lazy(m->sessionEvents);
}

FilePreview& LinuxPlatform::filePreview()
{
    return lazy(m->filePreview);
}

ShareService& LinuxPlatform::shareService()
{
    return lazy(m->share);
}

FileManagerSelection& LinuxPlatform::fileManagerSelection()
{
    return m->fileManagerSelection;
}

} // namespace quillon::platform::linux_
