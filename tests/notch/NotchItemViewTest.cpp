/*
 * Checks how NotchItemView turns a NotchBarItem into a sized list of parts (boxes, labels, glyphs)
 * and how each builder (keycap, titledKeycap, badgedIcon, glyphImageView, audioWave) places them,
 * down to exact coordinates. partsOf filters a view's parts by kind, so a test can check one layer
 * at a time in the order the view stored it. Every test keeps a fakes::FakePlatform alive for its
 * whole body before any builder runs. Because the checks use exact numbers, a change to a padding
 * or a DS constant shows up here.
 */
#include "notch/NotchItemView.h"
#include "support/BatteryIcon.h"
#include "support/DS.h"
#include "support/Symbols.h"

#include "common/QtPrint.h"
#include "fakes/FakePlatform.h"

#include <QFontMetricsF>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace quillon;

namespace {

using Kind = NotchItemPart::Kind;

// Keeps the matching parts in the view's own order, so index 0 is the first one stored; an empty
// result means the view has none of that kind.
std::vector<NotchItemPart> partsOf(const NotchItemView& view, Kind kind)
{
    std::vector<NotchItemPart> result;
    for (const auto& part : view.parts) {
        if (part.kind == kind)
            result.push_back(part);
    }
    return result;
}

// A plain 64×64 picture rather than a named symbol, used wherever a test needs an app-style icon.
QIcon redIcon()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

QIcon symbol(const char* name)
{
    return *Symbols::image(QString::fromLatin1(name));
}

class NotchItemViewTest : public ::testing::Test {
protected:
    // Constructed before each test body and destroyed after it, so every builder call in a test
    // runs while the fake platform exists.
    fakes::FakePlatform fake;
};

TEST_F(NotchItemViewTest, ChoosesTheViewFromTheItemsFields)
{
    // Starts from a default NotchBarItem and lets the lambda set fields, so each case names only
    // what it sets; the lambdas use the comma operator to set two fields in one statement.
    const auto item = [](auto setup) {
        NotchBarItem i;
        setup(i);
        return i;
    };
    // The rows pin down the order make follows: a wave wins over text and icon; a badge becomes a
    // keycap alone, a titledKeycap with text and a badgedIcon with an icon; a value or dimmed text
    // becomes a group.
    const struct {
        const char* name;
        NotchBarItem item;
        NotchItemView::Kind kind;
    } cases[] = {
        {"a bare key", item([](auto& i) { i.text = "A"; }), NotchItemView::Kind::keycap},
        {"a value", item([](auto& i) { i.text = "3", i.value = true; }), NotchItemView::Kind::group},
        {"a dimmed text", item([](auto& i) { i.text = "Quit", i.dimmed = true; }),
         NotchItemView::Kind::group},
        {"a badge alone", item([](auto& i) { i.badge = "S"; }), NotchItemView::Kind::keycap},
        {"a badge and a name", item([](auto& i) { i.badge = "S", i.text = "Safari"; }),
         NotchItemView::Kind::titledKeycap},
        {"an icon with a badge", item([](auto& i) { i.icon = redIcon(), i.badge = "S"; }),
         NotchItemView::Kind::badgedIcon},
        {"a wave ignores the rest", item([](auto& i) { i.wave = true, i.text = "A", i.icon = redIcon(); }),
         NotchItemView::Kind::wave},
    };
    // The case name is streamed into the failure message, so a failing row reports which item it
    // was.
    for (const auto& c : cases)
        EXPECT_EQ(NotchItemView::make(c.item).kind, c.kind) << c.name;
}

TEST_F(NotchItemViewTest, KeycapsAreAtLeastSquareAndTenWiderThanTheirLabel)
{
    // "A" plus 10 is narrower than the 20 height, so the cap stays a 20×20 square; "Space" is wide
    // enough that the width becomes its label width + 10.
    EXPECT_EQ(NotchItemView::keycap("A").size, QSizeF(20, 20));
    const NotchItemView wide = NotchItemView::keycap("Space");
    const auto labels = partsOf(wide, Kind::label);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(wide.size, QSizeF(labels[0].rect.width() + 10, 20));
    // Centred in the cap.
    EXPECT_DOUBLE_EQ(labels[0].rect.center().x(), wide.size.width() / 2);
    const auto boxes = partsOf(wide, Kind::box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].fill, DS::keycapFill());
    EXPECT_EQ(boxes[0].radius, 5);
}

