/*
 * Tests the chips row of app ids and the picker sheet that adds to it, on a fake platform listing
 * kiwi, pear and fig, with fig also running. row() builds a shown row whose change callback
 * appends each id it is asked to change to `changes`. openPicker() presses "+ Add" and returns the
 * sheet. Tests then type into its search, press keys, click rows, browse for entries or act
 * through accessibility, and check what the sheet shows, what it says and which changes arrive.
 * Because a change on an id already listed would take it out, a change is expected only for ids
 * missing from the row.
 */
#include "ui/controls/AppChips.h"
#include "fakes/FakePlatform.h"
#include "ui/controls/AppPickerSheet.h"
#include "widgets/Announcement.h"

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <vector>
#include "InputEvents.h"
#include <gtest/gtest.h>

namespace quillon {
namespace {

// The path is built from the id under the system applications folder, so a browse test can point
// at the entry of an app the row already lists.
platform::AppEntry entry(const QString& id, const QString& name, const QString& icon = {})
{
    platform::AppEntry e;
    e.appId = id;
    e.name = name;
    e.icon = icon;
    e.path = "/usr/share/applications/" + id + ".desktop";
    return e;
}

QStringList ids(const std::vector<AppCatalog::InstalledApp>& apps)
{
    QStringList out;
    for (const auto& app : apps)
        out << app.appId;
    return out;
}

/// A chips row on the fake platform, recording every change it asks for.
struct AppChips : ::testing::Test {
    // Fig is both installed and running, so the picker lists it first and marks it running.
    AppChips()
    {
        fake.appDirectoryImpl.list = {entry("kiwi", "Kiwi"), entry("pear", "Pear"), entry("fig", "Fig")};
        platform::RunningApp fig;
        fig.pid = 7;
        fig.appId = "fig";
        fig.name = "Fig";
        fig.regular = true;
        fake.workspaceImpl.apps = {fig};
    }
    // The row is shown at a fixed size so clicks, focus and layout behave as they do on screen.
    std::unique_ptr<AppChipsRow> row(const QStringList& appIds)
    {
        auto made = std::make_unique<AppChipsRow>("Apps", "Listed apps", appIds,
                                                  [this](const QString& id) { changes << id; });
        made->resize(400, 100);
        made->show();
        return made;
    }
    // EXPECT rather than ASSERT, as gtest's ASSERT needs a void function; callers ASSERT_TRUE the
    // returned sheet.
    AppPickerSheet* openPicker(AppChipsRow& chips)
    {
        chips.addButton()->click();
        AppPickerSheet* sheet = chips.addButton()->sheet();
        EXPECT_TRUE(sheet && sheet->isVisible());
        return sheet;
    }
    /// Types `typed` into the picker's search, then presses `keys` there.
    static void search(AppPickerSheet& sheet, const QString& typed, const std::vector<int>& keys)
    {
        testing::keyClicks(sheet.searchField(), typed);
        for (const int key : keys)
            testing::keyClick(sheet.searchField(), key);
    }

    fakes::FakePlatform fake;
    QStringList changes;
};

TEST_F(AppChips, OneChipPerListedIdAndThePickerOffersTheRest)
{
    // Empty and repeated ids are dropped, {"kiwi", "", "com.unknown.app", "kiwi"} giving two
    // chips. The unknown id has no entry and shows its id with no icon.
    auto chips = row({"kiwi", "", "com.unknown.app", "kiwi"});
    EXPECT_EQ(chips->appIds(), (QStringList{"kiwi", "com.unknown.app"}));
    const auto shown = chips->chips();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0]->name(), "Kiwi");
    EXPECT_EQ(shown[1]->name(), "com.unknown.app") << "an id nothing answers to shows itself";
    EXPECT_FALSE(shown[1]->hasIcon());

    AppPickerSheet* sheet = openPicker(*chips);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->size(), QSize(380, 340));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // Kiwi is already listed, so the sheet offers fig (running) then pear.
    EXPECT_EQ(ids(sheet->shown()), (QStringList{"fig", "pear"})) << "running first, listed ones left out";
    EXPECT_TRUE(sheet->shown()[0].isRunning);

    // Removing only asks for the change through the callback; this test doesn't check the row
    // afterwards.
    shown[0]->removeButton()->click();
    EXPECT_EQ(changes, QStringList{"kiwi"});
}

