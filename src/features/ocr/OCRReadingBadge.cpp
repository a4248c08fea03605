/*
 * Marks a selection while its text is read: an outline in the palette's highlight colour, two
 * units thick, around the selection, and a rounded label inside its top-left corner. showOver
 * sizes the window to the selection plus the border on every side and limits the window's shape to
 * the ring and the label. paintEvent then fills the whole widget, so only those parts show. Both
 * steps use labelRect, so the shaped label and the painted label line up.
 */
#include "features/ocr/OCRReadingBadge.h"

#include "platform/Platform.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

namespace quillon {

namespace {

constexpr double border = 2.0;

QFont labelFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

OCRReadingBadge::OCRReadingBadge()
{
    // paintEvent fills every pixel of rect(), so Qt need not clear the background before each
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    platform::platform().overlayWindows().prepare(
        *this, {.level = level, .clickThrough = true, .captureExcluded = true});
}

QRectF OCRReadingBadge::labelRect() const
{
    // The text's size plus 10 by 4 of padding, placed 2 inside the border, then clipped to the
    // widget. For example, 50 by 13 text gives a 60 by 17 box at (4, 4).
    const QSizeF size = QFontMetricsF(labelFont()).size(Qt::TextSingleLine, text()) + QSizeF(10, 4);
    return QRectF(QPointF(border + 2, border + 2), size).intersected(QRectF(rect()));
}

void OCRReadingBadge::showOver(const QRectF& selection)
{
    auto& overlays = platform::platform().overlayWindows();
    const QRectF frame = selection.adjusted(-border, -border, border, border);
    overlays.setFrame(*this, frame);
    // The text beneath stays in sight: only the outline and the label are drawn,
    // whether or not a compositor blends the rest.
    const QRectF outer(QPointF(0, 0), frame.size());
    QPainterPath ring, inner, label;
    ring.addRect(outer);
    inner.addRect(outer.adjusted(border, border, -border, -border));
    label.addRoundedRect(labelRect(), 3, 3);
    overlays.setShape(*this, ring.subtracted(inner).united(label));
    overlays.show(*this);
    update();
}

void OCRReadingBadge::dismiss()
{
    platform::platform().overlayWindows().hide(*this);
}

void OCRReadingBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor highlight = palette().color(QPalette::Highlight);
    painter.fillRect(rect(), highlight);
    const QRectF label = labelRect();
    // Alpha 0.75 × 255 = 191.25, rounded to 191.
    painter.fillRect(label, QColor(0, 0, 0, qRound(0.75 * 255)));
    painter.setFont(labelFont());
    painter.setPen(Qt::white);
    painter.drawText(label, Qt::AlignCenter, text());
}

} // namespace quillon
