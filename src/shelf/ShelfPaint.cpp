/*
 * Painting helpers for the shelf: fonts, alpha-scaled colours, and a card shadow made by filling
 * the card's rounded rectangle in translucent black, blurring its alpha and caching the result per
 * device pixel ratio.
 */
#include "shelf/ShelfPaint.h"

#include "shelf/ShelfLayout.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <vector>

namespace quillon::ShelfPaint {

namespace {

// A soft blur of an image's alpha: three box passes come close to a gaussian.
void boxBlurAlpha(QImage& image, int radius)
{
    if (radius < 1)
        return;
    const int w = image.width(), h = image.height();
    // Each column's or row's alpha is copied out first, so the running sum reads unblurred values
    // while the same pixels are overwritten. Horizontal 0 walks columns, horizontal 1 walks rows.
    std::vector<int> line(size_t(std::max(w, h)));
    for (int pass = 0; pass < 3; ++pass) {
        for (int horizontal = 0; horizontal < 2; ++horizontal) {
            const int count = horizontal ? h : w, length = horizontal ? w : h;
            for (int i = 0; i < count; ++i) {
                const auto at = [&](int j) -> QRgb& {
                    return reinterpret_cast<QRgb*>(image.scanLine(horizontal ? i : j))[horizontal ? j : i];
                };
                for (int j = 0; j < length; ++j)
                    line[size_t(j)] = qAlpha(at(j));
                // The window of 2 × radius + 1 samples starts centred on 0, with positions past
                // either end clamped to the edge pixel. Each step then adds the sample entering on
                // the right and drops the one leaving on the left. Colour is discarded: every
                // pixel becomes black with the averaged alpha.
                int sum = 0;
                for (int j = -radius; j <= radius; ++j)
                    sum += line[size_t(std::clamp(j, 0, length - 1))];
                for (int j = 0; j < length; ++j) {
                    at(j) = qRgba(0, 0, 0, sum / (2 * radius + 1));
                    sum += line[size_t(std::min(j + radius + 1, length - 1))];
                    sum -= line[size_t(std::max(j - radius, 0))];
                }
            }
        }
    }
}

} // namespace

QFont font(double pixelSize, QFont::Weight weight, bool monospaced)
{
    QFont font =
        QFontDatabase::systemFont(monospaced ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
    if (monospaced)
        font.setStyleHint(QFont::Monospace);
    // For example, 12.5 at 96 DPI becomes 9.375 points, while whole sizes never consult the
    // screen.
    if (pixelSize == std::floor(pixelSize)) {
        font.setPixelSize(int(pixelSize));
    } else {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
        font.setPointSizeF(pixelSize * 72.0 / dpi);
    }
    font.setWeight(weight);
    return font;
}

QColor withAlpha(QColor color, double alpha)
{
    // Scales the existing alpha instead of replacing it: 0.5 times 0.4 gives 0.2.
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

QColor white(double alpha)
{
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

const QImage& cardShadow(double ratio)
{
    static QHash<int, QImage> shadows;
    // Ratios are keyed in hundredths, so 1.5 and 1.501 share one image.
    const int key = int(std::lround(ratio * 100));
    auto it = shadows.find(key);
    if (it != shadows.end())
        return *it;
    const QSizeF size = CardGeometry::cardSize + QSizeF(2 * shadowMargin, 2 * shadowMargin);
    // At ratio 2 the 76 × 86 logical image is 152 × 172 pixels.
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(shadowMargin, shadowMargin), CardGeometry::cardSize), 6, 6);
        painter.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.4f));
    }
    // The painter's scope ends before the blur writes pixels directly. The radius follows the
    // ratio: lround(3.5) = 4 at ratio 1, and 7 at ratio 2.
    boxBlurAlpha(image, int(std::lround(7 * ratio / 2)));
    image.setDevicePixelRatio(ratio);
    return *shadows.insert(key, image);
}

} // namespace quillon::ShelfPaint
