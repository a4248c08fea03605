// The shelf at the notch in a running quillon: a file dragged from a GTK
// program towards the top centre, and the open shelf's keys.
#include "BuildInfoValues.h"
#include "common/Desktop.h"
#include "common/DragSource.h"
#include "common/FileModes.h"
#include "common/HandDrag.h"
#include "common/HeldKeys.h"
#include "common/KeyWindow.h"
#include "common/ShelfDesktop.h"
#include "common/XKeys.h"
#include "fakes/FakePlatform.h"
#include "shelf/ShelfStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace quillon::testing;
using quillon::ShelfStore;
using quillon::platform::linux_::XcbReply;

// X key codes (evdev + 8).
using namespace quillon::testing::xkeys;

class ShelfControllerDesktop : public ShelfDesktop {
protected:
    void SetUp() override
    {
        ShelfDesktop::SetUp();
        QDir().mkpath(files.path());
    }
    QString file(const QString& name)
    {
        QFile f(files.path() + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name.toUtf8().repeated(50));
        return f.fileName();
    }

    QTemporaryDir files;
};

TEST_F(ShelfControllerDesktop, AFileDragNearTheTopCentreShowsTheCueOpensWithinReachAndTheDropAddsAnItem)
{
    startQuillon();
    // Without a tray the settings window opens at launch; it is up before the drag.
    ASSERT_TRUE(quillon->waitForSettingsWindow());
    DragSource source("/usr/bin/python3",
                      {QUILLON_SOURCE_DIR "/tests/tools/gtk-dragsource.py", file("report.txt")});
    ASSERT_TRUE(source.waitReady());
    ASSERT_TRUE(pings.shownAt(source.area.center(), source.processId())) << "the drag source does not show";
    HandDrag drag(typist);
    drag.press(source.area.center());
    ASSERT_TRUE(drag.moveTo({centre - 300, 300}, 12)) << "the drag did not begin";
    ASSERT_TRUE(waitFor([&] { return cue().has_value(); })) << "no \"drop files here\" cue";
    EXPECT_FALSE(shelf());
    const QRect chip = *cue();

    // Within 44 points of the cue the shelf springs open (X11 y runs down).
    drag.moveTo({chip.left() - 40, chip.bottom() + 30}, 12);
    ASSERT_TRUE(waitFor([&] { return logCount("Shelf: drag came within reach") == 1; }))
        << quillon->log().toStdString();
    ASSERT_TRUE(waitFor([&] { return shelf().has_value(); }));
    EXPECT_FALSE(cue()) << "the cue gives way to the open shelf";
    const QRect panel = *shelf();

    // 25 points beyond it, it closes, and the cue comes back.
    drag.moveTo({panel.right() + 26, panel.center().y()}, 6);
    ASSERT_TRUE(waitFor([&] { return logCount("Shelf: drag left the shelf") == 1; }))
        << quillon->log().toStdString();
    EXPECT_TRUE(waitFor([&] { return !shelf() && cue(); }));
    // Whatever the drag did over the shelf that closed is behind it.
    ASSERT_TRUE(pings.handled(quillonWindow()));
    const int overShelf = logCount("Shelf: a drag of files came over the shelf");

    // Back within reach it opens again, and the drop adds an item.
    drag.moveTo({centre, 10}, 8);
    ASSERT_TRUE(waitFor([&] { return logCount("Shelf: drag came within reach") == 2 && shelf(); }));
    drag.moveTo(shelf()->center(), 6);
    const int collapses = logCount("Shelf: collapse at");
    // The shelf has taken the drag, and the source has its answer: the drop goes there.
    const xcb_window_t view = shelfWindow();
    ASSERT_TRUE(drag.release(view, [&] {
        return logCount("Shelf: a drag of files came over the shelf") > overShelf;
    })) << quillon->log().toStdString();
    ASSERT_TRUE(waitFor([&] { return itemCount() == 1; })) << quillon->log().toStdString();
    ASSERT_TRUE(pings.handled(view));
    nothingHappensFor(300, "the shelf closing after the drop on it");
    EXPECT_TRUE(shelf()) << "dropped on the shelf: it stays open";
    EXPECT_EQ(logCount("Shelf: collapse at"), collapses) << quillon->log().toStdString();

    // Away from it, the shelf closes at the first click outside; the chip shows the count.
    typist.moveTo(centre, 500);
    typist.button(1, true);
    typist.button(1, false);
    EXPECT_TRUE(waitFor([&] { return !shelf() && topWindow(24, 60).has_value(); }));
}

