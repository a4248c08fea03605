/*
 * Tests the launch-at-login toggle against a real autostart entry kept in a temporary
 * configuration folder, reached through a forwarding platform whose login item is that entry. The
 * fixture owns the platform, reads and hand-writes the entry file, finds a visible message box for
 * the alert checks, and deletes leftover message boxes when each test ends. The tests cover
 * turning the entry on and off, the status read from hand-written entries, the clearing of
 * cut-short writes, the quoting of the Exec line, and the alert and error log line when the folder
 * can't be made. A last test uses a plain fake to check that an approval state opens the settings
 * page instead of registering.
 */
#include "ui/LoginItem.h"
#include "fakes/ForwardingPlatform.h"
#include "linux/AutostartLoginItem.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::linux_::AutostartLoginItem;
using Status = platform::LoginItem::Status;

/// The real autostart entry in a temporary configuration folder.
class AutostartPlatform final : public fakes::ForwardingPlatform {
public:
    // Hands back the autostart entry below, so the UI's LoginItem calls in these tests read and
    // write that file.
    platform::LoginItem& loginItem() override { return item; }
    // config is declared before item, and members are built in declaration order, so the temporary
    // folder's path exists when item's constructor reads it.
    QTemporaryDir config;
    AutostartLoginItem item{config.path() + "/autostart", "app.quillon.Quillon",
                            QCoreApplication::applicationFilePath()};
};

struct LoginItemTest : ::testing::Test {
    // Deletes every message box left among the top-level widgets, so an alert raised in one test
    // can't be found by alert() in the next.
    ~LoginItemTest() override
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox*>(widget))
                delete widget;
        }
    }
    // Returns the first message box that is visible, or null when none is showing; boxes that are
    // hidden are skipped.
    static QMessageBox* alert()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        }
        return nullptr;
    }
    QString entryText() const
    {
        QFile file(platform.item.entryPath());
        // An entry that can't be opened, such as one that toggle removed, reads as an empty
        // string.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void write(const QByteArray& text)
    {
        // Makes the autostart folder first, since a test may write the entry before anything else
        // has created it.
        QDir().mkpath(platform.config.path() + "/autostart");
        QFile file(platform.item.entryPath());
        // A failed open ends the test here, before anything is written.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    AutostartPlatform platform;
};

TEST_F(LoginItemTest, ToggleWritesThisExecutableAndRemovesIt)
{
    // A fresh temporary folder holds no entry, so the login item starts off.
    EXPECT_FALSE(LoginItem::isEnabled());
    LoginItem::toggle();
    EXPECT_TRUE(LoginItem::isEnabled());
    const QString text = entryText();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nName=Quillon\n"));
    EXPECT_TRUE(text.contains("\nX-GNOME-Autostart-enabled=true\n"));
    // The Exec line must carry this test's own executable, quoted exactly as quoteExec quotes it.
    EXPECT_TRUE(text.contains(
        "\nExec=" + AutostartLoginItem::quoteExec(QCoreApplication::applicationFilePath()) + "\n"));
    EXPECT_TRUE(QDir::isAbsolutePath(QCoreApplication::applicationFilePath()));

    LoginItem::toggle();
    EXPECT_FALSE(LoginItem::isEnabled());
    // Turning off deletes the file instead of leaving it marked hidden.
    EXPECT_FALSE(QFile::exists(platform.item.entryPath()));
    // Neither toggle raised an alert.
    EXPECT_FALSE(alert());
}

TEST_F(LoginItemTest, StatusOfHandWrittenEntries)
{
    // Each case is a whole entry text and the status it must give. Another program path still
    // counts as enabled; Hidden=true or the autostart-enabled key set to false counts as not
    // registered; a Hidden key under another group is ignored; an empty file counts as enabled.
    const std::pair<const char*, Status> cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=/opt/other/quillon --quiet\n", Status::enabled},
        {"[Desktop Entry]\nExec=quillon\nHidden=true\n", Status::notRegistered},
        {"[Desktop Entry]\nExec=quillon\nHidden=false\n", Status::enabled},
        {"[Desktop Entry]\nExec=quillon\nX-GNOME-Autostart-enabled=false\n", Status::notRegistered},
        {"[Desktop Entry]\nExec=quillon\n[Desktop Action x]\nHidden=true\n", Status::enabled},
        {"", Status::enabled},
    };
    for (const auto& [text, status] : cases) {
        // QFile's WriteOnly truncates, so each case replaces the one before it.
        write(text);
        EXPECT_EQ(platform.item.status(), status) << text;
    }
    // A hidden entry is switched on by writing ours over it.
    write("[Desktop Entry]\nExec=quillon\nHidden=true\n");
    LoginItem::toggle();
    EXPECT_EQ(platform.item.status(), Status::enabled);
}

