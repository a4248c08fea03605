/*
 * Tests the clipboard picker menu: how a preview string is classed as link, email, code or text,
 * how each item takes its slot, symbol and font from that class and a pinned flag, and how the
 * menu opens, labels its header, and turns the inner menu's 0-based indices into 1-based slots for
 * highlight, pick and hover.
 */
#include "features/clipboard/ClipboardMenu.h"
#include "common/ShownWhole.h"
#include "fakes/FakePlatform.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace quillon {
namespace {

using Kind = ClipboardMenu::Kind;

TEST(ClipboardMenu, KindOfPreview)
{
    struct Row {
        QString preview;
        Kind kind;
    };
    // An address counts as email only when it is the whole trimmed preview. A single token or text
    // with balanced parentheses reads as code, while an unbalanced parenthesis leaves plain text.
    const Row table[] = {
        {"see https://example.org now", Kind::link},
        {"www.example.org", Kind::link},
        {"example.org/path", Kind::link},
        {"  me@example.org  ", Kind::email},
        {"a@b", Kind::code}, // no dot: one token
        {"f(x);", Kind::code},
        {"a sentence (with parentheses)", Kind::code},
        {"a sentence (one", Kind::text},
        {"plain words", Kind::text},
        {"token", Kind::code},
        {"mail me@example.org", Kind::text},
    };
    for (const Row& row : table)
        EXPECT_EQ(ClipboardMenu::kind(row.preview), row.kind) << row.preview.toStdString();
}

TEST(ClipboardMenu, ItemsCarrySlotSymbolAndFont)
{
    // The pinned flags are matched to items by position and run one short, so the third item is
    // treated as unpinned.
    const auto items = ClipboardMenu::items({"https://x.org", "token", "two words"}, {false, true});
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].slot, "1");
    EXPECT_EQ(items[0].symbol, "link");
    EXPECT_EQ(items[1].symbol, "pin.fill"); // pinned wins, the font still follows the kind
    EXPECT_TRUE(items[1].mono);
    EXPECT_EQ(items[2].slot, "3");
    EXPECT_EQ(items[2].symbol, "text.alignleft"); // a missing flag is false
    EXPECT_FALSE(items[2].mono);
    EXPECT_EQ(items[2].detail, std::nullopt);
}

TEST(ClipboardMenu, ShowUpdateAndSlots)
{
    fakes::FakePlatform fake;
    ClipboardMenu menu;
    std::vector<int> picks;
    std::vector<int> hovers;
    menu.onPick = [&](int slot) { picks.push_back(slot); };
    menu.onHover = [&](int slot) { hovers.push_back(slot); };

    // An empty recent list leaves the menu closed rather than opening it with nothing in it.
    menu.show({}, {}, ClipboardTab::recent);
    EXPECT_FALSE(menu.menu().isOpen());

    menu.show({"a", "b", "c"}, {}, ClipboardTab::recent);
    ASSERT_TRUE(menu.menu().isOpen());
    EXPECT_EQ(menu.menu().headerText(), QString("[ RECENT ]  PINS  \u00b7  SLOT 1 = CURRENT"));
    // highlight takes a 1-based slot, so slot 3 lights index 2 and slot 0 clears the highlight.
    menu.highlight(3);
    EXPECT_EQ(menu.menu().highlightedIndex(), 2);
    menu.highlight(0);
    EXPECT_EQ(menu.menu().highlightedIndex(), std::nullopt);
    // The inner menu reports 0-based indices and the wrapper adds one, so index 2 arrives as slot
    // 3 and index 0 as slot 1.
    menu.menu().onPick(2);
    menu.menu().onHover(0);
    EXPECT_EQ(picks, std::vector<int>{3});
    EXPECT_EQ(hovers, std::vector<int>{1});

    // Switching to an empty pins tab shows the empty-state line, which must fit whole in the
    // 340-wide panel.
    menu.update({}, {}, ClipboardTab::pins);
    EXPECT_EQ(menu.menu().headerText(), "RECENT  [ PINS ]");
    EXPECT_EQ(menu.menu().shownEmptyText(),
              QString("No pins yet \u2014 pin items in Settings \u2192 Clipboard"));
    EXPECT_TRUE(testing::shownWhole(menu.menu().emptyTextLayout(),
                                    "No pins yet \u2014 pin items in Settings \u2192 Clipboard"));
    EXPECT_EQ(menu.menu().panel()->width(), 340);
    // A second close on a closed menu is allowed and changes nothing.
    menu.close();
    menu.close();
    EXPECT_FALSE(menu.menu().isOpen());
}

} // namespace
} // namespace quillon
