/*
 * Forwards each HeifImage call to the media module's function of that name, looked up through
 * MediaModule::function and held in a static, so the lookup happens once per method. When no
 * function is found, read and fromData give a null image, write gives false and writePng gives
 * none, as for a file that does not decode.
 */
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

std::optional<bool> HeifImage::writePng(const QByteArray& png, const QByteArray& path, int quality)
{
    // 1 written, 0 failed, -1 not a PNG this path takes.
    static const auto write =
        MediaModule::function<int (*)(const QByteArray&, const QByteArray&, int)>("quillon_heif_write_png");
    // With no module function the outcome is -1, so the caller gets none and reads the PNG through
    // Qt instead.
    const int outcome = write ? write(png, path, quality) : -1;
    return outcome < 0 ? std::nullopt : std::optional<bool>(outcome > 0);
}

} // namespace quillon