// The autostart folder is other programs' too: the first status read (at
// start) clears only what a write of our entry cut short left there.
TEST_F(LoginItemTest, FirstStatusClearsOnlyOurLeftovers)
{
    // Only regular files named as our entry plus ".tmp-" and six more characters may go. The
    // longer suffix, the folder that has a six-character suffix, and the other program's files
    // must all stay.
    const QDir folder(platform.config.path() + "/autostart");
    QDir().mkpath(folder.path());
    const QStringList names = {"app.quillon.Quillon.desktop.tmp-a1B2c3", "other.desktop",
                               "other.desktop.tmp-a1B2c3", "app.quillon.Quillon.desktop.tmp-long-name"};
    for (const QString& name : names) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(folder.filePath("app.quillon.Quillon.desktop.tmp-Folder"));

    // With no entry left, the first status is not registered, and reading it clears those
    // leftovers.
    EXPECT_EQ(platform.item.status(), Status::notRegistered);
    const QStringList others = {"app.quillon.Quillon.desktop.tmp-Folder",
                                "app.quillon.Quillon.desktop.tmp-long-name", "other.desktop",
                                "other.desktop.tmp-a1B2c3"};
    // entryList sorts by name by default and, with the Hidden flag, lists hidden names too, so the
    // sorted list above is compared as is.
    EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), others);
}

TEST_F(LoginItemTest, ExecQuoting)
{
    // A space forces double quotes. Inside quotes, $ gains one backslash and a backslash becomes
    // four. % is doubled whether or not the path is quoted. A line break becomes the two
    // characters backslash and n, and a no-break space is kept but quoted.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/quillon", "/usr/bin/quillon"},
        {"/opt/My Apps/quillon", "\"/opt/My Apps/quillon\""},
        {"/opt/a$b/quillon", "\"/opt/a\\\\$b/quillon\""},
        {"/opt/100%/quillon", "/opt/100%%/quillon"},
        {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
        // A line break would end the entry's line; other white space would
        // split the program or be trimmed off.
        {"/opt/line\nbreak", "\"/opt/line\\nbreak\""},
        {"/opt/no\u00a0break\u00a0", "\"/opt/no\u00a0break\u00a0\""},
    };
    for (const auto& [program, exec] : cases)
        EXPECT_EQ(AutostartLoginItem::quoteExec(program), exec) << program;
}

TEST_F(LoginItemTest, UnwritableFolderGivesAlertAndLogLine)
{
    // A file where the folder should be stops even root.
    QFile blocker(platform.config.path() + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // The folder can't be created while a file holds its name, so the toggle can't write the
    // entry.
    LoginItem::toggle();
    EXPECT_FALSE(LoginItem::isEnabled());
    QMessageBox* box = alert();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "Couldn’t change Launch at Login");
    EXPECT_TRUE(box->informativeText().endsWith(
        "\n\nCheck that the autostart folder (~/.config/autostart) can be written and try again."));
    bool logged = false;
    // Looks for at least one error-level line carrying the failure prefix.
    for (const auto& line : platform.fake.log.lines)
        logged |= line.level == platform::LogLevel::Error &&
                  line.message.startsWith("Launch at login toggle failed: ");
    EXPECT_TRUE(logged);
}

TEST(LoginItemOnFake, ApprovalOpensTheLoginItemsPage)
{
    // A plain fake platform, not the autostart one, so the status is whatever current is set to.
    fakes::FakePlatform fake;
    fake.loginItemImpl.current = Status::requiresApproval;
    fake.systemSettingsImpl.opens = true;
    // When approval is needed, toggling opens the login items page once and neither registers nor
    // unregisters.
    LoginItem::toggle();
    EXPECT_EQ(fake.systemSettingsImpl.requested,
              std::vector<platform::SettingsPage>{platform::SettingsPage::loginItems});
    EXPECT_EQ(fake.loginItemImpl.registrations + fake.loginItemImpl.unregistrations, 0);
}

} // namespace
} // namespace quillon
