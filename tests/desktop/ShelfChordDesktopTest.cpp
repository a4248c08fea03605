// The shelf chord in a running quillon: Right Ctrl + Right Alt + S with files
// copied in the file manager puts them on the shelf, and the count chip shows
// at the notch at once.
#include "common/ClipboardOwner.h"
#include "common/Desktop.h"
#include "common/HeldKeys.h"
#include "common/ShelfDesktop.h"
#include "common/TestWindows.h"
#include "common/XKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace quillon::testing;
using namespace quillon::testing::xkeys;

class ShelfChordDesktop : public ShelfDesktop {
protected:
    /// A file manager stand-in: the desktop's handler of folders, whose
    /// windows are the test window program's under the class "QuillonFiles".
    void installFileManager()
    {
        QDir().mkpath(home.path() + "/data/applications");
        QFile entry(home.path() + "/data/applications/quillon-test-files.desktop");
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(QByteArray("[Desktop Entry]\nType=Application\nName=Files\nExec=") + QUILLON_TEST_BIN_DIR
                    "/quillon-test-window --title Files %U\n"
                    "MimeType=inode/directory;\nStartupWMClass=QuillonFiles\n");
        QDir().mkpath(home.path() + "/config");
        QFile defaults(home.path() + "/config/mimeapps.list");
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        defaults.write("[Default Applications]\ninode/directory=quillon-test-files.desktop\n");
    }

    /// Quillon up, the file manager in front, and `file` on the clipboard
    /// as `uriList(url)` offers it; then the chord, held until its hints
    /// show, and S. Answers once the stash has made its item.
    void stashByChord(const QString& file, const std::function<QByteArray(const QByteArray&)>& uriList)
    {
        ASSERT_NO_FATAL_FAILURE(installFileManager());
        startQuillon();
        ASSERT_TRUE(quillon->waitForSettingsWindow());
        manager = std::make_unique<TestWindows>(
            QStringList{"--class", "quillonfiles,QuillonFiles", "--title", "Files"});
        ASSERT_EQ(manager->ids.size(), 1u);
        // In front of the settings window, which took the focus at start.
        QProcess::execute("xdotool", {"windowactivate", "--sync", QString::number(manager->ids[0])});

        QFile copied(file);
        ASSERT_TRUE(copied.open(QIODevice::WriteOnly));
        copied.write("copied in the file manager\n");
        copied.close();
        ASSERT_TRUE(clipboard.holdUriList(uriList(QUrl::fromLocalFile(file).toEncoded())));
        ASSERT_FALSE(topWindow(20, 60)) << "nothing at the notch before the stash";

        // The leader held until its hints hold the notch, as a hand that looks
        // for the key does, then S: the stash comes in while the hints show.
        const int hints = logCount("LeaderWatcher: hint tiles:");
        const int whole = logCount("ShelfStore: item whole");
        HeldKeys leader(typist, {xRightCtrl, xRightAlt});
        ASSERT_TRUE(waitFor([&] { return logCount("LeaderWatcher: hint tiles:") > hints; }))
            << quillon->log().toStdString();
        typist.tap(xS);
        ASSERT_TRUE(waitFor([&] { return logCount("ShelfStore: item whole") > whole; }))
            << quillon->log().toStdString();
    }

    QTemporaryDir files;
    ClipboardOwner clipboard;
    std::unique_ptr<TestWindows> manager;
};

TEST_F(ShelfChordDesktop, TheChipShowsAfterAChordStash)
{
    ASSERT_NO_FATAL_FAILURE(
        stashByChord(files.filePath("report.txt"), [](const QByteArray& url) { return url + "\r\n"; }));
    EXPECT_EQ(itemCount(), 1);
    // Drawn, not only mapped: its icon and count are light on the dark bar.
    std::optional<QRect> chip;
    EXPECT_TRUE(waitFor([&] { return (chip = topWindow(20, 60)) && lightPixels(typist.x(), *chip) > 20; }))
        << "no count chip at the notch after the chord's stash: "
        << (chip ? "a window, nothing drawn" : "no window") << "\n"
        << quillon->log().toStdString();
    EXPECT_FALSE(shelf()) << "the stash does not open the shelf";
}

// PCManFM offers the files it copied as a C string: the URLs with CR LF
// between them, a NUL at the end and no line end after the last.
TEST_F(ShelfChordDesktop, AFileCopiedInPCManFMIsStashed)
{
    ASSERT_NO_FATAL_FAILURE(stashByChord(files.filePath("copied in pcmanfm.txt"),
                                         [](const QByteArray& url) { return url + QByteArray(1, '\0'); }));
    ASSERT_EQ(itemCount(), 1);
    const QStringList stashed = QDir(shelfFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(stashed.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(shelfFolder() + "/" + stashed.first() + "/copied in pcmanfm.txt"))
        << QDir(shelfFolder() + "/" + stashed.first()).entryList().join(", ").toStdString();
}

} // namespace
