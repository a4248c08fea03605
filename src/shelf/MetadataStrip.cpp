#include "shelf/MetadataStrip.h"

#include <QtEndian>

#include <array>
#include <cstring>

namespace quillon {

namespace {

uint8_t byteAt(const QByteArray& data, qsizetype at)
{
    return uint8_t(data[at]);
}

/// Whether a JPEG segment (marker and payload) carries nothing but metadata.
bool isMetadataSegment(uint8_t marker, const char* payload, qsizetype size)
{
    const auto startsWith = [&](const char* tag, qsizetype length) {
        return size >= length && std::memcmp(payload, tag, size_t(length)) == 0;
    };
    if (marker == 0xfe) // COM
        return true;
    if (marker < 0xe1 || marker > 0xef) // APP0 (JFIF) and the image's own segments
        return false;
    // The colour profile keeps the copy's colours; Adobe's APP14 tells a
    // decoder whether the channels are RGB or YCbCr (CMYK files), so without
    // it the colours change.
    if (marker == 0xe2 && startsWith("ICC_PROFILE\0", 12))
        return false;
    if (marker == 0xee && startsWith("Adobe", 5))
        return false;
    return true;
}

/// The orientation (2 to 8) an EXIF segment's first directory gives; none
/// for upright (1), absent or unreadable.
std::optional<uint16_t> exifOrientation(const char* payload, qsizetype size)
{
    if (size < 14 || std::memcmp(payload, "Exif\0\0", 6) != 0)
        return std::nullopt;
    const char* tiff = payload + 6;
    const qsizetype length = size - 6;
    const bool little = std::memcmp(tiff, "II", 2) == 0;
    if (!little && std::memcmp(tiff, "MM", 2) != 0)
        return std::nullopt;
    const auto u16 = [&](qsizetype at) {
        return little ? qFromLittleEndian<quint16>(tiff + at) : qFromBigEndian<quint16>(tiff + at);
    };
    const auto u32 = [&](qsizetype at) {
        return little ? qFromLittleEndian<quint32>(tiff + at) : qFromBigEndian<quint32>(tiff + at);
    };
    const quint32 directory = u32(4);
    if (directory > quint32(length) || length - qsizetype(directory) < 2)
        return std::nullopt;
    const int entries = u16(directory);
    for (int i = 0; i < entries; ++i) {
        const qsizetype entry = qsizetype(directory) + 2 + 12 * qsizetype(i);
        if (entry + 12 > length)
            return std::nullopt;
        if (u16(entry) == 0x0112 && u16(entry + 2) == 3 && u32(entry + 4) == 1) {
            const uint16_t value = u16(entry + 8);
            return value >= 2 && value <= 8 ? std::optional<uint16_t>(value) : std::nullopt;
        }
    }
    return std::nullopt;
}

/// An EXIF segment that says nothing but how the picture is turned: the
/// pixels are stored as the camera held them, and without it a portrait
/// photo would show on its side.
QByteArray orientationSegment(uint16_t orientation)
{
    QByteArray segment("\xff\xe1\0\x22"
                       "Exif\0\0"
                       "MM\0\x2a\0\0\0\x08"       // big-endian TIFF, first directory at 8
                       "\0\x01"                   // one entry:
                       "\x01\x12\0\x03\0\0\0\x01" // orientation, a SHORT, one of it
                       "\0\0\0\0"                 // its value, set below
                       "\0\0\0\0",                // no next directory
                       36);
    segment[28] = char(orientation >> 8);
    segment[29] = char(orientation & 0xff);
    return segment;
}

/// The CRC-32 a PNG chunk ends with, over its type and data.
quint32 pngCrc(const char* data, qsizetype size)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    for (qsizetype i = 0; i < size; ++i)
        c = table[(c ^ uint8_t(data[i])) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

bool isRestartOrStandalone(uint8_t marker)
{
    return (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01;
}

} // namespace

std::optional<QByteArray> MetadataStrip::jpeg(const QByteArray& file)
{
    const qsizetype size = file.size();
    if (size < 4 || byteAt(file, 0) != 0xff || byteAt(file, 1) != 0xd8)
        return std::nullopt;
    QByteArray out;
    out.reserve(size);
    out.append(file.constData(), 2);
    qsizetype at = 2;
    bool turned = false;
    while (at < size) {
        if (byteAt(file, at) != 0xff)
            return std::nullopt;
        // A marker may follow any number of fill bytes.
        while (at < size && byteAt(file, at) == 0xff)
            ++at;
        if (at >= size)
            return std::nullopt;
        const uint8_t marker = byteAt(file, at++);
        if (marker == 0xd9) { // end of image: what trails it is dropped too
            out.append("\xff\xd9", 2);
            return out;
        }
        if (marker == 0x00 || marker == 0xd8)
            return std::nullopt;
        if (isRestartOrStandalone(marker)) {
            out.append(char(0xff)).append(char(marker));
            continue;
        }
        if (at + 2 > size)
            return std::nullopt;
        const qsizetype length = (qsizetype(byteAt(file, at)) << 8) | byteAt(file, at + 1);
        if (length < 2 || at + length > size)
            return std::nullopt;
        const char* payload = file.constData() + at + 2;
        if (!isMetadataSegment(marker, payload, length - 2)) {
            out.append(char(0xff)).append(char(marker)).append(file.constData() + at, length);
        } else if (marker == 0xe1 && !turned) {
            if (const auto orientation = exifOrientation(payload, length - 2)) {
                out.append(orientationSegment(*orientation));
                turned = true;
            }
        }
        at += length;
        if (marker != 0xda)
            continue;
        // After a start of scan, the compressed data runs to the next marker:
        // a 0xff followed by anything but a stuffed zero or a restart.
        const qsizetype scan = at;
        for (;;) {
            const void* found = std::memchr(file.constData() + at, 0xff, size_t(size - at));
            if (!found)
                return std::nullopt;
            at = static_cast<const char*>(found) - file.constData();
            if (at + 1 >= size)
                return std::nullopt;
            const uint8_t next = byteAt(file, at + 1);
            if (next == 0x00 || (next >= 0xd0 && next <= 0xd7)) {
                at += 2;
                continue;
            }
            break;
        }
        out.append(file.constData() + scan, at - scan);
    }
    return std::nullopt;
}

std::optional<QByteArray> MetadataStrip::png(const QByteArray& file)
{
    if (!isPng(file))
        return std::nullopt;
    static const char* const dropped[] = {"tEXt", "zTXt", "iTXt", "tIME", "eXIf"};
    const qsizetype size = file.size();
    QByteArray out;
    out.reserve(size);
    out.append(file.constData(), 8);
    qsizetype at = 8;
    bool first = true;
    while (size - at >= 12) {
        const quint32 length = qFromBigEndian<quint32>(file.constData() + at);
        // The format bounds a chunk to 2^31 - 1 bytes.
        if (length > 0x7fffffffu || qint64(length) > qint64(size - at - 12))
            return std::nullopt;
        const char* type = file.constData() + at + 4;
        for (int i = 0; i < 4; ++i) {
            const char c = type[i];
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
                return std::nullopt;
        }
        if (first && std::memcmp(type, "IHDR", 4) != 0)
            return std::nullopt;
        first = false;
        const qsizetype whole = 12 + qsizetype(length);
        // A chunk that fails its checksum is damage a clean copy must not
        // pass on as a good file.
        if (pngCrc(type, 4 + qsizetype(length)) != qFromBigEndian<quint32>(type + 4 + length))
            return std::nullopt;
        bool drop = false;
        for (const char* name : dropped)
            drop |= std::memcmp(type, name, 4) == 0;
        if (!drop)
            out.append(file.constData() + at, whole);
        at += whole;
        if (std::memcmp(type, "IEND", 4) == 0)
            return out;
    }
    return std::nullopt;
}

} // namespace quillon
