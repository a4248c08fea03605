#pragma once

#include <QByteArray>
#include <QImage>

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
};

} // namespace quillon