TEST_F(AppChips, TypingNarrowsWithoutReloadingAndAClickAdds)
{
    auto chips = row({"kiwi"});
    AppPickerSheet* sheet = openPicker(*chips);
    ASSERT_TRUE(sheet);
    // Installed while the sheet is open: the list the sheet loaded stands.
    fake.appDirectoryImpl.list.push_back(entry("peach", "Peach"));
    testing::keyClicks(sheet->searchField(), "PE");
    EXPECT_EQ(ids(sheet->shown()), QStringList{"pear"});
    EXPECT_EQ(sheet->emptyText(), "");
    testing::keyClicks(sheet->searchField(), "x");
    EXPECT_TRUE(sheet->shown().empty());
    EXPECT_EQ(sheet->emptyText(), "No matches.");
    // A query of a single space shows every row again, as an empty one does.
    sheet->searchField()->setText(" ");
    ASSERT_EQ(ids(sheet->shown()), (QStringList{"fig", "pear"}));

    QListWidget* list = sheet->list();
    // Row 1 is pear, after the running fig; a click there adds pear and closes the sheet.
    const QRect pearRow = list->visualItemRect(list->item(1));
    ASSERT_FALSE(pearRow.isEmpty());
    testing::click(list->viewport(), pearRow.center());
    EXPECT_EQ(changes, QStringList{"pear"});
    EXPECT_FALSE(sheet->isVisible());

    // Opening again reads the applications again, with an empty query.
    AppPickerSheet* again = openPicker(*chips);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->searchField()->text(), "");
    EXPECT_EQ(ids(again->shown()), (QStringList{"fig", "peach", "pear"}));
}

TEST_F(AppChips, EscapeClosesThePickerAddingNothing)
{
    auto chips = row({});
    AppPickerSheet* sheet = openPicker(*chips);
    ASSERT_TRUE(sheet);
    testing::keyClick(sheet->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(AppChips, NothingToOfferSaysToBrowse)
{
    // With nothing installed and nothing running, the sheet shows the hint to browse instead of
    // rows.
    fake.appDirectoryImpl.list.clear();
    fake.workspaceImpl.apps.clear();
    auto chips = row({});
    AppPickerSheet* sheet = openPicker(*chips);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->emptyText(), "No apps found — use Browse… to pick one.");
}

TEST_F(AppChips, BrowsingPicksAnEntryAndNothingElse)
{
    platform::AppEntry elsewhere = entry("org.plum.Plum", "Plum");
    elsewhere.path = "/tmp/Plum.desktop";
    fake.appDirectoryImpl.files = {elsewhere};
    struct Case {
        const char* name;
        QString path;
        bool closes;
        QStringList changes;
    };
    // The fake's files hold only Plum. A path not known as an entry keeps the sheet open; a known
    // one closes it. Kiwi's entry, already in the row, closes the sheet without a change, since a
    // change would take kiwi out.
    const Case cases[] = {
        {"not an application entry", "/tmp/readme.desktop", false, {}},
        {"an entry found anywhere", "/tmp/Plum.desktop", true, {"org.plum.Plum"}},
        // Adding an app already in the row would flip it out of the row.
        {"an entry already in the row", "/usr/share/applications/kiwi.desktop", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        changes.clear();
        auto chips = row({"kiwi"});
        AppPickerSheet* sheet = openPicker(*chips);
        ASSERT_TRUE(sheet);
        QFileDialog* chooser = sheet->browse();
        EXPECT_EQ(chooser->labelText(QFileDialog::Accept), "Choose");
        EXPECT_EQ(chooser->nameFilters(), QStringList{"Applications (*.desktop)"});
        emit chooser->fileSelected(c.path);
        // fileSelected is emitted by hand, so the dialog is closed separately here.
        chooser->reject();
        EXPECT_EQ(!sheet->isVisible(), c.closes);
        EXPECT_EQ(changes, c.changes);
    }
}

TEST_F(AppChips, ReturnPicksTheRowShownSelected)
{
    struct Case {
        const char* what;
        QString typed;
        std::vector<int> keys;
        QString picked;
    };
    // There are two rows, fig and pear, so three Downs stop at pear. The item's UserRole data
    // holds the app id that Return picks.
    const Case cases[] = {
        {"the first row, selected from the start", "", {}, "fig"},
        {"the row Down moved to", "", {Qt::Key_Down}, "pear"},
        {"Down stops at the last row", "", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, "pear"},
        {"and Up moves back", "", {Qt::Key_Down, Qt::Key_Up}, "fig"},
        {"the first match of a query", "PE", {}, "pear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        changes.clear();
        auto chips = row({"kiwi"});
        AppPickerSheet* sheet = openPicker(*chips);
        ASSERT_TRUE(sheet);
        search(*sheet, c.typed, c.keys);
        const QList<QListWidgetItem*> selected = sheet->list()->selectedItems();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected[0]->data(Qt::UserRole).toString(), c.picked) << "what Return picks is what shows";
        testing::keyClick(sheet->searchField(), Qt::Key_Return);
        EXPECT_EQ(changes, QStringList{c.picked});
        EXPECT_FALSE(sheet->isVisible());
    }
}

TEST_F(AppChips, APickerRowsAccessibleActionAddsIt)
{
    auto chips = row({"kiwi"});
    AppPickerSheet* sheet = openPicker(*chips);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->searchField()->accessibleName(), "Search installed apps");
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sheet->list());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), "Apps");
    // Two rows, fig and pear: the accessible list counts the same rows the sheet shows.
    ASSERT_EQ(list->childCount(), 2);
    QAccessibleInterface* pear = list->child(1);
    EXPECT_EQ(pear->role(), QAccessible::ListItem);
    EXPECT_EQ(pear->text(QAccessible::Name), "Pear");
    EXPECT_EQ(pear->text(QAccessible::Description), "pear");
    EXPECT_EQ(pear->parent(), list);
    EXPECT_TRUE(list->child(0)->state().selected);
    EXPECT_FALSE(pear->state().selected);
    ASSERT_NE(pear->actionInterface(), nullptr);
    // The press action adds pear as a click would, and closes the sheet.
    pear->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(changes, QStringList{"pear"});
    EXPECT_FALSE(sheet->isVisible());
}