TEST_F(NotchItemViewTest, KeyTextsReadAsLinuxKeyNames)
{
    // The rewrite to "Ctrl + V" happens both on a bare keycap and inside a value item, so it is
    // not tied to one builder.
    const NotchItemView cap = NotchItemView::keycap(QStringLiteral("⌘V"));
    EXPECT_EQ(partsOf(cap, Kind::label).front().text, QStringLiteral("Ctrl + V"));
    NotchBarItem value;
    value.text = QStringLiteral("⌘V");
    value.value = true;
    EXPECT_EQ(partsOf(NotchItemView::make(value), Kind::label).front().text, QStringLiteral("Ctrl + V"));
}

TEST_F(NotchItemViewTest, AValueIsPlainTextInTheValueFont)
{
    NotchBarItem item;
    item.text = QStringLiteral("3");
    item.value = true;
    const NotchItemView view = NotchItemView::make(item);
    // A value is exactly one part, a white label in DS::valueFont, with no box behind it as a
    // keycap would have.
    ASSERT_EQ(view.parts.size(), 1u);
    EXPECT_EQ(view.parts[0].kind, Kind::label);
    EXPECT_EQ(view.parts[0].font, DS::valueFont());
    EXPECT_EQ(view.parts[0].color, QColor(Qt::white));
}

TEST_F(NotchItemViewTest, ABadgeWithANameIsAPillHoldingAKeycap)
{
    // Inside the 24-high pill the 20-point cap sits at (2, 2). The name starts 6 after the cap (2
    // + 20 + 6 = 28) and ends 8 before the pill's right edge; labels[0] is the cap's own letter
    // and labels[1] is the name.
    const NotchItemView pill = NotchItemView::titledKeycap("S", "Safari");
    EXPECT_EQ(pill.size.height(), 24);
    const auto boxes = partsOf(pill, Kind::box);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].rect, QRectF(QPointF(0, 0), pill.size)); // the pill
    EXPECT_EQ(boxes[1].rect, QRectF(2, 2, 20, 20));             // the keycap, 2 in from the left
    const auto labels = partsOf(pill, Kind::label);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[1].text, QStringLiteral("Safari"));
    EXPECT_DOUBLE_EQ(labels[1].rect.left(), 2 + 20 + 6);
    EXPECT_DOUBLE_EQ(labels[1].rect.right(), pill.size.width() - 8);
}

TEST_F(NotchItemViewTest, AnAppIconBleedsBeyondItsBoxWithBadgeAndRunningDot)
{
    // The glyph bleeds 2 past the 24 box on every side (-2 to 26). The 13-point badge reaches 3
    // past the bottom-left corner, so its top is 24 + 3 - 13 = 14, and the running dot is a
    // 6-point box at (19, -1). Without running, only the badge box is left.
    const NotchItemView view = NotchItemView::badgedIcon(redIcon(), "S", true);
    EXPECT_EQ(view.size, QSizeF(24, 24));
    const auto glyphs = partsOf(view, Kind::glyph);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].rect, QRectF(-2, -2, 28, 28));
    const auto boxes = partsOf(view, Kind::box);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].rect, QRectF(-3, 24 + 3 - 13, 13, 13)); // bottom-left badge
    EXPECT_EQ(boxes[0].borderWidth, 1.5);
    EXPECT_EQ(boxes[1].rect, QRectF(19, -1, 6, 6)); // top-right dot
    EXPECT_EQ(boxes[1].fill, DS::charging());
    EXPECT_EQ(partsOf(NotchItemView::badgedIcon(redIcon(), "S", false), Kind::box).size(), 1u);
}

