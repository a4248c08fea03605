/*
 * Takes and releases keep-awake assertions on Linux and tracks whether other processes hold off
 * idle. create asks logind for an idle inhibitor with a blocking, bounded system-bus call,
 * suspends the X screen saver for the display kind, and passes the same handle to
 * DesktopInhibitors. The desktop services answer later, through the constructor's callback. Each
 * handle's descriptor and screen saver suspension stay in m_held until release undoes them.
 * refreshOthers and refreshGnome make pending calls to logind and GNOME's session manager that
 * fill m_others and m_gnomeOthers, and m_alive lets a late answer find the object gone.
 */
#include "linux/LogindPowerAssertions.h"

#include "platform/Platform.h"
#include "support/Log.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>

#include <xcb/screensaver.h>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace quillon::platform::linux_ {

// m_x may be null when no X connection opens; every use checks it.
LogindPowerAssertions::LogindPowerAssertions()
    : m_x(X11Connection::open())
    , m_desktop(std::make_unique<DesktopInhibitors>([this](Handle handle, const QStringList& desktopTaken) {
        // Logged once every service asked has answered.
        const auto it = m_held.find(handle);
        // The handle may already be released by the time the desktop services answer; a released
        // one logs nothing.
        if (it != m_held.end())
            logEffect((it->second.taken + desktopTaken).join(QStringLiteral(", ")));
    }))
{
}

LogindPowerAssertions::~LogindPowerAssertions()
{
    // Goes through release so each descriptor is closed and each screen saver suspension undone
    // while m_desktop and m_x still exist, since members are destroyed only after this body runs.
    while (!m_held.empty())
        release(m_held.begin()->first);
}

LogindPowerAssertions::Inhibit LogindPowerAssertions::inhibit(const QString& reason, int& fd)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    // No system bus counts as absent, not refused: create then goes on to the screen saver and the
    // desktop services.
    if (!bus.isConnected())
        return Inhibit::absent;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    // Arguments are what, who, why and mode, in the order logind's Inhibit takes them.
    call << QStringLiteral("idle") << QString::fromLatin1(inhibitorName) << reason << QStringLiteral("block");
    // Blocks this thread for at most inhibitTimeoutMs; a timeout comes back as an error reply and
    // is handled as a refusal below.
    const QDBusMessage reply = bus.call(call, QDBus::Block, inhibitTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        const QString error = reply.errorName();
        // Only a service that is not running counts as absent; any other error, a timeout
        // included, is a refusal that stops create.
        if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
            error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            return Inhibit::absent;
        Log::error(QStringLiteral("Awake: logind refused the inhibitor (%1)").arg(reply.errorMessage()));
        return Inhibit::refused;
    }
    const QVariantList args = reply.arguments();
    // An empty reply reads as an invalid descriptor and is refused.
    const auto descriptor =
        args.isEmpty() ? QDBusUnixFileDescriptor() : args.first().value<QDBusUnixFileDescriptor>();
    if (!descriptor.isValid()) {
        Log::error(QStringLiteral("Awake: logind answered the inhibitor without a file descriptor"));
        return Inhibit::refused;
    }
    // The reply owns its descriptor; ours lives as long as the assertion.
    fd = ::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    // fcntl gives -1 on failure, so a failed duplicate is refused with fd left at -1;
    // F_DUPFD_CLOEXEC keeps the copy out of child processes.
    return fd >= 0 ? Inhibit::taken : Inhibit::refused;
}

void LogindPowerAssertions::suspendScreenSaver(bool suspend)
{
    // Without an X connection the display kind takes no screen saver step, and create does not
    // list one.
    if (!m_x)
        return;
    // The server counts suspensions per client: each one here is undone once.
    xcb_screensaver_suspend(m_x->get(), suspend ? 1 : 0);
    // Flushed at once so the request reaches the server now, not at some later write.
    m_x->flush();
}

void LogindPowerAssertions::logEffect(const QString& effect)
{
    // m_loggedEffect starts unset, so the first effect is always logged, even an empty one; after
    // that only a change is, and equal effects from successive assertions log once.
    if (effect == m_loggedEffect)
        return;
    m_loggedEffect = effect;
    if (effect.isEmpty())
        Log::error(QStringLiteral("Awake: every inhibitor was refused; nothing holds off sleep"));
    else
        Log::debug([&] { return QStringLiteral("Awake: holding off sleep through %1").arg(effect); });
}

