/*
 * Explains in short sentences why a shelf conversion left inputs without outputs. failures decides
 * by format whether to report each input or once for a combined PDF or ZIP. Both paths ask
 * problem, which checks existence, folders, readability, emptiness and image format, in that
 * order, without decoding. reason adds the damaged fallback when problem finds nothing.
 */
#include "shelf/ConvertReport.h"

#include "platform/UriList.h"
#include "shelf/StashCopy.h"
#include "support/NativeFile.h"

#include <QFile>
#include <QImageReader>
#include <QSet>

#include <cerrno>

#include <sys/stat.h>

namespace quillon {

namespace {

// Every format but PDF and ZIP turns each input into its own output; those two gather all inputs
// into one file.
bool isPerFile(ShelfConvert::Format format)
{
    return format != ShelfConvert::Format::Pdf && format != ShelfConvert::Format::Zip;
}

} // namespace

std::optional<QString> ConvertReport::problem(const QByteArray& native, ShelfConvert::Format format)
{
    struct stat info {};
    // errno is read straight after the failing call, before another call can change it.
    if (::stat(native.constData(), &info) != 0)
        return StashCopy::reason(errno);
    if (S_ISDIR(info.st_mode))
        return format == ShelfConvert::Format::Zip
                   ? std::nullopt
                   : std::optional(QStringLiteral("it is a folder, not an image"));
    QFile file;
    if (!NativeFile::open(file, native, QIODevice::ReadOnly))
        return StashCopy::reason(errno);
    // A ZIP takes any file that exists and opens, so the image checks below apply only to other
    // formats.
    if (format == ShelfConvert::Format::Zip)
        return std::nullopt;
    if (info.st_size == 0)
        return QStringLiteral("the file is empty");
    const QByteArray suffix = NativeFile::suffix(NativeFile::fileName(native)).toLower();
    const bool heif = suffix == "heic" || suffix == "heif";
    // HEIC and HEIF, told by their suffix, pass without asking the image reader; any other file
    // whose header the reader does not recognise is refused.
    if (!heif && QImageReader::imageFormat(&file).isEmpty())
        return QStringLiteral("it is not an image Quillon can read");
    return std::nullopt;
}

QString ConvertReport::reason(const QByteArray& path, ShelfConvert::Format format)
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
        // A combined file that was made, or no inputs at all, leaves nothing to report.
        if (!outputs.isEmpty() || inputs.isEmpty())
            return notices;
        const QString what =
            format == ShelfConvert::Format::Pdf ? QStringLiteral("a PDF") : QStringLiteral("a ZIP");
        // Only the first input with a visible problem is named. When none has one, the notice
        // names the single input or counts them, as in "Couldn't make a PDF of 3 files".
        for (const QUrl& input : inputs)
            if (const auto why = problem(platform::localPath(input), format)) {
                notices.push_back(
                    QStringLiteral("Couldn't make %1: %2 \u2014 %3").arg(what, input.fileName(), *why));
                return notices;
            }
        notices.push_back(QStringLiteral("Couldn't make %1 of %2")
                              .arg(what, inputs.size() == 1 ? inputs.first().fileName()
                                                            : QStringLiteral("%1 files").arg(inputs.size())));
        return notices;
    }
    // Matched on the bytes: the same name may come percent-encoded two ways.
    const auto base = [](const QUrl& url) {
        return NativeFile::baseName(NativeFile::fileName(platform::localPath(url)));
    };
    QSet<QByteArray> made;
    for (const QUrl& output : outputs)
        made.insert(base(output));
    for (const QUrl& input : inputs) {
        // An input counts as converted when any output shares its base name.
        if (made.contains(base(input)))
            continue;
        notices.push_back(QStringLiteral("Couldn't convert %1: %2")
                              .arg(input.fileName(), reason(platform::localPath(input), format)));
    }
    return notices;
}

} // namespace quillon
