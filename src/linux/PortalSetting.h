#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

namespace quillon::platform::linux_ {

/// One setting of the desktop portal (org.freedesktop.portal.Settings), read
/// without waiting and followed as it changes. `onValue` gets each value,
/// unwrapped; `onNoAnswer` is called once when the portal does not answer
/// the first read (there is none, or it does not know the setting).
class PortalSetting final : public QObject {
    Q_OBJECT

public:
    PortalSetting(QString group, QString key, std::function<void(const QVariant&)> onValue,
                  std::function<void()> onNoAnswer = {}, QObject* parent = nullptr);

private slots:
    void settingChanged(const QDBusMessage& message);

private:
    QString m_group;
    QString m_key;
    std::function<void(const QVariant&)> m_onValue;
    std::function<void()> m_onNoAnswer;
};

} // namespace quillon::platform::linux_
