#include "common/Desktop.h"
#include "linux/X11Connection.h"
#include "linux/X11OverlayWindows.h"

#include <QImage>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <optional>

using namespace quillon;
using namespace quillon::platform::linux_;

namespace {

// The pixel at `at` in the window, as the server holds it (0xRRGGBB).
std::optional<uint32_t> pixelOf(X11Connection& x, uint32_t window, const QPoint& at)
{
    xcb_connection_t* c = x.get();
    XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(at.x()), int16_t(at.y()), 1, 1, ~0u),
        nullptr));
    if (!image || xcb_get_image_data_length(image.get()) < 4)
        return std::nullopt;
    const uint8_t* bytes = xcb_get_image_data(image.get());
    return uint32_t(bytes[2]) << 16 | uint32_t(bytes[1]) << 8 | bytes[0];
}

// A part put straight onto an overlay lands where it was put, in its own
// colours, in whatever depth the window has; nothing is put on a window that
// is not shown.
TEST(OverlayPutImage, ThePixelsLandWhereTheyWerePutAndNotOnAHiddenWindow)
{
    QUILLON_REQUIRE_DESKTOP();
    auto x = X11Connection::open();
    ASSERT_TRUE(x);
    X11OverlayWindows overlays;
    QWidget window;
    overlays.prepare(window, {.level = 25, .clickThrough = true});
    overlays.setFrame(window, QRectF(100, 100, 60, 40));

    QImage red(8, 6, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    EXPECT_FALSE(overlays.putImage(window, QPoint(10, 12), red)) << "put on a window never shown";

    overlays.show(window);
    ASSERT_TRUE(quillon::testing::waitFor(
        [&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    const auto id = uint32_t(window.winId());
    // Put again on every look: Qt may still flush its own first frame over it.
    EXPECT_TRUE(quillon::testing::waitFor([&] {
        return overlays.putImage(window, QPoint(10, 12), red) &&
               pixelOf(*x, id, QPoint(13, 14)) == 0xff0000u && pixelOf(*x, id, QPoint(17, 17)) == 0xff0000u;
    }));
    EXPECT_NE(pixelOf(*x, id, QPoint(18, 14)), 0xff0000u) << "the image reached past its right edge";
    EXPECT_NE(pixelOf(*x, id, QPoint(13, 18)), 0xff0000u) << "the image reached past its bottom edge";

    overlays.hide(window);
    EXPECT_FALSE(overlays.putImage(window, QPoint(10, 12), red)) << "put on a hidden window";
}

} // namespace
