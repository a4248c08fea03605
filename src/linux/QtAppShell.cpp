/*
 * Holds the application's single-instance name on the session bus and answers the Activate call
 * another launch sends to ask for a reopen. claimSingleInstance registers the Activate object and
 * the name and sets m_ownsName. relaunch and the destructor read m_ownsName to decide whether to
 * give the name up; relaunch releases it before starting the new process and asks for it back if
 * the start fails. Appearance is applied as the Fusion style with a light or dark palette,
 * optionally following the portal's scheme, and bringToFront raises a window, then moves it
 * through an X connection opened on first use.
 */
#include "linux/QtAppShell.h"

#include "linux/Ewmh.h"
#include "linux/PortalColorScheme.h"
#include "linux/X11Connection.h"
#include "support/DS.h"
#include "support/Log.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVirtualObject>
#include <QPalette>
#include <QProcess>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace quillon::platform::linux_ {

namespace {

const QString kApplicationInterface = QStringLiteral("org.freedesktop.Application");

// Builds a call to the bus daemon itself, used where the name is released or requested without
// waiting for the answer.
QDBusMessage busCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                          QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}

} // namespace

/// Answers Activate on the application's object path.
class QtAppShell::ReopenTarget final : public QDBusVirtualObject {
public:
    std::function<void()> handler;

    // Any other message is left unhandled; the reply goes out before the handler runs, so a caller
    // blocked in requestReopen gets it however long the handler takes.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != kApplicationInterface || message.member() != QLatin1String("Activate"))
            return false;
        connection.send(message.createReply());
        Log::debug("Reopen requested by another launch");
        if (handler)
            handler();
        return true;
    }

    // Describes the one Activate method, taking the a{sv} map that requestReopen sends.
    QString introspect(const QString&) const override
    {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.Application\">"
            "<method name=\"Activate\"><arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/>"
            "</method></interface>");
    }
};

// The default options: this executable, its arguments without the program name, and a quit queued
// on the event loop rather than run inside the caller.
QtAppShell::QtAppShell(const QString& appId)
    : QtAppShell(
          Options{appId, QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1),
                  [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); }})
{
}

QtAppShell::QtAppShell(Options options)
    : m_options(std::move(options))
    , m_target(std::make_unique<ReopenTarget>())
{
    // Drops any relaunch marker this process was started with, so the one relaunch appends is
    // never doubled.
    m_options.arguments.removeAll(QString::fromLatin1(relaunchArgument));
}

QtAppShell::~QtAppShell()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The object is unregistered whatever the claim's outcome; the name is given back only while
    // this process owns it or is queued for it.
    bus.unregisterObject(objectPath(m_options.appId));
    if (m_ownsName)
        bus.interface()->unregisterService(m_options.appId);
}

// For example "org.example.App-x" becomes "/org/example/App_x": dots turn into path separators and
// hyphens into underscores.
QString QtAppShell::objectPath(const QString& appId)
{
    QString path = QLatin1Char('/') + appId;
    path.replace(QLatin1Char('.'), QLatin1Char('/')).replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

AppShell::Claim QtAppShell::claimSingleInstance(bool waitForRelease)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Log::debug("No session bus: running without the single-instance check");
        return Claim::unavailable;
    }
    // Registered before the name is asked for, so an Activate arriving as soon as the name is ours
    // finds its target.
    bus.registerVirtualObject(objectPath(m_options.appId), m_target.get(), QDBusConnection::SingleNode);
    // With waitForRelease the request joins the name's queue instead of failing;
    // DontAllowReplacement keeps another process from taking the name away later.
    const auto reply = bus.interface()->registerService(
        m_options.appId,
        waitForRelease ? QDBusConnectionInterface::QueueService : QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        Log::error(QStringLiteral("Could not claim %1 on the session bus: %2")
                       .arg(m_options.appId, reply.error().message()));
        return Claim::unavailable;
    }
    switch (reply.value()) {
    case QDBusConnectionInterface::ServiceRegistered:
        m_ownsName = true;
        return Claim::claimed;
    case QDBusConnectionInterface::ServiceQueued:
        // The name comes once the holder lets go; then this process owns it.
        m_ownsName = true;
        return Claim::queued;
    case QDBusConnectionInterface::ServiceNotRegistered:
        break;
    }
    // Not registered: another process holds the name and no queueing was asked for.
    return Claim::anotherRunning;
}

bool QtAppShell::requestReopen()
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_options.appId, objectPath(m_options.appId),
                                                       kApplicationInterface, QStringLiteral("Activate"));
    call << QVariantMap();
    // Waits at most 5000 ms; an error or a timeout is not a method return, so it counts as
    // failure.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void QtAppShell::setReopenHandler(std::function<void()> handler)
{
    m_target->handler = std::move(handler);
}

