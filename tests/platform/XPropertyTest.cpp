#include "linux/XProperty.h"

#include <gtest/gtest.h>

namespace quillon::platform::linux_ {
namespace {

// The frame is what window lists and snapping measure. Clients set
// _GTK_FRAME_EXTENTS themselves, to anything: values no X screen can span
// count as none, never as a frame far off screen (nor an overflow).
TEST(XPropertyFrame, AddsDecorationsLessClientShadowAndIgnoresImpossibleExtents)
{
    struct Case {
        std::vector<uint32_t> frameExtents;
        std::vector<uint32_t> gtkExtents;
        QRect expected;
    };
    const QRect client(100, 50, 640, 480);
    const Case cases[] = {
        {{}, {}, client},
        {{2, 3, 30, 4}, {}, QRect(98, 20, 645, 514)},
        {{}, {20, 20, 10, 30}, QRect(120, 60, 600, 440)},
        {{1, 1, 28, 1}, {20, 20, 10, 30}, QRect(119, 32, 602, 469)},
        {{1, 1, 28}, {}, client},                       // three values are no extents
        {{0x7FFFFFFF, 0, 0, 0}, {}, client},            // beyond any screen
        {{}, {0x80000000u, 0xFFFFFFFFu, 1, 1}, client}, // negative as signed
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            XProperty::frame(client, XProperty::extents(c.frameExtents), XProperty::extents(c.gtkExtents)),
            c.expected)
            << c.frameExtents.size() << " " << c.gtkExtents.size();
}

// _NET_WM_ICON is a run of pictures (width, height, pixels); a picture that
// claims more pixels than the property holds ends the run.
TEST(XPropertyIcons, ReadsEachSizeUpToOneThatDoesNotFit)
{
    const std::vector<uint32_t> icon = {2, 1, 0xFFFF0000, 0xFF00FF00, 1, 1, 0x80FFFFFF, 4, 4, 0, 0};
    const std::vector<QImage> images = XProperty::icons(icon);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].size(), QSize(2, 1));
    EXPECT_EQ(images[0].pixel(1, 0), 0xFF00FF00);
    EXPECT_EQ(images[1].size(), QSize(1, 1));
    EXPECT_TRUE(XProperty::icons({0, 5}).empty());
    EXPECT_TRUE(XProperty::icons({2000, 1, 0}).empty());
}

// The WM_HINTS icon of plain X programs: a bitmap (black where set) or a
// colour pixmap, cut by its mask; data that cannot be the picture it claims
// gives none.
TEST(XPropertyIcons, HintsPixmapsKeepTheirPixelsAndTheMaskCutsThem)
{
    // 3 x 2 bitmaps, rows padded to 4 bytes, first pixel in the lowest bit.
    const auto bitmap = [](std::initializer_list<uint8_t> rows, bool lsbFirst = true) {
        XProperty::PixmapData d;
        for (const uint8_t row : rows)
            d.bytes.append(char(row)).append(3, '\0');
        d.width = 3;
        d.height = 2;
        d.depth = 1;
        d.stride = 4;
        d.lsbFirst = lsbFirst;
        return d;
    };
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255), clear = qRgba(0, 0, 0, 0);

    QImage plain = XProperty::pixmapIcon(bitmap({0b001, 0b110}), std::nullopt);
    ASSERT_EQ(plain.size(), QSize(3, 2));
    EXPECT_EQ(plain.pixel(0, 0), black);
    EXPECT_EQ(plain.pixel(1, 0), white);
    EXPECT_EQ(plain.pixel(0, 1), white);
    EXPECT_EQ(plain.pixel(2, 1), black);
    EXPECT_EQ(XProperty::pixmapIcon(bitmap({0b10000000, 0}, false), std::nullopt).pixel(0, 0), black);

    QImage masked = XProperty::pixmapIcon(bitmap({0b001, 0b110}), bitmap({0b011, 0b011}));
    EXPECT_EQ(masked.pixel(0, 0), black);
    EXPECT_EQ(masked.pixel(1, 0), white);
    EXPECT_EQ(masked.pixel(2, 0), clear);
    EXPECT_EQ(masked.pixel(2, 1), clear);

    XProperty::PixmapData colour;
    colour.bytes = QByteArray("\x10\x20\x30\x00\x40\x50\x60\x00", 8); // blue, green, red, pad
    colour.width = 2;
    colour.height = 1;
    colour.depth = 24;
    colour.stride = 8;
    const QImage colours = XProperty::pixmapIcon(colour, std::nullopt);
    EXPECT_EQ(colours.pixel(0, 0), qRgb(0x30, 0x20, 0x10));
    EXPECT_EQ(colours.pixel(1, 0), qRgb(0x60, 0x50, 0x40));

    XProperty::PixmapData shortData = bitmap({1, 1});
    shortData.bytes.chop(4);
    XProperty::PixmapData oddDepth = colour;
    oddDepth.depth = 8;
    XProperty::PixmapData huge = bitmap({1, 1});
    huge.width = 5000;
    const std::pair<XProperty::PixmapData, std::optional<XProperty::PixmapData>> refused[] = {
        {shortData, std::nullopt},
        {oddDepth, std::nullopt},
        {huge, std::nullopt},
        {bitmap({1, 1}), colour}, // a mask must be a bitmap of the same size
    };
    for (const auto& [pixmap, mask] : refused)
        EXPECT_TRUE(XProperty::pixmapIcon(pixmap, mask).isNull());
}

} // namespace
} // namespace quillon::platform::linux_
