#include "linux/LinuxThumbnails.h"

#include "linux/PdfFirstPage.h"
#include "platform/Platform.h"
#include "support/HeifImage.h"
#include "support/NativeFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace quillon::platform {

namespace {

// The middle of an image of `size` in the proportions of `box`: what a card
// of that box shows of it, filled.
QRect shownPart(const QSize& size, const QSize& box)
{
    const QSize shown = box.scaled(size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return QRect(QPoint((size.width() - shown.width()) / 2, (size.height() - shown.height()) / 2), shown);
}

// The image as the card shows it, at the card's size. Only the part shown is
// scaled: a picture of extreme proportions costs no more than any other.
QImage fitted(const QImage& image, const QSize& box)
{
    if (image.isNull() || box.isEmpty())
        return {};
    if (image.size() == box)
        return image;
    return image.copy(shownPart(image.size(), box))
        .scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A picture of `size` brought within `box` in its own shape; one that fits
// already keeps its size, so a small picture stays sharp.
QSize within(const QSize& size, const QSize& box)
{
    if (size.width() <= box.width() && size.height() <= box.height())
        return size;
    return size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

using Fit = LinuxThumbnails::Fit;

QImage fitted(const QImage& image, const QSize& box, Fit fit)
{
    if (fit == Fit::cover)
        return fitted(image, box);
    if (image.isNull() || box.isEmpty())
        return {};
    const QSize size = within(image.size(), box);
    return size == image.size() ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// libjpeg scales by 1/2, 1/4 or 1/8 as it decodes, sparing a photo's full
// decode for a card, but Qt's handler asks it to only when the clip lies on
// that grid and the size asked is the clip's as many times smaller; a clip of
// an odd width decodes every pixel (0.6 s for 24 megapixels). So the clip
// grows out to the grid, decodes at the fraction, and `fitted` takes the
// shown part out of it: at most half a decoded pixel off centre.
void readByDctScale(QImageReader& reader, const QSize& size, const QRect& clip, const QSize& box)
{
    int factor = 8;
    while (factor > 1 && (clip.width() < factor * box.width() || clip.height() < factor * box.height()))
        factor /= 2;
    const auto onGrid = [factor](int from, int to, int limit) {
        const int start = from / factor * factor;
        int end = (to + factor - 1) / factor * factor;
        // The last block may reach past an image whose side is off the grid.
        if (end > limit)
            end -= factor;
        return std::pair{start, end - start};
    };
    const auto [x, width] = onGrid(clip.left(), clip.left() + clip.width(), size.width());
    const auto [y, height] = onGrid(clip.top(), clip.top() + clip.height(), size.height());
    if (factor == 1 || width <= 0 || height <= 0) {
        reader.setClipRect(clip);
        reader.setScaledSize(box);
        return;
    }
    reader.setClipRect(QRect(x, y, width, height));
    reader.setScaledSize(QSize(width / factor, height / factor));
}

QImage scaledRead(QImageReader& reader, const QSize& box, Fit fit)
{
    if (!reader.canRead() || box.isEmpty())
        return {};
    reader.setAutoTransform(true);
    // Clipping and scaling come before the reader turns the image: they are
    // in its stored orientation. Only the part shown is decoded at card size,
    // so a huge photo is never held whole.
    const QSize size = reader.size();
    QSize stored =
        reader.transformation().testFlag(QImageIOHandler::TransformationRotate90) ? box.transposed() : box;
    // Within the box, the whole picture is the part shown.
    if (fit == Fit::within && size.isValid() && !size.isEmpty())
        stored = within(size, stored);
    // Qt scales an image of one bit or a palette back into its own format,
    // dithering a red 1-bit PNG to black and white: those are only clipped
    // here, then scaled in full colour. Their pixels are small to hold.
    // A handler that could not read the header states no format it knows
    // (the JPEG one leaves it unset): it is asked only once the size is read.
    const bool readable = size.isValid() && !size.isEmpty();
    const QImage::Format stated = readable ? reader.imageFormat() : QImage::Format_Invalid;
    const bool fewColours = stated == QImage::Format_Mono || stated == QImage::Format_MonoLSB ||
                            stated == QImage::Format_Indexed8;
    const QByteArray format = reader.format();
    if (readable && (format == "jpeg" || format == "jpg")) {
        readByDctScale(reader, size, shownPart(size, stored), stored);
    } else if (readable) {
        reader.setClipRect(shownPart(size, stored));
        if (!fewColours)
            reader.setScaledSize(stored);
    }
    QImage image = reader.read();
    if (fewColours && !image.isNull())
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return fitted(image, box, fit);
}

} // namespace

QImage LinuxThumbnails::make(const QByteArray& path, const QSize& pixelSize, Fit fit)
{
    const QByteArray suffix = NativeFile::suffix(NativeFile::fileName(path)).toLower();
    if (suffix == "pdf")
        return fitted(PdfFirstPage::render(path, {}, pixelSize, fit == Fit::within), pixelSize, fit);
    if (suffix == "heic" || suffix == "heif")
        return fitted(HeifImage::read(path), pixelSize, fit);
    QFile file;
    if (!NativeFile::open(file, path, QIODevice::ReadOnly))
        return {};
    // The extension is the hint a reader given the name would take first.
    QImageReader reader(&file, suffix);
    return scaledRead(reader, pixelSize, fit);
}

QImage LinuxThumbnails::fromData(const QByteArray& data, const QString& suffix, const QSize& pixelSize)
{
    const QString lower = suffix.toLower();
    if (lower == "pdf")
        return fitted(PdfFirstPage::render({}, data, pixelSize), pixelSize);
    if (lower == "heic" || lower == "heif")
        return fitted(HeifImage::fromData(data), pixelSize);
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    return scaledRead(reader, pixelSize, Fit::cover);
}

int LinuxThumbnails::request(const QByteArray& path, const QSize& pixelSize,
                             std::function<void(const QImage&)> done)
{
    const int id = ++m_lastId;
    auto live = std::make_shared<std::atomic<bool>>(true);
    m_live.insert(id, live);
    auto result = std::make_shared<QImage>();
    platform().tasks().run(
        [path, pixelSize, result, live] {
            if (*live)
                *result = make(path, pixelSize);
        },
        [this, id, live, result, done = std::move(done)] {
            if (!*live)
                return;
            m_live.remove(id);
            done(*result);
        });
    return id;
}

void LinuxThumbnails::cancel(int id)
{
    if (const auto live = m_live.take(id))
        *live = false;
}

} // namespace quillon::platform
