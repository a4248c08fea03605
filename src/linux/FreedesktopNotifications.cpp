/*
 * Posts, replaces and withdraws desktop notifications over the session D-Bus. Every call is
 * asynchronous and is answered through watchers owned by this object. ask() probes the server with
 * GetCapabilities: the answer settles status() and request(), and records whether bodies must be
 * escaped as markup. While a Notify reply is pending, post() and remove() queue their intent in
 * m_inFlight, and the reply handler replays it once the server returns the id. m_ids maps
 * identifiers to server ids for replacement and CloseNotification, and the NotificationClosed
 * signal, subscribed on the first send, drops ids the server has closed.
 */
#include "linux/FreedesktopNotifications.h"

#include "support/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace quillon::platform::linux_ {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage methodCall(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

// Runs `then` with the typed reply once `call` finishes. Both the watcher and the connection are
// tied to `owner`, so the callback never runs after `owner` is destroyed; the watcher is deleted
// later rather than inside its own signal.
template <typename Reply, typename F>
void whenAnswered(QObject* owner, const QDBusPendingCall& call, F&& then)
{
    auto* watcher = new QDBusPendingCallWatcher(call, owner);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner,
                     [then = std::forward<F>(then)](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         then(Reply(*w));
                     });
}

} // namespace

FreedesktopNotifications::FreedesktopNotifications(QString appId)
    : m_appId(std::move(appId))
{
}

void FreedesktopNotifications::ask(std::function<void(bool, std::optional<QString>)> completion)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Queued so that the completion runs after ask() returns, just as on the asynchronous
        // path, and never re-entrantly inside the caller.
        QMetaObject::invokeMethod(
            this, [completion] { completion(false, QStringLiteral("no session bus")); },
            Qt::QueuedConnection);
        return;
    }
    // The call starts a server that is only activatable, as a Notify would.
    whenAnswered<QDBusPendingReply<QStringList>>(
        this, bus.asyncCall(methodCall(QStringLiteral("GetCapabilities"))),
        [this, completion](const QDBusPendingReply<QStringList>& reply) {
            if (reply.isError()) {
                Log::debug(
                    [&] { return QStringLiteral("No notification server: ") + reply.error().message(); });
                completion(false, std::nullopt);
                return;
            }
            // Used by send() to decide on escaping; it stays false until a server has answered.
            m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
            completion(true, std::nullopt);
        });
}

void FreedesktopNotifications::status(std::function<void(NotificationStatus)> completion)
{
    // Reaching the server is the grant, so the error text is dropped here.
    ask([completion](bool reachable, const std::optional<QString>&) {
        completion(reachable ? NotificationStatus::granted : NotificationStatus::denied);
    });
}

void FreedesktopNotifications::request(std::function<void(bool, std::optional<QString>)> completion)
{
    ask(std::move(completion));
}

void FreedesktopNotifications::post(const QString& identifier, const QString& title, const QString& body)
{
    // A Notify for this identifier still awaits its id. The queued follow-up is overwritten, so
    // only the latest post waits, and the reply handler sends it with the returned id so the
    // server replaces the notice instead of adding a second one.
    if (auto it = m_inFlight.find(identifier); it != m_inFlight.end()) {
        *it = InFlight{true, title, body, false};
        return;
    }
    send(identifier, title, body);
}

void FreedesktopNotifications::send(const QString& identifier, const QString& title, const QString& body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    subscribe();
    QDBusMessage call = methodCall(QStringLiteral("Notify"));
    // A replace id of 0, used when the identifier has no id yet, asks the server for a new notice;
    // the desktop-entry hint names the application.
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), m_appId);
    // A server that reads markup would take "<" or "&" in a plain text as tags.
    const QString text = m_bodyMarkup ? body.toHtmlEscaped() : body;
    // Never expired by the server: a lasting notice stays until the person
    // clears it, and a transient one is closed by us after its own lifetime.
    call << QStringLiteral("Quillon") << m_ids.value(identifier, 0u) << QString() << title << text
         << QStringList() << hints << qint32(0);
    // An empty InFlight means nothing follows the reply until a later post() or remove() fills it
    // in.
    m_inFlight.insert(identifier, InFlight{});
    whenAnswered<QDBusPendingReply<uint>>(
        this, bus.asyncCall(call), [this, identifier](const QDBusPendingReply<uint>& reply) {
            // take() clears the pending mark before acting, so the send() or remove() below finds
            // no post in flight and acts directly.
            const InFlight next = m_inFlight.take(identifier);
            if (reply.isError()) {
                Log::error(QStringLiteral("Notification not shown: ") + reply.error().message());
                // A failed post leaves no id behind, so the next post starts a new notice instead
                // of replacing one that was never shown.
                m_ids.remove(identifier);
            } else {
                m_ids.insert(identifier, reply.value());
            }
            // A close wins over a queued post: remove() after post() discards that post.
            if (next.closeAfter)
                remove(identifier);
            else if (next.hasNext)
                send(identifier, next.nextTitle, next.nextBody);
        });
}

void FreedesktopNotifications::remove(const QString& identifier)
{
    // The server id is not known yet, so the close is deferred to the Notify reply; this also
    // drops any post queued behind it.
    if (auto it = m_inFlight.find(identifier); it != m_inFlight.end()) {
        *it = InFlight{false, QString(), QString(), true};
        return;
    }
    if (const auto it = m_ids.find(identifier); it != m_ids.end()) {
        close(*it);
        m_ids.erase(it);
    }
}

void FreedesktopNotifications::close(uint id)
{
    QDBusMessage call = methodCall(QStringLiteral("CloseNotification"));
    call << id;
    // The reply is ignored.
    QDBusConnection::sessionBus().asyncCall(call);
}

// Forget ids the person or the server closed, so a later post shows anew.
void FreedesktopNotifications::subscribe()
{
    // The flag is set only when connect succeeds, so a failed subscription is tried again on the
    // next send.
    if (m_subscribed)
        return;
    // No service name: with one, Qt looks up its owner with a blocking call.
    // Ids are the server's own, and one server owns the path at a time.
    m_subscribed = QDBusConnection::sessionBus().connect(QString(), kPath, kInterface,
                                                         QStringLiteral("NotificationClosed"), this,
                                                         SLOT(onNotificationClosed(uint, uint)));
}

void FreedesktopNotifications::onNotificationClosed(uint id, uint)
{
    for (auto it = m_ids.begin(); it != m_ids.end();) {
        // Entries whose Notify is still pending are kept, because that reply sets their id anew.
        if (*it == id && !m_inFlight.contains(it.key()))
            it = m_ids.erase(it);
        else
            ++it;
    }
}

} // namespace quillon::platform::linux_
