/*
 * Tests FittedText::fit, which picks a font size, wrap flags, shown text and frame for text placed
 * in a box. It first tries the full size on one line, then wrapped when wrapping is allowed, then
 * smaller sizes down to the least. Only when none of these holds the text does it cut it.
 */
#include "widgets/FittedText.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace quillon {
namespace {

QFont sans(double pixels)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(int(pixels));
    return font;
}

// A text shows whole as long as any size it may take holds it: one line at
// its size, wrapped, then smaller; only then is it cut.
TEST(FittedText, KeepsTheSizeWhileItCanWrapsThenShrinksAndCutsOnlyWhatCannotFit)
{
    const QString word = "Settings";
    // Box sizes are measured in this font's word width and line height, so each row lands in its
    // intended case whatever system font is installed.
    const double one = QFontMetricsF(sans(12)).horizontalAdvance(word + ' ');
    const double line = QFontMetricsF(sans(12)).height();
    struct Row {
        const char* what;
        QString text;
        bool mayWrap;
        QSizeF box;
        double pixels; // the size it shows at
        bool wraps;
        bool whole;
    };
    const Row rows[] = {
        {"fits on a line", word, true, {one * 2, line}, 12, false, true},
        {"wraps onto two", (word + ' ').repeated(3).trimmed(), true, {one * 2, line * 2 + 2}, 12, true, true},
        {"smaller on one line",
         (word + ' ').repeated(3).trimmed(),
         false,
         {one * 2.5, line},
         -1,
         false,
         true},
        {"cut when nothing holds it",
         (word + ' ').repeated(40).trimmed(),
         false,
         {one * 2, line},
         8,
         false,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const FittedText fitted = FittedText::fit(row.text, QRectF(QPointF(10, 20), row.box), row.mayWrap, 12,
                                                  8, [](double pixels) { return sans(pixels); });
        EXPECT_EQ(fitted.whole, row.whole);
        EXPECT_EQ(fitted.text == row.text, row.whole);
        // Nonzero flags mean the text wraps; a single line at any size leaves them zero.
        EXPECT_EQ(fitted.flags != 0, row.wraps);
        if (row.pixels > 0)
            EXPECT_EQ(fitted.font.pixelSize(), int(row.pixels));
        else
            EXPECT_LT(fitted.font.pixelSize(), 12);
        EXPECT_EQ(fitted.frame.left(), 10);
        EXPECT_EQ(fitted.frame.width(), row.box.width());
        EXPECT_LE(fitted.frame.height(), row.box.height());
        // The frame keeps the box's left edge and width, but it may be shorter and sit lower; it
        // never sits above the box's top.
        EXPECT_GE(fitted.frame.top(), 20);
        // A height of 1e6 leaves only the width to check: the returned font, flags and text must
        // fit across the frame.
        const QRectF needed =
            QFontMetricsF(fitted.font)
                .boundingRect(QRectF(0, 0, fitted.frame.width(), 1e6), fitted.flags, fitted.text);
        EXPECT_LE(needed.width(), fitted.frame.width());
    }
}

} // namespace
} // namespace quillon
