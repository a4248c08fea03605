/*
 * Drives ListMenu against FakePlatform. Showing opens an overlay panel beside the pointer, and
 * highlight scrolls rows into view. Entering and pressing rows report through onHover and onPick,
 * and update keeps the panel's top edge. After close, later calls change nothing, and an item
 * source builds only the rows in view. The fixture records every hover and pick, and finds a row's
 * widget from its position under the current scroll.
 */
#include "widgets/ListMenu.h"
#include "fakes/FakePlatform.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace quillon {
namespace {

std::vector<ListMenu::Item> itemsOf(int count)
{
    std::vector<ListMenu::Item> items;
    for (int i = 0; i < count; ++i)
        items.push_back({QString::number(i + 1), QString("item %1").arg(i), std::nullopt, "link", false});
    return items;
}

class ListMenuTest : public ::testing::Test {
protected:
    ListMenuTest()
    {
        // One 1440 × 900 screen and the pointer at (500, 600) give the frames worked out in the
        // layout test: x = 504 and y = 600 − height − 4.
        fake.displaysImpl.screenList = {fakes::makeScreen({0, 0, 1440, 900})};
        fake.pointerImpl.position = {500, 600};
        menu.onPick = [this](int index) { picks.push_back(index); };
        menu.onHover = [this](int index) { hovers.push_back(index); };
    }

    // The row widget showing that item, where the rows' window shows it.
    QWidget* rowsWindow() const
    {
        // Takes the panel's first direct widget child, which these tests treat as the rows'
        // window.
        return menu.panel()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    }
    QWidget* row(int index) const
    {
        // A row's top in that window is 34 × index minus the scroll offset. A point 5 pixels in
        // hits the row, so the lookup works only for rows in view.
        return rowsWindow()->childAt(5, int(34 * index - menu.scrollOffset()) + 5);
    }
    void enter(int index)
    {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(row(index), &event);
    }
    // Dereferences the record and its frame unchecked, so call it only once the panel is shown.
    QRectF frame() const { return *fake.overlays.find(menu.panel())->frame; }

    fakes::FakePlatform fake;
    ListMenu menu;
    std::vector<int> picks;
    std::vector<int> hovers;
};

TEST_F(ListMenuTest, ShowsAnOverlayAtThePointerWithRowZeroHighlighted)
{
    menu.show(itemsOf(3), ListMenu::Caption{"Recent"}, {"esc"}, 5);
    ASSERT_TRUE(menu.isOpen());
    const auto* record = fake.overlays.find(menu.panel());
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->shown);
    EXPECT_EQ(record->style.level, 101);
    EXPECT_FALSE(record->style.clickThrough);
    // 3 items make a 167-high panel, so y = 600 − 167 − 4 = 429.
    EXPECT_EQ(frame(), QRectF(504, 600 - 167 - 4, 340, 167));
    EXPECT_EQ(menu.highlightedIndex(), 0);
    EXPECT_EQ(menu.headerText(), "RECENT");

    // A second show replaces the panel rather than stacking one.
    QWidget* first = menu.panel();
    menu.show(itemsOf(1), ListMenu::Search{"", "Search snippets"}, {}, 6);
    EXPECT_NE(menu.panel(), first);
    EXPECT_FALSE(fake.overlays.find(first)->shown);
    EXPECT_EQ(menu.headerText(), "Search snippets");
    menu.update(itemsOf(1), ListMenu::Search{"a", ""});
    // A non-empty query shows as a colon, the query and U+258C; an empty query shows the
    // placeholder instead.
    EXPECT_EQ(menu.headerText(), QString(":a") + QChar(0x258C));
}

TEST_F(ListMenuTest, HighlightBelowTheViewScrollsTheLeast)
{
    menu.show(itemsOf(12), ListMenu::Caption{"x"}, {}, 5);
    menu.highlight(4);
    EXPECT_EQ(menu.scrollOffset(), 0);
    menu.highlight(6);
    EXPECT_EQ(menu.highlightedIndex(), 6);
    // Five rows fit in 170. Row 6 ends at 238, so the offset becomes 238 − 170 = 68; row 11 ends
    // at 408, giving 238.
    EXPECT_EQ(menu.scrollOffset(), 2 * 34);
    menu.highlight(11);
    EXPECT_EQ(menu.scrollOffset(), 7 * 34);
    menu.highlight(8); // already in view: stays
    EXPECT_EQ(menu.scrollOffset(), 7 * 34);
    menu.highlight(12); // no such row: none highlighted, no scroll
    EXPECT_EQ(menu.highlightedIndex(), std::nullopt);
    EXPECT_EQ(menu.scrollOffset(), 7 * 34);
}

TEST_F(ListMenuTest, HoverOnlyWhenThePointerMoved)
{
    menu.show(itemsOf(3), ListMenu::Caption{"x"}, {}, 5);
    // A hover counts only after the pointer has moved. Entering a row under a still pointer
    // reports nothing, and neither do rows sliding under the same position.
    enter(1); // mapped under a still pointer
    EXPECT_TRUE(hovers.empty());
    fake.pointerImpl.position = {520, 580};
    enter(2);
    enter(1); // rows moved under the same location
    EXPECT_EQ(hovers, std::vector<int>{2});
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(row(1), &press);
    EXPECT_EQ(picks, std::vector<int>{1});
    EXPECT_EQ(menu.highlightedIndex(), 0); // a click does not move the highlight
}

