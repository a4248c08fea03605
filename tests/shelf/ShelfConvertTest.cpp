/*
 * Tests ShelfConvert in two layers. The first covers its pure rules: raw format names, which
 * formats are offered for a set of content types or file extensions, how buttons are laid out in a
 * rectangle, and which extended-attribute names count as download marks. The second runs real
 * conversions of small generated images, PDFs and folders. The ShelfConvertFiles fixture writes
 * inputs into a temporary folder and calls ShelfConvert::convert. It then drains the fake
 * platform's queue so the completion callback runs, and reads the outputs back by local path.
 * Local helpers build Exif-tagged JPEGs, two-colour pictures and two-page PDFs, and read zip
 * entries with libzip. The last test drives the real Linux attribute class against the file
 * system.
 */
#include "shelf/ShelfConvert.h"

#include "common/JpegSegment.h"
#include "fakes/ForwardingPlatform.h"
#include "linux/LinuxThumbnails.h"
#include "linux/LinuxXAttr.h"
#include "platform/UriList.h"
#include "shelf/PdfPages.h"
#include "support/HeifImage.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <map>

namespace quillon {
namespace {

using testing::jpegSegment;
using Format = ShelfConvert::Format;

// Maps formats to their raw strings in the same order, so an offered list can be compared as a
// plain string list.
QList<QString> rawValues(const QList<Format>& formats)
{
    QList<QString> raws;
    for (Format format : formats)
        raws.append(ShelfConvert::rawValue(format));
    return raws;
}

// The order of allFormats is fixed by the expected list. Parsing is exact and case-sensitive:
// lower case, an unknown name, the empty string and a trailing space all give no format.
TEST(ShelfConvert, RawValuesRoundTripAndNothingElseParses)
{
    QStringList raws;
    for (Format format : ShelfConvert::allFormats) {
        raws.append(ShelfConvert::rawValue(format));
        EXPECT_EQ(ShelfConvert::fromRaw(ShelfConvert::rawValue(format)), format);
    }
    EXPECT_EQ(raws, (QStringList{"JPG", "PNG", "HEIC", "TIFF", "PDF", "Clean", "ZIP"}));
    for (const char* other : {"jpg", "Strip", "strip", "", "ZIP "})
        EXPECT_FALSE(ShelfConvert::fromRaw(QString::fromUtf8(other))) << other;
}

// From the cases: a single image is never offered its own type, and ZIP appears only for two or
// more items. A single PDF gets nothing, while two PDFs get PDF and ZIP. Any unknown type (none)
// or a mix of PDF and image leaves only ZIP, and an empty list offers nothing.
TEST(ShelfConvert, OptionsForContentTypes)
{
    const std::optional<QString> none;
    const std::optional<QString> png = QStringLiteral("image/png");
    const std::optional<QString> jpeg = QStringLiteral("image/jpeg");
    const std::optional<QString> heic = QStringLiteral("image/heic");
    const std::optional<QString> pdf = QStringLiteral("application/pdf");
    const std::optional<QString> text = QStringLiteral("text/plain");
    const struct {
        QList<std::optional<QString>> types;
        QStringList offered;
    } cases[] = {
        {{png}, {"JPG", "HEIC", "TIFF", "PDF", "Clean"}},
        {{jpeg, jpeg}, {"PNG", "HEIC", "TIFF", "PDF", "Clean", "ZIP"}},
        {{png, jpeg}, {"JPG", "PNG", "HEIC", "TIFF", "PDF", "Clean", "ZIP"}},
        {{heic}, {"JPG", "PNG", "TIFF", "PDF", "Clean"}},
        {{pdf}, {}},
        {{pdf, pdf}, {"PDF", "ZIP"}},
        {{pdf, png}, {"ZIP"}},
        {{png, none}, {"ZIP"}},
        {{none}, {}},
        {{text, text}, {"ZIP"}},
        {{}, {}},
    };
    // The joined expected list names the failing case in the message.
    for (const auto& c : cases)
        EXPECT_EQ(rawValues(ShelfConvert::options(c.types)), c.offered) << c.offered.join(',').toStdString();
}

// The extension stands in for the content type after lower-casing, so ".PNG" acts as PNG and
// ".JPEG" as JPEG.
TEST(ShelfConvert, OptionsForUrlsGoByLowerCasedExtension)
{
    const auto offered = [](const QStringList& paths) {
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        return rawValues(ShelfConvert::options(urls));
    };
    // A lone PNG gets the same list as the image/png content type above.
    EXPECT_EQ(offered({"/x/shot.PNG"}), (QStringList{"JPG", "HEIC", "TIFF", "PDF", "Clean"}));
    EXPECT_EQ(offered({"/x/a.jpg", "/x/b.JPEG"}),
              (QStringList{"PNG", "HEIC", "TIFF", "PDF", "Clean", "ZIP"}));
    // An unrecognised extension behaves like an unknown type: only ZIP is left for the pair.
    EXPECT_EQ(offered({"/x/a.png", "/x/notes.qqzz"}), QStringList{"ZIP"});
    // A single path with no extension gets nothing, like {none}.
    EXPECT_EQ(offered({"/x/scan"}), QStringList{});
}

// The cases fix 22-point buttons, an 8-point margin and 5-point gaps. Three rows need
// 8+22+5+22+5+22+8 = 92, so at 91 only two fit. Columns are then ceil(5/3) = 2, each (200-16-5)/2
// = 89.5 wide. With two rows there are three columns of (200-16-10)/3 = 58, and the block is
// centred vertically: (91-49)/2 = 21. Buttons fill a column from the largest y down before moving
// right.
TEST(ShelfConvert, ButtonFrames)
{
    const struct {
        int count;
        QRectF rect;
        QList<QRectF> frames;
    } cases[] = {
        // 92 high: three rows, so two columns (three, then two).
        {5,
         QRectF(0, 0, 200, 92),
         {QRectF(8, 62, 89.5, 22), QRectF(8, 35, 89.5, 22), QRectF(8, 8, 89.5, 22),
          QRectF(102.5, 62, 89.5, 22), QRectF(102.5, 35, 89.5, 22)}},
        // One point less: two rows in three columns.
        {5,
         QRectF(0, 0, 200, 91),
         {QRectF(8, 48, 58, 22), QRectF(8, 21, 58, 22), QRectF(71, 48, 58, 22), QRectF(71, 21, 58, 22),
          QRectF(134, 48, 58, 22)}},
        // Too low for a row still gets one; rows never outnumber buttons.
        {2, QRectF(10, 100, 100, 10), {QRectF(18, 94, 39.5, 22), QRectF(62.5, 94, 39.5, 22)}},
        {1, QRectF(0, 0, 100, 200), {QRectF(8, 89, 84, 22)}},
        {0, QRectF(0, 0, 200, 92), {}},
        {-1, QRectF(0, 0, 200, 92), {}},
    };
    // Count and height in the message tell the failing case apart.
    for (const auto& c : cases)
        EXPECT_EQ(ShelfConvert::buttonFrames(c.count, c.rect), c.frames)
            << c.count << " in " << c.rect.height();
}

// Exactly these four names are marks. A suffixed name, another namespace and other user.xdg names
// are kept.
TEST(ShelfConvert, DownloadMarks)
{
    for (const char* mark :
         {"user.xdg.origin.url", "user.xdg.referrer.url", "user.quarantine", "user.com.apple.quarantine"})
        EXPECT_TRUE(ShelfConvert::isDownloadMark(QString::fromUtf8(mark))) << mark;
    for (const char* kept :
         {"user.xdg.comment", "user.xdg.origin.url.extra", "security.selinux", "user.mime_type"})
        EXPECT_FALSE(ShelfConvert::isDownloadMark(QString::fromUtf8(kept))) << kept;
}

// ---- real conversions of small generated files ----

/// Little-endian Exif: an orientation, and a GPS directory with a latitude
/// reference "N", as phones write.
QByteArray exif(int orientation)
{
    // Writes the low byte then the high byte: TIFF little-endian order, matching the "II" header.
    const auto u16 = [](int v) {
        QByteArray bytes;
        bytes.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
        return bytes;
    };
    // A 32-bit value as its low 16 bits then its high 16 bits.
    const auto u32 = [&](int v) { return u16(v & 0xFFFF) + u16((v >> 16) & 0xFFFF); };
    // TIFF header: byte order "II", magic 42, first directory at offset 8.
    QByteArray tiff = "II" + u16(42) + u32(8);
    // IFD0 at 8: two entries (12 bytes each) + next offset → GPS IFD at 38.
    tiff += u16(2);
    // Orientation tag (0x0112), type SHORT, count 1; the value fills two of the entry's four value
    // bytes and is padded.
    tiff += u16(0x0112) + u16(3) + u32(1) + u16(orientation) + u16(0);
    // GPS directory pointer (0x8825), type LONG, pointing at offset 38.
    tiff += u16(0x8825) + u16(4) + u32(1) + u32(38);
    // No further directory after IFD0.
    tiff += u32(0);
    // The GPS directory holds one entry.
    tiff += u16(1);
    // GPSLatitudeRef (tag 1), ASCII, count 2 ("N" and its NUL), stored inline and padded to four
    // bytes; the tests search for these four bytes.
    tiff += u16(0x0001) + u16(2) + u32(2) + QByteArray("N\0\0\0", 4);
    tiff += u32(0);
    // An APP1 Exif payload starts with "Exif" and two NULs before the TIFF data.
    return QByteArray("Exif\0\0", 6) + tiff;
}

/// Left half red, right half blue.
QImage halves(int width, int height)
{
    // For an odd width the red part is width/2 rounded down.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, width / 2, height, Qt::red);
    return image;
}

// Quality 95 matters only to lossy writers. A failed write is reported, but whatever bytes were
// written (maybe none) are still returned.
QByteArray encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

/// A JPEG of `image` carrying Exif (orientation and GPS) and a comment.
QByteArray jpegWithExif(const QImage& image, int orientation)
{
    // The Exif (APP1, 0xe1) and comment (COM, 0xfe) segments go right after the two-byte SOI
    // marker, ahead of everything the encoder wrote.
    const QByteArray plain = encode(image, "jpeg");
    return plain.left(2) + jpegSegment(0xe1, exif(orientation)) + jpegSegment(0xfe, "shot at the lake") +
           plain.mid(2);
}

// Loose thresholds so lossy round trips still count as red or blue.
bool isRed(QRgb c)
{
    return qRed(c) > 180 && qBlue(c) < 90;
}
bool isBlue(QRgb c)
{
    return qBlue(c) > 180 && qRed(c) < 90;
}

class ShelfConvertFiles : public ::testing::Test {
protected:
    // Creates parent folders for names with slashes. The path is returned even if opening failed,
    // and the QFile closes at scope end, so the bytes are on disk before the caller uses the path.
    QString file(const QString& name, const QByteArray& content)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return path;
    }
    /// Converts through the background tasks; the outputs as the main queue gets them.
    QStringList convert(const QStringList& paths, Format format)
    {
        // Failures passed to the callback are ignored here. The callback is only expected once the
        // fake queue is drained; if it never ran, the EXPECT reports it and an empty list comes
        // back.
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        std::optional<QList<QUrl>> result;
        ShelfConvert::convert(urls, format, [&](QList<QUrl> outputs, QStringList) { result = outputs; });
        platform.fake.queue.drain();
        EXPECT_TRUE(result.has_value());
        QStringList outputs;
        for (const QUrl& url : result.value_or(QList<QUrl>{}))
            outputs.append(url.toLocalFile());
        return outputs;
    }
    static QByteArray read(const QString& path)
    {
        // An unreadable or missing file reads as empty bytes.
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    /// The image exactly as stored, with no orientation applied.
    static QImage storedPixels(const QString& path,
                               QImageIOHandler::Transformations* transformation = nullptr)
    {
        // With auto-transform off the reader returns the pixels as stored, and transformation()
        // reports what the file's own tag asks for.
        QImageReader reader(path);
        reader.setAutoTransform(false);
        if (transformation)
            *transformation = reader.transformation();
        return reader.read();
    }

    // Removed with the fixture, taking every written input with it.
    QTemporaryDir dir;
    // Supplies the fake queue, temporary directory and attribute fake that the tests drive and
    // inspect.
    fakes::ForwardingPlatform platform;
};

// A 16×8 picture with orientation 6 must come out stored as 8×16 with no turn left to apply.
// Turning a quarter clockwise moves the red left half to the top, so (4,2) is red and (4,13) blue.
TEST_F(ShelfConvertFiles, OrientationGoesIntoThePixelsAndNoTagIsWritten)
{
    // Orientation 6: the stored 2×1 picture shows turned a quarter clockwise.
    const QString source = file("photo.jpeg", jpegWithExif(halves(16, 8), 6));
    for (Format format : {Format::Jpg, Format::Png, Format::Tiff}) {
        const QStringList outputs = convert({source}, format);
        ASSERT_EQ(outputs.size(), 1) << ShelfConvert::rawValue(format).toStdString();
        QImageIOHandler::Transformations transformation;
        const QImage stored = storedPixels(outputs.first(), &transformation);
        EXPECT_EQ(stored.size(), QSize(8, 16)) << outputs.first().toStdString();
        EXPECT_EQ(transformation, QImageIOHandler::TransformationNone) << outputs.first().toStdString();
        EXPECT_TRUE(isRed(stored.pixel(4, 2)) && isBlue(stored.pixel(4, 13)))
            << outputs.first().toStdString();
    }
    // A JPG output takes the ".jpg" extension even when the input was named ".jpeg".
    EXPECT_EQ(QFileInfo(convert({source}, Format::Jpg).first()).fileName(), "photo.jpg");
    // A clean copy keeps the stored pixels as they are, and the one tag that
    // turns them: it shows the same way up.
    const QString clean = convert({source}, Format::Strip).first();
    // Clean keeps the input's own name, extension included.
    EXPECT_EQ(QFileInfo(clean).fileName(), "photo.jpeg");
    QImageIOHandler::Transformations transformation;
    EXPECT_EQ(storedPixels(clean, &transformation), storedPixels(source));
    EXPECT_EQ(transformation, QImageIOHandler::TransformationRotate90);
    EXPECT_FALSE(read(clean).contains(QByteArray("N\0\0\0", 4))); // the GPS directory went
}

TEST_F(ShelfConvertFiles, CleanKeepsTheCompressedPixelsAndTheColourProfile)
{
    // A Display P3 colour space and a text comment give Clean something to keep and something to
    // drop.
    QImage picture = halves(40, 24);
    picture.setColorSpace(QColorSpace::DisplayP3);
    picture.setText("Comment", "taken at home");
    const QString jpeg = file("p3.jpg", jpegWithExif(picture, 1));
    const QString png = file("p3.png", encode(picture, "png"));
    for (const QString& source : {jpeg, png}) {
        SCOPED_TRACE(source.toStdString());
        const QStringList outputs = convert({source}, Format::Strip);
        ASSERT_EQ(outputs.size(), 1);
        QImageReader cleanReader(outputs.first());
        const QImage clean = cleanReader.read();
        // Bit for bit the same picture: a re-encoded JPEG would differ.
        EXPECT_EQ(clean, QImage(source));
        // The colour profile survives the clean.
        EXPECT_EQ(clean.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
        EXPECT_TRUE(clean.textKeys().isEmpty());
        EXPECT_FALSE(read(outputs.first()).contains("taken at home"));
        // Dropping the metadata must make the file smaller than its source.
        EXPECT_LT(read(outputs.first()).size(), read(source).size());
    }
}

TEST_F(ShelfConvertFiles, HeicOfAPngIsTheSameWhetherItsRowsOrQtsImageAreEncoded)
{
    // The PNG kinds the shelf decodes itself and those it leaves to Qt:
    // each gives the bytes Qt's image would.
    QImage colour(45, 31, QImage::Format_RGB32);
    // A deterministic pattern with little repetition, so every channel varies across the image.
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x)
            colour.setPixel(x, y, qRgb((x * 97 + y * 31) % 256, (x * y * 13) % 256, (x + y * 7) % 256));
    QImage translucent = colour.convertToFormat(QImage::Format_ARGB32);
    // Alpha varies with position, so the translucent row really carries transparency.
    for (int y = 0; y < translucent.height(); ++y)
        for (int x = 0; x < translucent.width(); ++x)
            translucent.setPixel(x, y, (translucent.pixel(x, y) & 0xffffff) | uint((x * 5 + y) % 256) << 24);
    const struct {
        const char* name;
        QImage image;
    } rows[] = {
        {"rgb", colour},
        {"rgba", translucent},
        {"grey", colour.convertToFormat(QImage::Format_Grayscale8)},
        {"palette", colour.convertToFormat(QImage::Format_Indexed8)},
        {"sixteen", colour.convertToFormat(QImage::Format_RGBX64)},
    };
    // Each kind is written as a PNG, converted to HEIC, and compared byte for byte with
    // HeifImage::write of Qt's own decoding at ShelfConvert::quality.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString png = file(QString::fromLatin1(row.name) + ".png", encode(row.image, "png"));
        const QStringList outputs = convert({png}, Format::Heic);
        ASSERT_EQ(outputs.size(), 1);
        // A native-encoded path, as HeifImage::write takes.
        const QByteArray throughQt =
            QFile::encodeName(dir.filePath(QString::fromLatin1(row.name) + "-qt.heic"));
        ASSERT_TRUE(HeifImage::write(QImage(png), throughQt, ShelfConvert::quality));
        const QByteArray ours = read(outputs.first());
        EXPECT_FALSE(ours.isEmpty());
        // Compared with == so a mismatch reports without dumping both files' bytes.
        EXPECT_TRUE(ours == read(QFile::decodeName(throughQt)));
    }
}

TEST_F(ShelfConvertFiles, PngToHeicToJpgRoundTrip)
{
    const QString png = file("shot.png", encode(halves(32, 16), "png"));
    const QStringList heic = convert({png}, Format::Heic);
    ASSERT_EQ(heic.size(), 1);
    EXPECT_EQ(QFileInfo(heic.first()).fileName(), "shot.heic");
    // A HEIF file opens with a box whose type "ftyp" sits at offset 4, followed by the "heic"
    // brand.
    EXPECT_EQ(read(heic.first()).mid(4, 8), "ftypheic");

    // The HEIC output is fed back in; the stem "shot" survives both steps.
    const QStringList jpg = convert(heic, Format::Jpg);
    ASSERT_EQ(jpg.size(), 1);
    EXPECT_EQ(QFileInfo(jpg.first()).fileName(), "shot.jpg");
    const QImage back = storedPixels(jpg.first());
    ASSERT_EQ(back.size(), QSize(32, 16));
    // Left (x 4) red and right (x 28) blue: the halves stayed in place, with no turn.
    EXPECT_TRUE(isRed(back.pixel(4, 8)));
    EXPECT_TRUE(isBlue(back.pixel(28, 8)));
}

// Two inputs with the same name land in separate folders, so neither output overwrites the other.
TEST_F(ShelfConvertFiles, EveryOutputInAFolderOfItsOwn)
{
    const QString a = file("a/same.png", encode(halves(4, 4), "png"));
    const QString b = file("b/same.png", encode(halves(4, 4), "png"));
    const QStringList outputs = convert({a, b}, Format::Jpg);
    ASSERT_EQ(outputs.size(), 2);
    EXPECT_NE(QFileInfo(outputs[0]).path(), QFileInfo(outputs[1]).path());
    for (const QString& output : outputs) {
        const QFileInfo folder(QFileInfo(output).path());
        // Each folder sits directly in the platform's temporary directory, carries the
        // "QuillonConvert-" prefix and is readable only by its owner (0700).
        EXPECT_EQ(folder.path(), platform.paths().tempDir());
        EXPECT_TRUE(folder.fileName().startsWith("QuillonConvert-"));
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(folder.filePath()).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
}

QByteArray twoPagePdf()
{
    // Draws one word on each of two pages; end() comes before returning so the writer finishes the
    // document into the buffer.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(100, 100, "one");
    writer.newPage();
    painter.drawText(100, 100, "two");
    painter.end();
    return bytes;
}

int pageCount(const QString& path)
{
    // The number of page sizes PdfPages reads is the page count.
    return int(PdfPages::sizes(QFile::encodeName(path).toStdString()).size());
}

TEST_F(ShelfConvertFiles, PdfCombinesPdfPagesAndImagesAndSkipsTheRest)
{
    // Three inputs cannot become pages: plain text, and a PDF cut to its first 200 bytes.
    const QString pdf = file("letter.pdf", twoPagePdf());
    const QString png = file("shot.png", encode(halves(300, 200), "png"));
    const QString text = file("notes.txt", "not a page");
    const QString broken = file("broken.pdf", twoPagePdf().left(200));
    // Several inputs give one "Combined.pdf" of 2 + 1 = 3 pages; the text and the broken PDF are
    // skipped.
    const QStringList outputs = convert({pdf, text, png, broken}, Format::Pdf);
    ASSERT_EQ(outputs.size(), 1);
    EXPECT_EQ(QFileInfo(outputs.first()).fileName(), "Combined.pdf");
    EXPECT_EQ(pageCount(outputs.first()), 3);

    // The image's page takes the image's size, one point per pixel.
    const auto sizes = PdfPages::sizes(QFile::encodeName(outputs.first()).toStdString());
    // The image comes after the PDF's two pages, so its page is the third, matching input order.
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_NEAR(sizes[2].first, 300, 1);
    EXPECT_NEAR(sizes[2].second, 200, 1);

    // A single input keeps its stem: "shot.pdf".
    const QStringList single = convert({png}, Format::Pdf);
    ASSERT_EQ(single.size(), 1);
    EXPECT_EQ(QFileInfo(single.first()).fileName(), "shot.pdf");
    EXPECT_EQ(pageCount(single.first()), 1);

    // When no input is usable there is no output at all.
    EXPECT_TRUE(convert({text, broken}, Format::Pdf).isEmpty());
}

/// The samples of the first image a PDF holds, inflated, with its filter;
/// the document is read as the text qpdf writes.
std::pair<QByteArray, QByteArray> firstImage(const QByteArray& pdf)
{
    // The image dictionary runs from the last "<<" before "/Subtype /Image" up to the "stream"
    // keyword that follows it.
    const qsizetype image = pdf.indexOf("/Subtype /Image");
    const qsizetype open = pdf.lastIndexOf("<<", image);
    const qsizetype start = pdf.indexOf("stream\n", image);
    // Any marker not found gives an empty pair.
    if (image < 0 || open < 0 || start < 0)
        return {};
    const QByteArray dictionary = pdf.mid(open, start - open);
    const qsizetype lengthAt = dictionary.indexOf("/Length ");
    // The number after "/Length ", up to the next space, is the stream's byte count.
    const qsizetype length = dictionary.mid(lengthAt + 8).split(' ').first().trimmed().toLongLong();
    const QByteArray filter = dictionary.contains("/FlateDecode") ? "Flate"
                              : dictionary.contains("/DCTDecode") ? "DCT"
                                                                  : "other";
    // qUncompress wants the size ahead of the zlib stream; a generous one serves.
    QByteArray zlib("\x10\x00\x00\x00", 4);
    // Stream data begins right after "stream\n", seven bytes past its start.
    zlib += pdf.mid(start + 7, length);
    return {filter, qUncompress(zlib)};
}

TEST_F(ShelfConvertFiles, PdfKeepsAPngsPixelsExactly)
{
    // Noise: any lossy step changes some of it.
    QImage noise(37, 23, QImage::Format_RGB888);
    // The same deterministic pattern as the HEIC test, so a lossy step would change some bytes.
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 97 + y * 31) % 256, (x * y * 13) % 256, (x + y * 7) % 256));
    const QString png = file("noise.png", encode(noise, "png"));
    const QStringList outputs = convert({png}, Format::Pdf);
    ASSERT_EQ(outputs.size(), 1);
    const auto [filter, samples] = firstImage(read(outputs.first()));
    EXPECT_EQ(filter, "Flate");
    QByteArray expected;
    // RGB888 rows are padded to four bytes (37×3 = 111 is stored in 112), so only width×3 bytes of
    // each scan line are taken.
    for (int y = 0; y < noise.height(); ++y)
        expected.append(reinterpret_cast<const char*>(noise.constScanLine(y)), noise.width() * 3);
    // Equal samples under Flate mean the page holds the PNG's pixels with no lossy step.
    EXPECT_EQ(samples, expected);
    const auto sizes = PdfPages::sizes(QFile::encodeName(outputs.first()).toStdString());
    ASSERT_EQ(sizes.size(), 1u);
    // One point per pixel: a 37×23 page.
    EXPECT_EQ(sizes[0], std::make_pair(37.0, 23.0));
}

