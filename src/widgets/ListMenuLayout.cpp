/*
 * Computes every frame of the floating list menu from a few fixed sizes and the row counts: a
 * header strip, a window of visible rows over a taller scrolling container, and a footer below it.
 * The visible-row height (V) drives the panel size, the rows and footer frames, and the scroll
 * range, so all of them agree for the same visibleRows and itemCount. Within a row, the title and
 * detail share the width left of the symbol glyph. The panel is placed in y-up global space and
 * pushed back inside a screen.
 */
#include "widgets/ListMenuLayout.h"

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

// Left edge of the title column, shared by both text frames of a row.
constexpr double textLeft = 37;

} // namespace

double ListMenuLayout::visibleHeight(int visibleRows, int itemCount)
{
    // An empty list still gets one row of height for the empty text: 8 rows and 0 items give 34; 8
    // rows and 3 items give 102.
    return rowHeight * std::min(visibleRows, std::max(itemCount, 1));
}

QSizeF ListMenuLayout::panelSize(int visibleRows, int itemCount)
{
    // The 65 is the header band above the rows (29), the footer (30) and a 6 margin below it.
    return {panelWidth, visibleHeight(visibleRows, itemCount) + 65};
}

QRectF ListMenuLayout::headerFrame()
{
    return {16, 10, 308, 15};
}

QRectF ListMenuLayout::rowsFrame(int visibleRows, int itemCount)
{
    return {6, 29, rowWidth, visibleHeight(visibleRows, itemCount)};
}

QRectF ListMenuLayout::footerFrame(int visibleRows, int itemCount)
{
    return {6, visibleHeight(visibleRows, itemCount) + 29, rowWidth, footerHeight};
}

double ListMenuLayout::containerHeight(int visibleRows, int itemCount)
{
    // Never shorter than V, so maxScroll is 0 when the items fit.
    return std::max(rowHeight * itemCount, visibleHeight(visibleRows, itemCount));
}

double ListMenuLayout::maxScroll(int visibleRows, int itemCount)
{
    return containerHeight(visibleRows, itemCount) - visibleHeight(visibleRows, itemCount);
}

ListMenuLayout::RowRange ListMenuLayout::shownRows(double offset, double viewHeight, int itemCount)
{
    // Offset 50, view 102, 10 items: first is floor(50/34) = 1 and end is ceil(152/34) = 5, so
    // rows 1 to 4; end is never below first.
    const int first = std::clamp(int(std::floor(offset / rowHeight)), 0, std::max(itemCount, 0));
    const int end =
        std::clamp(int(std::ceil((offset + viewHeight) / rowHeight)), first, std::max(itemCount, 0));
    return {first, end};
}

QRectF ListMenuLayout::rowFrame(int index)
{
    return {0, rowHeight * index, rowWidth, rowHeight};
}

double ListMenuLayout::emptyLabelTop(int visibleRows, double labelHeight)
{
    return (visibleHeight(visibleRows, 0) - labelHeight) / 2;
}

QRectF ListMenuLayout::digitFrame()
{
    return {10, (rowHeight - 14) / 2, 16, 14};
}

QRectF ListMenuLayout::glyphFrame()
{
    return {rowWidth - 10 - 16, (rowHeight - 16) / 2, 16, 16};
}

ListMenuLayout::RowText ListMenuLayout::rowText(double fittedTitleWidth, bool hasDetail)
{
    // The glyph's left is 302, so shared is 302 − 11 − 37 = 254.
    const double shared = glyphFrame().left() - 11 - textLeft;
    const double titleTop = (rowHeight - 16) / 2;
    if (!hasDetail)
        return {{textLeft, titleTop, shared, 16}, {}};
    // With a fitted width of 80, the title takes 80 and the detail starts at 127 with width 164; a
    // wider title stops at 127.
    const double title = std::min(shared / 2, fittedTitleWidth);
    const double detailLeft = textLeft + title + 10;
    return {{textLeft, titleTop, title, 16},
            {detailLeft, (rowHeight - 15) / 2, std::max(shared - title - 10, 0.0), 15}};
}

QRectF ListMenuLayout::placement(const QPointF& pointer, const QSizeF& size,
                                 const std::vector<platform::Screen>& screens,
                                 const std::optional<platform::Screen>& mainScreen)
{
    QRectF visible(0, 0, 1470, 900);
    const auto under = std::find_if(screens.begin(), screens.end(), [&](const platform::Screen& screen) {
        return screen.frame.contains(pointer);
    });
    if (under != screens.end())
        visible = under->visibleFrame;
    else if (mainScreen)
        visible = mainScreen->visibleFrame;
    // Written as min(max(…)) rather than clamp: a panel larger than the
    // visible frame keeps its right and top edges inside.
    const double x = std::min(std::max(visible.left(), pointer.x() + 4), visible.right() - size.width());
    // y-up: QRectF's bottom() is the top edge here.
    const double y =
        std::min(std::max(visible.top(), pointer.y() - size.height() - 4), visible.bottom() - size.height());
    return {QPointF(x, y), size};
}

double ListMenuLayout::scrollToShow(int index, double offset, double viewHeight)
{
    const QRectF row = rowFrame(index);
    // Row 5 spans 170 to 204; at offset 0 with a view of 102 it scrolls to 102, its bottom flush
    // with the view's bottom.
    if (row.top() < offset)
        return row.top();
    if (row.bottom() > offset + viewHeight)
        return row.bottom() - viewHeight;
    return offset;
}

} // namespace quillon