TEST_F(ListMenuTest, UpdateKeepsTheTopEdge)
{
    menu.show(itemsOf(2), ListMenu::Caption{"x"}, {"a", "b"}, 5);
    const QRectF before = frame();
    menu.highlight(1);
    // Seven items grow the panel to 5 rows, 235 high, and update resets the highlight to row 0.
    menu.update(itemsOf(7), ListMenu::Caption{"y"});
    EXPECT_EQ(frame().bottom(), before.bottom()); // y-up: bottom() is the top edge
    EXPECT_EQ(frame().height(), 235);
    EXPECT_EQ(menu.highlightedIndex(), 0);
    menu.update({}, ListMenu::Caption{"y"});
    EXPECT_EQ(frame().bottom(), before.bottom());
    // When empty, the panel is one row high and shows "No matches" until a text is set.
    EXPECT_EQ(frame().height(), 99);
    EXPECT_EQ(menu.shownEmptyText(), "No matches");
    menu.setEmptyText("Nothing here");
    EXPECT_EQ(menu.shownEmptyText(), "Nothing here");
}

TEST_F(ListMenuTest, CallsAfterCloseChangeNothing)
{
    menu.show(itemsOf(3), ListMenu::Caption{"x"}, {}, 5);
    QWidget* panel = menu.panel();
    menu.close();
    EXPECT_FALSE(menu.isOpen());
    EXPECT_FALSE(fake.overlays.find(panel)->shown);
    // No call between here and the next show may add an overlay record.
    const std::size_t records = fake.overlays.records.size();
    menu.update(itemsOf(5), ListMenu::Caption{"y"});
    menu.highlight(2);
    menu.setEmptyText("later");
    menu.close();
    EXPECT_FALSE(menu.isOpen());
    EXPECT_EQ(fake.overlays.records.size(), records);
    EXPECT_TRUE(fake.overlays.shownWindows().empty());
    // The callbacks stay for the next show.
    menu.show(itemsOf(1), ListMenu::Caption{"x"}, {}, 5);
    // With one item no empty text is shown. The onHover set in the fixture still reports after
    // close and a new show.
    EXPECT_EQ(menu.shownEmptyText(), std::nullopt);
    fake.pointerImpl.position = {1, 1};
    enter(0);
    EXPECT_EQ(hovers, std::vector<int>{0});
}

TEST_F(ListMenuTest, OpaqueWindowIsCutToItsOutline)
{
    fake.overlays.translucentWindows = false;
    menu.show(itemsOf(2), ListMenu::Caption{"x"}, {}, 5);
    const auto* record = fake.overlays.find(menu.panel());
    ASSERT_TRUE(record->shape);
    // Opaque windows get a shape matching the panel: 2 items give 29 + 68 + 30 + 6 = 133.
    EXPECT_EQ(record->shape->boundingRect(), QRectF(0, 0, 340, 133));
}

TEST_F(ListMenuTest, ALongListBuildsOnlyTheRowsInView)
{
    std::vector<int> asked;
    const ListMenu::ItemSource source = [&](int index) {
        asked.push_back(index);
        return ListMenu::Item{std::nullopt, QString("item %1").arg(index), std::nullopt, std::nullopt, true};
    };
    menu.show(10000, source, ListMenu::Caption{"x"}, {}, 6);
    // Of 10000 items with 6 visible, the source is asked only for rows 0 to 5, and just 6 row
    // widgets exist; the panel is 6 × 34 + 65 high.
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(frame().height(), 6 * 34 + 65);
    EXPECT_EQ(rowsWindow()->findChildren<QWidget*>().size(), 6);

    // The last row scrolls into view on widgets already made.
    asked.clear();
    menu.highlight(9999);
    // The last row scrolls to (10000 − 6) × 34. The six widgets are refilled from rows 9994 to
    // 9999 rather than new ones being made.
    EXPECT_EQ(menu.scrollOffset(), 9994 * 34);
    EXPECT_EQ(asked, (std::vector<int>{9994, 9995, 9996, 9997, 9998, 9999}));
    EXPECT_EQ(rowsWindow()->findChildren<QWidget*>().size(), 6);
    fake.pointerImpl.position = {1, 1};
    enter(9999);
    EXPECT_EQ(hovers, std::vector<int>{9999});

    // A new list of the same length starts at the top with new items.
    asked.clear();
    menu.update(10000, source, ListMenu::Caption{"y"});
    // A new list of the same length still resets the scroll and the highlight, and it asks the
    // source again.
    EXPECT_EQ(menu.scrollOffset(), 0);
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(menu.highlightedIndex(), 0);
}

TEST_F(ListMenuTest, AnEmptyListDrawsItsEmptyText)
{
    menu.show(itemsOf(1), ListMenu::Caption{"x"}, {}, 5);
    menu.setEmptyText("");
    menu.update({}, ListMenu::Caption{"x"});
    // The capture with empty text is the baseline. Only pixels inside the rows' window are
    // compared, and more than 100 changed pixels mean the text was drawn.
    const QImage blank = menu.panel()->grab().toImage();
    menu.setEmptyText("No pins yet \u2014 pin items in Settings \u2192 Clipboard");
    const QImage drawn = menu.panel()->grab().toImage();
    ASSERT_EQ(blank.size(), drawn.size());
    // The text shows in the rows' area, where nothing covers it.
    const QRect rows = rowsWindow()->geometry();
    int changed = 0;
    for (int y = rows.top(); y <= rows.bottom(); ++y)
        for (int x = rows.left(); x <= rows.right(); ++x)
            changed += blank.pixel(x, y) != drawn.pixel(x, y);
    EXPECT_GT(changed, 100) << "the empty text is not on screen";
}

} // namespace
} // namespace quillon