TEST_F(ShelfConvertFiles, CleanCopiesHoldNoLocationOrTextKeys)
{
    QImage tagged = halves(16, 16);
    const QByteArray xmp = "<x:xmpmeta><exif:GPSLatitude>48,51.4N</exif:GPSLatitude></x:xmpmeta>";
    tagged.setText("XML:com.adobe.xmp", QString::fromUtf8(xmp));
    tagged.setText("Comment", "taken at home");
    const QString png = file("pin.png", encode(tagged, "png"));
    // Confirms the input really carries the XMP location, so its absence afterwards means
    // something.
    ASSERT_TRUE(QImage(png).text("XML:com.adobe.xmp").contains("GPSLatitude"));
    const QString jpeg = file("lake.jpg", jpegWithExif(halves(16, 16), 1));
    // Likewise the JPEG starts out with its Exif payload.
    ASSERT_TRUE(read(jpeg).contains(QByteArray("Exif\0\0", 6)));

    // The fake reports these four attributes on every file; only the three download marks may be
    // removed, and "user.note" must stay.
    platform.fake.xattrImpl.everyFile = {"user.xdg.origin.url", "user.xdg.referrer.url", "user.quarantine",
                                         "user.note"};
    const QStringList outputs = convert({png, jpeg}, Format::Strip);
    ASSERT_EQ(outputs.size(), 2);
    EXPECT_EQ(QFileInfo(outputs[0]).fileName(), "pin.png");
    EXPECT_EQ(QFileInfo(outputs[1]).fileName(), "lake.jpg");
    const QByteArray cleanPng = read(outputs[0]);
    EXPECT_EQ(QImageReader(outputs[0]).format(), "png");
    EXPECT_TRUE(QImage(outputs[0]).textKeys().isEmpty());
    // No trace of the XMP or comment, and none of PNG's text chunk types (tEXt, iTXt, zTXt).
    for (const char* trace : {"GPSLatitude", "xmp", "taken at home", "tEXt", "iTXt", "zTXt"})
        EXPECT_FALSE(cleanPng.contains(trace)) << trace;
    const QByteArray cleanJpeg = read(outputs[1]);
    EXPECT_EQ(QImageReader(outputs[1]).format(), "jpeg");
    EXPECT_FALSE(cleanJpeg.contains(QByteArray("Exif\0\0", 6)));
    EXPECT_FALSE(cleanJpeg.contains("lake"));
    // No JPEG comment marker (FF FE) is left.
    EXPECT_FALSE(cleanJpeg.contains(QByteArray("\xFF\xFE", 2)));
    EXPECT_EQ(storedPixels(outputs[1]).size(), QSize(16, 16));

    // Groups the fake's removal records by path, in the order they were made.
    std::map<QByteArray, QStringList> removed;
    for (const auto& [path, name] : platform.fake.xattrImpl.removed)
        removed[path].append(name);
    for (const QString& output : outputs) {
        EXPECT_EQ(removed[QFile::encodeName(output)],
                  (QStringList{"user.xdg.origin.url", "user.xdg.referrer.url", "user.quarantine"}))
            << output.toStdString();
    }
}

