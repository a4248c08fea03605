/*
 * Follows the MPRIS players on the session bus and sends media keys to them. While at least one
 * handler is registered it listens to NameOwnerChanged and PropertiesChanged, reads each player
 * with an asynchronous GetAll, and passes every change to an MprisPlayerSet, whose answer, when
 * there is one, goes to the handlers. Signals name their sender by unique bus name, so m_services
 * maps unique names to the well-known names that were read, and only senders found there are
 * taken. While watching, a key goes to the set's chosen target; otherwise every player is first
 * asked its PlaybackStatus. When no player takes a key, `unanswered` tries the keyboard fallback.
 */
#include "linux/MprisNowPlaying.h"

#include "linux/DBusValues.h"
#include "support/Log.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace quillon::platform::linux_ {

namespace {

const QString kPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kBus = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");

QDBusConnection bus()
{
    return QDBusConnection::sessionBus();
}

/// Calls asynchronously; `done` gets the reply (an error reply on failure).
void callAsync(QObject* context, const QDBusMessage& message, std::function<void(const QDBusMessage&)> done,
               int timeoutMs = -1)
{
    // The watcher is a child of `context`, and the connection is made with `context` too, so
    // `done` cannot run once `context` is destroyed. deleteLater is used rather than delete
    // because the watcher is the sender of the signal being handled.
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(message, timeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [done = std::move(done)](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         done(w->reply());
                     });
}

// Only the properties present in the map are set. Absent ones stay empty optionals, so the set
// keeps their old values: a PropertiesChanged carrying only PlaybackStatus leaves the title and
// artist as they were.
MprisPlayerSet::Update updateFrom(const QVariantMap& properties)
{
    MprisPlayerSet::Update update;
    if (const auto it = properties.find(QStringLiteral("PlaybackStatus")); it != properties.end())
        update.status = DBusValues::plain(*it).toString();
    if (const auto it = properties.find(QStringLiteral("Metadata")); it != properties.end()) {
        const QVariantMap metadata = DBusValues::map(*it);
        update.title = DBusValues::plain(metadata.value(QStringLiteral("xesam:title"))).toString();
        // A list of artists (some players send one string, which reads as a list of one).
        update.artist = DBusValues::plain(metadata.value(QStringLiteral("xesam:artist")))
                            .toStringList()
                            .join(QStringLiteral(", "));
    }
    return update;
}

QString methodOf(MediaKeys::Key key)
{
    switch (key) {
    case MediaKeys::Key::previous:
        return QStringLiteral("Previous");
    case MediaKeys::Key::playPause:
        return QStringLiteral("PlayPause");
    case MediaKeys::Key::next:
        return QStringLiteral("Next");
    }
    // Returned only for a key value outside the three handled above.
    return {};
}

} // namespace

MprisNowPlaying::MprisNowPlaying(std::function<bool(Key)> keyboardKey)
    : m_keyboardKey(std::move(keyboardKey))
{
}

MprisNowPlaying::~MprisNowPlaying()
{
    stopWatching();
}

int MprisNowPlaying::addHandler(std::function<void(const PlayerNotification&)> handler)
{
    const int token = m_handlers.add(std::move(handler));
    // The first handler starts the watch; later calls return at once because m_watching is already
    // set.
    startWatching();
    return token;
}

void MprisNowPlaying::removeHandler(int token)
{
    m_handlers.remove(token);
    // Watching stops with the last handler, and the known players are dropped without any
    // notification.
    if (m_handlers.empty())
        stopWatching();
}

// Signals first, then the players already there: a player that changes
// between the two is read again by its own signal.
void MprisNowPlaying::startWatching()
{
    // Without a session bus nothing is watched: handlers are still registered, but no notification
    // ever reaches them.
    if (m_watching || !bus().isConnected())
        return;
    m_watching = true;
    bus().connect(kBus, kBusPath, kBus, QStringLiteral("NameOwnerChanged"), this,
                  SLOT(nameOwnerChanged(QString, QString, QString)));
    bus().connect(QString(), kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(propertiesChanged(QDBusMessage)));
    callAsync(this, QDBusMessage::createMethodCall(kBus, kBusPath, kBus, QStringLiteral("ListNames")),
              [this](const QDBusMessage& reply) {
                  // A list that arrives after stopWatching is ignored, so it cannot refill the
                  // players just cleared.
                  if (!m_watching || reply.type() != QDBusMessage::ReplyMessage ||
                      reply.arguments().isEmpty())
                      return;
                  for (const QString& name : reply.arguments().constFirst().toStringList()) {
                      if (name.startsWith(kPrefix))
                          readPlayer(name);
                  }
              });
}

void MprisNowPlaying::stopWatching()
{
    if (!m_watching)
        return;
    m_watching = false;
    bus().disconnect(kBus, kBusPath, kBus, QStringLiteral("NameOwnerChanged"), this,
                     SLOT(nameOwnerChanged(QString, QString, QString)));
    bus().disconnect(QString(), kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                     SLOT(propertiesChanged(QDBusMessage)));
    m_players.clear();
    m_services.clear();
}