// The name is let go first, so the new process can take it at once; this one
// quits only once the new one has really started. When it cannot start, the
// name is taken back and this instance carries on.
bool QtAppShell::relaunch()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // m_ownsName is cleared at once, so the destructor will not unregister a name this process has
    // already let go.
    const bool released = m_ownsName && bus.isConnected();
    if (released) {
        // Sent without waiting: the bus handles it before anything the new
        // process asks, and the new process queues for the name anyway.
        bus.asyncCall(busCall(QStringLiteral("ReleaseName")) << m_options.appId);
        m_ownsName = false;
    }
    QStringList arguments = m_options.arguments;
    // The marker goes only into this copy of the arguments; m_options keeps them without it.
    arguments << QString::fromLatin1(relaunchArgument);
    qint64 pid = 0;
    if (QProcess::startDetached(m_options.program, arguments, QString(), &pid)) {
        Log::debug([&] { return QStringLiteral("Relaunched as process %1; quitting").arg(pid); });
        // With the default options the quit is queued, so relaunch still returns true before the
        // event loop ends.
        m_options.quit();
        return true;
    }
    if (released) {
        // Taken back without waiting; the name is ours again once the bus says so.
        constexpr uint doNotQueue = 0x4; // DBUS_NAME_FLAG_DO_NOT_QUEUE
        // The watcher is a child of the reopen object, which the shell owns, so the lambda using
        // this cannot run after the shell is destroyed.
        auto* watcher = new QDBusPendingCallWatcher(
            bus.asyncCall(busCall(QStringLiteral("RequestName")) << m_options.appId << doNotQueue),
            m_target.get());
        QObject::connect(
            watcher, &QDBusPendingCallWatcher::finished, watcher, [this](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<uint> reply = *w;
                constexpr uint primaryOwner = 1; // DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER
                // Any reply but primary owner, including an error, leaves the name unowned and is
                // logged.
                m_ownsName = !reply.isError() && reply.value() == primaryOwner;
                if (!m_ownsName)
                    Log::error(
                        QStringLiteral("Could not take back %1 on the session bus").arg(m_options.appId));
            });
    }
    // Reached whenever the start failed, whether or not a take-back was sent.
    Log::error(QStringLiteral("Relaunch failed: %1 could not be started; this instance keeps running")
                   .arg(m_options.program));
    return false;
}

void QtAppShell::terminate(int status)
{
    // A zero status goes through the options' quit; any other exits the event loop with that
    // status, queued so the caller returns first.
    if (status == 0) {
        m_options.quit();
        return;
    }
    QMetaObject::invokeMethod(
        qApp, [status] { QCoreApplication::exit(status); }, Qt::QueuedConnection);
}

void QtAppShell::setAppearance(Appearance appearance)
{
    m_appearance = appearance;
    Log::debug(appearance == Appearance::dark ? "Appearance: dark" : "Appearance: light");
    // Without a QApplication there are no widgets to restyle; the appearance is still recorded.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // Fusion draws every control from the palette, so one palette switches
    // the whole look whatever the desktop's own style is.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The style is set first because the light palette is built from the new style's standard
    // palette.
    QApplication::setPalette(appearance == Appearance::dark
                                 ? DS::darkPalette()
                                 : DS::lightPalette(QApplication::style()->standardPalette()));
}

void QtAppShell::followDesktopAppearance()
{
    // Built once only, so later calls never add a second follower of the portal setting.
    if (!m_scheme)
        m_scheme = std::make_unique<PortalColorScheme>([this](Appearance scheme) { setAppearance(scheme); });
}

bool QtAppShell::anotherInstanceIsRunning() const
{
    std::error_code ec;
    // Compares each process's executable link with this one's; when its own link cannot be read,
    // it reports none.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return false;
    const pid_t own = ::getpid();
    const uid_t user = ::getuid();
    // An error opening /proc ends the loop with nothing found; only all-digit names are process
    // entries, which also keeps stol from throwing.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() ||
            !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        if (std::stol(name) == own)
            continue;
        struct stat info {};
        // The owner of a process's /proc directory is its user; processes of other users are
        // skipped.
        if (::stat(entry.path().c_str(), &info) != 0 || info.st_uid != user)
            continue;
        std::error_code linkError;
        // A process of another user, or one that has ended, cannot be read: not ours.
        if (std::filesystem::read_symlink(entry.path() / "exe", linkError) == self && !linkError)
            return true;
    }
    return false;
}

void QtAppShell::bringToFront(QWidget& window)
{
    window.show();
    window.raise();
    window.activateWindow();
    // The X connection is tried once only; if it fails, m_x stays empty and later calls do only
    // Qt's show, raise and activate.
    if (!m_triedX) {
        m_triedX = true;
        m_x = X11Connection::open();
    }
    // Without a native window there is nothing to move; the check comes before winId, which would
    // create one.
    if (!m_x || !window.windowHandle())
        return;
    Ewmh ewmh(*m_x);
    const auto id = xcb_window_t(window.winId());
    // Moved only when the root names a current desktop, so the window comes up on the desktop
    // being shown before it is activated.
    if (const auto desktop = ewmh.cardinal(m_x->root(), "_NET_CURRENT_DESKTOP"))
        ewmh.sendToRoot(id, "_NET_WM_DESKTOP", *desktop, 2);
    ewmh.activate(id);
}

} // namespace quillon::platform::linux_
