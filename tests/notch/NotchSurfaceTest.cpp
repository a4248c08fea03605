/*
 * Checks how NotchController mounts chip bars on two surfaces: a ScreenSurface that floats each
 * bar in an overlay panel over the notch of a fake 1440×900 screen, and a CanvasSurface that
 * parents the bar into a widget beneath a lens. The fake overlays record each panel's style,
 * frame, shapes and image puts, and fake.queue.advance moves time forward so show, settle, swap
 * and dismiss can be checked at set moments. With translucent windows off, the panel is cut to the
 * bar's body by shapes, and several tests bound how many shapes are sent and how tall they are.
 */
#include "notch/CanvasSurface.h"
#include "notch/NotchController.h"
#include "notch/NotchGeometry.h"
#include "notch/NotchStates.h"
#include "notch/ScreenSurface.h"

#include "common/QtPrint.h"
#include "fakes/FakePlatform.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace quillon;

namespace {

class NotchSurfaceTest : public ::testing::Test {
protected:
    // With this one screen the ScreenSurface reports its notch at (660, 876, 120, 24): centred
    // with (1440 - 120) / 2 = 660, and 900 - 24 = 876.
    NotchSurfaceTest() { fake.displaysImpl.screenList = {fakes::makeScreen(QRectF(0, 0, 1440, 900), 0)}; }
    /// The now-playing chip, shown and settled: only its wave moves.
    ScreenSurface::PanelMount* settledNowPlaying(NotchController& controller)
    {
        // One second on the queue lets the chip finish appearing, so only the wave moves
        // afterwards; the returned pointer is null if the mount is not a PanelMount.
        controller.showLiveChip(NotchStates::nowPlaying(NowPlayingChipState::Phase::compact, "Song", "Band"));
        auto* mount = dynamic_cast<ScreenSurface::PanelMount*>(controller.chipMount().get());
        fake.queue.advance(1);
        return mount;
    }
    fakes::FakePlatform fake;
};

TEST_F(NotchSurfaceTest, ScreenChipsFloatInAClickThroughPanelOverTheNotch)
{
    NotchController controller(std::make_shared<ScreenSurface>());
    ASSERT_EQ(controller.surface().notchRect(), QRectF(660, 876, 120, 24));
    controller.showChip(NotchStates::spaceChip(2), 2.5, true);
    ASSERT_TRUE(controller.chipMount());
    auto* mount = dynamic_cast<ScreenSurface::PanelMount*>(controller.chipMount().get());
    ASSERT_TRUE(mount);
    const auto* record = fake.overlays.find(mount->panel());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->style.level, 27);
    EXPECT_TRUE(record->style.clickThrough);
    EXPECT_TRUE(record->shown);
    const NotchBarView* bar = mount->bar();
    EXPECT_EQ(bar->parentWidget(), mount->panel());
    // The frame starts 14 left of the notch minus the bar's left content width and 14 above it,
    // and is the bar's width wide and 38 high.
    EXPECT_EQ(*record->frame,
              QRectF(660 - 14 - bar->leftContentWidth(), 876 - 14, bar->barSize().width(), 38));
    EXPECT_EQ(record->shapeCount, 0); // translucent windows need no shape

    // Advancing 0.17 s past the 2.5 s duration removes the mount and leaves the panel hidden.
    fake.queue.advance(2.5 + 0.17);
    EXPECT_FALSE(controller.chipMount());
    EXPECT_FALSE(record->shown);
}

