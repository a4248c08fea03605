/*
 * Exercises the settings window through its controller: its size, search filtering of sidebar
 * rows, keyboard movement between panes, and accessibility roles and names. It also checks chip
 * fitting, rows following store changes, and tracking of the frontmost other application.
 * SettingsWindowFixture finds widgets by object name ("row-" plus a pane's raw value, "search",
 * "noResults"). It reads the visible sidebar order from the rows' vertical positions. It fires
 * shortcuts by emitting the matching QShortcut directly. Most cases show the window, act on it,
 * assert the selected pane and the focus widget, and hide it again.
 */
#include "InputEvents.h"
#include "UiFixture.h"
#include "support/KeyNames.h"
#include "ui/SettingsPaneView.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <map>

namespace quillon {
namespace {

using testing::keyClick;
using testing::keyClicks;
using testing::UiFixture;

struct SettingsWindowFixture : UiFixture {
    SettingsWindowController& controller() { return app->settingsWindow(); }
    // Every pane has a row named "row-" plus its raw value; callers dereference the result without
    // a null check.
    QWidget* row(SettingsPane pane)
    {
        return controller().window()->findChild<QWidget*>(QStringLiteral("row-") + pane.rawValue());
    }
    /// The rows the sidebar shows, in order from the top, by raw name.
    QStringList shown()
    {
        // Rows are ordered by their y position in window coordinates, not by pane order, so this
        // reports what the sidebar actually draws.
        std::vector<std::pair<int, QString>> ys;
        for (const SettingsPane pane : SettingsPane::allCases())
            if (!row(pane)->isHidden())
                ys.emplace_back(row(pane)->mapTo(controller().window(), QPoint()).y(), pane.rawValue());
        std::sort(ys.begin(), ys.end());
        QStringList names;
        for (const auto& [y, name] : ys)
            names << name;
        return names;
    }
    QLineEdit* searchField()
    {
        return controller().window()->findChild<QLineEdit*>(QStringLiteral("search"));
    }
    void search(const QString& text) { searchField()->setText(text); }
    // Measured against the window rather than the screen, so the label's state is readable
    // regardless of how the window itself is shown.
    bool noResultsShown()
    {
        return controller()
            .window()
            ->findChild<QLabel*>(QStringLiteral("noResults"))
            ->isVisibleTo(controller().window());
    }
    void shortcut(QKeySequence keys)
    {
        // Emits the first shortcut whose key sequence matches, bypassing key dispatch; a missing
        // shortcut fails the test instead of doing nothing.
        for (QShortcut* s : controller().window()->findChildren<QShortcut*>()) {
            if (s->key() == keys) {
                emit s->activated();
                return;
            }
        }
        ADD_FAILURE() << "no shortcut " << keys.toString().toStdString();
    }
};

// General and About show at the two ends of every search result, even when nothing else matches.
QStringList withEnds(QStringList features)
{
    features.prepend(QStringLiteral("general"));
    features << QStringLiteral("about");
    return features;
}

TEST(SettingsWindow, OpensAtItsDesignedSizeResizableWithSearchFiltering)
{
    SettingsWindowFixture f;
    f.controller().show();
    QWidget& window = *f.controller().window();
    // Its designed size, as far as the screen's work area allows.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The designed 934×648 size, shrunk to the work area less 8 wide and 40 high, but never below
    // the minimum. On a 1024×600 work area the height becomes max(minimumHeight, 560).
    EXPECT_EQ(window.size(), QSize(std::max(window.minimumWidth(), std::min(934, area.width() - 8)),
                                   std::max(window.minimumHeight(), std::min(648, area.height() - 40))));
    EXPECT_LE(window.minimumWidth(), 1000);
    EXPECT_LE(window.minimumHeight(), 600 - 40) << "title bar and a panel of a 1024×600 screen";
    // A maximum width above the minimum means the window can be resized sideways.
    EXPECT_GT(window.maximumWidth(), window.minimumWidth());
    // The title names the selected pane, which is General on first open.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("General"));
    EXPECT_EQ(f.searchField()->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(f.searchField()->accessibleName(), QStringLiteral("Search settings"));

    QStringList all;
    for (const SettingsPane pane : SettingsPane::features())
        all << pane.rawValue();
    const struct {
        QString query;
        QStringList expected;
        bool none;
    } cases[] = {
        {"", withEnds(all), false},
        // OCR copies its text to the clipboard: its blurb matches too.
        {"clip", withEnds({"clipboard", "ocr"}), false},
        // A row label ("Battery chips", "End below 10% battery") and a keyword.
        {"battery", withEnds({"awake", "notch"}), false},
        {"work interval", withEnds({"breaks"}), false},
        {"zzz", withEnds({}), true},
        {"   ", withEnds(all), false},
        {"(.*", withEnds({}), true},
        {"", withEnds(all), false},
    };
    for (const auto& c : cases) {
        f.search(c.query);
        EXPECT_EQ(f.shown(), c.expected) << c.query.toStdString();
        EXPECT_EQ(f.noResultsShown(), c.none) << c.query.toStdString();
    }
    // Jump's shortcut chip is matched through its key names, so "ctrl" finds it.
    f.search("ctrl");
    EXPECT_TRUE(f.row(SettingsPane::jump)->isVisible()) << "key glyphs are searched by their names";
    window.hide();
}

TEST(SettingsWindow, KeysMoveBetweenPanesFromTheSearchTheSidebarAndAnywhere)
{
    SettingsWindowFixture f;
    f.controller().show();
    QWidget& window = *f.controller().window();
    QApplication::setActiveWindow(&window);

    // Find puts focus in the search field.
    f.shortcut(QKeySequence::Find);
    EXPECT_EQ(QApplication::focusWidget(), f.searchField());
    keyClicks(f.searchField(), "battery");
    // Down walks through the matching rows in sidebar order while focus stays in the field; it
    // stops at the last match.
    keyClick(f.searchField(), Qt::Key_Down);
    EXPECT_EQ(f.controller().selectedPane(), SettingsPane::awake) << "Down moves to the first match";
    keyClick(f.searchField(), Qt::Key_Down);
    EXPECT_EQ(f.controller().selectedPane(), SettingsPane::notch);
    keyClick(f.searchField(), Qt::Key_Down);
    EXPECT_EQ(f.controller().selectedPane(), SettingsPane::notch) << "the last match stays";
    keyClick(f.searchField(), Qt::Key_Up);
    EXPECT_EQ(f.controller().selectedPane(), SettingsPane::awake);
    EXPECT_EQ(QApplication::focusWidget(), f.searchField()) << "typing goes on in the field";

    f.search("snap");
    // General is selected first so that Return must change the selection to the first match, which
    // here is Snap.
    f.controller().select(SettingsPane::general);
    keyClick(f.searchField(), Qt::Key_Return);
    EXPECT_EQ(f.controller().selectedPane(), SettingsPane::snap) << "Return opens the first match";
    EXPECT_EQ(QApplication::focusWidget(), f.row(SettingsPane::snap));
    f.search("");

    // The selected row alone is the sidebar's Tab stop; Up and Down move it.
    EXPECT_EQ(f.row(SettingsPane::snap)->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(f.row(SettingsPane::jump)->focusPolicy(), Qt::NoFocus);
    keyClick(f.row(SettingsPane::snap), Qt::Key_Down);
    EXPECT_EQ(f.controller().selectedPane(), SettingsPane::jump);
    EXPECT_EQ(QApplication::focusWidget(), f.row(SettingsPane::jump));
    keyClick(f.row(SettingsPane::jump), Qt::Key_Up);
    // Focus moved with the selection, so the next key goes to the newly selected row.
    keyClick(f.row(SettingsPane::snap), Qt::Key_Up);
    EXPECT_EQ(f.controller().selectedPane(), SettingsPane::general);
    keyClick(f.row(SettingsPane::general), Qt::Key_Up);
    EXPECT_EQ(f.controller().selectedPane(), SettingsPane::general) << "the arrows stop at the ends";

    const struct {
        QKeySequence keys;
        SettingsPane after;
    } steps[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), SettingsPane::about}, // wraps round
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), SettingsPane::general},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), SettingsPane::snap},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), SettingsPane::general},
    };
    for (const auto& step : steps) {
        f.shortcut(step.keys);
        EXPECT_EQ(f.controller().selectedPane(), step.after) << step.keys.toString().toStdString();
    }
    window.hide();
}

