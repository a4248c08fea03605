#include "shelf/ShelfConvert.h"

#include "platform/Platform.h"
#include "platform/UriList.h"
#include "shelf/ContentTypes.h"
#include "shelf/ConvertReport.h"
#include "shelf/ImagePdf.h"
#include "shelf/MetadataStrip.h"
#include "shelf/PdfPages.h"
#include "shelf/ZipArchive.h"
#include "support/CrashReporter.h"
#include "support/HeifImage.h"
#include "support/Log.h"
#include "support/NativeFile.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

namespace quillon {

namespace {

using Format = ShelfConvert::Format;
using Kind = ContentTypes::Kind;

// Paths here are the file system's bytes (platform::localPath): an input
// whose name is not UTF-8 is read, and its output named, by those bytes.

/// A new folder of its own for one output; none when it cannot be made.
std::optional<QByteArray> scratchDir(const QString& tempDir)
{
    QDir().mkpath(tempDir);
    const QByteArray path = QFile::encodeName(tempDir) + "/QuillonConvert-" +
                            QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
    if (::mkdir(path.constData(), 0700) != 0)
        return std::nullopt;
    return path;
}

/// The input's name without its last extension.
QByteArray baseName(const QByteArray& path)
{
    return NativeFile::baseName(NativeFile::fileName(path));
}

bool isHeif(const QByteArray& path)
{
    const auto type = ContentTypes::ofContent(path);
    return type && ContentTypes::conforms(*type, Kind::Heif);
}

/// The image with its orientation applied to the pixels; null when it does
/// not decode (Qt's allocation limit and libheif's bound what it may take).
QImage readImage(const QByteArray& path)
{
    if (isHeif(path))
        return HeifImage::read(path);
    QFile file;
    if (!NativeFile::open(file, path, QIODevice::ReadOnly))
        return {};
    // The extension is the hint a reader given the name would take first.
    QImageReader reader(&file, NativeFile::suffix(NativeFile::fileName(path)).toLower());
    reader.setAutoTransform(true);
    return reader.read();
}

/// The pixels alone: none of the text keys (PNG text chunks, JPEG comments,
/// XMP) Qt carries from a reader to a writer.
QImage pixelsOnly(const QImage& image)
{
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QImage converted = image.convertToFormat(format);
    QImage bare(converted.constBits(), converted.width(), converted.height(), converted.bytesPerLine(),
                format);
    QImage copy = bare.copy();
    copy.setColorSpace(image.colorSpace());
    return copy;
}

bool writeImage(const QImage& image, const QByteArray& path, const QByteArray& qtFormat)
{
    if (qtFormat == "heic")
        return HeifImage::write(image, path, ShelfConvert::quality);
    QFile file;
    if (NativeFile::open(file, path, QIODevice::WriteOnly)) {
        QImageWriter writer(&file, qtFormat);
        // PNG reads "quality" as compression, where 90 would mean almost none.
        if (qtFormat == "jpeg")
            writer.setQuality(ShelfConvert::quality);
        if (writer.write(image) && file.flush())
            return true;
    }
    ::unlink(path.constData());
    return false;
}

bool reencoded(const QByteArray& input, const QByteArray& output, const QByteArray& qtFormat)
{
    if (qtFormat == "heic") {
        if (const std::optional<bool> written = HeifImage::writePng(input, output, ShelfConvert::quality))
            return *written;
    }
    const QImage image = readImage(input);
    return !image.isNull() && writeImage(image, output, qtFormat);
}

std::optional<QByteArray> reencode(const QByteArray& input, const QByteArray& qtFormat, const QByteArray& ext,
                                   const QString& tempDir)
{
    const auto folder = scratchDir(tempDir);
    if (!folder)
        return std::nullopt;
    const QByteArray output = *folder + '/' + baseName(input) + '.' + ext;
    if (reencoded(input, output, qtFormat))
        return output;
    // No folder is left behind for an input that gave nothing.
    ::unlink(output.constData());
    ::rmdir(folder->constData());
    return std::nullopt;
}

/// The writer for a clean copy of a file of this type; empty when Qt or
/// libheif cannot write it.
QByteArray cleanFormat(const QByteArray& input)
{
    if (isHeif(input))
        return "heic";
    QFile file;
    if (!NativeFile::open(file, input, QIODevice::ReadOnly))
        return {};
    const QByteArray format = QImageReader::imageFormat(&file);
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        return {};
    return format;
}

/// A clean copy of a JPEG or PNG without decoding it: the same compressed
/// pixels, the metadata segments and chunks left out. None when the file is
/// neither, or is not whole.
std::optional<QByteArray> losslessClean(const QByteArray& input)
{
    QFile file;
    if (!NativeFile::open(file, input, QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.peek(8);
    if (!MetadataStrip::isJpeg(head) && !MetadataStrip::isPng(head))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return MetadataStrip::isJpeg(bytes) ? MetadataStrip::jpeg(bytes) : MetadataStrip::png(bytes);
}

std::optional<QByteArray> stripMetadata(const QByteArray& input, const QString& tempDir,
                                        platform::XAttr& xattr)
{
    const auto type = ContentTypes::ofContent(input);
    if (!type || !ContentTypes::conforms(*type, Kind::Image))
        return std::nullopt;
    const bool lossless =
        ContentTypes::conforms(*type, Kind::Jpeg) || ContentTypes::conforms(*type, Kind::Png);
    std::optional<QByteArray> cleaned;
    QImage image;
    if (lossless) {
        // A JPEG or PNG that does not parse is damaged: re-encoding what a
        // lenient decoder makes of it would pass the damage off as clean.
        cleaned = losslessClean(input);
        if (!cleaned)
            return std::nullopt;
    } else {
        // Other formats (HEIC among them: libheif cannot copy an image
        // without encoding it again) are decoded and written anew.
        if (cleanFormat(input).isEmpty())
            return std::nullopt;
        image = readImage(input);
        if (image.isNull())
            return std::nullopt;
    }
    const auto folder = scratchDir(tempDir);
    if (!folder)
        return std::nullopt;
    // A file without an extension ("scan") still gets one the type shows.
    const QByteArray name = NativeFile::fileName(input);
    const QByteArray suffix = name.lastIndexOf('.') > 0 ? NativeFile::suffix(name) : QByteArray("img");
    const QByteArray output = *folder + '/' + baseName(input) + '.' + suffix;
    if (cleaned) {
        QFile file;
        if (!NativeFile::open(file, output, QIODevice::WriteOnly) ||
            file.write(*cleaned) != cleaned->size() || !file.flush()) {
            ::unlink(output.constData());
            return std::nullopt;
        }
    } else if (!writeImage(pixelsOnly(image), output, cleanFormat(input))) {
        return std::nullopt;
    }
    for (const QString& attribute : xattr.names(output)) {
        if (ShelfConvert::isDownloadMark(attribute))
            xattr.remove(output, attribute);
    }
    return output;
}

/// One page of the image's own size, one point per pixel.
std::optional<QByteArray> imagePage(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Quillon"));
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(image.width(), image.height()), QPageSize::Point, QString(),
                                     QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&writer))
            return std::nullopt;
        painter.drawImage(QRectF(0, 0, image.width(), image.height()), image);
        if (!painter.end())
            return std::nullopt;
    }
    return bytes;
}

std::optional<QByteArray> makePdf(const QList<QByteArray>& inputs, const QString& tempDir)
{
    std::vector<PdfPages::Source> sources;
    for (const QByteArray& input : inputs) {
        const auto type = ContentTypes::ofContent(input);
        if (!type)
            continue;
        if (ContentTypes::conforms(*type, Kind::Pdf)) {
            sources.push_back({input.toStdString(), {}});
        } else if (ContentTypes::conforms(*type, Kind::Image)) {
            const QImage image = readImage(input);
            if (image.isNull())
                continue;
            // A lossless picture stays lossless on its page; a photo that
            // came as JPEG or HEIC goes in as JPEG, at a sensible size.
            const bool lossless =
                ContentTypes::conforms(*type, Kind::Png) || ContentTypes::conforms(*type, Kind::Tiff);
            const auto page = lossless ? std::optional<QByteArray>(ImagePdf::page(image)) : imagePage(image);
            if (page && !page->isEmpty())
                sources.push_back({input.toStdString(), page->toStdString()});
        }
    }
    if (sources.empty())
        return std::nullopt;
    const auto folder = scratchDir(tempDir);
    if (!folder)
        return std::nullopt;
    const QByteArray name = inputs.size() == 1 ? baseName(inputs.first()) : QByteArray("Combined");
    const QByteArray output = *folder + '/' + name + ".pdf";
    std::string error;
    if (PdfPages::join(sources, output.toStdString(), error) == 0) {
        Log::debug(
            [&] { return QStringLiteral("ShelfConvert: pdf failed: ") + QString::fromStdString(error); });
        return std::nullopt;
    }
    return output;
}

std::optional<QByteArray> makeZip(const QList<QByteArray>& inputs, const QString& tempDir)
{
    const auto folder = scratchDir(tempDir);
    if (!folder)
        return std::nullopt;
    // The scratch folder's name is ours, and UTF-8.
    const QByteArray output = *folder + "/Archive.zip";
    QString error;
    if (!ZipArchive::create(QFile::decodeName(output), inputs, error)) {
        Log::debug([&] { return QStringLiteral("ShelfConvert: zip failed: ") + error; });
        return std::nullopt;
    }
    return output;
}

bool allConform(const QList<std::optional<QString>>& types, Kind kind)
{
    return std::all_of(types.begin(), types.end(),
                       [&](const auto& type) { return ContentTypes::conforms(*type, kind); });
}

} // namespace