std::variant<PowerAssertions::Handle, PowerAssertions::Refusal>
LogindPowerAssertions::create(PowerAssertionKind kind, const QString& reason)
{
    Held held;
    const Inhibit logind = inhibit(reason, held.inhibitFd);
    // A refusal from logind ends create before the screen saver or desktop services are touched;
    // absent goes on without it.
    if (logind == Inhibit::refused)
        return Refusal{refusedByLogind};
    QStringList taken;
    if (logind == Inhibit::taken)
        taken << QStringLiteral("logind");
    if (kind == PowerAssertionKind::keepDisplayOn && m_x) {
        suspendScreenSaver(true);
        held.screenSaverSuspended = true;
        taken << QStringLiteral("the X screen saver");
    }
    // Checked before a handle exists: with nothing taken at once, no descriptor is open and no
    // suspension made, so refusing here leaves nothing to undo.
    if (taken.isEmpty() && !m_desktop->anyFor(kind))
        return Refusal{nothingToTake};
    // Handles count up from 1, so 0 is never handed out.
    const Handle handle = ++m_last;
    held.taken = taken;
    // Stored before take so the desktop callback finds the entry whenever it runs.
    m_held[handle] = held;
    m_desktop->take(handle, kind, reason, QString::fromLatin1(inhibitorName), platform().buildInfo().appId);
    return handle;
}

void LogindPowerAssertions::release(Handle handle)
{
    const auto it = m_held.find(handle);
    // An unknown or already released handle is ignored, so a second release does nothing.
    if (it == m_held.end())
        return;
    if (it->second.inhibitFd >= 0)
        ::close(it->second.inhibitFd);
    if (it->second.screenSaverSuspended)
        suspendScreenSaver(false);
    m_desktop->release(handle);
    // Erased only after every part is undone, because the iterator is read up to here.
    m_held.erase(it);
}

bool LogindPowerAssertions::othersIn(const QVariantList& reply, uint32_t ownPid)
{
    // A reply must hold exactly one argument, an array; anything else counts as no other
    // inhibitor.
    if (reply.size() != 1 || !reply.first().canConvert<QDBusArgument>())
        return false;
    const QDBusArgument list = reply.first().value<QDBusArgument>();
    // Each entry is what, who, why, mode, uid, pid, read in that order below.
    if (list.currentSignature() != QLatin1String("a(ssssuu)"))
        return false;
    bool others = false;
    list.beginArray();
    while (!list.atEnd()) {
        QString what, who, why, mode;
        uint32_t uid = 0, pid = 0;
        list.beginStructure();
        list >> what >> who >> why >> mode >> uid >> pid;
        list.endStructure();
        // what may join several kinds with colons: "sleep:idle" splits into a list holding "idle"
        // and counts, while an entry from our own pid never does.
        if (what.split(QLatin1Char(':')).contains(QLatin1String("idle")) && mode == QLatin1String("block") &&
            pid != ownPid)
            others = true;
    }
    list.endArray();
    return others;
}

// A pending call: the answer comes later on the main thread; a timeout or an
// error reads as no inhibitor.
bool LogindPowerAssertions::gnomeOthersIn(const std::vector<std::pair<uint32_t, QString>>& inhibitors,
                                          const QStringList& ownIds)
{
    constexpr uint32_t inhibitsIdle = 8;
    // Example: flags 12 has bit 8 set and counts, flags 4 does not, and any entry whose app id is
    // our app id or inhibitorName is skipped.
    return std::any_of(inhibitors.begin(), inhibitors.end(), [&](const auto& inhibitor) {
        return (inhibitor.first & inhibitsIdle) && !ownIds.contains(inhibitor.second);
    });
}

