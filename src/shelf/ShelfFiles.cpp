#include "shelf/ShelfFiles.h"

#include "platform/UriList.h"
#include "support/Log.h"

#include <sys/stat.h>

namespace quillon::ShelfFiles {

QList<QUrl> existing(const QList<QUrl>& urls, const QString& action)
{
    QList<QUrl> files;
    for (const QUrl& url : urls) {
        struct stat info {};
        if (::stat(platform::localPath(url).constData(), &info) == 0)
            files.append(url);
        else
            Log::info(QStringLiteral("Shelf: cannot %1 %2: the file is gone").arg(action, pathText(url)));
    }
    return files;
}

namespace {

// The UTF-8 sequence starting at `at`, or none when the bytes there are not
// one (a lone Latin-1 byte, a cut sequence, an overlong form).
QString utf8At(const QByteArray& bytes, qsizetype at)
{
    const auto lead = uchar(bytes[at]);
    const qsizetype length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    if (lead >= 0xf5 || at + length > bytes.size())
        return {};
    const QByteArray sequence = bytes.mid(at, length);
    // Qt puts U+FFFD for what is not UTF-8, whose bytes then differ.
    const QString text = QString::fromUtf8(sequence);
    return text.toUtf8() == sequence ? text : QString();
}

} // namespace

QString pathText(const QUrl& url)
{
    const QByteArray bytes = platform::localPath(url);
    const QString plain = QString::fromUtf8(bytes);
    if (plain.toUtf8() == bytes)
        return plain;
    // Bash, zsh and ksh read $'…' alike; \xHH always with two digits, so a
    // hex digit after it is not taken in.
    QString quoted = QStringLiteral("$'");
    for (qsizetype i = 0; i < bytes.size();) {
        const auto byte = uchar(bytes[i]);
        if (byte >= 0x80) {
            const QString character = utf8At(bytes, i);
            if (!character.isEmpty()) {
                quoted += character;
                i += character.toUtf8().size();
                continue;
            }
        }
        if (byte == '\\' || byte == '\'')
            quoted += QLatin1Char('\\');
        if (byte < 0x20 || byte >= 0x7f)
            quoted += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
        else
            quoted += QLatin1Char(char(byte));
        ++i;
    }
    return quoted + QLatin1Char('\'');
}

} // namespace quillon::ShelfFiles
