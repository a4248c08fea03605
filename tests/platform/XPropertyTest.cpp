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

} // namespace
} // namespace quillon::platform::linux_