// GNOME keeps inhibitors of its own besides logind's: GetInhibitors, then
// each one's flags and app id, all as pending calls. Without GNOME, or on
// any error, it holds none.
void LogindPowerAssertions::refreshGnome()
{
    // One refresh at a time: a call while one is pending returns, and the pending answer stands.
    if (m_refreshingGnome)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        m_gnomeOthers = false;
        return;
    }
    m_refreshingGnome = true;
    const QString service = QStringLiteral("org.gnome.SessionManager");
    const QDBusMessage call = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/gnome/SessionManager"), service, QStringLiteral("GetInhibitors"));
    // The watcher has no parent; each finished handler frees it with deleteLater.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000));
    // Once the object is destroyed, m_alive's last owner is gone and lock() yields null, so a late
    // answer returns without touching this.
    std::weak_ptr<bool> alive = m_alive;
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, [this, alive, service](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            if (!alive.lock())
                return;
            const QDBusMessage reply = w->reply();
            QList<QDBusObjectPath> paths;
            if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1 &&
                reply.arguments().first().canConvert<QDBusArgument>()) {
                const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
                if (list.currentSignature() == QLatin1String("ao"))
                    list >> paths;
            }
            // An error, a timeout, a malformed reply and an empty list all read as no GNOME
            // inhibitors and end the refresh here.
            if (paths.isEmpty()) {
                m_gnomeOthers = false;
                m_refreshingGnome = false;
                return;
            }
            struct Gathered {
                int pending = 0;
                std::vector<std::pair<uint32_t, QString>> inhibitors;
            };
            auto gathered = std::make_shared<Gathered>();
            // Sized before any call so each answer writes its own slot by index, whatever order
            // the replies come in.
            gathered->inhibitors.resize(size_t(paths.size()));
            const QStringList ownIds{platform().buildInfo().appId, QString::fromLatin1(inhibitorName)};
            QDBusConnection session = QDBusConnection::sessionBus();
            const auto oneDone = [this, alive, gathered, ownIds] {
                // Only the last of the answers computes the result and frees the refresh for the
                // next one.
                if (!alive.lock() || --gathered->pending > 0)
                    return;
                m_gnomeOthers = gnomeOthersIn(gathered->inhibitors, ownIds);
                m_refreshingGnome = false;
            };
            // Each inhibitor's flags and app id, two calls apiece; a failed one
            // leaves its value empty, which counts for nothing.
            const auto ask = [&](const QString& path, const QString& method,
                                 std::function<void(const QVariant&)> take) {
                const QDBusMessage call = QDBusMessage::createMethodCall(
                    service, path, QStringLiteral("org.gnome.SessionManager.Inhibitor"), method);
                auto* watcher = new QDBusPendingCallWatcher(session.asyncCall(call, 2000));
                QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                                 [take, oneDone](QDBusPendingCallWatcher* w) {
                                     w->deleteLater();
                                     const QDBusMessage r = w->reply();
                                     if (r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty())
                                         take(r.arguments().first());
                                     // Runs for failed calls too, so the count reaches zero even
                                     // when every call fails.
                                     oneDone();
                                 });
            };
            // Set before any call goes out: three inhibitors give 6, and only the sixth answer
            // computes the result.
            gathered->pending = 2 * int(paths.size());
            for (int i = 0; i < paths.size(); ++i) {
                ask(paths[i].path(), QStringLiteral("GetFlags"),
                    [gathered, i](const QVariant& v) { gathered->inhibitors[size_t(i)].first = v.toUInt(); });
                ask(paths[i].path(), QStringLiteral("GetAppId"), [gathered, i](const QVariant& v) {
                    gathered->inhibitors[size_t(i)].second = v.toString();
                });
            }
        });
}

void LogindPowerAssertions::refreshOthers()
{
    // GNOME's refresh runs first and on its own guard, so a pending logind call does not hold it
    // back.
    refreshGnome();
    if (m_refreshing)
        return;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        m_others = false;
        return;
    }
    m_refreshing = true;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors"));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000));
    std::weak_ptr<bool> alive = m_alive;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [this, alive](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (!alive.lock())
            return;
        // Cleared before the reply is read so the next refreshOthers can start a new call.
        m_refreshing = false;
        const QDBusMessage reply = w->reply();
        m_others =
            reply.type() == QDBusMessage::ReplyMessage && othersIn(reply.arguments(), uint32_t(::getpid()));
    });
}

} // namespace quillon::platform::linux_
