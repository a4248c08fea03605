/*
 * Tests for the shelf widgets, run on the ShelfWidgets fixture, which supplies a fake thumbnail
 * source (thumbnails), a timer queue that tests move forward by seconds (fake.queue) and a render
 * helper that returns a widget's image. CellsView tests cover hit testing, the shared thumbnail
 * cache, thumbnail requests, pulse timing, selection pruning, card painting and wheel scrolling.
 * ActionStrip tests cover button columns, backgrounds and the copy flash. The drag-zone tests
 * cover the share zone's delayed highlight and the convert zone's buttons. ShelfView tests cover
 * the open and close animations, relayout, drag alphas and the painted outline.
 */
#include "shelf/ShelfView.h"
#include "ShelfWidgets.h"
#include "shelf/ActionStrip.h"
#include "shelf/CellsView.h"
#include "shelf/ConvertZoneView.h"
#include "shelf/DropPlateView.h"
#include "shelf/HoverButton.h"
#include "shelf/ShareZoneView.h"
#include "shelf/ShelfLayout.h"
#include "shelf/ShelfPaint.h"
#include "shelf/ThumbnailCache.h"
#include "widgets/Keycap.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace quillon;

namespace {

using quillon::testing::itemOf;
using quillon::testing::ShelfWidgets;

using CellsViewTest = ShelfWidgets;

TEST_F(CellsViewTest, ItemAtReachesAboveTheCardForTheCrossAndStopsAtTheView)
{
    CellsView cells({itemOf({"/a.txt"}), itemOf({"/b.txt"})});
    // Every point below is checked against this 300 by 96 view; y = -1 lies outside it, so no item
    // is found there even in the cross's reach.
    cells.resize(300, 96);
    EXPECT_EQ(cells.item(QPointF(70, 1))->index, 0);   // above the card, in the cross's reach
    EXPECT_EQ(cells.item(QPointF(100, 40))->index, 1); // the second card
    EXPECT_FALSE(cells.item(QPointF(87, 40)));         // between the two hit areas
    EXPECT_FALSE(cells.item(QPointF(70, -1)));         // outside the view
    // In these checks updateHover returns true only on a card's cross, while hoveredItemID follows
    // the card under the point.
    EXPECT_TRUE(cells.updateHover(QPointF(70, 2)));    // on the cross
    EXPECT_EQ(cells.hoveredItemID, cells.items()[0].id);
    EXPECT_FALSE(cells.updateHover(QPointF(40, 40)));
    // Passing no point clears the hovered item, as the next check shows.
    EXPECT_FALSE(cells.updateHover(std::nullopt));
    EXPECT_FALSE(cells.hoveredItemID);
}

// The cache holds 256 entries: f0 to f255 fill it, and remembering f0 again does not move it to
// the back. So f256 evicts f0 as the earliest, the size stays 256 and f1 survives.
TEST_F(CellsViewTest, TheCacheEvictsTheEarliestAndKeepsAnEntrysPlace)
{
    // The cache is shared by every view and test, so its contents outlast this test.
    auto& cache = ThumbnailCache::shared();
    const auto url = [](int i) { return QUrl::fromLocalFile(QString("/f%1.png").arg(i)); };
    QImage small(2, 2, QImage::Format_ARGB32);
    for (int i = 0; i < 256; ++i)
        cache.remember(small, url(i));
    cache.remember(small, url(0)); // again: keeps its first place
    cache.remember(small, url(256));
    EXPECT_EQ(cache.size(), 256);
    EXPECT_FALSE(cache.image(url(0)));
    EXPECT_TRUE(cache.image(url(1)));
    EXPECT_TRUE(cache.image(url(256)));
}

// A URL is requested once while its answer is pending, and a failed URL is never requested again.
TEST_F(CellsViewTest, RequestsAreMadeOnceAndNeverAgainAfterAFailure)
{
    QImage red(88, 108, QImage::Format_ARGB32);
    red.fill(Qt::red);
    thumbnails.images.insert("/photo.png", red);
    const QUrl photo = QUrl::fromLocalFile("/photo.png"), text = QUrl::fromLocalFile("/notes.txt");
    {
        // Answers are held back, so the first request stays in flight until the view goes away.
        thumbnails.answerAtOnce = false;
        CellsView cells({});
        EXPECT_FALSE(cells.thumbnail(photo));
        EXPECT_FALSE(cells.thumbnail(photo));
        EXPECT_EQ(thumbnails.requested.size(), 1);
        EXPECT_EQ(thumbnails.sizes.front(), QSize(88, 108)); // no window: twice the card
        EXPECT_EQ(cells.requestsInFlight(), 1);
    } // the view went: its request is cancelled and a late answer finds nothing
    EXPECT_EQ(thumbnails.cancelled.size(), 1);
    thumbnails.answerAll();
    // The photo's late answer does not reach the shared cache, because its request was cancelled.
    EXPECT_FALSE(ThumbnailCache::shared().image(photo));

    // Now the fake answers at once: the photo arrives within the call, and the text file, which
    // has no fake image, fails.
    thumbnails.answerAtOnce = true;
    CellsView cells({});
    EXPECT_TRUE(cells.thumbnail(photo));
    EXPECT_FALSE(cells.thumbnail(text));
    EXPECT_FALSE(cells.thumbnail(text));
    EXPECT_TRUE(cells.failedThumbnails().contains(text));
    EXPECT_EQ(thumbnails.requested.count("/notes.txt"), 1);
    EXPECT_EQ(cells.requestsInFlight(), 0);
}

// A second pulse restarts the 0.6 s window. At 0.8 s it is 0.4 s past the second pulse and still
// on; at 1.05 s it is 0.65 s past and over.
TEST_F(CellsViewTest, APulseEndsSixTenthsAfterTheLastOne)
{
    const ShelfItem item = itemOf({"/a.txt"});
    CellsView cells({item});
    cells.pulse({item.id});
    fake.queue.advance(0.4);
    cells.pulse({item.id});
    fake.queue.advance(0.4);
    EXPECT_TRUE(cells.pulsedIDs.contains(item.id));
    fake.queue.advance(0.25);
    EXPECT_TRUE(cells.pulsedIDs.isEmpty());
}

// setItems keeps only the selected IDs whose items are still present.
TEST_F(CellsViewTest, UpdateDropsAVanishedSelection)
{
    const ShelfItem a = itemOf({"/a"}), b = itemOf({"/b"});
    CellsView cells({a, b});
    cells.selection = {a.id, b.id};
    cells.setItems({b});
    EXPECT_EQ(cells.selection, QSet<QUuid>{b.id});
}

TEST_F(CellsViewTest, RendersTheBandTheBubbleAndACutCardFaded)
{
    const ShelfItem plain = itemOf({"/tmp/none/README"});
    const ShelfItem three = itemOf({"/x/1.txt", "/x/2.txt", "/x/3.txt"});
    CellsView cells({plain, three, plain});
    // Nothing is cut in the first render, which sets the opaque baseline.
    cells.setCutIDs({});
    cells.resize(300, 96);
    QImage image = render(cells);
    // The band of the card without extension is the grey type colour with white text.
    const QRectF band(CardGeometry::card(0).left(), CardGeometry::card(0).bottom() - 14, 44, 14);
    bool whiteText = false;
    for (int x = int(band.left()) + 4; x < band.right() - 4; ++x)
        whiteText |= qGray(image.pixel(x, int(band.center().y()))) > 230;
    EXPECT_TRUE(whiteText);
    // The bubble of the three-file card: accent at its rim, white digits inside.
    const QRectF bubble = CardGeometry::bubble(CardGeometry::card(1), 7);
    const QColor rim = image.pixelColor(int(bubble.left() + 3), int(bubble.center().y()));
    EXPECT_GT(rim.blue(), rim.red());
    bool digit = false;
    for (int x = int(bubble.left() + 6); x < bubble.right() - 6; ++x)
        digit |= qGray(image.pixel(x, int(bubble.center().y()))) > 200;
    EXPECT_TRUE(digit);
    EXPECT_EQ(cells.items()[1].displayName(), "3 files");
    // A cut card is the same card at 45 %.
    const QPoint inside = CardGeometry::card(2).center().toPoint();
    const int opaqueAlpha = qAlpha(image.pixel(inside));
    // Cards 0 and 2 show the same item and share its ID, so cutting that ID fades both to 45 % of
    // the baseline alpha, within 3.
    cells.setCutIDs({plain.id});
    image = render(cells);
    EXPECT_NEAR(qAlpha(image.pixel(inside)), opaqueAlpha * 0.45, 3);
    EXPECT_NEAR(qAlpha(image.pixel(CardGeometry::card(0).center().toPoint())), opaqueAlpha * 0.45, 3);
}

// Each card is drawn once and laid down whole after: what it shows must
// still follow its preview, its files and the screen's pixel ratio.
TEST_F(CellsViewTest, ACardRedrawsForItsPreviewItsFilesAndThePixelRatio)
{
    QImage red(88, 108, QImage::Format_ARGB32);
    red.fill(Qt::red);
    thumbnails.images.insert("/photo.png", red);
    // Answers are held back, so the first render shows the card before its preview arrives.
    thumbnails.answerAtOnce = false;
    ShelfItem item = itemOf({"/photo.png"});
    CellsView cells({item});
    cells.resize(200, 96);
    const QRectF card = CardGeometry::card(0);
    const auto isRed = [](QRgb pixel) {
        return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
    };
    EXPECT_FALSE(isRed(render(cells).pixel(card.center().toPoint()))); // the page until the preview comes
    // Releasing the answer must redraw the card, even though the card was already drawn.
    thumbnails.answerAll();
    EXPECT_TRUE(isRed(render(cells).pixel(card.center().toPoint())));

    const QRectF bubble = CardGeometry::bubble(card, 7);
    const QPoint rim(int(bubble.left() + 3), int(bubble.center().y()));
    // One file shows no bubble, so the rim sample is not accent blue.
    EXPECT_FALSE(render(cells).pixelColor(rim).blue() > render(cells).pixelColor(rim).red());
    item.urls.append(QUrl::fromLocalFile("/second.png"));
    // A second URL gives the same item two files; the redraw must add the bubble.
    cells.setItems({item});
    const QColor withBubble = render(cells).pixelColor(rim);
    EXPECT_GT(withBubble.blue(), withBubble.red());

    // At twice the pixels the card is drawn there, not a 1x card blown up:
    // a preview of one-pixel checks keeps them.
    QImage checks(88, 108, QImage::Format_ARGB32);
    // The pixels alternate black and white on every step of x and of y.
    for (int y = 0; y < checks.height(); ++y)
        for (int x = 0; x < checks.width(); ++x)
            checks.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    thumbnails.images.insert("/checks.png", checks);
    thumbnails.answerAtOnce = true;
    CellsView fine({itemOf({"/checks.png"})});
    fine.resize(200, 96);
    // A 1x render first draws the card at one pixel ratio before the 2x render asks for it again.
    render(fine);
    QImage sharp(fine.size() * 2, QImage::Format_ARGB32_Premultiplied);
    sharp.setDevicePixelRatio(2);
    sharp.fill(Qt::transparent);
    fine.render(&sharp);
    // At ratio 2 each logical point covers two device pixels. A 1x card blown up would repeat
    // pixels, but a card drawn at 2x keeps neighbours about 255 grey apart.
    const QPoint centre = (card.center() * 2).toPoint();
    EXPECT_GT(std::abs(qGray(sharp.pixel(centre)) - qGray(sharp.pixel(centre + QPoint(1, 0)))), 100);
}

// With 10000 files the count is "10000", five digits wide.
TEST_F(CellsViewTest, AFiveDigitCountShowsWhole)
{
    QStringList paths;
    for (int i = 0; i < 10000; ++i)
        paths.append(QString("/x/%1.txt").arg(i));
    CellsView cells({itemOf(paths)});
    cells.resize(200, 96);
    const QImage image = render(cells);
    // The white digits span (nearly) the text's whole width, inside the accent
    // capsule: a circle cut "10000" down to its middle "000".
    const QFontMetricsF metrics(ShelfPaint::font(10, QFont::Bold));
    const double textWidth = metrics.horizontalAdvance("10000");
    // The bubble is sized from the measured width of "10000" in the bold 10 pt font.
    const QRectF bubble = CardGeometry::bubble(CardGeometry::card(0), textWidth);
    // The middle rows, where the capsule reaches its whole width.
    int first = -1, last = -1;
    // Seven rows around the centre are scanned, 2 px inside the bubble's ends; first stays -1
    // until a white pixel is found.
    const int middle = int(bubble.center().y());
    for (int y = middle - 3; y <= middle + 3; ++y) {
        for (int x = int(bubble.left()) + 2; x < bubble.right() - 2; ++x) {
            if (qGray(image.pixel(x, y)) > 200) {
                first = first < 0 ? x : std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    ASSERT_GE(first, 0);
    // The white run must cover at least 85 % of the text width.
    EXPECT_GE(last - first + 1, textWidth * 0.85);
}

TEST_F(CellsViewTest, TheWheelScrollsTheRowAndANewCardComesIntoView)
{
    QList<ShelfItem> items;
    for (int i = 0; i < 12; ++i)
        items.append(itemOf({QString("/x/%1.txt").arg(i)}));
    // Eleven cards do not fit in 560, so the bar has room to scroll.
    ShelfView view(items.mid(0, 11), QSizeF(560, 200), 200, 32);
    view.show();
    auto* area = view.findChild<QScrollArea*>();
    ASSERT_TRUE(area);
    auto* cells = dynamic_cast<CellsView*>(area->widget());
    ASSERT_TRUE(cells);
    QScrollBar* bar = area->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    const QPointF at(20, 20);
    // An angle delta of -120 on y is one wheel notch downward; the empty pixel delta leaves the
    // angle delta to drive the scroll.
    QWheelEvent down(at, cells->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(cells, &down);
    // One notch moves the row 80 px.
    EXPECT_EQ(bar->value(), 80);
    // Twenty more notches would pass the end, and the bar stops at its maximum.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::sendEvent(cells, &down);
    EXPECT_EQ(bar->value(), bar->maximum());
    // Forty notches up are more than enough to return to 0.
    QWheelEvent up(at, cells->mapToGlobal(at), QPoint(), QPoint(0, 120 * 40), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(cells, &up);
    EXPECT_EQ(bar->value(), 0);

    // A card added at the end scrolls into sight.
    view.setItems(items);
    const QRect shown(QPoint(bar->value(), 0), area->viewport()->size());
    EXPECT_TRUE(shown.contains(CardGeometry::card(11).toRect())) << bar->value();
}

using ActionStripTest = ShelfWidgets;

// Each row gives the zip and share availability and the expected counts of right-column and
// left-column buttons.
TEST_F(ActionStripTest, LaysOutItsColumns)
{
    struct Row {
        const char* name;
        bool zip, share;
        int right, left;
    };
    for (const Row row : {Row{"all four", true, true, 3, 1}, Row{"zip hidden", false, true, 3, 0},
                          Row{"no share", true, false, 2, 1}}) {
        ActionStrip strip;
        strip.resize(76, 96);
        strip.setZipAvailable(row.zip);
        strip.setShareAvailable(row.share);
        strip.layoutButtons();
        const auto right = strip.rightColumnButtons();
        ASSERT_EQ(right.size(), row.right) << row.name;
        ASSERT_EQ(strip.leftColumnButtons().size(), row.left) << row.name;
        // Right-column buttons are 24 tall with 6 between them. Three buttons span 84, so the
        // first sits at (96 - 84) / 2 = 6, and the column's left edge is 34 from the strip's
        // right.
        const double span = 24.0 * row.right + 6 * (row.right - 1);
        EXPECT_EQ(right.front()->geometry().top(), int((96 - span) / 2)) << row.name;
        EXPECT_EQ(right.front()->geometry().left(), 76 - 34) << row.name;
        // Zip's keycap hides along with the zip button.
        EXPECT_EQ(strip.keycap(strip.zipButton())->isHidden(), !row.zip) << row.name;
        if (row.zip && row.share) { // Zip sits level with Copy
            EXPECT_EQ(strip.zipButton()->geometry().top(), strip.copyButton()->geometry().top());
        }
        // The cap overlaps the button's corner, 5 beyond it.
        const QRect cap = strip.keycap(strip.copyButton())->geometry();
        // QRect::right() is one less than left plus width, hence the + 1 on both sides.
        EXPECT_EQ(cap.right() + 1, strip.copyButton()->geometry().right() + 1 + 5) << row.name;
        EXPECT_EQ(cap.top(), strip.copyButton()->geometry().top() - 5) << row.name;
    }
}

// background(false) and background(true) are checked in each state: plain is 0.12 and 0.3, hovered
// remove is 0.3, and armed remove is 0.7 and 0.9.
TEST_F(ActionStripTest, BackgroundsByState)
{
    ActionStrip strip;
    HoverButton& remove = *strip.removeButton();
    EXPECT_EQ(remove.background(false).alphaF(), QColor::fromRgbF(1, 1, 1, 0.12f).alphaF());
    EXPECT_NEAR(remove.background(true).alphaF(), 0.3, 0.01);
    strip.setHoveredButton(&remove);
    EXPECT_TRUE(remove.hovered);
    EXPECT_NEAR(remove.background(false).alphaF(), 0.3, 0.01); // the warning tint
    // Hovering the remove button uses its hoverColor as the tint.
    EXPECT_EQ(remove.background(false).rgb(), remove.hoverColor.rgb());
    strip.setRemoveArmed(true);
    EXPECT_NEAR(remove.background(false).alphaF(), 0.7, 0.01);
    EXPECT_NEAR(remove.background(true).alphaF(), 0.9, 0.01);
    strip.setHoveredButton(nullptr);
    EXPECT_FALSE(remove.hovered);
    // Arming and hovering the remove button leave Copy at the plain 0.12.
    EXPECT_NEAR(strip.copyButton()->background(false).alphaF(), 0.12, 0.01);
    EXPECT_EQ(strip.copyButton()->toolTip(), "Copy (C)");
    EXPECT_EQ(strip.shareButton()->toolTip(), "Send to Device (S)");
}

// The second flash at 0.7 s restarts the timer. At 1.4 s (0.7 after it) the confirm icon still
// shows; at 1.8 s (1.1 after it) the normal icon and white tint are back.
TEST_F(ActionStripTest, TheCopyFlashRestartsAndRestoresTheNormalImage)
{
    ActionStrip strip;
    HoverButton& copy = *strip.copyButton();
    const QString normal = copy.icon().name();
    strip.flashCopyConfirm();
    EXPECT_NE(copy.icon().name(), normal);
    fake.queue.advance(0.7);
    strip.flashCopyConfirm();
    fake.queue.advance(0.7);
    EXPECT_NE(copy.icon().name(), normal);
    fake.queue.advance(0.4);
    EXPECT_EQ(copy.icon().name(), normal);
    EXPECT_EQ(copy.tint, QColor(Qt::white));
}

using DragZone = ShelfWidgets;

TEST_F(DragZone, AFlickerShorterThanFiftyMillisecondsNeverShows)
{
    ShareZoneView zone;
    zone.resize(120, 76);
    zone.show();
    // Draining the queue and events after show settles the first paints, so the count below is a
    // stable baseline.
    fake.queue.drain();
    QCoreApplication::processEvents();
    const int paints = zone.paintCount();
    zone.setHighlighted(true);
    // Turned off 0.03 s after turning on, the zone neither reports the highlight nor paints again.
    fake.queue.advance(0.03);
    zone.setHighlighted(false);
    fake.queue.advance(0.1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(zone.highlighted());
    EXPECT_EQ(zone.paintCount(), paints);
    zone.setHighlighted(true);
    // Held for 0.06 s, the highlight takes effect.
    fake.queue.advance(0.06);
    EXPECT_TRUE(zone.highlighted());
}

TEST_F(DragZone, FormatsGiveButtonsAndTheCrossCancels)
{
    ConvertZoneView zone;
    zone.resize(180, 76);
    zone.setAlpha(1);
    std::vector<ShelfConvert::Format> chosen;
    int cancels = 0;
    zone.onFormat = [&](ShelfConvert::Format f) { chosen.push_back(f); };
    zone.onCancel = [&] { ++cancels; };
    // Two formats give three buttons: one per format in the given order, then the cross last.
    zone.showFormats({ShelfConvert::Format::Pdf, ShelfConvert::Format::Zip});
    ASSERT_EQ(zone.buttons().size(), 3);
    EXPECT_EQ(zone.buttons()[0]->text(), "PDF");
    EXPECT_EQ(zone.buttons()[1]->text(), "ZIP");
    EXPECT_EQ(zone.buttons()[2]->text(), QString::fromUtf8("\u2715"));
    zone.buttons()[2]->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(chosen.empty());
    zone.buttons()[1]->click();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen.front(), ShelfConvert::Format::Zip);
    // Faded out, the zone and its buttons let clicks through.
    zone.setAlpha(0);
    EXPECT_TRUE(zone.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(zone.buttons()[0]->testAttribute(Qt::WA_TransparentForMouseEvents));
    zone.reset();
    EXPECT_TRUE(zone.buttons().isEmpty());
}

class ShelfViewTest : public ShelfWidgets {
protected:
    // Every test starts with two one-file items and a 400 by 120 size.
    ShelfView view{{itemOf({"/a.txt"}), itemOf({"/b.txt"})}, QSizeF(400, 120), 120, 24};
};

// The view starts at the open shape. The first animateIn snaps to the notch shape and animates
// open within 2 s.
TEST_F(ShelfViewTest, OpeningDuringAClosingStartsFromTheShapeOnScreen)
{
    EXPECT_EQ(view.currentShape(), view.openShape());
    view.animateIn();
    EXPECT_EQ(view.currentShape(), view.notchShape()); // the first opening leaves the notch
    fake.queue.advance(2);
    EXPECT_EQ(view.currentShape(), view.openShape());
    EXPECT_DOUBLE_EQ(view.bodyAlpha(), 1);

    bool closed = false;
    view.animateOut([&] { closed = true; });
    // 0.09 s into a closing, the width lies between the open 400 and 120.
    fake.queue.advance(0.09);
    const NotchShape halfway = view.currentShape();
    EXPECT_LT(halfway.rect.width(), 400);
    EXPECT_GT(halfway.rect.width(), 120);
    // Reopening continues from the shape on screen, and the closing's callback never runs.
    view.animateIn();
    EXPECT_EQ(view.currentShape(), halfway);
    fake.queue.advance(2);
    EXPECT_FALSE(closed); // reopening dropped the closing's teardown
    EXPECT_EQ(view.currentShape(), view.openShape());

    view.animateOut([&] { closed = true; });
    fake.queue.advance(0.05);
    const NotchShape closing = view.currentShape();
    // A second animateOut during a closing keeps the shape and finishes by 0.35 s in all, running
    // the callback and ending at the notch with body alpha 0.
    view.animateOut([&] { closed = true; });
    EXPECT_EQ(view.currentShape(), closing); // the second closing continues from here
    fake.queue.advance(0.3);
    EXPECT_TRUE(closed);
    EXPECT_EQ(view.currentShape(), view.notchShape());
    EXPECT_DOUBLE_EQ(view.bodyAlpha(), 0);
}

TEST_F(ShelfViewTest, SetSizeWithTheCurrentSizeLaysNothingOut)
{
    const int layouts = view.layoutCount();
    // An unchanged size causes no layout; a changed one causes exactly one and keeps the open
    // shape.
    view.setSize(QSizeF(400, 120));
    EXPECT_EQ(view.layoutCount(), layouts);
    view.setSize(QSizeF(400, 140));
    EXPECT_EQ(view.layoutCount(), layouts + 1);
    EXPECT_EQ(view.currentShape(), view.openShape());
}

TEST_F(ShelfViewTest, ADragShowsTheZonesAndAPendingConversionKeepsItsWidth)
{
    view.setShareAvailable(true);
    view.pendingConvertURLs = QList<QUrl>{QUrl::fromLocalFile("/a.png")};
    // During a drag with share available and a conversion pending, the strip and the scroll fade
    // to 0, and the share zone and the convert zone show.
    view.setDragState({true, {}});
    const auto alphas = view.targetAlphas();
    EXPECT_EQ(alphas.strip, 0);
    EXPECT_EQ(alphas.scroll, 0);
    EXPECT_EQ(alphas.zone, 1);
    EXPECT_EQ(alphas.convert, 1);
    // The convert zone takes 46 % of the 400 width, rounded: 184.
    EXPECT_EQ(view.convertZone().width(), qRound(0.46 * 400));
    fake.queue.advance(0.2);
    view.pendingConvertURLs.reset();
    view.setDragState({});
    EXPECT_EQ(view.targetAlphas().strip, 1);
    // Two files in all make Zip available, counted by files.
    EXPECT_DOUBLE_EQ(view.rightSideWidth(), 76);
    view.setItems({itemOf({"/a"})});
    EXPECT_DOUBLE_EQ(view.rightSideWidth(), 44);
    view.setItems({itemOf({"/a", "/b"})});
    EXPECT_DOUBLE_EQ(view.rightSideWidth(), 76);
}

TEST_F(ShelfViewTest, BlackInsideTheOutlineAndClearOutside)
{
    // The view must be fully open before it is rendered.
    view.animateIn();
    fake.queue.advance(2);
    const QImage image = render(view);
    EXPECT_EQ(image.pixelColor(200, 2), QColor(Qt::black)); // inside the notch row
    // (1, 119) lies in the bottom-left rounded corner, outside the outline.
    EXPECT_EQ(qAlpha(image.pixel(1, 119)), 0);              // the rounded bottom corner
    EXPECT_EQ(image.pixelColor(200, 116), QColor(Qt::black));
}

} // namespace