TEST_F(NotchSurfaceTest, WithoutTranslucencyThePanelTakesTheBodysShapeOnEveryFrame)
{
    // With opaque windows the shape starts under half a point high, grows through more than four
    // shapes in 0.1 s and matches the bar's size after one second.
    fake.overlays.translucentWindows = false;
    NotchController controller(std::make_shared<ScreenSurface>());
    controller.showChip(NotchStates::spaceChip(2), 2.5, true);
    auto* mount = dynamic_cast<ScreenSurface::PanelMount*>(controller.chipMount().get());
    ASSERT_TRUE(mount);
    const auto* record = fake.overlays.find(mount->panel());
    // Growing from a line at the top edge: nothing shows at first.
    ASSERT_TRUE(record->shape);
    EXPECT_TRUE(record->shape->boundingRect().height() < 0.5);
    fake.queue.advance(0.1);
    EXPECT_GT(record->shapeCount, 4);
    EXPECT_GT(record->shape->boundingRect().height(), 10);
    fake.queue.advance(1);
    EXPECT_EQ(record->shape->boundingRect(), QRectF(QPointF(0, 0), mount->bar()->barSize()));
    // The body's fade cannot show: the body stays solid while it shrinks.
    controller.dismissChip();
    fake.queue.advance(0.1);
    const QRectF shrinking = record->shape->boundingRect();
    EXPECT_LT(shrinking.height(), 38);
    EXPECT_GT(shrinking.height(), 1);
    // While the shape shrinks during dismissal, the bar is rendered offscreen to check that row 1
    // at the shape's centre is fully opaque, meaning the body is not faded.
    QImage image(mount->bar()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    mount->bar()->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(qAlpha(image.pixel(int(shrinking.center().x()), 1)), 255);
}

TEST_F(NotchSurfaceTest, LiveUpdatesSwapTheBarInTheSamePanel)
{
    NotchController controller(std::make_shared<ScreenSurface>());
    controller.showLiveChip(NotchStates::breakCountdown(9, true));
    auto* mount = dynamic_cast<ScreenSurface::PanelMount*>(controller.chipMount().get());
    ASSERT_TRUE(mount);
    QWidget* panel = mount->panel();
    // A second live chip keeps the same mount and panel and reparents its new bar into that panel,
    // so only one overlay record ever exists.
    controller.showLiveChip(NotchStates::breakCountdown(8, true));
    EXPECT_EQ(controller.chipMount().get(), mount);
    EXPECT_EQ(mount->panel(), panel);
    EXPECT_EQ(mount->bar()->parentWidget(), panel);
    EXPECT_EQ(fake.overlays.records.size(), 1u);
}

// Without a compositor the window is cut to the bar's body: a new content
// swapped in must never cut it to nothing (or to a sliver) on the way.
TEST_F(NotchSurfaceTest, SwappedContentKeepsTheWindowWholeAndARestingBarSendsNoShapes)
{
    fake.overlays.translucentWindows = false;
    NotchController controller(std::make_shared<ScreenSurface>());
    controller.showLiveChip(NotchStates::breakCountdown(9, true));
    auto* mount = dynamic_cast<ScreenSurface::PanelMount*>(controller.chipMount().get());
    ASSERT_TRUE(mount);
    fake.queue.advance(1);
    const auto* record = fake.overlays.find(mount->panel());
    const std::size_t settled = record->shapeBounds.size();
    const double height = mount->bar()->barSize().height();

    // Each of the three new contents may add at most one shape, and every added shape must be the
    // full bar height, so the window is never cut to a sliver during a swap.
    for (int seconds = 8; seconds >= 6; --seconds) {
        controller.showLiveChip(NotchStates::breakCountdown(seconds, true));
        fake.queue.advance(1);
    }
    ASSERT_GT(record->shapeBounds.size(), settled);
    for (std::size_t i = settled; i < record->shapeBounds.size(); ++i)
        EXPECT_DOUBLE_EQ(record->shapeBounds[i].height(), height) << "shape " << i << " cut the bar";
    EXPECT_LE(record->shapeBounds.size() - settled, 3u) << "one shape per new content at most";
}

TEST_F(NotchSurfaceTest, AWaveAtRestSendsNoShape)
{
    fake.overlays.translucentWindows = false;
    NotchController controller(std::make_shared<ScreenSurface>());
    auto* mount = settledNowPlaying(controller);
    ASSERT_TRUE(mount);
    const auto* record = fake.overlays.find(mount->panel());
    const int shapes = record->shapeCount;
    // Two seconds of wave animation add no shapes, since the body's outline stays the same.
    fake.queue.advance(2);
    EXPECT_EQ(record->shapeCount, shapes) << "a shape sent on every frame of the wave";
}

// At rest only the wave moves: its square goes straight to the window at the
// wave's own rate, drawn as a full paint of the bar draws it at that moment,
// with or without a compositor, and nothing else of the bar is painted.
TEST_F(NotchSurfaceTest, AWaveAtRestGoesStraightToTheWindowAsTheBarDrawsIt)
{
    // Runs once translucent and once opaque; takesImages makes the fake keep each image put, and
    // about ten puts per second (9 to 11) are expected.
    for (const bool translucent : {true, false}) {
        SCOPED_TRACE(translucent ? "translucent" : "opaque");
        fake.overlays.translucentWindows = translucent;
        fake.overlays.takesImages = true;
        NotchController controller(std::make_shared<ScreenSurface>());
        auto* mount = settledNowPlaying(controller);
        ASSERT_TRUE(mount);
        const auto* record = fake.overlays.find(mount->panel());
        const std::size_t before = record->puts.size();
        fake.queue.advance(1);
        const std::size_t frames = record->puts.size() - before;
        EXPECT_GE(frames, 9u);
        EXPECT_LE(frames, 11u);

        const QRect put = record->puts.back();
        const double scale = mount->bar()->devicePixelRatioF();
        // The put rectangle is in device pixels; dividing by devicePixelRatioF gives the square in
        // bar coordinates, which must lie inside the bar and be at most 30 wide.
        const QRect square((QPointF(put.topLeft()) / scale).toPoint(), (QSizeF(put.size()) / scale).toSize());
        EXPECT_TRUE(QRect(QPoint(), mount->bar()->size()).contains(square)) << rectText(square);
        EXPECT_LE(square.width(), 30);
        // Renders the whole bar at the same scale over the background the panel shows
        // (transparent, or the window colour when opaque), so the put image must equal the
        // matching region of a full paint.
        QImage whole(mount->panel()->size() * scale, QImage::Format_ARGB32_Premultiplied);
        whole.setDevicePixelRatio(scale);
        whole.fill(translucent ? QColor(Qt::transparent) : mount->panel()->palette().color(QPalette::Window));
        mount->bar()->render(&whole, QPoint(), QRegion(), QWidget::RenderFlags());
        EXPECT_TRUE(record->lastPut.convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
                    whole.copy(put).convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << "the square put differs from the bar's own drawing there";
    }
}

TEST_F(NotchSurfaceTest, NoNotchWhenSynthesisIsOffOnANotchlessDisplay)
{
    // drawsWithoutNotch is a static flag, so it is set back to true afterwards for the tests that
    // follow.
    NotchGeometry::drawsWithoutNotch = false;
    EXPECT_FALSE(ScreenSurface().notchRect());
    NotchGeometry::drawsWithoutNotch = true;
}

TEST_F(NotchSurfaceTest, CanvasBarsHangFromTheNotchBelowTheLens)
{
    QWidget canvas;
    canvas.resize(500, 300);
    auto* lens = new QWidget(&canvas);
    lens->setGeometry(0, 0, 500, 300);
    // The notch at the top centre of the canvas, in its own coordinates.
    auto surface = std::make_shared<CanvasSurface>(&canvas, QRectF(190, 0, 120, 24), lens);
    // The notch given at the top, (190, 0), is reported at y = 300 - 24 = 276.
    EXPECT_EQ(surface->notchRect(), QRectF(190, 276, 120, 24));
    NotchController controller(surface);
    controller.showChip(NotchStates::spaceChip(2), 2.5, true);
    ASSERT_TRUE(controller.chipMount());
    NotchBarView* bar = controller.chipMount()->bar();
    EXPECT_EQ(bar->parentWidget(), &canvas);
    // The bar is parented to the canvas at y = 0 and x = 190 - 14 - leftContentWidth, and appears
    // before the lens among the canvas's children, which stacks it under the lens.
    EXPECT_EQ(bar->pos(), QPoint(190 - 14 - int(bar->leftContentWidth()), 0));
    const auto children = canvas.children();
    EXPECT_LT(children.indexOf(bar), children.indexOf(lens)); // stacked under the lens
    fake.queue.advance(2.5 + 0.17);
    EXPECT_FALSE(controller.chipMount());
    EXPECT_TRUE(bar->isHidden());
}

} // namespace
