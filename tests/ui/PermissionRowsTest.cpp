/*
 * Tests the permission rows, the row button wash, the "show me" row, the permission gate and the
 * system settings link against the fake platform. Fake flags decide for each case whether the
 * desktop answers requests and whether a settings page opens. SystemSettingsLink::open may leave a
 * message box up, so the fixture's destructor deletes every top-level message box. `messageBoxes`
 * lists only the visible ones, so a test counts what a user would see.
 */
#include "UiFixture.h"

#include "ui/controls/PermissionRows.h"
#include "ui/controls/RowButton.h"
#include "ui/controls/SystemSettingsLink.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace quillon {
namespace {

using platform::SettingsPage;

struct PermissionRows : ::testing::Test, testing::UiFixture {
    ~PermissionRows() override
    {
        // Deleting inside the loop is fine because topLevelWidgets returns a list by value, not a
        // live view.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox*>(widget))
                delete widget;
        }
    }
    static QList<QMessageBox*> messageBoxes()
    {
        QList<QMessageBox*> boxes;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // Hidden boxes are left out, so a box that was closed but not deleted is not counted.
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                boxes << box;
        }
        return boxes;
    }
};

TEST_F(PermissionRows, ContentFollowsGrantAndRequest)
{
    struct Case {
        bool granted;
        bool canRequest;
        /// The desktop answers a request (where the session grants, it cannot).
        bool askable;
        /// The desktop has a settings page to open.
        bool page;
        QStringList row;
        QStringList about;
    };
    const QStringList unavailable{"Not available in this session"};
    // Read each case as granted, canRequest, askable, page. {false,true,true,true} gives both
    // buttons in the row, while the About row lists "Open" before "Request". When the request
    // cannot be answered and there is no page either, both rows show only the unavailable text.
    const Case cases[] = {
        {true, true, true, true, {"Granted"}, {"Granted"}},
        {true, false, true, false, {"Granted"}, {"Granted"}},
        {false, true, true, true, {"Request Access", "Open Settings"}, {"Open", "Request"}},
        {false, false, true, true, {"Open Settings"}, {"Open"}},
        {false, true, true, false, {"Request Access"}, {"Request"}},
        // Nothing here can change it: its state alone, no button.
        {false, true, false, false, unavailable, unavailable},
        {false, false, true, false, unavailable, unavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.granted) + std::to_string(c.canRequest) + std::to_string(c.askable) +
                     std::to_string(c.page));
        // The fake is set before the rows are built, and after the loop it goes back to true for
        // later tests.
        fake.permissionsImpl.askable = c.askable;
        std::function<void()> request;
        // An empty std::function means there is no such action, and the row then offers no button
        // for it.
        if (c.canRequest)
            request = [] {};
        std::function<void()> open;
        if (c.page)
            open = [] {};
        const PermissionRow row("Accessibility", c.granted, "To read keys", request, open);
        const AboutPermissionRow about(
            AboutPermItem{"Accessibility", "To read keys", c.granted, request, open});
        EXPECT_EQ(row.content(), c.row);
        EXPECT_EQ(about.content(), c.about);
    }
    fake.permissionsImpl.askable = true;
}

TEST_F(PermissionRows, ButtonsCallTheirActions)
{
    int requests = 0;
    int opens = 0;
    PermissionRow row(
        "Accessibility", false, "To read keys", [&requests] { ++requests; }, [&opens] { ++opens; });
    const auto buttons = row.findChildren<QPushButton*>();
    // buttons[0] is Request and buttons[1] is Open, as the counters below confirm.
    ASSERT_EQ(buttons.size(), 2);
    buttons[0]->click();
    EXPECT_EQ(std::pair(requests, opens), std::pair(1, 0));
    buttons[1]->click();
    EXPECT_EQ(std::pair(requests, opens), std::pair(1, 1));

    // After a grant, the row has no push buttons among its children at all. findChildren would
    // still find hidden ones.
    row.setGranted(true);
    EXPECT_TRUE(row.findChildren<QPushButton*>().isEmpty());
}

TEST_F(PermissionRows, AboutSubTextWraps)
{
    // A 300-character sub text with no spaces must sit in a label with word wrap turned on. The
    // label is found by its text length, and a null request is allowed.
    const AboutPermissionRow row(AboutPermItem{"Screen capture", QString(300, 'x'), false, nullptr, [] {}});
    bool wraps = false;
    for (const QLabel* label : row.findChildren<QLabel*>())
        wraps |= label->text().size() == 300 && label->wordWrap();
    EXPECT_TRUE(wraps);
}

