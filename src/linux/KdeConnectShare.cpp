/*
 * Tracks over the session bus whether the daemon has a paired device in reach, and shares files
 * with it. A change of the service's owner and the daemon's deviceListChanged signal both lead to
 * refresh, which asks for devices without waiting. A generation counter lets only the newest
 * request's reply count, and an owner's loss outdates every pending reply. setDevice tells the
 * availability handlers only when availability changes.
 */
#include "linux/KdeConnectShare.h"

#include "support/Log.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QUrl>

namespace quillon::platform::linux_ {

KdeConnectShare::KdeConnectShare()
    : m_watcher(new QDBusServiceWatcher(service, QDBusConnection::sessionBus(),
                                        QDBusServiceWatcher::WatchForOwnerChange, this))
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // With no session bus, nothing is connected or asked, so no device is ever set.
    if (!bus.isConnected())
        return;
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                if (owner.isEmpty()) {
                    // Bumping the generation means a reply still pending from the lost owner is
                    // ignored, so it cannot bring back a device after this clears it.
                    ++m_generation;
                    setDevice(QString());
                } else {
                    refresh();
                }
            });
    // A device paired, unpaired, coming into reach or leaving it.
    bus.connect(service, daemonPath, daemonInterface, QStringLiteral("deviceListChanged"), this,
                SLOT(refresh()));
    // Asked at start, so a daemon already running is seen without waiting for a change.
    refresh();
}

KdeConnectShare::~KdeConnectShare() = default;

int KdeConnectShare::addAvailabilityHandler(std::function<void(bool)> handler)
{
    return m_handlers.add(std::move(handler));
}

void KdeConnectShare::removeAvailabilityHandler(int token)
{
    m_handlers.remove(token);
}

void KdeConnectShare::refresh()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, daemonPath, daemonInterface, QStringLiteral("devices"));
    // Only devices in reach, only paired ones.
    call << true << true;
    // Each request takes a new generation, and its reply counts only if no later request or owner
    // loss has come since.
    const int generation = ++m_generation;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation] {
        // Deleted later, since the watcher is still inside its own finished signal.
        watcher->deleteLater();
        if (generation != m_generation)
            return;
        const QDBusPendingReply<QStringList> reply = *watcher;
        // No daemon, or one that did not answer: nothing to send to.
        const QStringList devices = reply.isError() ? QStringList() : reply.value();
        // Only the first device listed is used; an empty list or an error leaves no device.
        setDevice(devices.isEmpty() ? QString() : devices.front());
    });
}

void KdeConnectShare::setDevice(const QString& device)
{
    const bool was = isAvailable();
    m_device = device;
    // Handlers are told only when isAvailable() differs before and after the change.
    if (was != isAvailable())
        m_handlers.notify(isAvailable());
}

void KdeConnectShare::send(const QList<QUrl>& files)
{
    // With no device, the files are dropped without a log line.
    if (m_device.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString path = daemonPath + QStringLiteral("/devices/") + m_device + QStringLiteral("/share");
    for (const QUrl& url : files) {
        // Encoded: the bytes of a name that is not UTF-8 survive only so.
        const QString file = url.toString(QUrl::FullyEncoded);
        QDBusMessage call =
            QDBusMessage::createMethodCall(service, path, shareInterface, QStringLiteral("shareUrl"));
        call << file;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        // Each file has its own call, and a failure is logged with that file's URL without
        // stopping the others.
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, file] {
            watcher->deleteLater();
            if (watcher->isError())
                Log::error(QStringLiteral("Send to Device: %1 was not sent: %2")
                               .arg(file, watcher->error().message()));
        });
    }
}

} // namespace quillon::platform::linux_