TEST_F(ShelfConvertFiles, ANameThatIsNotUtf8IsPreviewedAndConvertedAndItsOutputsKeepItsBytes)
{
    // "café" in Latin-1 and a lone continuation byte: a QString turns both
    // into U+FFFD, which names another file (or none).
    const QByteArray stem = "caf\xe9-\x80";
    // Raw bytes throughout: going through a QString would lose the name.
    const QByteArray folder = QFile::encodeName(dir.path()) + "/odd";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    // Writes through POSIX calls so the file is created under exactly these bytes.
    const auto put = [&](const QByteArray& name, const QByteArray& content) {
        const QByteArray path = folder + '/' + name;
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
        ::close(fd);
        return path;
    };
    const QByteArray png = put(stem + ".png", encode(halves(32, 16), "png"));
    const QByteArray jpeg = put(stem + ".jpg", jpegWithExif(halves(32, 16), 1));
    std::vector<QByteArray> scratch;
    // QTemporaryDir cannot name these to remove them.
    const struct Removal {
        std::vector<QByteArray>& folders;
        // Removes every recorded folder on any exit, including an ASSERT failure part way through.
        ~Removal()
        {
            for (const QByteArray& folder : folders)
                std::filesystem::remove_all(folder.toStdString());
        }
    } removal{scratch};
    scratch.push_back(folder);

    const QSize box(44, 54);
    const struct {
        QByteArray input;
        Format format;
        QByteArray output;
    } rows[] = {
        {png, Format::Jpg, stem + ".jpg"},   {jpeg, Format::Png, stem + ".png"},
        {png, Format::Heic, stem + ".heic"}, {png, Format::Tiff, stem + ".tiff"},
        {png, Format::Strip, stem + ".png"}, {jpeg, Format::Strip, stem + ".jpg"},
        {png, Format::Pdf, stem + ".pdf"},
    };
    // The input's own preview must work first, so a failing output preview points at the output.
    EXPECT_EQ(platform::LinuxThumbnails::make(png, box).size(), box) << "the input's own preview";
    for (const auto& row : rows) {
        SCOPED_TRACE(ShelfConvert::rawValue(row.format).toStdString() + " of " + row.input.toStdString());
        std::optional<std::pair<QList<QUrl>, QStringList>> result;
        // fileUrl and localPath carry the raw bytes both ways.
        ShelfConvert::convert(
            {platform::fileUrl(row.input)}, row.format,
            [&](QList<QUrl> outputs, QStringList failures) { result.emplace(outputs, failures); });
        platform.fake.queue.drain();
        ASSERT_TRUE(result);
        // No failures are reported for any row.
        EXPECT_EQ(result->second, QStringList{});
        ASSERT_EQ(result->first.size(), 1);
        const QByteArray output = platform::localPath(result->first.first());
        // The output's folder is recorded for removal before its name is checked.
        scratch.push_back(output.left(output.lastIndexOf('/')));
        // The output keeps the stem bytes exactly; only the extension follows the format, and
        // Clean keeps the input's own.
        EXPECT_EQ(output.mid(output.lastIndexOf('/') + 1), row.output) << output.toStdString();
        // The output is there under those bytes, whole: its preview shows.
        EXPECT_EQ(platform::LinuxThumbnails::make(output, box).size(), box) << output.toStdString();
    }
}

