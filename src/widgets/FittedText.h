#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

namespace quillon {

/// A text that must show whole, such as an empty state that says where to
/// go, laid out in a box of fixed width: on one line in the font asked for
/// when it fits, else wrapped onto the lines the box has room for, else in
/// a font made smaller step by step. Only a text too long for the smallest
/// font is cut short, on one line.
struct FittedText {
    QString text;
    QFont font;
    /// Where the text is drawn: the box's width, the text's height, centred
    /// in the box's height.
    QRectF frame;
    /// Qt::TextWordWrap when the text takes more than one line.
    int flags = 0;
    /// Whether every word shows.
    bool whole = true;

    /// The font for a size in device-independent pixels.
    using MakeFont = std::function<QFont(double pixels)>;
    static FittedText fit(const QString& text, const QRectF& box, bool mayWrap, double pixels,
                          double smallestPixels, const MakeFont& makeFont);

    /// Draws it, left-aligned in its frame.
    void draw(QPainter& painter) const;
};

} // namespace quillon