// Qt names a list's rows in its selection and focus events by their place
// among the shown rows: the accessible list counts the same rows, so what a
// screen reader speaks is the app shown selected, with a search or without.
TEST_F(AppChips, ThePickersAccessibleRowsAreTheShownOnesAndTheSelectedOneIsNamedSo)
{
    // Four more apps so searches can leave one row or two; "im" matches ImageMagick and, ignoring
    // case, Vim.
    fake.appDirectoryImpl.list.push_back(entry("copyq", "CopyQ"));
    fake.appDirectoryImpl.list.push_back(entry("imagemagick", "ImageMagick"));
    fake.appDirectoryImpl.list.push_back(entry("mpv", "mpv Media Player"));
    fake.appDirectoryImpl.list.push_back(entry("vim", "Vim"));
    struct Case {
        const char* what;
        QString typed;
        std::vector<int> keys;
        QStringList shown;
        QString selected;
    };
    const Case cases[] = {
        {"no search",
         "",
         {},
         {"Fig, running", "CopyQ", "ImageMagick", "mpv Media Player", "Pear", "Vim"},
         "Fig, running"},
        {"a search leaving one row", "mpv", {}, {"mpv Media Player"}, "mpv Media Player"},
        {"a search's first match", "im", {}, {"ImageMagick", "Vim"}, "ImageMagick"},
        {"Down to its second", "im", {Qt::Key_Down}, {"ImageMagick", "Vim"}, "Vim"},
        {"and Up again", "im", {Qt::Key_Down, Qt::Key_Up}, {"ImageMagick", "Vim"}, "ImageMagick"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto chips = row({"kiwi"});
        AppPickerSheet* sheet = openPicker(*chips);
        ASSERT_TRUE(sheet);
        search(*sheet, c.typed, c.keys);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sheet->list());
        ASSERT_NE(list, nullptr);
        QStringList named;
        QStringList selected;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* item = list->child(i);
            ASSERT_NE(item, nullptr);
            // Each shown row must be found at the same index it is asked for, and none may report
            // itself invisible.
            EXPECT_EQ(list->indexOfChild(item), i);
            EXPECT_FALSE(item->state().invisible);
            named << item->text(QAccessible::Name);
            if (item->state().selected)
                selected << item->text(QAccessible::Name);
        }
        EXPECT_EQ(named, c.shown);
        EXPECT_EQ(selected, QStringList{c.selected});
        // The row the list's own events name: the current one, by its place
        // among the shown rows.
        const int current = sheet->list()->currentRow();
        // shownIndexOf turns the list's current row into its place among the shown rows, the index
        // Qt's own events carry; that child must be the selected one.
        QAccessibleInterface* told = list->child(sheet->list()->shownIndexOf(current));
        ASSERT_NE(told, nullptr);
        EXPECT_EQ(told->text(QAccessible::Name), c.selected);
        // Asking for the child one past the last gives null, so no hidden row can be reached past
        // the shown ones.
        EXPECT_EQ(list->child(list->childCount()), nullptr);
        sheet->reject();
    }
}

