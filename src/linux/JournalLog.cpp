/*
 * Sends log lines to the systemd journal, with the category in a field of its own, when the
 * journal's socket exists at construction; otherwise writes to standard error, dropping debug
 * lines there.
 */
#include "linux/JournalLog.h"

#include <QFileInfo>
#include <cstdio>
#include <systemd/sd-journal.h>

namespace quillon::platform::linux_ {

// Checked once here: a journal that starts or stops later is not noticed.
JournalLog::JournalLog()
    : m_journal(QFileInfo::exists(QStringLiteral("/run/systemd/journal/socket")))
{
}

void JournalLog::write(LogLevel level, const QString& category, const QString& message)
{
    // Journal priorities: Debug is 7, Info is 6, and any other level is 3.
    const int priority = level == LogLevel::Debug ? 7 : level == LogLevel::Info ? 6 : 3;
    const QByteArray text = message.toUtf8();
    const QByteArray cat = category.toUtf8();
    if (m_journal) {
        sd_journal_send("MESSAGE=%s", text.constData(), "PRIORITY=%i", priority, "QUILLON_CATEGORY=%s",
                        cat.constData(), "SYSLOG_IDENTIFIER=quillon", nullptr);
        return;
    }
    // Debug lines go to the debug file; standard error gets the rest only.
    if (level != LogLevel::Debug)
        std::fprintf(stderr, "quillon [%s] %s\n", cat.constData(), text.constData());
}

} // namespace quillon::platform::linux_
