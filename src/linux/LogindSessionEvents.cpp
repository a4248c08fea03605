/*
 * Turns logind's system-bus signals into notices for registered handlers: a wake after sleep and
 * the session becoming active. The bus is wired once, on the first addHandler. PrepareForSleep is
 * subscribed to at once, while the session's PropertiesChanged is subscribed only after a pending
 * GetSessionByPID call names the session's path.
 */
#include "linux/LogindSessionEvents.h"

#include "support/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <unistd.h>

namespace quillon::platform::linux_ {

namespace {

const QString service = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");

} // namespace

LogindSessionEvents::LogindSessionEvents() = default;

LogindSessionEvents::~LogindSessionEvents() = default;

int LogindSessionEvents::addHandler(std::function<void(SessionNotice)> handler)
{
    const int token = m_handlers.add(std::move(handler));
    // Wires the bus on the first handler only; later calls return at once.
    connectBus();
    return token;
}

void LogindSessionEvents::removeHandler(int token)
{
    m_handlers.remove(token);
}

void LogindSessionEvents::connectBus()
{
    if (m_connected)
        return;
    // Set before the bus check, so a missing system bus is logged once and never retried.
    m_connected = true;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        Log::info(QStringLiteral("Session: no system bus; no wake or session notices"));
        return;
    }
    bus.connect(service, managerPath, managerInterface, QStringLiteral("PrepareForSleep"), this,
                SLOT(prepareForSleep(bool)));
    // Our session's path, without waiting for it.
    QDBusMessage call = QDBusMessage::createMethodCall(service, managerPath, managerInterface,
                                                       QStringLiteral("GetSessionByPID"));
    // logind finds the session from this process's id.
    call << uint32_t(::getpid());
    // Parented to this, and the handler uses this as its context, so neither the watcher nor the
    // handler outlives the object.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            Log::info(QStringLiteral("Session: logind does not know our session; no session notices"));
            return;
        }
        const QString path = reply.arguments().first().value<QDBusObjectPath>().path();
        // An empty path leaves session notices unwired without a log line.
        if (path.isEmpty())
            return;
        QDBusConnection::systemBus().connect(
            service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"), this,
            SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    });
}

void LogindSessionEvents::prepareForSleep(bool sleeping)
{
    // PrepareForSleep carries true before sleep and false after resume; only false is a wake.
    if (!sleeping)
        m_handlers.notify(SessionNotice::woke);
}

void LogindSessionEvents::sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                   const QStringList&)
{
    // Changes on other interfaces, or without Active, are ignored.
    if (interface != sessionInterface || !changed.contains(QStringLiteral("Active")))
        return;
    const bool active = changed.value(QStringLiteral("Active")).toBool();
    // Only a change from a stored false to true notifies; a repeated true does not.
    const bool became = active && !m_active;
    m_active = active;
    if (became)
        m_handlers.notify(SessionNotice::becameActive);
}

} // namespace quillon::platform::linux_