TEST_F(ShelfConvertFiles, CleanTellsTheTypeByContent)
{
    // An extensionless PNG is still cleaned. A text file, and a text file named ".png", give
    // nothing.
    const QString scan = file("scan", encode(halves(8, 8), "png"));
    const QString text = file("readme.txt", "plain words");
    const QString lying = file("notes.png", "plain words");
    const QStringList outputs = convert({scan, text, lying}, Format::Strip);
    ASSERT_EQ(outputs.size(), 1);
    // The extensionless input comes out named "scan.img" but stays PNG inside.
    EXPECT_EQ(QFileInfo(outputs.first()).fileName(), "scan.img");
    EXPECT_EQ(QImageReader(outputs.first()).format(), "png");
}

TEST_F(ShelfConvertFiles, BadImagesGiveNoOutput)
{
    const QByteArray png = encode(halves(64, 64), "png");
    // A PNG header claiming 60000×60000 pixels (its checksum no longer fits).
    QByteArray huge = png;
    // Byte 16 is where the IHDR width and height begin (8-byte signature, 4-byte length, 4-byte
    // type); 0xEA60 is written into both.
    huge.replace(16, 8, QByteArray("\x00\x00\xEA\x60\x00\x00\xEA\x60", 8));
    // Cut in half, oversized, a HEIF box header followed by filler, and empty.
    const QStringList bad = {
        file("truncated.png", png.left(png.size() / 2)),
        file("huge.png", huge),
        file("garbage.heic", QByteArray("\0\0\0\x18"
                                        "ftypheic\0\0\0\0mif1heic",
                                        24) +
                                 QByteArray(64, '\x7f')),
        file("empty.jpg", QByteArray()),
    };
    // None of these formats makes an output from any of the four files.
    for (Format format : {Format::Jpg, Format::Heic, Format::Strip, Format::Pdf})
        EXPECT_TRUE(convert(bad, format).isEmpty()) << ShelfConvert::rawValue(format).toStdString();
}

