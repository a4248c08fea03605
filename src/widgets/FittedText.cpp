/*
 * Tries font sizes from the one asked for down to the smallest, in half-pixel steps, and keeps the
 * first that fits on one line or, if allowed, wrapped within the box. When none fits, the text is
 * cut at the smallest size. draw then renders the chosen text, font and flags.
 */
#include "widgets/FittedText.h"

#include <QFontMetricsF>
#include <QPainter>

namespace quillon {

namespace {

QRectF centred(const QRectF& box, double height)
{
    return {box.left(), box.top() + (box.height() - height) / 2, box.width(), height};
}

} // namespace

FittedText FittedText::fit(const QString& text, const QRectF& box, bool mayWrap, double pixels,
                           double smallestPixels, const MakeFont& makeFont)
{
    // Half-pixel steps: the text keeps as much of its size as the box allows.
    for (double size = pixels; size >= smallestPixels; size -= 0.5) {
        const QFont font = makeFont(size);
        const QFontMetricsF metrics(font);
        if (metrics.horizontalAdvance(text) <= box.width())
            return {text, font, centred(box, metrics.height()), 0, true};
        if (!mayWrap)
            continue;
        // A very tall rectangle lets the text wrap freely at the box's width, so only the wrapped
        // height needs testing against the box.
        const QRectF wrapped = metrics.boundingRect(QRectF(0, 0, box.width(), 1e6), Qt::TextWordWrap, text);
        if (wrapped.width() <= box.width() && wrapped.height() <= box.height())
            return {text, font, centred(box, wrapped.height()), int(Qt::TextWordWrap), true};
    }
    // No size fitted: one line at the smallest size, cut with an ellipsis, and whole left false.
    const QFont font = makeFont(smallestPixels);
    const QFontMetricsF metrics(font);
    return {metrics.elidedText(text, Qt::ElideRight, box.width()), font, centred(box, metrics.height()), 0,
            false};
}

void FittedText::draw(QPainter& painter) const
{
    painter.setFont(font);
    painter.drawText(frame, int(Qt::AlignLeft | Qt::AlignVCenter) | flags, text);
}

} // namespace quillon
