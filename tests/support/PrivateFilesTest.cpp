/*
 * Checks that what the store writes ends up open to its owner only, whatever the umask or the mode
 * a file had before, and that folders which already existed keep their mode. It also checks that
 * AtomicFile names the file blocking a folder path without creating anything. AppFiles must narrow
 * everything inside Quillon's folders but not the targets of links found below them. OpenFolder
 * must remove links themselves and refuse a folder reached through a link. The helpers make and
 * read set up and inspect files; modeOf, openToOthers and ScopedUmask do the mode checks.
 */
#include "common/FileModes.h"
#include "common/QtPrint.h"
#include "fakes/FakePlatform.h"
#include "support/AppFiles.h"
#include "support/AtomicFile.h"
#include "support/OpenFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace quillon {
namespace {

using testing::modeOf;
using testing::openToOthers;
using testing::ScopedUmask;

// Writes the content, then sets the exact mode with chmod so the umask at creation has no effect.
// A failed ASSERT here only returns from make, not from the calling test.
void make(const QString& path, const QByteArray& content, int mode)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

// A file that cannot be opened reads as "<missing>", so comparing it with expected content fails
// visibly instead of matching an empty file.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Whatever the umask, whichever folders are missing, what a write makes is
// its owner's only; what exists above the first missing folder is left alone.
TEST(PrivateFiles, WritesMakeOwnerOnlyFoldersAndFiles)
{
    // Every row expects 0600 after the write, so an old 0755, 0400 or 0 file is brought to owner
    // read and write, as is a new file under a 0 or 0277 mask.
    struct Row {
        mode_t umask;
        /// The mode the file had before, or -1 for a new file.
        int before;
        int after;
    };
    const Row rows[] = {
        {022, -1, 0600},   {077, -1, 0600},   {0, -1, 0600},     {0277, -1, 0600}, {022, 0644, 0600},
        {077, 0666, 0600}, {022, 0755, 0600}, {022, 0400, 0600}, {022, 0, 0600},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "umask " << std::oct << row.umask << " before " << row.before);
        QTemporaryDir dir;
        // Gives the existing temporary folder a known mode, so the check below can show the write
        // left it untouched.
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString file = dir.path() + "/a/b/Quillon/file.json";
        if (row.before >= 0)
            make(file, "old", row.before);
        {
            // The braces limit the changed umask to the write itself.
            ScopedUmask mask(row.umask);
            QString error;
            ASSERT_TRUE(AtomicFile::write(file, "new", &error)) << error.toStdString();
        }
        EXPECT_EQ(read(file), "new");
        EXPECT_EQ(modeOf(file), row.after);
        if (row.before < 0) {
            // Only for a new file did the write make a, b and Quillon, so only then must the whole
            // tree under a be closed to others.
            EXPECT_EQ(openToOthers(dir.path() + "/a"), (QMap<QString, int>{})) << "every folder made is 0700";
        }
        EXPECT_EQ(modeOf(dir.path()), 0755) << "a folder that existed is left as it was";
    }
}

TEST(PrivateFiles, SayWhatStandsInTheWay)
{
    QTemporaryDir dir;
    make(dir.path() + "/file", "x", 0600);
    QDir().mkpath(dir.path() + "/folder");
    struct Row {
        QString folder;
        std::optional<QString> problem;
    };
    // The second row shows two missing levels are not a problem. The fourth shows that a file
    // partway up the path is reported by its own path, not by the folder asked for.
    const Row rows[] = {
        {dir.path() + "/folder", std::nullopt},
        {dir.path() + "/folder/new/newer", std::nullopt},
        {dir.path() + "/file", dir.path() + "/file is not a folder"},
        {dir.path() + "/file/Quillon", dir.path() + "/file is not a folder"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.folder.toStdString());
        EXPECT_EQ(AtomicFile::folderProblem(row.folder), row.problem);
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/folder/new")) << "looking makes nothing";
        QString error;
        // makeFolder succeeds exactly when folderProblem found nothing, and it fails with the same
        // text.
        EXPECT_EQ(AtomicFile::makeFolder(row.folder, &error), !row.problem);
        EXPECT_EQ(error, row.problem.value_or(QString()));
        // Removes what makeFolder created, so the next row's "looking makes nothing" check starts
        // clean.
        QDir(dir.path() + "/folder/new").removeRecursively();
    }
    QString error;
    EXPECT_FALSE(AtomicFile::write(dir.path() + "/file/Quillon/x.json", "x", &error));
    EXPECT_EQ(error, dir.path() + "/file is not a folder");
    // A folder standing at the file's name cannot be replaced; the error carries the system's
    // text.
    QDir().mkpath(dir.path() + "/folder/x.json");
    EXPECT_FALSE(AtomicFile::write(dir.path() + "/folder/x.json", "x", &error));
    EXPECT_EQ(error, "it cannot be replaced (Is a directory)");
    // Hidden files are listed too, so a leftover temporary file of any name would show.
    EXPECT_EQ(QDir(dir.path() + "/folder").entryList(QDir::Files | QDir::Hidden), QStringList{})
        << "no temporary file left";
}