// A badge wider than its icon ("⌫" reads "Backspace") is room the item takes,
// so the bar does not cut the name at its edge.
TEST_F(NotchItemViewTest, ABadgeWiderThanItsIconWidensTheItem)
{
    // U+232B is labelled "Backspace", and its badge box reaches past the icon's 24-point edge. The
    // item's width grows to cover that box, and the box covers the label, whereas a single letter
    // keeps the item at 24×24.
    const NotchItemView view = NotchItemView::badgedIcon(redIcon(), QStringLiteral("\u232b"), false);
    const auto labels = partsOf(view, Kind::label);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, QStringLiteral("Backspace"));
    const auto boxes = partsOf(view, Kind::box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_GT(boxes[0].rect.right(), 24) << "wider than the icon";
    EXPECT_GE(view.size.width(), boxes[0].rect.right());
    EXPECT_GE(boxes[0].rect.right(), labels[0].rect.right());
    EXPECT_EQ(NotchItemView::badgedIcon(redIcon(), "K", false).size, QSizeF(24, 24)) << "a letter fits";
}

// Each check reads the first part glyphImageView returns. A symbol is drawn at 16 and centred in a
// 24 box, giving an offset of (24 - 16) / 2 = 4; in a 14 box it fills the box. The battery picture
// ends up 24×12, so it is centred at y = (24 - 12) / 2 = 6.
TEST_F(NotchItemViewTest, GlyphsFitTheirBox)
{
    // A symbol at 16 in a full box, centred.
    EXPECT_EQ(NotchItemView::glyphImageView(symbol("doc.fill"), {24, 24}, Qt::white).front().rect,
              QRectF(4, 4, 16, 16));
    // A symbol in a small box is scaled to it.
    EXPECT_EQ(NotchItemView::glyphImageView(symbol("doc.fill"), {14, 14}, Qt::white).front().rect,
              QRectF(0, 0, 14, 14));
    // A wide picture is scaled to the box's width and centred.
    EXPECT_EQ(NotchItemView::glyphImageView(BatteryIcon::image(50, false), {24, 24}, Qt::white).front().rect,
              QRectF(0, 6, 24, 12));
}

// With textLeading the label comes first and the icon follows 4 after its right edge, shrunk to
// 14×14 and tinted white at 75% alpha.
TEST_F(NotchItemViewTest, TextLeadingPutsTheLabelFirstAndASmallDimIcon)
{
    NotchBarItem item;
    item.icon = symbol("doc.fill");
    item.text = QStringLiteral("3");
    item.textLeading = true;
    item.value = true;
    const NotchItemView view = NotchItemView::make(item);
    ASSERT_EQ(view.parts.size(), 2u);
    EXPECT_EQ(view.parts[0].kind, Kind::label);
    EXPECT_EQ(view.parts[1].kind, Kind::glyph);
    EXPECT_EQ(view.parts[1].rect.size(), QSizeF(14, 14));
    EXPECT_DOUBLE_EQ(view.parts[1].rect.left(), view.parts[0].rect.right() + 4);
    EXPECT_EQ(view.parts[1].tint, QColor::fromRgbF(1, 1, 1, 0.75));
}

