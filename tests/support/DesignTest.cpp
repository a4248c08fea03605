/*
 * Checks the design values and the battery glyph by their outputs: file-type colours, font pixel
 * sizes, the faded accent, and pixels sampled from the battery icon. The icon is rendered at four
 * times its 28 by 14 point size. BatteryGlyph converts point coordinates, with y pointing up, into
 * image pixels, so the cases can name positions in the glyph's own terms.
 */
#include "support/BatteryIcon.h"
#include "support/DS.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace quillon;

namespace {

TEST(DS, TypeColorGroupsExtensionsCaseInsensitively)
{
    // Upper and lower case map alike; the empty extension, tif and zipx fall to gray.
    const struct {
        const char* extension;
        QColor expected;
    } cases[] = {
        {"HEIC", DS::typeTeal()}, {"jpg", DS::typeTeal()}, {"JPG", DS::typeTeal()}, {"svg", DS::typeTeal()},
        {"Pages", DS::warning()}, {"pdf", DS::warning()},  {"7z", DS::caution()},   {"gz", DS::caution()},
        {"txt", DS::typeGray()},  {"", DS::typeGray()},    {"tif", DS::typeGray()}, {"zipx", DS::typeGray()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DS::typeColor(QString::fromUtf8(c.extension)), c.expected) << c.extension;
}

TEST(DS, FontsAreSizedInPixels)
{
    // Point sizes would come out a third larger at 96 dpi and break the bar's rows.
    EXPECT_EQ(DS::captionFont().pixelSize(), 11);
    EXPECT_EQ(DS::valueFont().pixelSize(), 14);
    EXPECT_EQ(DS::valueFont().weight(), QFont::DemiBold);
    EXPECT_EQ(DS::badgeFont().pixelSize(), 8);
    EXPECT_EQ(DS::keycapFont().pixelSize(), 11);
    EXPECT_EQ(DS::keycapFont().weight(), QFont::DemiBold);
}

TEST(DS, AccentSoftIsTheAccentFaded)
{
    EXPECT_EQ(DS::accentSoft().rgb(), DS::accent().rgb());
    // Only the alpha differs, at about 16 %.
    EXPECT_NEAR(DS::accentSoft().alphaF(), 0.16, 0.01);
}

// The glyph rendered four times its size; samples are taken in the glyph's
// own y-up points.
class BatteryGlyph {
public:
    // For example, at(7, 5) reads pixel (28, 36), because 5 points up from the bottom is row (14 -
    // 5) * 4.
    static constexpr int scale = 4;
    BatteryGlyph(int percent, bool charging)
        : m_image(BatteryIcon::image(percent, charging).pixmap(QSize(28 * scale, 14 * scale), 1.0).toImage())
    {
    }
    QColor at(double x, double y) const { return m_image.pixelColor(int(x * scale), int((14 - y) * scale)); }
    QSize size() const { return m_image.size(); }

private:
    QImage m_image;
};

// Semi-transparent edge pixels fail, so samples must land well inside a stroke.
bool sameRgb(const QColor& a, const QColor& b) { return a.alpha() == 255 && a.rgb() == b.rgb(); }

TEST(BatteryIcon, DrawsLevelAndColourForEachState)
{
    const QColor white(Qt::white);
    // The bar starts at 3 points, so 50 % ends at 3 + 9.5 = 12.5 and 30 % ends at 3 + 5.7 = 8.7.
    // At 11 % the bar would be 2.09 wide, so it is raised to 3 and ends at 6. Percentages are held
    // to 0 through 100. At 10 % or less the warning colour is used, and charging uses the charging
    // colour at any level.
    const struct {
        int percent;
        bool charging;
        QColor color;
        double barEnd; // the level bar's right edge, in points
    } cases[] = {
        // A bar is 19 points at 100 %, and never narrower than 3.
        {50, false, white, 12.5},          {30, false, white, 8.7},        {11, false, white, 6.0},
        {10, false, DS::warning(), 6.0},   {0, false, DS::warning(), 6.0}, {-20, false, DS::warning(), 6.0},
        {100, false, white, 22.0},         {150, false, white, 22.0},      {5, true, DS::charging(), 6.0},
        {100, true, DS::charging(), 22.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.percent << "% charging " << c.charging);
        const BatteryGlyph glyph(c.percent, c.charging);
        // The image is 28 × 4 by 14 × 4 pixels.
        ASSERT_EQ(glyph.size(), QSize(112, 56));
        EXPECT_TRUE(sameRgb(glyph.at(0.7, 7), c.color)) << "body outline";
        EXPECT_TRUE(sameRgb(glyph.at(27.2, 7), c.color)) << "terminal";
        EXPECT_TRUE(sameRgb(glyph.at(3.5, 5), c.color)) << "bar start";
        // Samples are taken 0.4 points (1.6 pixels) on either side of the bar's end.
        EXPECT_TRUE(sameRgb(glyph.at(c.barEnd - 0.4, 5), c.color)) << "bar end";
        EXPECT_EQ(glyph.at(c.barEnd + 0.4, 5).alpha(), 0) << "past the bar";
    }
}

TEST(BatteryIcon, ChargingBoltIsBlackOverTheBar)
{
    // The same point over the bar is black only when the bolt is drawn.
    EXPECT_TRUE(sameRgb(BatteryGlyph(100, true).at(12.5, 7.3), Qt::black));
    EXPECT_TRUE(sameRgb(BatteryGlyph(100, false).at(12.5, 7.3), Qt::white));
}

TEST(BatteryIcon, KeepsItsAspectAtAnySize)
{
    const QIcon icon = BatteryIcon::image(50, false);
    EXPECT_FALSE(icon.isMask());
    // A 100 by 100 request keeps the 2:1 shape, giving 100 by 50; the icon is not a mask, so its
    // colours are kept.
    EXPECT_EQ(icon.actualSize(QSize(100, 100)), QSize(100, 50));
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(28, 14)});
}

} // namespace
