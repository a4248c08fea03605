#pragma once

// Quillon run as another account than the test's (modes deny root nothing),
// and what it says to the system log. Include only from tests/desktop.

#include "common/Desktop.h"
#include "common/QuillonRun.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <grp.h>
#include <optional>
#include <pwd.h>

namespace quillon::testing {

/// An account on this machine, by what a test needs of it.
struct Account {
    QString name;
    uid_t uid = 0;
    gid_t gid = 0;
    /// Its primary group's name.
    QString group;

    /// None when there is no such account. Copied out at once: getpwnam and
    /// getgrgid answer in storage the next call reuses.
    static std::optional<Account> named(const char* name)
    {
        const passwd* entry = ::getpwnam(name);
        if (!entry)
            return std::nullopt;
        Account account{QString::fromLocal8Bit(entry->pw_name), entry->pw_uid, entry->pw_gid, {}};
        const struct group* primary = ::getgrgid(account.gid);
        account.group = primary ? QString::fromLocal8Bit(primary->gr_name) : QString::number(account.gid);
        return account;
    }
};

/// Has `quillon` start as `account` (through setpriv, no other groups),
/// with its home in `home`.
inline void runAs(QuillonRun& quillon, const QTemporaryDir& home, const Account& account)
{
    QProcessEnvironment env = quillon.process.processEnvironment();
    env.insert("HOME", home.path());
    quillon.process.setProcessEnvironment(env);
    quillon.launcher = {"setpriv", "--reuid=" + account.name, "--regid=" + account.group, "--clear-groups"};
}

/// What a process wrote to the system log: its lines in the journal where
/// there is one, else everything it wrote to stderr so far.
class SystemLogOf {
public:
    explicit SystemLogOf(QProcess& process)
        : m_process(process)
        , m_journal(QFileInfo::exists("/run/systemd/journal/socket"))
    {
    }
    QString text()
    {
        if (m_journal)
            return run("journalctl",
                       {"-o", "cat", "--no-pager", QString("_PID=%1").arg(m_process.processId())});
        return m_said += QString::fromLocal8Bit(m_process.readAllStandardError());
    }

private:
    QProcess& m_process;
    bool m_journal;
    QString m_said;
};

} // namespace quillon::testing