QString ShelfConvert::rawValue(Format format)
{
    switch (format) {
    case Format::Jpg:
        return QStringLiteral("JPG");
    case Format::Png:
        return QStringLiteral("PNG");
    case Format::Heic:
        return QStringLiteral("HEIC");
    case Format::Tiff:
        return QStringLiteral("TIFF");
    case Format::Pdf:
        return QStringLiteral("PDF");
    case Format::Strip:
        return QStringLiteral("Clean");
    case Format::Zip:
        return QStringLiteral("ZIP");
    }
    return {};
}

std::optional<ShelfConvert::Format> ShelfConvert::fromRaw(const QString& raw)
{
    for (Format format : allFormats) {
        if (rawValue(format) == raw)
            return format;
    }
    return std::nullopt;
}

QList<ShelfConvert::Format> ShelfConvert::options(const QList<std::optional<QString>>& types)
{
    const qsizetype n = types.size();
    QList<Format> offered;
    const bool allKnown =
        n > 0 && std::all_of(types.begin(), types.end(), [](const auto& type) { return type.has_value(); });
    if (allKnown && allConform(types, Kind::Image)) {
        if (!allConform(types, Kind::Jpeg))
            offered.append(Format::Jpg);
        if (!allConform(types, Kind::Png))
            offered.append(Format::Png);
        if (!allConform(types, Kind::Heif))
            offered.append(Format::Heic);
        if (!allConform(types, Kind::Tiff))
            offered.append(Format::Tiff);
        offered.append(Format::Pdf);
        offered.append(Format::Strip);
    } else if (allKnown && allConform(types, Kind::Pdf)) {
        if (n >= 2)
            offered.append(Format::Pdf);
    }
    if (n >= 2)
        offered.append(Format::Zip);
    return offered;
}