TEST(SettingsWindow, TheSidebarIsATabListThePageKeysMoveAlong)
{
    SettingsWindowFixture f;
    f.controller().show();
    QWidget& window = *f.controller().window();
    QApplication::setActiveWindow(&window);
    f.controller().select(SettingsPane::snap);

    QAccessibleInterface* snap = QAccessible::queryAccessibleInterface(f.row(SettingsPane::snap));
    QAccessibleInterface* about = QAccessible::queryAccessibleInterface(f.row(SettingsPane::about));
    EXPECT_EQ(snap->role(), QAccessible::PageTab);
    EXPECT_TRUE(snap->state().selected);
    EXPECT_FALSE(about->state().selected);
    // One list holds every row, About too, though About sits outside the scrolling rows.
    QAccessibleInterface* tabs = snap->parent();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->role(), QAccessible::PageTabList);
    EXPECT_EQ(about->parent(), tabs);
    QStringList order;
    for (int i = 0; i < tabs->childCount(); ++i) {
        // Each child's index must round-trip, or assistive tools would misplace the tabs.
        EXPECT_EQ(tabs->indexOfChild(tabs->child(i)), i);
        order << tabs->child(i)->object()->objectName();
    }
    EXPECT_EQ(order.indexOf("row-general") + 1, order.indexOf("row-snap"));
    // Auto Quit is the last row before About in the accessible order.
    EXPECT_EQ(order.indexOf("row-autoQuit") + 1, order.indexOf("row-about"));
    // A press action through the accessibility interface selects the pane just like a click.
    about->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.controller().selectedPane(), SettingsPane::about) << "a tab's press shows its pane";

    f.controller().select(SettingsPane::snap);
    f.row(SettingsPane::snap)->setFocus();
    const struct {
        Qt::Key key;
        SettingsPane after;
    } steps[] = {
        {Qt::Key_End, SettingsPane::about},
        {Qt::Key_End, SettingsPane::about},
        {Qt::Key_Home, SettingsPane::general},
        {Qt::Key_PageUp, SettingsPane::general},
    };
    for (const auto& step : steps) {
        keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(f.controller().selectedPane(), step.after) << step.key;
        EXPECT_EQ(QApplication::focusWidget(), f.row(step.after)) << step.key;
    }
    keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    // From General at index 0, one PageDown must land at least two rows down.
    EXPECT_GE(f.shown().indexOf(f.controller().selectedPane().rawValue()), 2) << "a page is more than a row";
    keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
    EXPECT_EQ(f.controller().selectedPane(), SettingsPane::general) << "and back by the same page";
    window.hide();
}

