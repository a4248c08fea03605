/*
 * Overlay window calls recorded per widget, in Records that `recordOf` finds or creates on first
 * use. Frame, show and hide also act on the real widget, and the other calls only record. Records
 * are never removed; since each holds its widget in a QPointer, the record of a destroyed widget
 * stays with a null window.
 */
#include "fakes/FakeOverlayWindows.h"

#include <algorithm>

namespace quillon::fakes {

void FakeOverlayWindows::prepare(QWidget& window, const platform::OverlayStyle& style)
{
    recordOf(window).style = style;
}

void FakeOverlayWindows::setFrame(QWidget& window, const QRectF& frame)
{
    recordOf(window).frame = frame;
    // Only the size reaches the widget, rounded by `toSize`: a 100.6 by 50.4 frame resizes it to
    // 101 by 50. The frame's position stays in the record alone.
    window.resize(frame.size().toSize());
}

void FakeOverlayWindows::show(QWidget& window)
{
    recordOf(window).shown = true;
    // Runs with `shown` already true but before the widget itself is shown.
    if (onShow)
        onShow(window);
    window.show();
}

void FakeOverlayWindows::hide(QWidget& window)
{
    recordOf(window).shown = false;
    window.hide();
}

void FakeOverlayWindows::setShape(QWidget& window, const QPainterPath& outline)
{
    Record& record = recordOf(window);
    record.shape = outline;
    ++record.shapeCount;
    record.shapeBounds.push_back(outline.boundingRect());
}

bool FakeOverlayWindows::putImage(QWidget& window, const QPoint& at, const QImage& image)
{
    // With images not taken, nothing is recorded and the caller has to paint.
    if (!takesImages)
        return false;
    Record& record = recordOf(window);
    // The rectangle starts at `at` and has the size of the image.
    record.puts.push_back(QRect(at, image.size()));
    record.lastPut = image;
    return true;
}

bool FakeOverlayWindows::stackAbove(QWidget& window, platform::WindowId client)
{
    // Stacking above a gone client fails and changes nothing, not even `stackings`.
    if (goneClients.count(client))
        return false;
    Record& record = recordOf(window);
    record.above = client;
    // Above a client and at the back exclude each other: each stacking call clears the other.
    record.atBack = false;
    ++record.stackings;
    return true;
}

void FakeOverlayWindows::stackAtBack(QWidget& window)
{
    Record& record = recordOf(window);
    record.above.reset();
    record.atBack = true;
    ++record.stackings;
}

const FakeOverlayWindows::Record* FakeOverlayWindows::find(const QWidget* window) const
{
    for (const auto& r : records) {
        // Compared by pointer; the record of a destroyed widget holds null, so it never matches a
        // live one.
        if (r.window == window)
            return &r;
    }
    return nullptr;
}

std::vector<QWidget*> FakeOverlayWindows::shownWindows() const
{
    std::vector<QWidget*> result;
    for (const auto& r : records) {
        // Destroyed widgets are left out even when their record still says shown.
        if (r.window && r.shown)
            result.push_back(r.window);
    }
    return result;
}

FakeOverlayWindows::Record& FakeOverlayWindows::recordOf(QWidget& window)
{
    for (auto& r : records) {
        if (r.window == &window)
            return r;
    }
    // A window seen for the first time gets a fresh record with default style and no frame.
    Record record;
    record.window = &window;
    records.push_back(record);
    return records.back();
}

} // namespace quillon::fakes