// One archive entry: its bytes, and the Unix mode taken from the entry's external attributes.
struct ZipEntry {
    QByteArray content;
    mode_t mode = 0;
};

std::map<QString, ZipEntry> zipEntries(const QString& path)
{
    std::map<QString, ZipEntry> entries;
    int error = 0;
    // An archive that cannot be opened gives an empty map; the map keeps names sorted.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        ZipEntry entry;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &system, &attributes);
        // Zip tools writing Unix attributes put the mode in the upper 16 bits.
        entry.mode = mode_t(attributes >> 16);
        entry.content.resize(qsizetype(stat.size));
        // The content is sized from the entry's stat; if the entry cannot be opened the bytes stay
        // zero.
        if (zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0)) {
            zip_fread(file, entry.content.data(), stat.size);
            zip_fclose(file);
        }
        entries[QString::fromUtf8(stat.name)] = entry;
    }
    zip_close(archive);
    return entries;
}

TEST_F(ShelfConvertFiles, ZipKeepsEveryInputAndStoresLinksAsLinks)
{
    // Two inputs share the name photo.png. The album holds a file, a link inside it and a link
    // pointing outside it.
    const QString first = file("one/photo.png", "first");
    const QString second = file("two/photo.png", "second");
    file("album/inner/a.txt", "inside");
    file("secret.txt", "outside the folder");
    ASSERT_TRUE(QFile::link("inner/a.txt", dir.path() + "/album/near"));
    ASSERT_TRUE(QFile::link("../secret.txt", dir.path() + "/album/out"));

    const QStringList outputs = convert({first, second, dir.path() + "/album"}, Format::Zip);
    ASSERT_EQ(outputs.size(), 1);
    EXPECT_EQ(QFileInfo(outputs.first()).fileName(), "Archive.zip");
    // "PK\x03\x04" is the signature of a zip local file header.
    EXPECT_TRUE(read(outputs.first()).startsWith("PK\x03\x04"));
    const auto entries = zipEntries(outputs.first());
    QStringList names;
    for (const auto& entry : entries)
        names.append(entry.first);
    // Sorted names: folders end in "/", and the second photo.png becomes "photo 2.png".
    EXPECT_EQ(names, (QStringList{"album/", "album/inner/", "album/inner/a.txt", "album/near", "album/out",
                                  "photo 2.png", "photo.png"}));
    EXPECT_EQ(entries.at("photo.png").content, "first");
    EXPECT_EQ(entries.at("photo 2.png").content, "second");
    EXPECT_EQ(entries.at("album/inner/a.txt").content, "inside");
    EXPECT_TRUE(S_ISLNK(entries.at("album/out").mode));
    // The outside link is stored as a link whose content is its target text; secret.txt's own
    // bytes never enter the archive.
    EXPECT_EQ(entries.at("album/out").content, "../secret.txt");
    EXPECT_TRUE(S_ISLNK(entries.at("album/near").mode));
    EXPECT_TRUE(S_ISDIR(entries.at("album/").mode));
    EXPECT_TRUE(S_ISREG(entries.at("photo.png").mode));

    // A path that does not exist gives no archive.
    EXPECT_TRUE(convert({dir.path() + "/nothing-here"}, Format::Zip).isEmpty());
}

