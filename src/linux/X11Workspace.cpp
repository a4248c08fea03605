#include "linux/X11Workspace.h"

#include "linux/DesktopEntry.h"
#include "linux/StatusNotifierPids.h"
#include "linux/XEmbedTray.h"
#include "linux/XProperty.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"
#include "platform/UriList.h"
#include "support/Log.h"

#include <QProcess>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace quillon::platform::linux_ {

namespace {

int openPidfd(int32_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

// A window outlives its process until the window manager drops it from its
// lists: such a window, or a tray icon, names no running app.
bool isRunning(int32_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

QString executableOf(int32_t pid)
{
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (!exe.isEmpty())
        return QFileInfo(exe).fileName();
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (comm.open(QIODevice::ReadOnly))
        return QString::fromUtf8(comm.readAll()).trimmed();
    return QString();
}

QStringList argumentsOf(int32_t pid)
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    for (const QByteArray& argument : cmdline.read(64 * 1024).split('\0'))
        arguments << QString::fromLocal8Bit(argument);
    return arguments;
}

bool isAppWindow(const std::optional<WindowKind>& kind)
{
    return kind != WindowKind::dock && kind != WindowKind::desktop;
}

bool isNormal(const std::optional<WindowKind>& kind)
{
    return !kind || kind == WindowKind::standard || kind == WindowKind::dialog;
}

// Windows of a desktop shell: panels, the desktop itself, notification bubbles.
bool isShellWindow(const std::optional<WindowKind>& kind)
{
    return kind == WindowKind::dock || kind == WindowKind::desktop || kind == WindowKind::notification;
}

} // namespace

X11Workspace::X11Workspace(std::unique_ptr<X11Connection> connection, AppDirectory& directory)
    : m_x(std::move(connection))
    , m_directory(directory)
{
    if (!m_x)
        return;
    m_ewmh = std::make_unique<Ewmh>(*m_x);
    m_xembedTray = std::make_unique<XEmbedTray>(*m_x, *m_ewmh);
    // Selects the root's property changes, the lists' and the active window's.
    m_clients = std::make_unique<X11ClientCache>(
        *m_x, *m_ewmh, ClientInfo::Pid | ClientInfo::Type | ClientInfo::State | ClientInfo::AppHints);
    m_eventToken = m_x->addEventHandler([this](const xcb_generic_event_t* event) { handle(event); });
    m_x->internAtoms({"_NET_ACTIVE_WINDOW", "_NET_WM_STATE_HIDDEN", "WM_CHANGE_STATE"});
    m_activeAtom = m_x->atom("_NET_ACTIVE_WINDOW");
    readActive();
    // Installing or removing an application can rename what runs.
    m_directoryToken = m_directory.addChangeHandler([this] {
        for (auto& [pid, record] : m_apps)
            record.app.appId.clear();
        refresh(false);
    });
    m_statusNotifiers = std::make_unique<StatusNotifierPids>([this] { refresh(true); });
    refresh(false);
}

X11Workspace::~X11Workspace()
{
    if (!m_x)
        return;
    m_directory.removeChangeHandler(m_directoryToken);
    m_x->removeEventHandler(m_eventToken);
    for (auto& [pid, record] : m_apps) {
        delete record.exitNotifier;
        if (record.pidfd >= 0)
            ::close(record.pidfd);
    }
}

// The client cache has seen the event first: a list that changed, or a
// client's state (minimised or restored), pid, type or class, is taken in at
// once, so the notices go out as the changes happen.
void X11Workspace::handle(const xcb_generic_event_t* event)
{
    if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
        const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (e->window == m_x->root() && e->atom == m_activeAtom) {
            readActive();
            updateActive(true);
            return;
        }
    }
    if (m_xembedTray->changedBy(event))
        m_trayChanged = true;
    if (m_trayChanged || m_clients->hasChanges())
        refresh(true);
}

void X11Workspace::readActive()
{
    m_activeWindow = m_ewmh->windowValue(m_x->root(), "_NET_ACTIVE_WINDOW").value_or(XCB_WINDOW_NONE);
}

