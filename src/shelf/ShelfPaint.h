#pragma once

#include <QColor>
#include <QFont>
#include <QImage>

namespace quillon::ShelfPaint {

/// The system font (or the monospaced one) at `pixelSize` device-independent
/// pixels; a size with a fraction goes through points at the logical DPI.
QFont font(double pixelSize, QFont::Weight weight, bool monospaced = false);
QColor withAlpha(QColor color, double alpha);
QColor white(double alpha);

/// The room around a card its shadow takes.
constexpr double shadowMargin = 16;
/// The card's shadow, `shadowMargin` larger than the card on each side:
/// black at 0.4, blurred by 7, made once per pixel ratio. Main thread only.
const QImage& cardShadow(double ratio);

} // namespace quillon::ShelfPaint