TEST_F(NotchItemViewTest, GroupsTintAndOrderTheirParts)
{
    // The parts come in the order dot, icon, label. The 6-point accent dot is centred on a 24 row
    // at y = (24 - 6) / 2 = 9. The icon's 24 box starts 6 after the dot, at 12, and the 16-point
    // symbol sits 4 further in, at 16; a warning tints both the icon and the label.
    NotchBarItem warning;
    warning.icon = symbol("eye.fill");
    warning.text = QStringLiteral("8%");
    warning.warning = true;
    warning.accentDot = true;
    const NotchItemView view = NotchItemView::make(warning);
    ASSERT_EQ(view.parts.size(), 3u);
    EXPECT_EQ(view.parts[0].rect, QRectF(0, 9, 6, 6)); // the dot, centred on a 24 row
    EXPECT_EQ(view.parts[0].fill, DS::accent());
    EXPECT_EQ(view.parts[1].tint, DS::warning());
    EXPECT_EQ(view.parts[2].color, DS::warning());
    EXPECT_DOUBLE_EQ(view.parts[1].rect.left(), 6 + 6 + 4); // 6 apart, symbol centred in its 24 box

    // A dimmed item tints its icon white at 45% alpha and draws its label in the secondary text
    // colour at a 12-pixel size.
    NotchBarItem dimmed;
    dimmed.icon = symbol("eye.fill");
    dimmed.text = QStringLiteral("Quit");
    dimmed.dimmed = true;
    const NotchItemView dim = NotchItemView::make(dimmed);
    EXPECT_EQ(dim.parts[0].tint, QColor::fromRgbF(1, 1, 1, 0.45));
    EXPECT_EQ(dim.parts[1].color, DS::textSecondary());
    EXPECT_EQ(dim.parts[1].font.pixelSize(), 12);
}

TEST_F(NotchItemViewTest, AClosedEyeIsALidLineInTheItemsTint)
{
    NotchBarItem item;
    item.icon = symbol("eye.fill");
    item.closedEye = true;
    item.warning = true;
    const NotchItemView view = NotchItemView::make(item);
    ASSERT_EQ(view.parts.size(), 1u);
    EXPECT_EQ(view.parts[0].kind, Kind::box);
    EXPECT_EQ(view.parts[0].fill, DS::warning());
    EXPECT_DOUBLE_EQ(view.parts[0].rect.width(), 0.86 * 24);
    EXPECT_DOUBLE_EQ(view.parts[0].rect.height(), 2);
    EXPECT_DOUBLE_EQ(view.parts[0].rect.center().y(), 12);
}

TEST_F(NotchItemViewTest, TheWaveMovesOnlyWhileAnimating)
{
    // At rest the four bars are 2.5 wide and 14 high, spanning y = 5 to 19, with bar 0 at x = 4
    // and bar 3 at x = 17.5.
    const NotchItemView view = NotchItemView::audioWave();
    EXPECT_EQ(view.size, QSizeF(24, 24));
    AudioWaveView* wave = view.wave();
    ASSERT_TRUE(wave);
    const auto rest = wave->barRects(5);
    EXPECT_EQ(rest[0], QRectF(4, 5, 2.5, 14));
    EXPECT_EQ(rest[3], QRectF(17.5, 5, 2.5, 14));
    // Animation is timed from t = 10: bar 0 starts at scale 0.35, reaches 1.0 after 0.45 s and is
    // back at 0.35 after 0.9 s, while bar 1 is already above 0.35 at the start.
    wave->setAnimating(true, 10);
    EXPECT_DOUBLE_EQ(wave->barScale(0, 10), 0.35);
    EXPECT_NEAR(wave->barScale(0, 10.45), 1.0, 1e-9);
    EXPECT_NEAR(wave->barScale(0, 10.9), 0.35, 1e-9); // back down, and again
    EXPECT_GT(wave->barScale(1, 10), 0.35);           // the bars run out of step
    // For three seconds in 0.05 s steps, every bar stays within [0.35, 1] and keeps its bottom at
    // 19, so it grows only upward.
    for (double t = 10; t < 13; t += 0.05) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_GE(wave->barScale(i, t), 0.35 - 1e-9);
            EXPECT_LE(wave->barScale(i, t), 1.0 + 1e-9);
            EXPECT_DOUBLE_EQ(wave->barRects(t)[size_t(i)].bottom(), 19); // standing on one baseline
        }
    }
    // Once animation stops, the bars return to their rest rectangles.
    wave->setAnimating(false, 13);
    EXPECT_EQ(wave->barRects(13.2), rest);
}

} // namespace