TEST_F(ShelfControllerDesktop, EscapeClosesTheShelfAndNeverReachesTheFocusedWindow)
{
    {
        quillon::fakes::FakePlatform fake;
        ShelfStore store(shelfFolder());
        store.add({QUrl::fromLocalFile(file("a.txt"))});
        store.add({QUrl::fromLocalFile(file("b.txt"))});
    }
    ASSERT_EQ(itemCount(), 2);
    startQuillon();
    // Without a tray the settings window opens at launch and is brought
    // forward: once it is, it takes the focus from no window activated later.
    ASSERT_TRUE(quillon->waitForSettingsWindow());
    KeyWindow window;
    ASSERT_TRUE(window.waitReady());
    QProcess::execute("xdotool", {"windowactivate", "--sync", window.windowId});
    // The pointer rests far from the notch.
    typist.moveTo(centre, 600);

    // The chord opens the shelf, which holds files.
    {
        std::optional<HeldKeys> leader;
        ASSERT_TRUE(quillon->holdLeader("feature", [&] {
            leader.emplace(typist, std::vector<uint8_t>{xRightCtrl, xRightAlt});
        })) << quillon->log().toStdString();
        typist.tap(xS);
    }
    ASSERT_TRUE(waitFor([&] { return shelf().has_value(); })) << quillon->log().toStdString();

    // S has no share service to click: it reaches the window.
    const int before = window.count("press", xS);
    typist.tap(xS);
    ASSERT_TRUE(window.waitReleased(xS, 1));
    EXPECT_EQ(window.count("press", xS), before + 1);
    EXPECT_TRUE(shelf());

    // Ctrl+X on the shelf, then Ctrl+V in the window: the files stay where
    // they are, so the items stay.
    typist.key(xLeftCtrl, true);
    typist.tap(xX);
    typist.key(xLeftCtrl, false);
    // The shelf stages the cut, and listens for the paste, as it fills the clipboard.
    ASSERT_TRUE(waitFor([&] {
        return run("xclip", {"-o", "-selection", "clipboard", "-t", "x-special/gnome-copied-files"})
            .startsWith("cut\n");
    })) << quillon->log().toStdString();
    typist.key(xLeftCtrl, true);
    typist.tap(xV);
    typist.key(xLeftCtrl, false);
    ASSERT_TRUE(window.waitReleased(xV, 1)) << "Ctrl+V reaches the window";
    // Every key typed before Ctrl+V that reached the window has arrived by now.
    EXPECT_EQ(window.count("press", xX), 0) << "Ctrl+X is the shelf's";
    EXPECT_EQ(window.count("release", xX), 0) << "and so is its release";
    ASSERT_TRUE(waitFor([&] {
        return quillon->log().contains("Shelf: after the paste 0 of 2 cut item(s) had left");
    })) << quillon->log().toStdString();
    EXPECT_EQ(itemCount(), 2);

    // The pointer comes to rest at the top centre, over the shelf and where
    // the chip will show; quillon has seen it arrive.
    typist.moveTo(centre, 4);
    ASSERT_TRUE(pings.handled(shelfWindow()));
    typist.tap(xEscape);
    ASSERT_TRUE(waitFor([&] { return !shelf(); }));
    // The chip mapped under the resting pointer does not open it again.
    const auto chip = [&] { return topWindowOf(24, 60); };
    EXPECT_TRUE(waitFor([&] { return chip().has_value(); })) << "no chip with the count";
    if (const auto shown = chip()) {
        EXPECT_TRUE(pings.handled(shown->id));
    }
    nothingHappensFor(500, "the chip shown under the resting pointer opening the shelf again");
    EXPECT_FALSE(shelf());
    EXPECT_EQ(logCount("Shelf: expand at"), 1);
    // A key typed now reaches the window after any typed before.
    const int released = window.count("release", xS);
    typist.tap(xS);
    ASSERT_TRUE(window.waitReleased(xS, released + 1));
    EXPECT_EQ(window.count("press", xEscape), 0);
}