QList<ShelfConvert::Format> ShelfConvert::options(const QList<QUrl>& urls)
{
    QList<std::optional<QString>> types;
    for (const QUrl& url : urls)
        types.append(ContentTypes::ofExtension(QFileInfo(url.path()).suffix()));
    return options(types);
}

QList<QRectF> ShelfConvert::buttonFrames(int count, const QRectF& rect)
{
    if (count < 1)
        return {};
    const int rows = std::clamp(int(std::floor((rect.height() - 16 + 5) / 27)), 1, count);
    const int columns = (count + rows - 1) / rows;
    const double width = (rect.width() - 16 - 5.0 * (columns - 1)) / columns;
    const double topY = (22.0 * rows + 5.0 * (rows - 1)) / 2 + rect.center().y() - 22;
    QList<QRectF> frames;
    for (int i = 0; i < count; ++i) {
        const int column = i / rows;
        const int row = i % rows;
        frames.append(QRectF(rect.left() + 8 + (width + 5) * column, topY - 27.0 * row, width, 22));
    }
    return frames;
}

bool ShelfConvert::isDownloadMark(const QString& attribute)
{
    return attribute == QLatin1String("user.xdg.origin.url") ||
           attribute == QLatin1String("user.xdg.referrer.url") ||
           attribute.contains(QLatin1String("quarantine"), Qt::CaseInsensitive);
}

QList<QUrl> ShelfConvert::convertNow(const QList<QUrl>& urls, Format format, const QString& tempDir,
                                     platform::XAttr& xattr)
{
    QList<QByteArray> inputs;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            inputs.append(platform::localPath(url));
    }
    QList<QUrl> outputs;
    const auto keep = [&](const std::optional<QByteArray>& output) {
        if (output)
            outputs.append(platform::fileUrl(*output));
    };
    switch (format) {
    case Format::Jpg:
    case Format::Png:
    case Format::Heic:
    case Format::Tiff: {
        const QByteArray qtFormat = format == Format::Jpg    ? "jpeg"
                                    : format == Format::Png  ? "png"
                                    : format == Format::Heic ? "heic"
                                                             : "tiff";
        const QByteArray ext = rawValue(format).toLower().toLatin1();
        for (const QByteArray& input : inputs)
            keep(reencode(input, qtFormat, ext, tempDir));
        break;
    }
    case Format::Strip:
        for (const QByteArray& input : inputs)
            keep(stripMetadata(input, tempDir, xattr));
        break;
    case Format::Pdf:
        keep(makePdf(inputs, tempDir));
        break;
    case Format::Zip:
        keep(makeZip(inputs, tempDir));
        break;
    }
    return outputs;
}

void ShelfConvert::convert(const QList<QUrl>& urls, Format format,
                           std::function<void(QList<QUrl>, QStringList)> completion)
{
    CrashReporter::breadcrumb(
        QStringLiteral("shelf: convert %1 to %2").arg(urls.size()).arg(rawValue(format)));
    auto& platform = platform::platform();
    // Read on this thread: the worker touches no platform state but these.
    const QString tempDir = platform.paths().tempDir();
    platform::XAttr& xattr = platform.xattr();
    using Outcome = std::pair<QList<QUrl>, QStringList>;
    platform.tasks().runWithResult<Outcome>(
        [urls, format, tempDir, &xattr] {
            QList<QUrl> outputs = convertNow(urls, format, tempDir, xattr);
            QStringList failures = ConvertReport::failures(urls, format, outputs);
            return Outcome{std::move(outputs), std::move(failures)};
        },
        [completion = std::move(completion)](Outcome outcome) {
            completion(std::move(outcome.first), std::move(outcome.second));
        });
}

} // namespace quillon
