/*
 * Checks MetadataStrip's JPEG and PNG cleaners on real encoded images with metadata spliced in.
 * Each cleaner must drop the metadata segments or chunks and any bytes after the image's end, keep
 * the colour profile and the image data unchanged, and give nothing at all for a damaged or cut
 * file. Images come from Qt's writers through encoded(), and PNG chunks are built by chunk() with
 * a correct checksum, so in the damaged rows only the cut or altered bytes are at fault.
 */
#include "shelf/MetadataStrip.h"

#include "common/JpegSegment.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <gtest/gtest.h>

namespace quillon {
namespace {

using testing::jpegSegment;

// Encodes a small solid image in the named Qt image format into memory.
QByteArray encoded(const char* format)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor(20, 140, 230));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image));
    return bytes;
}

/// A chunk with its checksum, as a writer makes it.
QByteArray chunk(const char* type, const QByteArray& data)
{
    // The checksum covers the four type bytes and the data, not the length field.
    const QByteArray typed = QByteArray(type, 4) + data;
    // The CRC-32 that PNG chunks carry, computed one bit at a time: it starts from all ones,
    // shifts each bit out with the reflected polynomial, and is inverted when written out.
    quint32 c = 0xffffffffu;
    for (const char byte : typed) {
        c ^= uint8_t(byte);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    char length[4], crc[4];
    qToBigEndian(quint32(data.size()), length);
    qToBigEndian(c ^ 0xffffffffu, crc);
    // Laid out as PNG stores a chunk: a 4-byte big-endian length, the type, the data, then the
    // 4-byte big-endian checksum.
    return QByteArray(length, 4) + typed + QByteArray(crc, 4);
}

TEST(MetadataStrip, JpegLosesEveryMetadataSegmentButTheProfile)
{
    const QByteArray plain = encoded("jpeg");
    ASSERT_TRUE(MetadataStrip::isJpeg(plain));
    // The profile and the Adobe segment are the two the cleaner must keep; every other inserted
    // segment must go.
    const QByteArray icc = jpegSegment(0xe2, QByteArray("ICC_PROFILE\0\x01\x01profile", 21));
    const QByteArray adobe = jpegSegment(0xee, "Adobe\0\x64\0\0\0\0\x01");
    // Placed before and after the frame header, and among fill bytes.
    QByteArray tagged = plain.left(2) + jpegSegment(0xe1, "http://ns.adobe.com/xap/1.0/\0<gps/>") + icc +
                        jpegSegment(0xe2, QByteArray("MPF\0secret", 10)) +
                        jpegSegment(0xed, QByteArray("Photoshop 3.0\0secret", 20)) + adobe +
                        QByteArray("\xff\xff", 2) + jpegSegment(0xfe, "secret comment") + plain.mid(2);
    // A further segment just before the start of scan, so that removal is also checked past the
    // frame header.
    const qsizetype scan = tagged.indexOf("\xff\xda");
    tagged.insert(scan, jpegSegment(0xef, "secret"));
    // Bytes after the end of the image, which the cleaner must drop too.
    tagged += "trailing secret";
    const auto clean = MetadataStrip::jpeg(tagged);
    ASSERT_TRUE(clean);
    // Exactly the encoder's bytes with the two kept segments where they were inserted; the stray
    // fill bytes go as well.
    EXPECT_EQ(*clean, plain.left(2) + icc + adobe + plain.mid(2));
    EXPECT_FALSE(clean->contains("secret"));
    EXPECT_EQ(MetadataStrip::jpeg(*clean), clean); // nothing left to take
}

TEST(MetadataStrip, PngLosesTextTimeAndExifChunks)
{
    const QByteArray plain = encoded("png");
    ASSERT_TRUE(MetadataStrip::isPng(plain));
    // The end of IHDR: the 8-byte signature, then IHDR's 12 bytes of length, type and checksum
    // around its 13 bytes of data, so 8 + 12 + 13 = 33.
    const qsizetype afterHeader = 8 + 12 + 13;
    const QByteArray profile = chunk("iCCP", QByteArray("p\0\0profile", 10));
    QByteArray tagged = plain.left(afterHeader) + chunk("tEXt", QByteArray("Comment\0secret", 14)) + profile +
                        chunk("eXIf", QByteArray("MM\0*secret", 10)) + chunk("tIME", QByteArray(7, '\1')) +
                        plain.mid(afterHeader);
    // Four bytes back from the IEND type is the start of IEND's length field, so the two text
    // chunks land just before IEND.
    const qsizetype end = tagged.indexOf("IEND") - 4;
    tagged.insert(end, chunk("zTXt", QByteArray("k\0\0secret", 9)) +
                           chunk("iTXt", QByteArray("k\0\0\0\0secret", 11)));
    tagged += "trailing secret";
    const auto clean = MetadataStrip::png(tagged);
    ASSERT_TRUE(clean);
    // Only iCCP survives; the text, time and EXIF chunks and the trailing bytes are gone, and IHDR
    // and the image chunks stay byte for byte.
    EXPECT_EQ(*clean, plain.left(afterHeader) + profile + plain.mid(afterHeader));
    EXPECT_FALSE(clean->contains("secret"));
}

TEST(MetadataStrip, DamagedFilesGiveNothing)
{
    const QByteArray jpeg = encoded("jpeg");
    const QByteArray png = encoded("png");
    QByteArray badCrc = png;
    badCrc[29] = char(badCrc[29] ^ 1); // a bit of the header's data
    QByteArray overlong = jpeg;
    // Puts a segment header right after the start marker whose length field claims more bytes than
    // the file holds.
    overlong.insert(2, QByteArray("\xff\xe1\xff\xff", 4));
    struct Row {
        const char* what;
        QByteArray bytes;
        bool isJpeg;
    };
    // Every row must make its cleaner give an empty result; isJpeg picks which cleaner runs.
    const Row rows[] = {
        {"empty", {}, true},
        {"a JPEG without its end", jpeg.left(jpeg.size() - 2), true},
        {"a JPEG cut in its header", jpeg.left(40), true},
        {"a segment longer than the file", overlong, true},
        {"bytes where a marker belongs", jpeg.left(2) + "xx" + jpeg.mid(2), true},
        {"a second start of image", jpeg.left(2) + jpeg, true},
        {"a PNG without IEND", png.left(png.size() - 12), false},
        {"a PNG cut inside a chunk", png.left(png.size() / 2), false},
        {"a chunk failing its checksum", badCrc, false},
        {"a first chunk that is not IHDR", png.left(8) + chunk("tEXt", "a\0b") + png.mid(8), false},
        {"a chunk type that is not letters", png.left(8) + chunk("IH1R", "") + png.mid(8), false},
        {"just the signature", png.left(8), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Both cleaners return an optional, so EXPECT_FALSE checks that it holds nothing.
        EXPECT_FALSE(row.isJpeg ? MetadataStrip::jpeg(row.bytes) : MetadataStrip::png(row.bytes));
    }
}

} // namespace
} // namespace quillon