// The keyboard stays in the search field while the list empties: what the
// sheet shows instead of rows must reach a listener too, and Return on no
// row says why it picks nothing.
TEST_F(AppChips, ASearchLeavingNoRowIsSpokenAndReturnThereSaysItAgain)
{
    auto chips = row({"kiwi"});
    AppPickerSheet* sheet = openPicker(*chips);
    ASSERT_TRUE(sheet);
    // The sheet's announcement line carries what it says, with the Notification role so a listener
    // is told.
    auto* said = sheet->findChild<Announcement*>();
    ASSERT_NE(said, nullptr);
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(said);
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->role(), QAccessible::Notification);
    EXPECT_EQ(sheet->said(), "") << "rows show: nothing to say";

    testing::keyClicks(sheet->searchField(), "zq");
    EXPECT_TRUE(sheet->shown().empty());
    EXPECT_EQ(sheet->said(), "No matches.");
    EXPECT_EQ(told->text(QAccessible::Name), "No matches.");
    EXPECT_FALSE(told->state().invisible);
    // The same text goes into the search field's description, where the keyboard focus stays.
    EXPECT_EQ(sheet->searchField()->accessibleDescription(), "No matches.");

    // Said again as Return finds nothing to pick: out of view, then back.
    said->quiet();
    testing::keyClick(sheet->searchField(), Qt::Key_Return);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->said(), "No matches.");

    // Two Backspaces remove "zq"; with rows back, the line and the description are empty again.
    testing::keyClick(sheet->searchField(), Qt::Key_Backspace);
    testing::keyClick(sheet->searchField(), Qt::Key_Backspace);
    EXPECT_EQ(ids(sheet->shown()), (QStringList{"fig", "pear"}));
    EXPECT_EQ(sheet->said(), "") << "rows are back: the line is out of view";
    EXPECT_EQ(sheet->searchField()->accessibleDescription(), "");
    sheet->reject();
}

TEST_F(AppChips, RemovingAChipHandsTheFocusToItsNeighbour)
{
    auto chips = row({"kiwi", "pear", "fig"});
    chips->setAddName("Add an app to ignore");
    QApplication::setActiveWindow(chips.get());
    QStringList ids = chips->appIds();
    // Focuses and clicks a chip's cross, then sets the shortened id list as the row's owner would.
    const auto remove = [&](int index) {
        chips->chips()[index]->removeButton()->setFocus();
        chips->chips()[index]->removeButton()->click();
        ids.removeAt(index);
        chips->setAppIds(ids);
        // The new chips show on the next turn, and a hidden one takes the focus as it shows.
        QCoreApplication::processEvents();
        return QApplication::focusWidget();
    };
    // From kiwi, pear, fig, removing index 1 (pear) moves fig to index 1, and its cross takes the
    // focus.
    QWidget* focused = remove(1);
    EXPECT_EQ(focused, chips->chips()[1]->removeButton()) << "the chip after it";
    // Fig is now the last chip, so the focus goes to "+ Add".
    focused = remove(1);
    EXPECT_EQ(focused, chips->addButton()) << "the last chip: + Add";
    EXPECT_EQ(chips->addButton()->accessibleName(), "Add an app to ignore") << "kept across rebuilds";
    // A press from elsewhere (an assistive action) leaves the focus alone.
    chips->addButton()->clearFocus();
    chips->chips()[0]->removeButton()->click();
    chips->setAppIds({});
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

TEST_F(AppChips, ChipsAndSuggestionsShowTheAppIcon)
{
    QTemporaryDir dir;
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The icon is a real image file written into the temporary folder, so the chip can load it
    // from the entry's icon path.
    ASSERT_TRUE(image.save(dir.path() + "/plum.png"));
    fake.appDirectoryImpl.list.push_back(entry("plum", "Plum", dir.path() + "/plum.png"));
    AppChip chip("plum", nullptr);
    EXPECT_TRUE(chip.hasIcon());
    EXPECT_EQ(chip.height(), 22);

    int added = 0;
    // The suggestion takes its name and icon from the entry, and one click calls its callback
    // once.
    SuggestionChip suggestion("plum", [&] { ++added; });
    EXPECT_TRUE(suggestion.hasIcon());
    EXPECT_EQ(suggestion.name(), "Plum");
    suggestion.click();
    EXPECT_EQ(added, 1);
}

TEST_F(AppChips, ALongNameElides)
{
    const QString name = QString("Very Long Application Name ").repeated(6);
    fake.appDirectoryImpl.list.push_back(entry("long", name));
    AppChip chip("long", nullptr);
    // name() keeps the full name; only the shown width is held to maxNameWidth plus at most 60 for
    // the rest of the chip.
    EXPECT_EQ(chip.name(), name);
    EXPECT_LE(chip.sizeHint().width(), AppChip::maxNameWidth + 60);
}

} // namespace
} // namespace quillon