void MprisNowPlaying::readPlayer(const QString& service)
{
    QDBusMessage getAll =
        QDBusMessage::createMethodCall(service, kPath, kProperties, QStringLiteral("GetAll"));
    getAll << kPlayer;
    // `service` is the well-known name that was asked; `reply.service()` is the player's unique
    // name.
    callAsync(this, getAll, [this, service](const QDBusMessage& reply) {
        if (!m_watching || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        // The reply comes from the player's unique name, the sender of its signals.
        take(reply.service(), service, DBusValues::map(reply.arguments().constFirst()));
    });
}

void MprisNowPlaying::take(const QString& owner, const QString& service, const QVariantMap& properties)
{
    // Recording the owner here lets later PropertiesChanged signals from that sender be accepted.
    m_services[owner] = service;
    send(m_players.update(owner, service, updateFrom(properties)));
}

void MprisNowPlaying::nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner)
{
    if (!name.startsWith(kPrefix))
        return;
    // A name that changes hands drops the old owner first, which may send a notification, and then
    // reads the new owner. A player that starts has an empty old owner; one that quits has an
    // empty new owner.
    if (!oldOwner.isEmpty()) {
        m_services.erase(oldOwner);
        send(m_players.remove(oldOwner));
    }
    if (!newOwner.isEmpty())
        readPlayer(name);
}

void MprisNowPlaying::propertiesChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    // The arguments are the interface, the changed properties and the invalidated property names.
    if (args.size() < 2 || args[0].toString() != kPlayer)
        return;
    const auto it = m_services.find(message.service());
    // A player not read yet is taken in whole when its reading comes back.
    if (it == m_services.end())
        return;
    const QString service = it->second;
    send(m_players.update(message.service(), service, updateFrom(DBusValues::map(args[1]))));
    // Invalidated properties come without values, so the whole player is read again.
    if (args.size() > 2 && !DBusValues::plain(args[2]).toStringList().isEmpty())
        readPlayer(service);
}

void MprisNowPlaying::send(const std::optional<PlayerNotification>& notification)
{
    if (notification)
        m_handlers.notify(*notification);
}

// The player that played last while the players are watched; otherwise one
// that plays, else one that is paused, asked of every player without waiting.
void MprisNowPlaying::post(Key key)
{
    if (m_watching) {
        if (const auto target = m_players.keyTarget())
            call(*target, key);
        else
            unanswered(key);
        return;
    }
    // Players are unknown while not watching, so the bus is asked which names are present.
    if (!bus().isConnected()) {
        unanswered(key);
        return;
    }
    callAsync(this, QDBusMessage::createMethodCall(kBus, kBusPath, kBus, QStringLiteral("ListNames")),
              [this, key](const QDBusMessage& reply) {
                  QStringList players;
                  if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                      for (const QString& name : reply.arguments().constFirst().toStringList()) {
                          if (name.startsWith(kPrefix))
                              players << name;
                      }
                  }
                  postAmong(players, key);
              });
}

void MprisNowPlaying::postAmong(const QStringList& players, Key key)
{
    if (players.isEmpty()) {
        unanswered(key);
        return;
    }
    // The record is shared by all status callbacks. `waiting` counts the replies still due, and
    // the target is chosen only when the last one arrives. Error replies and timeouts count as
    // replies too. For example, with three players where one times out after 500 ms, the third
    // callback brings `waiting` from 1 to 0 with two statuses recorded.
    struct Asking {
        std::map<QString, QString> statuses;
        qsizetype waiting = 0;
    };
    auto asking = std::make_shared<Asking>();
    asking->waiting = players.size();
    for (const QString& player : players) {
        QDBusMessage get = QDBusMessage::createMethodCall(player, kPath, kProperties, QStringLiteral("Get"));
        get << kPlayer << QStringLiteral("PlaybackStatus");
        // A player that answers wrongly or not at all counts as stopped; a
        // key pressed now must not wait long for a stalled one.
        constexpr int keyStatusTimeoutMs = 500;
        callAsync(
            this, get,
            [this, asking, player, key](const QDBusMessage& reply) {
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                    asking->statuses[player] = DBusValues::plain(reply.arguments().constFirst()).toString();
                if (--asking->waiting > 0)
                    return;
                // Playing players are tried before paused ones, and the map is ordered by name.
                // With two playing players, the one whose name sorts first gets the key.
                if (const auto target = MprisPlayerSet::keyTargetAmong(asking->statuses))
                    call(*target, key);
                else
                    unanswered(key);
            },
            keyStatusTimeoutMs);
    }
}

void MprisNowPlaying::call(const QString& service, Key key)
{
    callAsync(this, QDBusMessage::createMethodCall(service, kPath, kPlayer, methodOf(key)),
              [this, key, service](const QDBusMessage& reply) {
                  // Only an error reply leads to the fallback; a normal return needs nothing more.
                  if (reply.type() == QDBusMessage::ErrorMessage) {
                      Log::debug([&] {
                          return QStringLiteral("Media key: %1 did not answer (%2)")
                              .arg(service, reply.errorName());
                      });
                      unanswered(key);
                  }
              });
}

void MprisNowPlaying::unanswered(Key key)
{
    // `m_keyboardKey` returns whether it sent the keyboard's key. It is empty by default, and then
    // the key is only logged.
    if (m_keyboardKey && m_keyboardKey(key))
        Log::debug("Media key: no player answers, sent the keyboard's media key");
    else
        Log::debug("Media key: no player answers");
}

} // namespace quillon::platform::linux_
