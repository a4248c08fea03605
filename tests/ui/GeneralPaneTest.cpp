/*
 * Tests for the general pane through PaneFixture. They cover which sections show for the
 * accessibility grant and enabled features, profile switching when a profile's store cannot be
 * opened, log clearing, login item registration, notification permission status, and settings
 * backup and import. The fixture constructor switches off every feature that has an enabled key,
 * and shelf auto screenshots as well, so no feature adds a permission entry at the start. Each
 * test then flips single settings and calls settle() or model->refresh() before it checks the
 * widgets.
 */
#include "PaneFixture.h"

#include "common/QtPrint.h"
#include "platform/Platform.h"
#include "support/FileLog.h"
#include "ui/FormSection.h"
#include "ui/controls/PermissionRows.h"
#include "ui/controls/RowLabel.h"
#include "ui/panes/GeneralPane.h"
#include "widgets/SegmentedControl.h"
#include "widgets/ToggleSwitch.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

namespace quillon {
namespace {

using Kind = FeatureChordTable::Kind;

struct GeneralPaneTest : testing::PaneFixture<GeneralPane> {
    GeneralPaneTest()
    {
        for (const SettingsPane pane : SettingsPane::features()) {
            if (const auto path = pane.enabledKeyPath())
                path->set(settings(), false);
        }
        settings().setShelfAutoScreenshots(false);
    }
};

TEST_F(GeneralPaneTest, SectionsFollowTheAccessibilityGrant)
{
    // These sections show whatever the permission state is; the prompt and permission list are
    // inserted around them.
    const QStringList always{"Profiles", "Startup", "Shortcuts that work everywhere", "Backup",
                             "Diagnostics"};
    setTrusted(true);
    EXPECT_EQ(shownSections(), always);

    setTrusted(false);
    model->refresh();
    QStringList withPrompt = always;
    // With trust withdrawn, the permission prompt is prepended as the first section and holds a
    // single Request Access row.
    withPrompt.prepend("Keyboard shortcuts need permission");
    EXPECT_EQ(shownSections(), withPrompt);
    auto rows = pane().keyboardSection()->findChildren<PermissionRow*>();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.front()->content(), (QStringList{"Request Access"}));

    // A feature that needs access, switched on: the list shows, after the shortcuts.
    settings().setJumpEnabled(true);
    QStringList withList = withPrompt;
    // Index 4 places Permissions needed after the prompt, Profiles, Startup and the shortcuts
    // section, so it sits just before Backup.
    withList.insert(4, "Permissions needed");
    EXPECT_EQ(shownSections(), withList);
    rows = pane().permissionsSection()->findChildren<PermissionRow*>();
    ASSERT_EQ(rows.size(), 1);

