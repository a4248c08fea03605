#pragma once

#include "platform/LoginItem.h"

namespace quillon::platform::linux_ {

/// Launch at login through the freedesktop autostart folder: the entry
/// "<app id>.desktop" in `$XDG_CONFIG_HOME/autostart`. Nothing on Linux
/// asks for approval, so the status is never requiresApproval. The folder
/// is shared with other programs: only the entry and its own temporary files
/// are ever touched.
class AutostartLoginItem final : public LoginItem {
public:
    AutostartLoginItem(QString autostartDir, QString appId, QString executable);

    /// The first answer also clears the temporary files that a write of the
    /// entry cut short by a crash left: the status is read at start.
    Status status() override;
    std::optional<QString> registerItem() override;
    std::optional<QString> unregisterItem() override;

    QString entryPath() const;
    /// The status an entry's text gives: only the keys that switch an entry
    /// off count.
    static Status statusOf(const QByteArray& text);
    /// The entry's text, with `executable` on the Exec line.
    static QByteArray entry(const QString& executable);
    /// A program path as one argument of an Exec line: quoted when it holds
    /// a reserved character, then escaped as a desktop-entry string.
    static QString quoteExec(const QString& program);

private:
    QString m_dir;
    QString m_appId;
    QString m_executable;
    bool m_leftoversCleared = false;
};

} // namespace quillon::platform::linux_