TEST(ShelfConvertXAttr, LinuxRemovesOnlyWhatItIsAsked)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/download.png";
    // Creates an empty file; the temporary QFile closes at the end of the statement.
    QFile(path).open(QIODevice::WriteOnly);
    const QByteArray native = QFile::encodeName(path);
    // The test skips when the file system keeps no user attributes.
    if (::setxattr(native.constData(), "user.xdg.origin.url", "https://x", 9, 0) != 0)
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
    ::setxattr(native.constData(), "user.note", "kept", 4, 0);
    platform::linux_::LinuxXAttr xattr;
    // Sorted because listxattr gives no fixed order.
    QStringList names = xattr.names(native);
    names.sort();
    EXPECT_EQ(names, (QStringList{"user.note", "user.xdg.origin.url"}));
    // Removing succeeds once, then reports false because the name is already gone.
    EXPECT_TRUE(xattr.remove(native, "user.xdg.origin.url"));
    EXPECT_FALSE(xattr.remove(native, "user.xdg.origin.url"));
    EXPECT_EQ(xattr.names(native), QStringList{"user.note"});
    // A missing file has no names rather than an error.
    EXPECT_TRUE(xattr.names(QFile::encodeName(dir.path() + "/missing")).isEmpty());
}

} // namespace
} // namespace quillon