    // Granted from the desktop: both go at the next redraw.
    setTrusted(true);
    model->refresh();
    EXPECT_EQ(shownSections(), always);
}

TEST_F(GeneralPaneTest, KeyListsNameEachKindsChords)
{
    // Each list joins key and feature name with a middle dot. The app kind lists ~, 1 and 2, all
    // labelled General.
    EXPECT_EQ(GeneralPane::keyList(Kind::toggles), "A Awake · F Focus · B Breaks");
    EXPECT_EQ(GeneralPane::keyList(Kind::tools), "S Shelf · T OCR · C Clipboard");
    EXPECT_EQ(GeneralPane::keyList(Kind::app), "~ General · 1 General · 2 General");
}

TEST_F(GeneralPaneTest, ProfileSegmentSwitchesAndShowsTheProfileInForce)
{
    GeneralPane& view = pane();
    SegmentedControl& control = *view.profileControl();
    EXPECT_EQ(control.selectedIndex(), 0);
    EXPECT_EQ(view.profileRowLabel()->subLabel()->text(),
              "two independent sets of settings — currently on Profile 1");

    // buttons()[1] is Profile 2, and the sub-label names whichever profile is in force after the
    // switch.
    control.buttons()[1]->click();
    settle();
    EXPECT_EQ(settings().profile(), Settings::Profile::two);
    EXPECT_EQ(control.selectedIndex(), 1);
    EXPECT_EQ(view.profileRowLabel()->subLabel()->text(),
              "two independent sets of settings — currently on Profile 2");

    control.buttons()[1]->click(); // the one in force: nothing changes
    settle();
    EXPECT_EQ(settings().profile(), Settings::Profile::two);
    EXPECT_EQ(control.selectedIndex(), 1);

    control.buttons()[0]->click();
    settle();
    EXPECT_EQ(settings().profile(), Settings::Profile::one);

    // Profile two's store cannot be opened: the segment falls back.
    fake.defaults.refusedSuites.insert(settings().suiteName() + ".profile2");
    control.buttons()[1]->click();
    settle();
    EXPECT_EQ(settings().profile(), Settings::Profile::one);
    EXPECT_EQ(control.selectedIndex(), 0);
}

TEST_F(GeneralPaneTest, SnippetRowSaysWhetherThePickerWorks)
{
    GeneralPane& view = pane();
    EXPECT_EQ(view.snippetRowLabel()->subLabel()->text(),
              "turn Snippets on to use this — until then Right Ctrl + : is left alone");
    // Enabling Snippets replaces the note that Right Ctrl + : is left alone with instructions for
    // the picker.
    settings().setSnippetsEnabled(true);
    settle();
    EXPECT_EQ(view.snippetRowLabel()->subLabel()->text(), "type a snippet name and press Return");
}

TEST_F(GeneralPaneTest, ClearIsOffUntilThereIsALog)
{
    // Removing the log first makes the no-log state certain, whatever earlier runs left behind.
    QFile::remove(FileLog::filePath());
    GeneralPane& view = pane();
    EXPECT_FALSE(view.clearLogButton()->isEnabled());
    EXPECT_EQ(view.logSizeLabel()->text(), "no log yet");

    QDir().mkpath(FileLog::directory());
    QFile log(FileLog::filePath());
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    // 2048 bytes give the log a size; the label must match FileLog's own description of it rather
    // than a fixed string.
    log.write(QByteArray(2048, 'x'));
    log.close();
    model->refresh();
    settle();
    EXPECT_TRUE(view.clearLogButton()->isEnabled());
    EXPECT_EQ(view.logSizeLabel()->text(), *FileLog::sizeDescription());

    view.clearLogButton()->click();
    settle();
    // Clear truncates the file to zero bytes. An empty log reads again as "no log yet" and turns
    // the button back off.
    EXPECT_EQ(QFileInfo(FileLog::filePath()).size(), 0);
    EXPECT_FALSE(view.clearLogButton()->isEnabled());
    EXPECT_EQ(view.logSizeLabel()->text(), "no log yet");
}

TEST_F(GeneralPaneTest, DetailedLoggingIsBound)
{
    GeneralPane& view = pane();
    ToggleSwitch* logging = nullptr;
    // The toggle is found among all toggles by its accessible name; if there were several matches,
    // the last would be kept.
    for (ToggleSwitch* toggle : view.findChildren<ToggleSwitch*>()) {
        if (toggle->accessibleName() == "Detailed logging")
            logging = toggle;
    }
    ASSERT_NE(logging, nullptr);
    logging->click();
    EXPECT_TRUE(settings().diagnosticsLogging());
}

TEST_F(GeneralPaneTest, LoginSwitchTogglesTheItemAndShowsItsStatus)
{
    using Status = platform::LoginItem::Status;
    GeneralPane& view = pane();
    ToggleSwitch& toggle = *view.loginSwitch();
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(view.loginLabel()->subLabel()->text(), "open Quillon automatically at login");

    // Each click reaches the fake login item once: a register when off, an unregister when on.
    toggle.click();
    settle();
    EXPECT_EQ(fake.loginItemImpl.registrations, 1);
    EXPECT_TRUE(toggle.isChecked());
    toggle.click();
    settle();
    EXPECT_EQ(fake.loginItemImpl.unregistrations, 1);
    EXPECT_FALSE(toggle.isChecked());

    // A refused change: the switch shows what the system has.
    fake.loginItemImpl.error = "no autostart folder";
    toggle.click();
    settle();
    // The refused registration still counts as an attempt, bringing the count to 2, but the switch
    // stays off.
    EXPECT_EQ(fake.loginItemImpl.registrations, 2);
    EXPECT_FALSE(toggle.isChecked());

    fake.loginItemImpl.error.reset();
    // While approval is pending the switch reads off, and a click registers nothing, so the count
    // stays at 2.
    fake.loginItemImpl.current = Status::requiresApproval;
    model->refresh();
    settle();
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(view.loginLabel()->subLabel()->text(),
              "waiting for approval in the desktop's startup applications");
    toggle.click();
    settle();
    EXPECT_EQ(fake.loginItemImpl.registrations, 2);
    EXPECT_FALSE(toggle.isChecked());
}

TEST_F(GeneralPaneTest, NotificationStatusArrivesAfterTheFirstRead)
{
    settings().setSweepEnabled(true);
    fake.notifications.currentStatus = platform::NotificationStatus::notDetermined;
    GeneralPane& view = pane();
    // Before the first status read the pane reports granted, so no permission entry shows even
    // though the fake says not determined.
    EXPECT_EQ(view.notificationsStatus(), platform::NotificationStatus::granted);
    EXPECT_FALSE(view.permissionsSection()->hasContent());

    // With Sweep on, the explicit refresh reads the undetermined status and yields one entry in
    // missingRequired.
    view.refreshPermissionStatus();
    settle();
    ASSERT_EQ(view.missingRequired().size(), 1u);
    EXPECT_TRUE(view.permissionsSection()->hasContent());

    // Asking: the answer is read back and the entry goes.
    fake.notifications.currentStatus = platform::NotificationStatus::granted;
    // request() asks the fake once and the status is read back; now granted, the entry and the
    // section's content go.
    view.missingRequired().front().request();
    settle();
    EXPECT_EQ(fake.notifications.requests, 1);
    EXPECT_TRUE(view.missingRequired().empty());
    EXPECT_FALSE(view.permissionsSection()->hasContent());
}

TEST_F(GeneralPaneTest, BackupFollowsWhereTheFileGoes)
{
    GeneralPane& view = pane();
    EXPECT_EQ(view.saveButton()->text(), "Save Settings to Desktop");
    EXPECT_TRUE(
        view.backupSection()->footerLabel()->text().contains("Quillon-Settings.json to your Desktop. "));
    view.saveButton()->click();
    settle();
    EXPECT_EQ(view.backupStatusLabel()->text(), "Saved to the Desktop");
    EXPECT_TRUE(QFile::exists(fake.pathsImpl.desktopDir() + "/Quillon-Settings.json"));
    // Advancing the fake queue by 60 shows that nothing in that span hides the status label.
    fake.queue.advance(60);
    EXPECT_FALSE(view.backupStatusLabel()->parentWidget()->isHidden()) << "it stays to be read";
}

TEST_F(GeneralPaneTest, ImportFromFileRestoresAChangedSetting)
{
    GeneralPane& view = pane();
    settings().setClipboardEnabled(true);
    view.saveButton()->click();
    settle();
    settings().setClipboardEnabled(false);

    // importFromFile returns the dialog it opened. The test can then check it is set up for one
    // existing JSON file and accept it directly.
    QFileDialog* dialog = view.importFromFile();
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Import");
    EXPECT_EQ(dialog->nameFilters(), QStringList{"JSON (*.json)"});
    dialog->selectFile(fake.pathsImpl.desktopDir() + "/Quillon-Settings.json");
    static_cast<QDialog*>(dialog)->accept(); // the person presses "Import"
    settle();
    // The clipboard flag, saved while on and then switched off, comes back on from the file.
    EXPECT_TRUE(settings().isClipboardEnabled());
    EXPECT_EQ(view.backupStatusLabel()->text(), "Settings imported");
}

} // namespace
} // namespace quillon
