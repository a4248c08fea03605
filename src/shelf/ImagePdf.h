#pragma once

#include <QByteArray>

class QImage;

namespace quillon {

/// A one-page PDF of an image, one point per pixel, its pixels kept exactly:
/// Flate-compressed samples at the image's own depth (8 or 16 bits), grey
/// where the image is, with its alpha as a soft mask. For pictures that came
/// without loss (PNG, TIFF), where a JPEG inside the PDF would blur them.
class ImagePdf {
public:
    ImagePdf() = delete;

    /// The document; empty for a null image.
    static QByteArray page(const QImage& image);
};

} // namespace quillon
