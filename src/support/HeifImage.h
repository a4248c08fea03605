#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace quillon {

/// HEIC/HEIF files through libheif: Qt reads and writes neither.
class HeifImage {
public:
    HeifImage() = delete;

    /// The primary image with its rotation and mirroring applied; a null image
    /// when the file does not decode or would take more memory than Qt's image
    /// allocation limit allows. Paths are the file system's bytes.
    static QImage read(const QByteArray& path);
    /// The same for a file's content in memory.
    static QImage fromData(const QByteArray& data);
    /// Encodes as HEVC at `quality` (0–100); false when no encoder is present
    /// or the file cannot be written.
    static bool write(const QImage& image, const QByteArray& path, int quality);
    /// Encodes the PNG at `png` as `write` would the image Qt reads from it,
    /// the same bytes out, but from the PNG's rows decoded straight into the
    /// encoder's image: Qt's decode and its two conversions were a third
    /// of the work. Takes 8-bit RGB and RGBA only, without orientation or
    /// keyed transparency; none for any other file (also one that is not a
    /// PNG or does not decode), which the caller reads through Qt instead.
    static std::optional<bool> writePng(const QByteArray& png, const QByteArray& path, int quality);
};

} // namespace quillon
