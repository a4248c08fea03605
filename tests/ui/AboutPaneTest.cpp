/*
 * Checks the About pane's permission rows, its homepage link and its fit at the window's smallest
 * size. Static AboutPane::aboutPermissions is tested on its own: each PermissionFacts snapshot,
 * with or without stashing, maps to item titles and marks that summary() compares. The other tests
 * build the pane on the fixture's fake platform, change the fake's answers, show the pane and
 * settle() so the answers it reads on appearance land, then read each row back through
 * shownRows(). Each test ends by resetting the shared launch-time screen-recording flag.
 */
#include "PaneFixture.h"

#include "permissions/ScreenRecordingPermission.h"
#include "settings/Settings.h"
#include "ui/SettingsWindow.h"
#include "ui/panes/AboutPane.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace quillon {
namespace {

using platform::AutomationConsent;
using platform::NotificationStatus;

struct AboutPaneTest : testing::PaneFixture<AboutPane> {
    // grantedAtLaunch is a static shared by every test, so it is set back to false after each one
    // and no later test sees an earlier test's value.
    ~AboutPaneTest() override { ScreenRecordingPermission::grantedAtLaunch = false; }

    /// Each row as its title and what it offers: "✓" granted, "?" a request,
    /// "–" only the way to the settings.
    static QStringList summary(const std::vector<AboutPermItem>& items)
    {
        QStringList rows;
        for (const AboutPermItem& item : items)
            rows << item.title + (item.granted ? " ✓" : item.request ? " ?" : " –");
        return rows;
    }
    // Each row's content parts are joined with '/', in the order of pane().rows(); a row showing
    // only a button reads just "Request" or "Granted".
    QStringList shownRows()
    {
        QStringList rows;
        for (AboutPermissionRow* row : pane().rows())
            rows << row->content().join('/');
        return rows;
    }
    // QList::value returns nullptr for an index past the end instead of failing.
    AboutPermissionRow* row(int index) { return pane().rows().value(index); }
};

// Every request and the settings opener are set, so any "–" in a summary comes from the facts and
// not from a missing action.
PermissionActions everyAction()
{
    PermissionActions actions;
    actions.requestAccessibility = [] {};
    actions.requestPostEvents = [] {};
    actions.requestScreenCapture = [] {};
    actions.requestAutomation = [] {};
    actions.requestNotifications = [] {};
    actions.open = [](platform::SettingsPage) {};
    return actions;
}

// With every action present, only the facts decide each mark: an unanswered notification status
// still offers a request, a refused one only the settings.
TEST_F(AboutPaneTest, PermissionRowsFollowEachSnapshot)
{
    PermissionFacts session;
    session.accessibility = true;
    session.postEvents = true;
    session.screenCapture = true;
    session.automation = AutomationConsent::granted;
    session.notifications = NotificationStatus::granted;

    PermissionFacts nothing;
    nothing.automation = AutomationConsent::denied;
    nothing.notifications = NotificationStatus::notDetermined;

    // Copies nothing and changes one field, so the "?" against "–" difference on Notifications
    // comes from that field alone.
    PermissionFacts denied = nothing;
    denied.notifications = NotificationStatus::denied;

    // Capture is no longer granted now but was at launch; the table expects "✓" for it all the
    // same.
    PermissionFacts atLaunchOnly = session;
    atLaunchOnly.screenCaptureAtLaunch = true;
    atLaunchOnly.screenCapture = false;

    PermissionFacts unreadable = session;
    unreadable.screenshotFolderReadable = false;

    const QStringList titles{"Keyboard and pointer access", "Send Keystrokes", "Screen Recording",
                             "Automation (File Manager)", "Notifications"};
    // Each case names itself for SCOPED_TRACE, gives the facts and the stashing flag, and lists
    // the summary rows it expects.
    const struct {
        const char* name;
        PermissionFacts facts;
        bool stashing;
        QStringList rows;
    } cases[] = {
        {"an X11 session with a notification server", session, false,
         {"Keyboard and pointer access ✓", "Send Keystrokes ✓", "Screen Recording ✓",
          "Automation (File Manager) ✓", "Notifications ✓"}},
        {"nothing yet, answers pending", nothing, false,
         {"Keyboard and pointer access ?", "Send Keystrokes ?", "Screen Recording ?",
          "Automation (File Manager) ?", "Notifications ?"}},
        {"notifications refused: only the way to the settings", denied, false,
         {"Keyboard and pointer access ?", "Send Keystrokes ?", "Screen Recording ?",
          "Automation (File Manager) ?", "Notifications –"}},
        {"capture granted at launch", atLaunchOnly, false,
         {"Keyboard and pointer access ✓", "Send Keystrokes ✓", "Screen Recording ✓",
          "Automation (File Manager) ✓", "Notifications ✓"}},
        {"stashing a readable folder", session, true,
         {"Keyboard and pointer access ✓", "Send Keystrokes ✓", "Screen Recording ✓",
          "Automation (File Manager) ✓", "Notifications ✓", "Files & Folders ✓"}},
        {"stashing an unreadable folder", unreadable, true,
         {"Keyboard and pointer access ✓", "Send Keystrokes ✓", "Screen Recording ✓",
          "Automation (File Manager) ✓", "Notifications ✓", "Files & Folders –"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = AboutPane::aboutPermissions(c.facts, c.stashing, everyAction());
        EXPECT_EQ(summary(items), c.rows);
    }
    // Called without actions, to check the subtitles of rows 1 to 3; index 3 exists only because
    // the rows always come in the same order.
    const auto items = AboutPane::aboutPermissions(session, true);
    EXPECT_EQ(items[1].sub, "replays Ctrl + V so Clipboard & Snippets can paste");
    EXPECT_EQ(items[2].sub, "OCR reads the region you select");
    EXPECT_EQ(items[3].sub, "Shelf stashes the files you copied in the file manager");
}

TEST_F(AboutPaneTest, FiveRowsWithoutStashingAndNoDividerAfterTheLast)
{
    // Stashing off before the pane is built: five rows, and four dividers because none follows the
    // last row.
    settings().setShelfAutoScreenshots(false);
    AboutPane& view = pane();
    EXPECT_EQ(view.rows().size(), 5);
    EXPECT_EQ(view.dividers().size(), 4);
    // The plate holds row, divider, row, …: nothing after "Notifications".
    EXPECT_EQ(view.rows().last()->findChild<QLabel*>()->text(), "Notifications");

    // The fake pictures folder is created before stashing is switched on; settle() then lets the
    // pane rebuild with the sixth row and a fifth divider.
    const QString pictures = fake.pathsImpl.picturesDir();
    QDir().mkpath(pictures);
    settings().setShelfAutoScreenshots(true);
    settle();
    EXPECT_EQ(view.rows().size(), 6);
    EXPECT_EQ(view.dividers().size(), 5);
    EXPECT_EQ(view.rows().last()->findChild<QLabel*>()->text(), "Files & Folders");
}

TEST_F(AboutPaneTest, AnswersArriveOnAppearanceAndRequestsOnlyWhileUndetermined)
{
    // The fake already answers "denied", yet the pane reads nothing until it appears, so it still
    // shows notDetermined and offers requests.
    fake.notifications.currentStatus = NotificationStatus::denied;
    AboutPane& view = pane();
    // Before the pane has appeared: not determined, not granted.
    EXPECT_EQ(view.notificationsStatus(), NotificationStatus::notDetermined);
    EXPECT_FALSE(view.automationGranted());
    EXPECT_EQ(shownRows()[3], "Request");
    EXPECT_EQ(shownRows()[4], "Request");

    view.show();
    settle();
    EXPECT_EQ(view.notificationsStatus(), NotificationStatus::denied);
    // Row 3 is the automation row and row 4 notifications.
    EXPECT_TRUE(view.automationGranted()) << "no consent applies here: counts as granted";
    EXPECT_EQ(shownRows()[3], "Granted");
    EXPECT_EQ(shownRows()[4], "Not available in this session") << "refused, and no settings page to open";

    // Asked while undetermined; the answer is read again afterwards.
    fake.notifications.currentStatus = NotificationStatus::notDetermined;
    // Rereading with the fake back at notDetermined turns row 4 into a request again. The fake is
    // switched to granted before the click, so the answer read after the request shows "Granted".
    view.refreshAsyncPermissions();
    settle();
    ASSERT_EQ(shownRows()[4], "Request");
    fake.notifications.currentStatus = NotificationStatus::granted;
    row(4)->findChildren<QPushButton*>().last()->click();
    settle();
    EXPECT_EQ(fake.notifications.requests, 1);
    EXPECT_EQ(shownRows()[4], "Granted");
    view.hide();
}

TEST_F(AboutPaneTest, ATrustChangeSeenOnAppearanceReachesItsHandler)
{
    // The trust flips to true before the pane appears; the handler must see that change exactly
    // once, as {true}, when show() makes the pane read it.
    setTrusted(false);
    std::vector<bool> changes;
    app->permission().onChange = [&changes](bool granted) { changes.push_back(granted); };
    AboutPane& view = pane();
    EXPECT_EQ(shownRows()[0], "Request");

    fake.permissionsImpl.trusted = true;
    view.show();
    settle();
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_EQ(shownRows()[0], "Granted");
    view.hide();
}

TEST_F(AboutPaneTest, AnswersAfterThePaneIsGoneChangeNothing)
{
    // The pane starts its asynchronous reads and is deleted before settle() delivers their
    // answers; the test passes as long as delivering them does nothing.
    auto* view = new AboutPane(*model);
    view->reload();
    view->refreshAsyncPermissions();
    delete view;
    settle();
    SUCCEED();
}

TEST_F(AboutPaneTest, TheLinkNamesTheHostAndIsLeftOutWithoutAHomepage)
{
    // Blank, space-only and non-URL homepages all give no link; a valid URL keeps the whole URL
    // and names its host.
    EXPECT_EQ(AboutPane::link(""), std::nullopt);
    EXPECT_EQ(AboutPane::link("   "), std::nullopt);
    EXPECT_EQ(AboutPane::link("not a website"), std::nullopt);
    const auto site = AboutPane::link("https://quillon.example/about");
    ASSERT_TRUE(site);
    EXPECT_EQ(site->host, "quillon.example");
    EXPECT_EQ(site->url, QUrl("https://quillon.example/about"));

    EXPECT_EQ(pane().linkLabel(), nullptr) << "the default build names no homepage";

    // The homepage is set before this second pane is built, so it gets a link label named by the
    // host. openLink is replaced so activating the label records the URL instead of opening it.
    fake.build.homepage = "https://quillon.example/";
    AboutPane view(*model);
    ASSERT_NE(view.linkLabel(), nullptr);
    EXPECT_EQ(view.linkLabel()->accessibleName(), "quillon.example");
    std::vector<QUrl> opened;
    view.openLink = [&opened](const QUrl& url) { opened.push_back(url); };
    emit view.linkLabel()->linkActivated("https://quillon.example/");
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl("https://quillon.example/")});
}

TEST_F(AboutPaneTest, AtTheWindowsMinimumSizeNothingIsCutOrScrollsSideways)
{
    AboutPane& view = pane();
    // The pane is given the window's minimum width less the sidebar, the room it has in the
    // smallest settings window.
    view.resize(SettingsWindow::minimumWindowSize.width() - SettingsWindow::sidebarWidth,
                SettingsWindow::minimumWindowSize.height());
    view.show();
    QCoreApplication::processEvents();
    auto* scroll = view.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QWidget* viewport = scroll->viewport();
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_LE(scroll->widget()->width(), viewport->width());
    int measured = 0;
    for (QLabel* label : view.findChildren<QLabel*>()) {
        // Hidden and empty labels are skipped. Word-wrapped and rich-text labels are checked only
        // for their box, since their text may break over lines.
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const QRect box(label->mapTo(viewport, QPoint(0, 0)), label->size());
        EXPECT_GE(box.left(), 0) << label->text().toStdString();
        EXPECT_LE(box.right(), viewport->width() - 1) << label->text().toStdString();
        if (!label->wordWrap() && label->textFormat() != Qt::RichText) {
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                << label->text().toStdString();
        }
        ++measured;
    }
    // Requiring more than ten measured labels makes sure the loop really ran over the pane's text.
    EXPECT_GT(measured, 10);
}

} // namespace
} // namespace quillon
