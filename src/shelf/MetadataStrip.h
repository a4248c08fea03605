#pragma once

#include <QByteArray>

#include <optional>

namespace quillon {

/// Clean copies of JPEG and PNG files: the same compressed pixels, byte for
/// byte, without what tells about the picture's making (camera, place, time,
/// comments, editing history). The colour profile stays, so the copy looks
/// the same. Both read files from anywhere, so anything malformed gives none
/// rather than a guess.
class MetadataStrip {
public:
    MetadataStrip() = delete;

    /// The JPEG without its APP1–APP15 segments (EXIF, XMP, Photoshop, ...)
    /// but the ICC profile's APP2 ones, its comments, and whatever trails the
    /// end of the image. None when it is not a whole JPEG.
    static std::optional<QByteArray> jpeg(const QByteArray& file);

    /// The PNG without its text, time and EXIF chunks (tEXt, zTXt, iTXt,
    /// tIME, eXIf), nor anything after IEND. None when it is not a whole PNG.
    static std::optional<QByteArray> png(const QByteArray& file);

    static bool isJpeg(const QByteArray& file) { return file.startsWith("\xff\xd8\xff"); }
    static bool isPng(const QByteArray& file) { return file.startsWith("\x89PNG\r\n\x1a\n"); }
};

} // namespace quillon
