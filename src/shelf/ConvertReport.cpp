#include "shelf/ConvertReport.h"

#include "shelf/StashCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

namespace {

bool isPerFile(ShelfConvert::Format format)
{
    return format != ShelfConvert::Format::Pdf && format != ShelfConvert::Format::Zip;
}

} // namespace

std::optional<QString> ConvertReport::problem(const QString& path, ShelfConvert::Format format)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return StashCopy::reason(errno);
    if (S_ISDIR(info.st_mode))
        return format == ShelfConvert::Format::Zip
                   ? std::nullopt
                   : std::optional(QStringLiteral("it is a folder, not an image"));
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return StashCopy::reason(errno);
    ::close(fd);
    if (format == ShelfConvert::Format::Zip)
        return std::nullopt;
    if (info.st_size == 0)
        return QStringLiteral("the file is empty");
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool heif = suffix == QLatin1String("heic") || suffix == QLatin1String("heif");
    if (!heif && QImageReader::imageFormat(path).isEmpty())
        return QStringLiteral("it is not an image Quillon can read");
    return std::nullopt;
}

QString ConvertReport::reason(const QString& path, ShelfConvert::Format format)
{
    // An image that is there, readable and of a known kind, but would not
    // decode: cut short or corrupt.
    return problem(path, format).value_or(QStringLiteral("the file is damaged"));
}

QStringList ConvertReport::failures(const QList<QUrl>& inputs, ShelfConvert::Format format,
                                    const QList<QUrl>& outputs)
{
    QStringList notices;
    if (!isPerFile(format)) {
        if (!outputs.isEmpty() || inputs.isEmpty())
            return notices;
        const QString what =
            format == ShelfConvert::Format::Pdf ? QStringLiteral("a PDF") : QStringLiteral("a ZIP");
        for (const QUrl& input : inputs)
            if (const auto why = problem(input.toLocalFile(), format)) {
                notices.push_back(
                    QStringLiteral("Couldn't make %1: %2 \u2014 %3").arg(what, input.fileName(), *why));
                return notices;
            }
        notices.push_back(QStringLiteral("Couldn't make %1 of %2")
                              .arg(what, inputs.size() == 1 ? inputs.first().fileName()
                                                            : QStringLiteral("%1 files").arg(inputs.size())));
        return notices;
    }
    QSet<QString> made;
    for (const QUrl& output : outputs)
        made.insert(QFileInfo(output.fileName()).completeBaseName());
    for (const QUrl& input : inputs) {
        if (made.contains(QFileInfo(input.fileName()).completeBaseName()))
            continue;
        notices.push_back(QStringLiteral("Couldn't convert %1: %2")
                              .arg(input.fileName(), reason(input.toLocalFile(), format)));
    }
    return notices;
}

} // namespace quillon
