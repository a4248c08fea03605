/*
 * Writes, reads and removes the autostart entry that launches the program at login. registerItem
 * makes the folder and writes the entry atomically, with the executable quoted for the Exec line;
 * status reads the file back and judges it through statusOf; unregisterItem deletes it. The first
 * status call also clears the temporary files an atomic write left.
 */
#include "linux/AutostartLoginItem.h"

#include "support/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillon::platform::linux_ {

AutostartLoginItem::AutostartLoginItem(QString autostartDir, QString appId, QString executable)
    : m_dir(std::move(autostartDir))
    , m_appId(std::move(appId))
    , m_executable(std::move(executable))
{
}

QString AutostartLoginItem::entryPath() const
{
    return m_dir + QLatin1Char('/') + m_appId + QStringLiteral(".desktop");
}

QString AutostartLoginItem::quoteExec(const QString& program)
{
    // Any white space counts: readers split words and trim values on all of it.
    static const QString reserved = QStringLiteral("\"'\\><~|&;$*?#()`");
    // An empty path needs quotes as well, else the Exec line would hold no argument.
    bool needsQuotes = program.isEmpty();
    for (const QChar c : program)
        needsQuotes |= reserved.contains(c) || c.isSpace();
    QString argument = program;
    if (needsQuotes) {
        QString quoted;
        for (const QChar c : program) {
            // Inside double quotes only these four characters keep a meaning, so only they get a
            // backslash: /x/$y becomes "/x/\$y" before the string escaping below.
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        argument = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // The string rules of the file apply before the quoting rules; a line
    // break would end the line.
    argument.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    argument.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    argument.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return argument;
}

QByteArray AutostartLoginItem::entry(const QString& executable)
{
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Quillon\n"
                                  "Exec=%1\n"
                                  "X-GNOME-Autostart-enabled=true\n")
                       .arg(quoteExec(executable));
    return text.toUtf8();
}

LoginItem::Status AutostartLoginItem::status()
{
    // Done on the first call only; later calls just read the entry.
    if (!m_leftoversCleared) {
        m_leftoversCleared = true;
        AtomicFile::removeLeftovers(entryPath());
    }
    QFile file(entryPath());
    // A missing or unreadable entry counts as not registered.
    if (!file.open(QIODevice::ReadOnly))
        return Status::notRegistered;
    return statusOf(file.readAll());
}

LoginItem::Status AutostartLoginItem::statusOf(const QByteArray& text)
{
    // Any Exec (even one written by hand) starts something at login.
    bool inEntry = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // A group header switches the reader in or out of the [Desktop Entry] group, so keys in
        // any other group are ignored.
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // Hidden=true or X-GNOME-Autostart-enabled=false anywhere in the group gives notRegistered
        // at once; any other text, even an empty file, gives enabled.
        if (key == QLatin1String("Hidden") && value == QLatin1String("true"))
            return Status::notRegistered;
        if (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false"))
            return Status::notRegistered;
    }
    return Status::enabled;
}

std::optional<QString> AutostartLoginItem::registerItem()
{
    if (!QDir().mkpath(m_dir))
        return QStringLiteral("The folder %1 could not be made.").arg(m_dir);
    QString error;
    if (!AtomicFile::write(entryPath(), entry(m_executable), &error))
        return QStringLiteral("%1 could not be written: %2").arg(entryPath(), error);
    return std::nullopt;
}

std::optional<QString> AutostartLoginItem::unregisterItem()
{
    QFile file(entryPath());
    // An entry that is already gone counts as removed, not as an error.
    if (!file.exists() || file.remove())
        return std::nullopt;
    return QStringLiteral("%1 could not be removed: %2").arg(entryPath(), file.errorString());
}

} // namespace quillon::platform::linux_