TEST_F(ShelfControllerDesktop, AScreenshotSavedIntoTheScreenshotFolderLandsOnTheShelf)
{
    const QString shots = files.path() + "/Shots";
    QDir().mkpath(shots);
    QDir().mkpath(home.path() + "/config");
    {
        QFile rc(home.path() + "/config/spectaclerc");
        ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
        rc.write("[ImageSave]\nimageSaveLocation=" + QUrl::fromLocalFile(shots).toEncoded() + "\n");
    }
    startQuillon(shelfWithScreenshots);
    ASSERT_TRUE(waitFor([&] { return quillon->log().contains("ScreenshotWatcher: watching for captures"); }))
        << quillon->log().toStdString();
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(shots + "/Screenshot_1.png"));
    ASSERT_TRUE(waitFor([&] { return itemCount() == 1; })) << quillon->log().toStdString();
    EXPECT_TRUE(waitFor([&] { return quillon->log().contains("Shelf: stashed 1, 0 duplicate(s), 1 held"); }));
    EXPECT_FALSE(shelf()) << "stashing does not open the shelf";
}

// A fresh account: neither Pictures nor its Screenshots folder exists when
// quillon starts; the capture tool makes them with its first capture.
TEST_F(ShelfControllerDesktop, AScreenshotFolderMadeAfterTheStartIsWatchedFromTheHomeFolder)
{
    const QString pictures = home.path() + "/me/Pictures";
    const QString shots = pictures + "/Screenshots";
    QDir().mkpath(home.path() + "/config");
    {
        QFile dirs(home.path() + "/config/user-dirs.dirs");
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_PICTURES_DIR=\"" + QFile::encodeName(pictures) + "\"\n");
    }
    startQuillon(shelfWithScreenshots);
    ASSERT_TRUE(waitFor([&] {
        return quillon->log().contains("ScreenshotWatcher: watching for captures (folder: " + shots + ")");
    })) << quillon->log().toStdString();
    ASSERT_FALSE(QFileInfo::exists(home.path() + "/me"));

    ASSERT_TRUE(QDir().mkpath(shots));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // Written aside and renamed into place, as capture tools do.
    ASSERT_TRUE(image.save(shots + "/.Screenshot_1.png", "PNG"));
    ASSERT_TRUE(QFile::rename(shots + "/.Screenshot_1.png", shots + "/Screenshot_1.png"));
    ASSERT_TRUE(waitFor([&] { return itemCount() == 1; })) << quillon->log().toStdString();
    EXPECT_TRUE(waitFor([&] { return quillon->log().contains("Shelf: stashed 1, 0 duplicate(s), 1 held"); }));
    // A second capture into the folder, watched now, lands as well.
    ASSERT_TRUE(image.save(shots + "/Screenshot_2.png", "PNG"));
    EXPECT_TRUE(waitFor([&] { return itemCount() == 2; })) << quillon->log().toStdString();
}

// Files an older version left open are narrowed at start; what the user put
// into the shelf's folder beside the items is theirs and keeps its mode.
TEST_F(ShelfControllerDesktop, AStartNarrowsTheShelfsItemsAndLeavesTheUsersFilesThereAsTheyAre)
{
    const QString shelfDir = shelfFolder();
    const QString item = shelfDir + "/0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
    const struct {
        QString path;
        bool folder;
        int before;
        int after;
    } rows[] = {
        {shelfDir, true, 0755, 0700},
        {item, true, 0755, 0700},
        {item + "/report.txt", false, 0644, 0600},
        {shelfDir + "/mynotes.txt", false, 0644, 0644},
        {shelfDir + "/Holiday", true, 0755, 0755},
        {shelfDir + "/Holiday/plan.txt", false, 0644, 0644},
    };
    QList<ModedEntry> entries;
    for (const auto& row : rows)
        entries.push_back({row.path, row.folder, row.before});
    ASSERT_TRUE(makeEntries(entries));
    startQuillon();
    ASSERT_TRUE(waitFor([&] { return quillon->log().contains("File modes checked: "); }))
        << quillon->log().toStdString();
    for (const auto& row : rows)
        EXPECT_EQ(modeOf(row.path), row.after) << row.path.mid(shelfDir.size()).toStdString();
    EXPECT_TRUE(waitFor([&] { return itemCount() == 1; })) << "the item is still on the shelf";
}

} // namespace