void X11Workspace::catchUp()
{
    if (!m_x)
        return;
    m_x->catchUp();
    if (m_trayChanged || m_clients->hasChanges())
        refresh(true);
}

void X11Workspace::refresh(bool announce)
{
    if (!m_ewmh || !m_x->isAlive())
        return;
    m_trayChanged = false;
    const auto stacking = m_clients->stacking();
    const std::vector<X11ClientCache::Entry> none;
    const auto& bottomToTop = stacking ? *stacking : none;
    const xcb_atom_t hiddenState = m_x->atom("_NET_WM_STATE_HIDDEN");
    std::map<int32_t, bool> wasHidden;
    for (const auto& [pid, record] : m_apps)
        wasHidden[pid] = record.app.hidden;
    QSet<int32_t> known;
    for (const auto& [pid, record] : m_apps)
        known.insert(pid);
    std::vector<int32_t> launched;
    for (auto& [pid, record] : m_apps) {
        record.windows.clear();
        record.minimized.clear();
        record.ordinaryWindows = record.shellWindows = record.otherWindows = 0;
    }
    for (auto it = bottomToTop.rbegin(); it != bottomToTop.rend(); ++it) { // front to back
        const ClientInfo& info = **it;
        if (!info.pid)
            continue;
        const bool known = m_apps.count(*info.pid) > 0;
        if (!known && !isRunning(*info.pid))
            continue;
        const auto kind = m_ewmh->kind(info);
        if (!known)
            launched.push_back(*info.pid);
        Record& record = adopt(*info.pid, &info);
        record.hadNormalWindow = record.hadNormalWindow || isNormal(kind);
        ++(isNormal(kind)        ? record.ordinaryWindows
           : isShellWindow(kind) ? record.shellWindows
                                 : record.otherWindows);
        if (!isAppWindow(kind))
            continue;
        record.windows.push_back(info.window);
        if (info.hasState(hiddenState))
            record.minimized.push_back(info.window);
    }
    const std::vector<int32_t> inTray = trayPids(bottomToTop);
    for (const int32_t pid : inTray) {
        if (!m_apps.count(pid)) {
            if (!isRunning(pid))
                continue;
            launched.push_back(pid);
        }
        adopt(pid, nullptr);
    }
    for (auto& [pid, record] : m_apps) {
        // A panel or desktop shell is a background app whatever its menu
        // entry says, and so is an app that went to the tray as its last
        // ordinary window closed.
        const bool shellOnly =
            record.shellWindows > 0 && record.ordinaryWindows == 0 && record.otherWindows == 0;
        const bool trayOnly =
            record.ordinaryWindows == 0 && std::find(inTray.begin(), inTray.end(), pid) != inTray.end();
        record.app.regular = !shellOnly && !trayOnly && (record.shownInMenus || record.hadNormalWindow);
        record.app.hidden = !record.windows.empty() && record.minimized.size() == record.windows.size();
        // Asked to quit and now without windows: it gets a moment to end by
        // itself before it is asked by signal.
        if (record.quitting && record.windows.empty() && !record.graceArmed) {
            record.graceArmed = true;
            QTimer::singleShot(quitGraceMs, this, [this, pid = pid] {
                auto it = m_apps.find(pid);
                if (it != m_apps.end() && it->second.quitting && it->second.windows.empty())
                    terminate(it->second);
            });
        }
        // Without a pidfd an app counts as gone once its process is.
        if (record.pidfd < 0 && record.windows.empty() &&
            !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
            QTimer::singleShot(0, this, [this, pid = pid] { exited(pid); });
    }
    updateActive(announce);
    if (!announce)
        return;
    for (const auto& [pid, hidden] : wasHidden) {
        const auto it = m_apps.find(pid);
        if (it != m_apps.end() && it->second.app.hidden != hidden)
            m_handlers.notify(hidden ? AppNotice::unhidden : AppNotice::hidden, it->second.app);
    }
    for (const int32_t pid : launched) {
        if (auto it = m_apps.find(pid); it != m_apps.end() && !known.contains(pid)) {
            known.insert(pid);
            it->second.announcedRegular = it->second.app.regular;
            m_handlers.notify(AppNotice::launched, it->second.app);
        }
    }
    // Seen first by its tray icon, an app opening its first window becomes
    // an app a person works in: those who watch launches hear of it now.
    std::vector<RunningApp> cameForward;
    for (auto& [pid, record] : m_apps) {
        if (record.app.regular && !record.announcedRegular) {
            record.announcedRegular = true;
            cameForward.push_back(record.app);
        }
    }
    for (const RunningApp& app : cameForward)
        m_handlers.notify(AppNotice::launched, app);
}

X11Workspace::Record& X11Workspace::adopt(int32_t pid, const ClientInfo* window)
{
    auto [it, added] = m_apps.try_emplace(pid);
    Record& record = it->second;
    if (added) {
        record.app.pid = pid;
        record.pidfd = openPidfd(pid);
        if (record.pidfd >= 0) {
            record.exitNotifier = new QSocketNotifier(record.pidfd, QSocketNotifier::Read, this);
            connect(record.exitNotifier, &QSocketNotifier::activated, this, [this, pid] { exited(pid); });
        }
    }
    // Named from the first window that says who it is. Named before any
    // did (its tray icon came first, or its window had no WM_CLASS yet), it
    // is named again by the first window that gives a class.
    const bool unnamed = record.app.appId.isEmpty() && (window || added);
    const bool betterNamed = window && !window->wmClass.isEmpty() && record.namedWithoutClass;
    if (unnamed || betterNamed) {
        AppHints hints;
        if (window) {
            hints.gtkApplicationId = window->gtkApplicationId;
            hints.kdeDesktopFile = window->kdeDesktopFile;
            hints.wmInstance = window->wmInstance;
            hints.wmClass = window->wmClass;
        }
        const QString executable = executableOf(pid);
        hints.executable = AppDirectory::programName(executable, argumentsOf(pid));
        const auto entry = m_directory.identify(hints);
        record.app.appId = entry ? entry->appId : m_directory.appId(hints);
        // An interpreter running code it was handed, in a window without a
        // class, leaves nothing better than the interpreter.
        if (record.app.appId.isEmpty())
            record.app.appId = executable;
        record.app.name = entry && !entry->name.isEmpty() ? entry->name
                          : !hints.wmClass.isEmpty()      ? hints.wmClass
                          : !hints.executable.isEmpty()   ? hints.executable
                                                          : executable;
        record.app.iconName = entry ? entry->icon : QString();
        record.shownInMenus = entry && entry->shownInMenus;
        // An entry found by the program alone may be one of several that
        // start it: the first window with a class names the app again.
        record.namedWithoutClass = hints.wmClass.isEmpty();
    }
    return record;
}

std::vector<int32_t> X11Workspace::trayPids(const std::vector<X11ClientCache::Entry>& clients)
{
    std::vector<int32_t> result = m_statusNotifiers ? m_statusNotifiers->pids() : std::vector<int32_t>{};
    for (const int32_t pid : m_xembedTray->iconPids(clients)) {
        if (std::find(result.begin(), result.end(), pid) == result.end())
            result.push_back(pid);
    }
    // Icons of a tray host that left stop counting after a while, with no
    // event to say so.
    if (const auto until = m_xembedTray->heldUntil(); until && !m_heldRefreshArmed) {
        m_heldRefreshArmed = true;
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(*until - std::chrono::steady_clock::now());
        QTimer::singleShot(std::max(left, std::chrono::milliseconds(0)) + std::chrono::milliseconds(1), this,
                           [this] {
                               m_heldRefreshArmed = false;
                               refresh(true);
                           });
    }
    return result;
}

void X11Workspace::exited(int32_t pid)
{
    auto it = m_apps.find(pid);
    if (it == m_apps.end())
        return;
    Record record = std::move(it->second);
    m_apps.erase(it);
    // This may run inside the notifier's own signal.
    if (record.exitNotifier) {
        record.exitNotifier->setEnabled(false);
        record.exitNotifier->deleteLater();
    }
    if (record.pidfd >= 0)
        ::close(record.pidfd);
    record.app.active = false;
    m_handlers.notify(AppNotice::terminated, record.app);
}

void X11Workspace::updateActive(bool announce)
{
    const xcb_window_t active = m_activeWindow;
    std::optional<int32_t> owner;
    for (const auto& [pid, record] : m_apps) {
        if (std::find(record.windows.begin(), record.windows.end(), active) != record.windows.end())
            owner = pid;
    }
    std::vector<std::pair<AppNotice, RunningApp>> notices;
    for (auto& [pid, record] : m_apps) {
        const bool nowActive = owner == pid;
        if (record.app.active == nowActive)
            continue;
        record.app.active = nowActive;
        notices.emplace_back(nowActive ? AppNotice::activated : AppNotice::deactivated, record.app);
    }
    if (!announce)
        return;
    // Deactivation first, as a person sees it.
    std::stable_sort(notices.begin(), notices.end(), [](const auto& a, const auto& b) {
        return a.first == AppNotice::deactivated && b.first != a.first;
    });
    for (const auto& [notice, app] : notices)
        m_handlers.notify(notice, app);
}

// A query may come before the event of a change it must see has been
// handled: it handles those received first.
std::vector<RunningApp> X11Workspace::runningApps()
{
    catchUp();
    std::vector<RunningApp> apps;
    for (const auto& [pid, record] : m_apps)
        apps.push_back(record.app);
    return apps;
}

std::optional<RunningApp> X11Workspace::frontmostApp()
{
    catchUp();
    for (const auto& [pid, record] : m_apps) {
        if (record.app.active)
            return record.app;
    }
    return std::nullopt;
}

std::optional<RunningApp> X11Workspace::app(int32_t pid)
{
    catchUp();
    const auto it = m_apps.find(pid);
    if (it == m_apps.end())
        return std::nullopt;
    return it->second.app;
}

QIcon X11Workspace::icon(const RunningApp& app)
{
    if (!app.iconName.isEmpty()) {
        QIcon icon =
            QFileInfo(app.iconName).isAbsolute() ? QIcon(app.iconName) : QIcon::fromTheme(app.iconName);
        if (!icon.isNull())
            return icon;
    }
    const auto it = m_apps.find(app.pid);
    if (it == m_apps.end() || !m_ewmh)
        return QIcon();
    // The window's own picture, in the sizes it gives; else the one icon
    // pixmap of WM_HINTS that plain X programs (xclock, xcalc) set.
    for (const xcb_window_t window : it->second.windows) {
        QIcon icon;
        for (const QImage& image :
             XProperty::icons(m_ewmh->values32(window, "_NET_WM_ICON", XCB_ATOM_CARDINAL)))
            icon.addPixmap(QPixmap::fromImage(image));
        if (!icon.isNull())
            return icon;
    }
    for (const xcb_window_t window : it->second.windows) {
        const QImage image = m_ewmh->hintsIcon(window);
        if (!image.isNull())
            return QIcon(QPixmap::fromImage(image));
    }
    return QIcon();
}

bool X11Workspace::activate(int32_t pid)
{
    const auto it = m_apps.find(pid);
    if (it == m_apps.end() || it->second.windows.empty() || !m_ewmh)
        return false;
    const auto active = m_ewmh->windowValue(m_x->root(), "_NET_ACTIVE_WINDOW");
    if (active && *active != XCB_WINDOW_NONE && m_ewmh->client(*active, ClientInfo::Pid).pid == pid)
        return true;
    m_ewmh->activate(it->second.windows.front());
    return true;
}

bool X11Workspace::hide(int32_t pid)
{
    const auto it = m_apps.find(pid);
    if (it == m_apps.end() || it->second.windows.empty())
        return false;
    // ICCCM's iconify request; every window manager honours it.
    for (const xcb_window_t window : it->second.windows)
        m_ewmh->sendToRoot(window, "WM_CHANGE_STATE", XCB_ICCCM_WM_STATE_ICONIC);
    return true;
}

bool X11Workspace::unhide(int32_t pid)
{
    const auto it = m_apps.find(pid);
    if (it == m_apps.end() || it->second.minimized.empty())
        return false;
    // Restored back to front, so the frontmost ends up in front again.
    for (auto w = it->second.minimized.rbegin(); w != it->second.minimized.rend(); ++w)
        m_ewmh->activate(*w);
    return true;
}

bool X11Workspace::quit(int32_t pid)
{
    catchUp();
    const auto it = m_apps.find(pid);
    if (it == m_apps.end())
        return false;
    Record& record = it->second;
    if (record.windows.empty())
        return terminate(record);
    record.quitting = true;
    record.graceArmed = false;
    for (const xcb_window_t window : record.windows)
        m_ewmh->close(window);
    return true;
}

bool X11Workspace::terminate(Record& record)
{
    // Only through the pidfd taken when the app was first seen: a bare pid may
    // by now belong to another process.
    if (record.pidfd < 0)
        return false;
    record.quitting = false;
    return ::syscall(SYS_pidfd_send_signal, record.pidfd, SIGTERM, nullptr, 0) == 0;
}

void X11Workspace::launch(const QString& appId, std::function<void(std::optional<int32_t> pid)> done)
{
    for (const RunningApp& app : runningApps()) {
        if (app.appId == appId) {
            done(app.pid);
            return;
        }
    }
    const auto entry = m_directory.entry(appId);
    const auto arguments = entry ? DesktopEntry::arguments(entry->exec) : std::nullopt;
    if (!arguments) {
        Log::error(QStringLiteral("Workspace: %1 has no Exec line that can be started").arg(appId));
        done(std::nullopt);
        return;
    }
    if (!QProcess::startDetached(arguments->front(), arguments->mid(1))) {
        Log::error(QStringLiteral("Workspace: %1 could not be started").arg(appId));
        done(std::nullopt);
        return;
    }
    // The first of the app's windows (or tray icon) to turn up, or the time-out.
    struct Wait {
        bool fired = false;
        int token = 0;
        std::function<void(std::optional<int32_t>)> done;
    };
    auto wait = std::make_shared<Wait>();
    wait->done = std::move(done);
    auto finish = [this, wait](std::optional<int32_t> pid) {
        if (wait->fired)
            return;
        wait->fired = true;
        const int token = wait->token;
        platform().mainQueue().post([this, token] { removeHandler(token); });
        wait->done(pid);
    };
    wait->token = addHandler([finish, appId](AppNotice notice, const RunningApp& app) {
        if (notice == AppNotice::launched && app.appId == appId)
            finish(app.pid);
    });
    platform().mainQueue().after(launchTimeout, [finish] { finish(std::nullopt); });
}

bool X11Workspace::reveal(const QString& path)
{
    return reveal(QList<QUrl>{fileUrl(QFile::encodeName(QFileInfo(path).absoluteFilePath()))});
}

bool X11Workspace::reveal(const QList<QUrl>& files)
{
    if (files.isEmpty())
        return false;
    // The URIs go as their encoded text: a name that is not UTF-8 is in
    // them as its percent-encoded bytes, which a decoded form would lose.
    QStringList uris;
    for (const QUrl& file : files)
        uris.append(file.toString(QUrl::FullyEncoded));
    const QByteArray first = localPath(files.front());
    const QUrl folder = fileUrl(first.left(std::max<qsizetype>(first.lastIndexOf('/'), 1)));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QDesktopServices::openUrl(folder);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    // Asynchronous: a file manager started on demand may take a while, and
    // without one the folder of the first file is opened instead.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, folder] {
        if (watcher->isError())
            QDesktopServices::openUrl(folder);
        watcher->deleteLater();
    });
    return true;
}

void X11Workspace::open(const QList<QUrl>& files)
{
    // The opener is handed the URL's encoded text (see the desktop test),
    // so the bytes of any name reach it.
    for (const QUrl& file : files)
        QDesktopServices::openUrl(file);
}

} // namespace quillon::platform::linux_