TEST_F(PermissionRows, WashFollowsPressHoverAndEnabled)
{
    struct Case {
        bool pressed, hovered, enabled;
        double opacity;
    };
    // Press wins: a pressed button washes at 0.10 even when disabled. Hover alone gives 0.055 only
    // when the button is enabled, and an idle button gives 0.
    const Case cases[] = {
        {false, false, true, 0},   {false, true, true, 0.055}, {false, true, false, 0},
        {true, false, true, 0.10}, {true, true, true, 0.10},   {true, true, false, 0.10},
    };
    for (const Case& c : cases) {
        RowButton button;
        button.setEnabled(c.enabled);
        if (c.hovered) {
            // A synthetic enter event marks the button as hovered without moving the real pointer.
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QCoreApplication::sendEvent(&button, &enter);
        }
        button.setDown(c.pressed);
        // Each expected opacity may be off by up to 0.004.
        EXPECT_NEAR(button.wash().alphaF(), c.opacity, 0.004) << c.pressed << c.hovered << c.enabled;
    }
}

TEST_F(PermissionRows, ShowMeRowFiresFromAnywhere)
{
    int shown = 0;
    ShowMeRow row("Show me", "Snaps this window left", [&shown] { ++shown; });
    // Every label lets mouse events through, so a click on the text still reaches the row.
    for (const QLabel* label : row.findChildren<QLabel*>())
        EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    row.click();
    EXPECT_EQ(shown, 1);
}

TEST_F(PermissionRows, GrantedGateLeavesNoSection)
{
    QWidget host;
    // The gate is parented to a shown host, so isVisible depends only on the gate itself. A
    // granted gate stays hidden, and revoking the grant shows it along with its header.
    auto* gate = new PermissionGate("Accessibility", "To read keys", true, [] {});
    gate->setParent(&host);
    host.show();
    EXPECT_FALSE(gate->isVisible());
    gate->setGranted(false);
    EXPECT_TRUE(gate->isVisible());
    EXPECT_EQ(gate->headerLabel()->text(), "Needed to work");
    EXPECT_TRUE(gate->headerLabel()->isVisible());
    gate->setGranted(true);
    EXPECT_FALSE(gate->isVisible());
}

TEST_F(PermissionRows, LinkExplainsOnlyWhenNothingOpens)
{
    // When the fake can open the page, no explanation appears. When it cannot, exactly one box
    // explains, here naming the notification service. Both requests are still recorded, in order.
    fake.systemSettingsImpl.opens = true;
    SystemSettingsLink::open(SettingsPage::accessibility);
    EXPECT_TRUE(messageBoxes().isEmpty());

    fake.systemSettingsImpl.opens = false;
    SystemSettingsLink::open(SettingsPage::notifications);
    ASSERT_EQ(messageBoxes().size(), 1);
    EXPECT_TRUE(messageBoxes().front()->text().contains("notification service"));
    EXPECT_EQ(fake.systemSettingsImpl.requested,
              (std::vector<SettingsPage>{SettingsPage::accessibility, SettingsPage::notifications}));
}

TEST_F(PermissionRows, EveryPageHasItsLinuxAdvice)
{
    // Each settings page's explanation must contain its own key phrase.
    const std::pair<SettingsPage, const char*> cases[] = {
        {SettingsPage::accessibility, "X11"},
        {SettingsPage::screenCapture, "X11"},
        {SettingsPage::notifications, "service"},
        {SettingsPage::filesAndFolders, "screenshot folder"},
        {SettingsPage::automation, "Nothing needs granting"},
        {SettingsPage::loginItems, "Nothing needs granting"},
    };
    for (const auto& [page, words] : cases)
        EXPECT_TRUE(SystemSettingsLink::explanation(page).contains(words)) << words;
}

TEST_F(PermissionRows, GateOpensTheAccessibilityPageWhereTheDesktopHasOne)
{
    {
        // Before `opens` is set, the gate has no page to open and so offers no push button. This
        // gate is destroyed at the end of its scope, before the next one is built.
        PermissionGate gate("Accessibility", "To read keys", false, nullptr);
        EXPECT_TRUE(gate.findChildren<QPushButton*>().isEmpty()) << "no page to open, no button";
    }
    fake.systemSettingsImpl.opens = true;
    PermissionGate gate("Accessibility", "To read keys", false, nullptr);
    const auto buttons = gate.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    // Clicking the single button requests only the accessibility page.
    buttons.front()->click();
    EXPECT_EQ(fake.systemSettingsImpl.requested, std::vector<SettingsPage>{SettingsPage::accessibility});
}

} // namespace
} // namespace quillon