// What exists already is narrowed at start: Quillon's three folders and all
// below them (a folder that is a link itself, at its target), never what a
// link below them points at.
TEST(PrivateFiles, NarrowingReachesEverythingInQuillonsFoldersAndNothingBeyond)
{
    fakes::FakePlatform fake;
    QTemporaryDir outside;
    const QString data = fake.pathsImpl.dataDir(), config = fake.pathsImpl.configDir();
    const QString logs = fake.pathsImpl.logDir();
    make(data + "/Clipboard.json", "history", 0644);
    make(data + "/Onboarding/Quillon Sample.png", "png", 0644);
    make(data + "/Shelf/ITEM/script.sh", "#!/bin/sh", 0755);
    make(config + "/app.quillon.Quillon.json", "{}", 0664);
    make(outside.path() + "/shared/photo.jpg", "jpeg", 0644);
    ASSERT_EQ(::chmod(QFile::encodeName(outside.path() + "/shared").constData(), 0755), 0);
    fs::create_symlink((outside.path() + "/shared").toStdString(), (data + "/Shelf/link").toStdString());
    fs::create_symlink((outside.path() + "/shared/photo.jpg").toStdString(),
                       (config + "/photo").toStdString());
    // The log folder is a link itself, to a folder of the user's: that is narrowed.
    make(outside.path() + "/logs/debug.log", "line", 0644);
    ASSERT_EQ(::chmod(QFile::encodeName(outside.path() + "/logs").constData(), 0755), 0);
    QDir().mkpath(QFileInfo(logs).path());
    fs::create_symlink((outside.path() + "/logs").toStdString(), logs.toStdString());
    for (const QString& folder : {data, data + "/Onboarding", data + "/Shelf", data + "/Shelf/ITEM", config})
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);

    EXPECT_EQ(AppFiles::folders(), (QStringList{data, config, logs}));
    // 11 counts the changed entries: data, Onboarding, Shelf, ITEM, config and the logs target
    // (all 0755), plus Clipboard.json, the png, script.sh, the config json and debug.log. The two
    // links inside are not counted.
    EXPECT_EQ(AppFiles::narrowModes(AppFiles::folders()), 11);
    EXPECT_EQ(openToOthers(outside.path() + "/logs"), (QMap<QString, int>{}));
    EXPECT_EQ(openToOthers(data), (QMap<QString, int>{}));
    EXPECT_EQ(openToOthers(config), (QMap<QString, int>{}));
    // 0755 becomes 0700: group and other bits go, the owner's execute bit stays.
    EXPECT_EQ(modeOf(data + "/Shelf/ITEM/script.sh"), 0700) << "the owner keeps what they had";
    EXPECT_EQ(modeOf(outside.path() + "/shared"), 0755);
    EXPECT_EQ(modeOf(outside.path() + "/shared/photo.jpg"), 0644);
    // A second pass finds nothing, so entries that are already narrow are not counted.
    EXPECT_EQ(AppFiles::narrowModes(AppFiles::folders()), 0) << "nothing left to narrow";
}

TEST(PrivateFiles, RemovingATreeRemovesLinksNotWhatTheyPointAt)
{
    QTemporaryDir dir;
    make(dir.path() + "/outside/keep.txt", "keep", 0644);
    make(dir.path() + "/inside/doomed/a.txt", "a", 0600);
    fs::create_symlink((dir.path() + "/outside").toStdString(),
                       (dir.path() + "/inside/doomed/folder").toStdString());
    fs::create_symlink((dir.path() + "/outside/keep.txt").toStdString(),
                       (dir.path() + "/inside/doomed/file").toStdString());
    fs::create_symlink((dir.path() + "/outside").toStdString(), (dir.path() + "/inside/alias").toStdString());

    // The doomed folder holds links to a folder and to a file outside; removing it must delete the
    // links and leave their targets.
    const OpenFolder inside(dir.path() + "/inside");
    ASSERT_TRUE(inside.isOpen());
    EXPECT_EQ(inside.kindOf("alias"), OpenFolder::Kind::link);
    EXPECT_TRUE(inside.remove("doomed"));
    EXPECT_TRUE(inside.remove("alias"));
    // A name that does not exist counts as removed.
    EXPECT_TRUE(inside.remove("never there"));
    // QDir::System is included so that any link left behind would also be listed.
    EXPECT_EQ(QDir(dir.path() + "/inside").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList{});
    EXPECT_EQ(read(dir.path() + "/outside/keep.txt"), "keep");

    // A folder reached through a link at its last name is not opened at all.
    fs::create_symlink((dir.path() + "/outside").toStdString(), (dir.path() + "/link").toStdString());
    const OpenFolder link(dir.path() + "/link");
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(link.openErrorText(), "it is a link");
    // A regular file is refused with its own text, and a missing path gives ENOENT as its error
    // number.
    EXPECT_EQ(OpenFolder(dir.path() + "/outside/keep.txt").openErrorText(), "it is not a folder");
    EXPECT_EQ(OpenFolder(dir.path() + "/missing").openError(), ENOENT);
}

} // namespace
} // namespace quillon
