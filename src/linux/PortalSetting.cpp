#include "linux/PortalSetting.h"

#include "support/Log.h"

#include "linux/DBusValues.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace quillon::platform::linux_ {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");

} // namespace

PortalSetting::PortalSetting(QString group, QString key, std::function<void(const QVariant&)> onValue,
                             std::function<void()> onNoAnswer, QObject* parent)
    : QObject(parent)
    , m_group(std::move(group))
    , m_key(std::move(key))
    , m_onValue(std::move(onValue))
    , m_onNoAnswer(std::move(onNoAnswer))
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (m_onNoAnswer)
            m_onNoAnswer();
        return;
    }
    // No service name: with one, Qt would look up its owner with a blocking call.
    if (!bus.connect(QString(), kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), this,
                     SLOT(settingChanged(QDBusMessage))))
        Log::debug([&] { return QStringLiteral("PortalSetting: cannot follow changes: %1").arg(bus.lastError().message()); });
    // Asked without waiting: the portal may first have to be started.
    QDBusMessage call =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("Read"));
    call << m_group << m_key;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            // Read answers a variant inside a variant.
            m_onValue(DBusValues::plain(reply.arguments().constFirst()));
        } else if (m_onNoAnswer) {
            m_onNoAnswer();
        }
    });
}

// Taken as the whole message: Qt matches a slot of typed arguments against
// the signal's signature and refuses the variant one.
void PortalSetting::settingChanged(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() == 3 && arguments[0].toString() == m_group && arguments[1].toString() == m_key)
        m_onValue(DBusValues::plain(arguments[2]));
}

} // namespace quillon::platform::linux_