TEST(SettingsWindow, EscapeClearsTheSearchAndReturnPressesTheFocusedButton)
{
    SettingsWindowFixture f;
    f.controller().show();
    QWidget& window = *f.controller().window();
    QApplication::setActiveWindow(&window);
    f.shortcut(QKeySequence::Find);
    keyClicks(f.searchField(), "clip");
    // Escape empties the field and brings back every feature row plus the two ends, without
    // closing the window.
    keyClick(f.searchField(), Qt::Key_Escape);
    EXPECT_EQ(f.searchField()->text(), "");
    EXPECT_EQ(f.shown().size(), qsizetype(SettingsPane::features().size() + 2)) << "every row back";
    EXPECT_TRUE(window.isVisible());

    f.controller().select(SettingsPane::general);
    QAbstractButton* tour = nullptr;
    for (QAbstractButton* button : f.controller().paneView()->findChildren<QAbstractButton*>()) {
        if (button->text() == "Take the Tour")
            tour = button;
    }
    ASSERT_NE(tour, nullptr);
    tour->setFocus();
    // Return activates the focused button in the pane: Take the Tour switches to the tour pane.
    keyClick(tour, Qt::Key_Return);
    EXPECT_EQ(f.controller().selectedPane(), SettingsPane::tour);
    window.hide();
}

