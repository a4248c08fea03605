#include "support/HeifImage.h"

#include "support/MediaModule.h"

namespace quillon {

QImage HeifImage::read(const QByteArray& path)
{
    static const auto read = MediaModule::function<void (*)(const QByteArray&, QImage&)>("quillon_heif_read");
    QImage image;
    if (read)
        read(path, image);
    return image;
}

QImage HeifImage::fromData(const QByteArray& data)
{
    static const auto decode =
        MediaModule::function<void (*)(const QByteArray&, QImage&)>("quillon_heif_from_data");
    QImage image;
    if (decode)
        decode(data, image);
    return image;
}

bool HeifImage::write(const QImage& image, const QByteArray& path, int quality)
{
    static const auto write =
        MediaModule::function<bool (*)(const QImage&, const QByteArray&, int)>("quillon_heif_write");
    return write && write(image, path, quality);
}

} // namespace quillon
