/*
 * Tests missingRequired, which turns the permission facts and the feature switches into an ordered
 * list of needed permissions, each with a title, a line of text, an optional request action and an
 * open action. The fixture starts with every feature switch and automatic screenshots off, and
 * allGranted builds facts with the four boolean grants set, so each case changes only what it
 * tests. The tests check the list against a table of switch and grant combinations, check that
 * each entry opens its own settings page, and check that the accessibility entry shows exactly
 * when FeatureFacts says the features need access now.
 */
#include "UiFixture.h"

#include "core/FeatureFacts.h"
#include "settings/SettingsKeys.h"
#include "ui/panes/MissingPermissions.h"

namespace quillon {
namespace {

using platform::AutomationConsent;
using platform::NotificationStatus;
using platform::SettingsPage;

struct MissingPermissions : ::testing::Test, testing::UiFixture {
    MissingPermissions()
    {
        // Every switch off, whatever the registered defaults say.
        for (const SettingsPane pane : SettingsPane::features()) {
            // Panes without an enabled key path have no switch to turn off and are skipped.
            if (const auto path = pane.enabledKeyPath())
                path->set(settings(), false);
        }
        // Automatic screenshots is not a pane's enabled key, so it is turned off on its own.
        settings().setShelfAutoScreenshots(false);
    }
    // Only the four boolean grants are set. Automation and notifications keep their defaults,
    // which the "shelf where no consent applies" and "notifications before the first answer" cases
    // show add no entry.
    static PermissionFacts allGranted()
    {
        PermissionFacts facts;
        facts.accessibility = true;
        facts.postEvents = true;
        facts.screenCaptureAtLaunch = true;
        facts.screenCapture = true;
        return facts;
    }
};

// The accessibility line names every pane that needs that access, in this fixed order, whichever
// switch brought the entry up; the jump-and-sweep, awake and all-missing cases all expect this
// same line.
const QString everyAccessibilityPane =
    "needed by Snap, Jump, Clipboard, Snippets, OCR, Shelf, Focus, Breaks, Swipe, Awake, Sweep";

TEST_F(MissingPermissions, ListFollowsTheSwitchesAndTheGrants)
{
    struct Case {
        const char* name;
        QStringList on;
        // Edits a copy of allGranted(); the first case overwrites it with default-constructed
        // facts.
        std::function<void(PermissionFacts&)> facts;
        /// Title, line and whether it offers a request, per entry.
        std::vector<std::tuple<QString, QString, bool>> expected;
    };
    // Screen Recording is listed only when capture was granted neither at launch nor now, so a
    // grant lost after launch adds nothing. Denied notifications are listed without a request,
    // while notifications not yet asked offer one. An unreadable screenshot folder is listed
    // without a request.
    const Case cases[] = {
        {"nothing on", {}, [](PermissionFacts& f) { f = PermissionFacts(); }, {}},
        {"jump and sweep, no access",
         {"jump.isEnabled", "sweep.isEnabled"},
         [](PermissionFacts& f) { f.accessibility = false; },
         {{"Keyboard and pointer access", everyAccessibilityPane, true}}},
        {"jump and sweep, access granted",
         {"jump.isEnabled", "sweep.isEnabled"},
         [](PermissionFacts&) {},
         {}},
        {"colour picker alone needs no access",
         {"colorPicker.isEnabled"},
         [](PermissionFacts& f) { f.accessibility = false; },
         {}},
        {"awake needs access for its right-hand chord",
         {"awake.isEnabled"},
         [](PermissionFacts& f) { f.accessibility = false; },
         {{"Keyboard and pointer access", everyAccessibilityPane, true}}},
        {"snippets only, no keystrokes",
         {"snippets.isEnabled"},
         [](PermissionFacts& f) { f.postEvents = false; },
         {{"Send Keystrokes", "replays Ctrl + V so Clipboard & Snippets can paste", true}}},
        {"OCR granted at launch but revoked",
         {"ocr.isEnabled"},
         [](PermissionFacts& f) { f.screenCapture = false; },
         {}},
        {"OCR never granted",
         {"ocr.isEnabled"},
         [](PermissionFacts& f) {
             f.screenCaptureAtLaunch = false;
             f.screenCapture = false;
         },
         {{"Screen Recording", "OCR reads the region you select off the screen", true}}},
        {"shelf with automation refused",
         {"shelf.isEnabled"},
         [](PermissionFacts& f) { f.automation = AutomationConsent::denied; },
         {{"Automation (File Manager)", "Shelf stashes the current File Manager selection", true}}},
        {"shelf where no consent applies", {"shelf.isEnabled"}, [](PermissionFacts&) {}, {}},
        {"notifications denied: no request",
         {"sweep.isEnabled"},
         [](PermissionFacts& f) { f.notifications = NotificationStatus::denied; },
         {{"Notifications", "so Quillon can alert you when a permission is lost or a limit is hit", false}}},
        {"notifications not asked yet",
         {"awake.isEnabled"},
         [](PermissionFacts& f) { f.notifications = NotificationStatus::notDetermined; },
         {{"Notifications", "so Quillon can alert you when a permission is lost or a limit is hit", true}}},
        {"notifications before the first answer", {"awake.isEnabled"}, [](PermissionFacts&) {}, {}},
        {"unreadable screenshot folder",
         {"shelf.autoScreenshots"},
         [](PermissionFacts& f) { f.screenshotFolderReadable = false; },
         {{"Files & Folders", "Shelf auto-stashes new screenshots from your capture folder", false}}},
        {"everything missing, in order",
         {"clipboard.isEnabled", "ocr.isEnabled", "shelf.isEnabled", "awake.isEnabled",
          "shelf.autoScreenshots"},
         [](PermissionFacts& f) {
             // Positional: the four boolean grants, then automation, notifications and the
             // screenshot folder flag, all missing. The expected list shows the fixed order:
             // accessibility, keystrokes, screen recording, automation, notifications, files and
             // folders.
             f = PermissionFacts{
                 false, false, false, false, AutomationConsent::denied, NotificationStatus::denied, false};
         },
         {{"Keyboard and pointer access", everyAccessibilityPane, true},
          {"Send Keystrokes", "replays Ctrl + V so Clipboard & Snippets can paste", true},
          {"Screen Recording", "OCR reads the region you select off the screen", true},
          {"Automation (File Manager)", "Shelf stashes the current File Manager selection", true},
          {"Notifications", "so Quillon can alert you when a permission is lost or a limit is hit", false},
          {"Files & Folders", "Shelf auto-stashes new screenshots from your capture folder", false}}},
    };
    PermissionActions actions;
    // Every request action is a no-op that is set, so whether an entry carries a request depends
    // only on missingRequired. open is left unset here.
    actions.requestAccessibility = actions.requestPostEvents = actions.requestScreenCapture =
        actions.requestAutomation = actions.requestNotifications = [] {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This case's switches are turned on here and off again at the end of the loop, so no case
        // carries over into the next.
        for (const QString& key : c.on)
            settings().set(true, key);
        PermissionFacts facts = allGranted();
        c.facts(facts);
        const auto needs = missingRequired(facts, settings(), actions);
        // A size mismatch ends the whole test here, before either list is indexed past its end.
        ASSERT_EQ(needs.size(), c.expected.size());
        for (std::size_t i = 0; i < needs.size(); ++i) {
            EXPECT_EQ(needs[i].title, std::get<0>(c.expected[i]));
            EXPECT_EQ(needs[i].sub, std::get<1>(c.expected[i]));
            EXPECT_EQ(bool(needs[i].request), std::get<2>(c.expected[i]));
            // The open action is present exactly when the fake reports that it can open settings
            // pages, whatever actions holds.
            EXPECT_EQ(bool(needs[i].open), fake.systemSettingsImpl.opens)
                << "a button only to a page there is";
        }
        for (const QString& key : c.on)
            settings().set(false, key);
    }
}

TEST_F(MissingPermissions, EachEntryOpensItsOwnPage)
{
    // The same five switches as the table's all-missing case, giving the same six entries.
    for (const char* key : {"clipboard.isEnabled", "ocr.isEnabled", "shelf.isEnabled", "awake.isEnabled",
                            "shelf.autoScreenshots"})
        settings().set(true, key);
    fake.systemSettingsImpl.opens = true;
    std::vector<SettingsPage> opened;
    PermissionActions actions;
    // Records each page asked for, so the order of the pages can be compared.
    actions.open = [&](SettingsPage page) { opened.push_back(page); };
    const auto needs = missingRequired(PermissionFacts{false, false, false, false, AutomationConsent::denied,
                                                       NotificationStatus::denied, false},
                                       settings(), actions);
    for (const PermissionNeed& need : needs)
        need.open();
    // The keystroke entry opens the accessibility page too, so that page appears twice.
    EXPECT_EQ(opened,
              (std::vector<SettingsPage>{SettingsPage::accessibility, SettingsPage::accessibility,
                                         SettingsPage::screenCapture, SettingsPage::automation,
                                         SettingsPage::notifications, SettingsPage::filesAndFolders}));
}

TEST_F(MissingPermissions, AccessibilityEntryMatchesTheFeaturesOwnTest)
{
    // Every single switch: the entry shows exactly when the features would
    // ask for access themselves.
    for (const SettingsPane pane : SettingsPane::features()) {
        const auto path = pane.enabledKeyPath();
        if (!path)
            continue;
        SCOPED_TRACE(pane.rawValue().toStdString());
        // Only this one switch is on while the list is built, and it is turned back off after the
        // check.
        path->set(settings(), true);
        PermissionFacts facts = allGranted();
        facts.accessibility = false;
        const auto needs = missingRequired(facts, settings());
        // The accessibility entry always comes first when it is present, so checking the front is
        // enough.
        const bool listed = !needs.empty() && needs.front().title == "Keyboard and pointer access";
        EXPECT_EQ(listed, FeatureFacts::needsAccessibilityNow(settings()));
        path->set(settings(), false);
    }
}

} // namespace
} // namespace quillon