TEST(SettingsWindow, SidebarChipsShowWholeChordsInTheOneNotation)
{
    SettingsWindowFixture f;
    f.controller().show();
    for (const SettingsPane pane : SettingsPane::allCases()) {
        auto* row = f.row(pane);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(row);
        const QStringList keys = pane.hotkeys();
        // The chip text is exposed as the row's description: the first hotkey's label, or empty
        // for a pane without hotkeys.
        EXPECT_EQ(face->text(QAccessible::Description),
                  keys.isEmpty() ? QString() : KeyNames::label(keys.first()))
            << pane.rawValue().toStdString();
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(f.row(SettingsPane::ocr))->text(QAccessible::Description),
              QStringLiteral("Right Ctrl + Right Alt + T"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(f.row(SettingsPane::colorPicker))
                  ->text(QAccessible::Description),
              QStringLiteral("Super + Alt + Shift + C"));
    // Drawn whole: no row elides its chip.
    for (const SettingsPane pane : SettingsPane::allCases()) {
        auto* row = f.row(pane);
        const QString chip = QAccessible::queryAccessibleInterface(row)->text(QAccessible::Description);
        QFont chipFont = row->font();
        chipFont.setPixelSize(11);
        QFont labelFont = row->font();
        labelFont.setPixelSize(13);
        // Room left for the chip: row width less 20, less the title at 13 px plus 36 before it and
        // 8 after. A 300 px row with a 60 px title leaves 176 px for an 11 px chip.
        const int room =
            row->width() - 20 - (36 + QFontMetrics(labelFont).horizontalAdvance(pane.title()) + 8);
        EXPECT_LE(QFontMetrics(chipFont).horizontalAdvance(chip), room) << pane.rawValue().toStdString();
    }
    f.controller().window()->hide();
}

TEST(SettingsWindow, LayoutPassLeavesTourForGeneral)
{
    SettingsWindowFixture f;
    f.controller().show();
    f.controller().select(SettingsPane::tour);
    EXPECT_EQ(f.controller().selectedPane(), SettingsPane::tour);
    f.search("snap");
    // Searching while on the tour pane moves the selection to General and retitles the window.
    EXPECT_EQ(f.controller().selectedPane(), SettingsPane::general);
    EXPECT_EQ(f.controller().window()->windowTitle(), QStringLiteral("General"));
    f.controller().window()->hide();
}

TEST(SettingsWindow, RowStatesFollowChangesMadeElsewhereAndCloseKeepsSelection)
{
    SettingsWindowFixture f;
    f.controller().show();
    // A row's accessible name adds ", on" only when its feature is enabled.
    EXPECT_EQ(f.row(SettingsPane::notch)->accessibleName(), QStringLiteral("Notch, on"));
    EXPECT_EQ(f.row(SettingsPane::snap)->accessibleName(), QStringLiteral("Snap"));
    f.model->master(SettingsPane::snap).set(true);
    // The change made through the model shows in the row only after the queued redraw runs.
    f.fake.queue.drain();
    EXPECT_EQ(f.row(SettingsPane::snap)->accessibleName(), QStringLiteral("Snap, on"));
    // Assistive technology reads a row as a page tab with that name.
    QAccessibleInterface* snap = QAccessible::queryAccessibleInterface(f.row(SettingsPane::snap));
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->role(), QAccessible::PageTab);
    EXPECT_EQ(snap->text(QAccessible::Name), QStringLiteral("Snap, on"));

    f.controller().select(SettingsPane::clipboard);
    f.controller().window()->hide();
    // Hiding the window pauses the model and showing resumes it, while the selected pane and its
    // title survive.
    EXPECT_FALSE(f.controller().model().isObserving());
    f.controller().show();
    EXPECT_TRUE(f.controller().model().isObserving());
    EXPECT_EQ(f.controller().selectedPane(), SettingsPane::clipboard);
    EXPECT_EQ(f.controller().window()->windowTitle(), QStringLiteral("Clipboard"));
    f.controller().window()->hide();
}

TEST(SettingsWindow, TargetPidNamesTheLastOtherAppInFrontWhileOpen)
{
    SettingsWindowFixture f;
    const int32_t ours = int32_t(QCoreApplication::applicationPid());
    platform::RunningApp editor;
    editor.pid = 4242;
    editor.appId = "editor";
    editor.active = true;
    platform::RunningApp us;
    us.pid = ours;
    us.appId = "quillon";
    platform::RunningApp browser;
    browser.pid = 5151;
    browser.appId = "browser";
    // At show the active app other than ours becomes the target.
    f.fake.workspaceImpl.apps = {editor, us};
    f.controller().show();
    auto target = [&] { return f.controller().model().targetPID(); };
    EXPECT_EQ(target(), 4242);

    f.fake.workspaceImpl.send(platform::AppNotice::activated, us);
    // Activations of our own process are ignored, so the target stays the app the person came
    // from.
    EXPECT_EQ(target(), 4242) << "switching to us keeps the app the person came from";
    f.fake.workspaceImpl.send(platform::AppNotice::activated, browser);
    EXPECT_EQ(target(), 5151);
    f.fake.workspaceImpl.send(platform::AppNotice::activated, us);
    EXPECT_EQ(target(), 5151);

    f.controller().window()->hide();
    f.fake.workspaceImpl.send(platform::AppNotice::activated, editor);
    // After hiding, activations are no longer followed and the old target remains.
    EXPECT_EQ(target(), 5151) << "no tracking while closed";

    // Ours in front at show: nothing to act on.
    f.fake.workspaceImpl.apps = {us};
    // When only our own app is active at show, the target is cleared to none.
    f.fake.workspaceImpl.apps[0].active = true;
    f.controller().show();
    EXPECT_EQ(target(), std::nullopt);
    f.controller().window()->hide();
}

} // namespace
} // namespace quillon
