// Files another account put into the user's own quillon folders (left open
// to everyone, 0777, as an older version or the user left them) are never
// read, written or shown as the user's: each goes aside unread under a name
// of its own and is told once with its path, and the other account's inodes
// stay as they were. quillon runs as daemon, since modes deny root nothing;
// nobody plants the files, and making all of that takes root (as CI runs).
#include "common/AccountRun.h"
#include "common/Desktop.h"
#include "common/FileModes.h"
#include "common/QuillonRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace quillon::testing;
namespace fs = std::filesystem;

/// An entry as another account left it: which inode, whose, its mode, its
/// links and what it holds, and the same of everything below a folder.
QStringList inodeSnapshot(const QString& path)
{
    QStringList seen;
    const auto add = [&](const QString& entry, const QString& name) {
        struct stat info {};
        if (::lstat(QFile::encodeName(entry).constData(), &info) != 0) {
            seen << name + " missing";
            return;
        }
        QFile file(entry);
        const QByteArray content =
            S_ISREG(info.st_mode) && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        seen << QStringLiteral("%1 inode %2 uid %3 mode %4 links %5 size %6 %7")
                    .arg(name)
                    .arg(info.st_ino)
                    .arg(info.st_uid)
                    .arg(info.st_mode, 0, 8)
                    .arg(info.st_nlink)
                    .arg(info.st_size)
                    .arg(QString::fromUtf8(content));
    };
    add(path, ".");
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path.toStdString())) {
            const QString full = QString::fromStdString(entry.path().string());
            add(full, full.mid(path.size()));
        }
    std::sort(seen.begin(), seen.end());
    return seen;
}

void chownTree(const QString& root, uid_t uid, gid_t gid)
{
    ASSERT_EQ(::lchown(QFile::encodeName(root).constData(), uid, gid), 0) << root.toStdString();
    if (!QFileInfo(root).isDir() || QFileInfo(root).isSymLink())
        return;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root.toStdString()))
        ASSERT_EQ(::lchown(entry.path().c_str(), uid, gid), 0) << entry.path();
}

void writeFile(const QString& path, const QByteArray& content)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

/// The one entry set aside for `path`.
QString asideOf(const QString& path)
{
    const QFileInfo info(path);
    const QStringList found =
        QDir(info.path())
            .entryList({info.fileName() + ".foreign-*"}, QDir::AllEntries | QDir::System | QDir::Hidden);
    return found.size() == 1 ? info.path() + "/" + found.first() : QString();
}

const QByteArray ownSettings = R"({"diagnostics.logging": {"type": "bool", "value": true},
                                    "clipboard.isEnabled": {"type": "bool", "value": true},
                                    "shelf.isEnabled": {"type": "bool", "value": true}})";

/// quillon runs as daemon, since modes deny root nothing; nobody plants
/// the files, and making all of that takes root (as CI runs).
class OthersFilesDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUILLON_REQUIRE_DESKTOP();
        if (::geteuid() != 0)
            GTEST_SKIP() << "planting another account's files and running quillon as daemon needs root";
        const std::optional<Account> daemon = Account::named("daemon"), nobody = Account::named("nobody");
        ASSERT_TRUE(daemon && nobody);
        user = *daemon;
        other = *nobody;
    }

    Account user;
    Account other;
};

TEST_F(OthersFilesDesktop, AnotherAccountsFilesInTheUsersFoldersGoAsideUnreadAndAreTold)
{

    struct Row {
        const char* name;
        /// Where the planted entry stands, below the run's home.
        QString planted;
        /// Plants it (as root; the test hands it to nobody), given the home
        /// and a folder of nobody's own outside the user's folders.
        std::function<void(const QString& home, const QString& theirs)> plant;
        /// Whether the debug log is there to show the notice at the notch
        /// (their settings leave logging off, its default).
        bool logged;
    };
    const QString item = "data/Quillon/Shelf/0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
    const Row rows[] = {
        {"their log, a hard link to their own file", "state/Quillon/debug.log",
         [](const QString& home, const QString& theirs) {
             writeFile(theirs + "/kept.log", "their log line\n");
             ASSERT_EQ(::link(QFile::encodeName(theirs + "/kept.log").constData(),
                              QFile::encodeName(home + "/state/Quillon/debug.log").constData()),
                       0);
         },
         true},
        {"their clipboard history", "data/Quillon/Clipboard.json",
         [](const QString& home, const QString&) {
             writeFile(home + "/data/Quillon/Clipboard.json",
                       R"([{"text":"their secret","firstCopiedAt":1}])");
         },
         true},
        {"their Shelf item", item,
         [&](const QString& home, const QString&) {
             writeFile(home + "/" + item + "/their.txt", "their stash");
             writeFile(home + "/" + item + "/.origins", "/nonexistent/their.txt\n");
         },
         true},
        {"their link in a Shelf item's place", item,
         [&](const QString& home, const QString& theirs) {
             writeFile(theirs + "/Photos/their.jpg", "their photo");
             ASSERT_TRUE(QFile::link(theirs + "/Photos", home + "/" + item));
         },
         true},
        {"their settings file", "config/Quillon/" QUILLON_APP_ID ".json",
         [](const QString& home, const QString&) {
             writeFile(home + "/config/Quillon/" QUILLON_APP_ID ".json", ownSettings);
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir home, outside;
        ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(outside.path()).constData(), 0755), 0);
        const QString theirs = outside.path() + "/theirs";
        ASSERT_TRUE(QDir().mkpath(theirs));

        QuillonRun quillon(home, ownSettings);
        for (const char* folder : {"config/Quillon", "data/Quillon/Shelf", "state/Quillon"})
            ASSERT_TRUE(QDir().mkpath(home.path() + "/" + folder));
        const QString planted = home.path() + "/" + row.planted;
        QFile::remove(planted);
        row.plant(home.path(), theirs);
        if (HasFatalFailure())
            return;
        chownTree(home.path(), user.uid, user.gid);
        chownTree(planted, other.uid, other.gid);
        chownTree(theirs, other.uid, other.gid);
        // Open to everyone, as an older version left them: the narrowing at
        // start brings the data folder to 0700, the sign that start is over.
        for (const char* folder : {"config/Quillon", "data/Quillon", "data/Quillon/Shelf", "state/Quillon"})
            ASSERT_EQ(::chmod(QFile::encodeName(home.path() + "/" + folder).constData(), 0777), 0);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(theirs.toStdString()))
            ::chmod(entry.path().c_str(), entry.is_directory() ? 0777 : 0666);
        ::chmod(QFile::encodeName(planted).constData(), QFileInfo(planted).isDir() ? 0777 : 0666);
        if (QFileInfo(planted).isDir())
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(planted.toStdString()))
                ::chmod(entry.path().c_str(), 0666);
        const QStringList before = inodeSnapshot(planted);

        runAs(quillon, home, user);
        ASSERT_TRUE(quillon.start());

        const QString notice = planted + " belongs to another account; Quillon moved it aside unread, as " +
                               QFileInfo(planted).fileName() + ".foreign-";
        SystemLogOf systemLog(quillon.process);
        ASSERT_TRUE(waitFor([&] { return systemLog.text().contains(notice); }))
            << systemLog.text().toStdString() << quillon.log().toStdString()
            << run("ls", {"-la", "-i", QFileInfo(planted).path(), theirs}).toStdString();
        const QString data = home.path() + "/data/Quillon";
        if (row.logged) {
            ASSERT_TRUE(waitFor([&] {
                return quillon.log().contains("File modes checked") &&
                       quillon.log().contains("Notice at the notch: " + notice);
            })) << quillon.log().toStdString();
        } else {
            ASSERT_TRUE(waitFor([&] { return modeOf(data) == 0700; })) << systemLog.text().toStdString();
        }
        quillon.process.terminate();
        ASSERT_TRUE(quillon.process.waitForFinished(10000));

        // Their entry, renamed only: the same inodes, nothing appended.
        const QString aside = asideOf(planted);
        ASSERT_FALSE(aside.isEmpty()) << QDir(QFileInfo(planted).path()).entryList().join(", ").toStdString();
        EXPECT_EQ(inodeSnapshot(aside), before);
        if (QFileInfo(theirs + "/kept.log").exists()) {
            EXPECT_EQ(inodeSnapshot(theirs + "/kept.log"), inodeSnapshot(aside));
        }
        EXPECT_EQ(systemLog.text().count(notice), 1) << systemLog.text().toStdString();
        if (row.logged) {
            EXPECT_EQ(quillon.log().count("Notice at the notch: " + notice), 1)
                << quillon.log().toStdString();
            EXPECT_FALSE(quillon.log().contains("their secret"));
            EXPECT_FALSE(quillon.log().contains("their log line"));
        }
        // What stands in its place now, if anything, is the user's.
        if (QFileInfo::exists(planted) || QFileInfo(planted).isSymLink()) {
            EXPECT_EQ(QFileInfo(planted).ownerId(), user.uid);
        }
    }
}

// The user's own log with a second name in another account's folder (a hard
// link made while the folder was open): the log goes aside and starts
// afresh under its name, and nothing more reaches the other name.
TEST_F(OthersFilesDesktop, TheUsersLogWithASecondNameStartsAfresh)
{

    QTemporaryDir home, outside;
    ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(outside.path()).constData(), 0755), 0);
    QuillonRun quillon(home, ownSettings);
    const QString log = home.path() + "/state/Quillon/debug.log";
    writeFile(log, "the user's earlier line\n");
    const QString theirs = outside.path() + "/theirs";
    ASSERT_TRUE(QDir().mkpath(theirs));
    ASSERT_EQ(::link(QFile::encodeName(log).constData(), QFile::encodeName(theirs + "/copy.log").constData()),
              0);
    chownTree(home.path(), user.uid, user.gid);
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), other.uid, other.gid), 0);
    const QStringList before = inodeSnapshot(theirs + "/copy.log");
    const QString data = home.path() + "/data/Quillon";
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_EQ(::chown(QFile::encodeName(data).constData(), user.uid, user.gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0777), 0);

    runAs(quillon, home, user);
    ASSERT_TRUE(quillon.start());
    ASSERT_TRUE(waitFor([&] { return quillon.log().contains("File modes checked"); }))
        << quillon.log().toStdString();
    quillon.process.terminate();
    ASSERT_TRUE(quillon.process.waitForFinished(10000));

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &info), 0);
    EXPECT_EQ(info.st_nlink, 1u);
    EXPECT_EQ(info.st_uid, user.uid);
    EXPECT_FALSE(quillon.log().contains("the user's earlier line"));
    EXPECT_FALSE(quillon.log().contains("belongs to another account")) << quillon.log().toStdString();
    EXPECT_TRUE(quillon.log().contains("debug.log had a second name elsewhere; moved aside as "))
        << quillon.log().toStdString();
    // Their name keeps the old file as it was, nothing appended (its mode
    // narrowed to the user's only); the user's second name for it is the
    // one set aside.
    QStringList after = inodeSnapshot(theirs + "/copy.log");
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.first(), QString(before.first()).replace(" mode 100644 ", " mode 100600 "));
    const QStringList aside =
        QDir(QFileInfo(log).path()).entryList({"debug.log.exposed-*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(inodeSnapshot(QFileInfo(log).path() + "/" + aside.first()).first().section(' ', 1),
              after.first().section(' ', 1));
}

// Thirty files another account planted in one Shelf item are set aside in
// one pass: each is in the log, and the notch tells them once, naming the
// first and how many more, rather than thirty notices one after another.
TEST_F(OthersFilesDesktop, ThirtyPlantedFilesInOneFolderAreOneNotice)
{

    QTemporaryDir home;
    ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
    QuillonRun quillon(home, ownSettings);
    const QString item = home.path() + "/data/Quillon/Shelf/0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
    ASSERT_NO_FATAL_FAILURE(writeFile(item + "/mine.txt", "the user's stash"));
    for (int i = 1; i <= 30; ++i)
        ASSERT_NO_FATAL_FAILURE(
            writeFile(item + QStringLiteral("/planted-%1.txt").arg(i, 2, 10, QChar('0')), "their file"));
    ASSERT_NO_FATAL_FAILURE(chownTree(home.path(), user.uid, user.gid));
    for (int i = 1; i <= 30; ++i) {
        const QByteArray planted =
            QFile::encodeName(item + QStringLiteral("/planted-%1.txt").arg(i, 2, 10, QChar('0')));
        ASSERT_EQ(::chown(planted.constData(), other.uid, other.gid), 0);
        ASSERT_EQ(::chmod(planted.constData(), 0666), 0);
    }
    // Open to everyone, as an older version left it.
    for (const char* folder : {"data/Quillon", "data/Quillon/Shelf"})
        ASSERT_EQ(::chmod(QFile::encodeName(home.path() + "/" + folder).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(item).constData(), 0777), 0);

    runAs(quillon, home, user);
    ASSERT_TRUE(quillon.start());
    const QString each = " belongs to another account; Quillon moved it aside unread, as ";
    const QString told = "Notice at the notch: " + item + ": ";
    ASSERT_TRUE(waitFor([&] { return quillon.log().contains(told); })) << quillon.log().toStdString();
    SystemLogOf systemLog(quillon.process);
    ASSERT_TRUE(waitFor([&] { return systemLog.text().count(each) == 30; }))
        << systemLog.text().toStdString();
    const QString log = quillon.log();
    EXPECT_EQ(log.count("Notice at the notch: "), 1) << log.toStdString();
    EXPECT_EQ(log.count("Notice: "), 0) << log.toStdString();
    EXPECT_TRUE(log.contains(QRegularExpression(
        "Notice at the notch: " + QRegularExpression::escape(item) +
        ": planted-01\\.txt, planted-02\\.txt, planted-03\\.txt and 27 more belong to another "
        "account; Quillon moved them aside unread")))
        << log.toStdString();
    for (int i = 1; i <= 30; ++i) {
        const QString planted = item + QStringLiteral("/planted-%1.txt").arg(i, 2, 10, QChar('0'));
        EXPECT_EQ(systemLog.text().count(planted + each), 1) << planted.toStdString();
        EXPECT_FALSE(asideOf(planted).isEmpty()) << planted.toStdString();
    }
    quillon.process.terminate();
    ASSERT_TRUE(quillon.process.waitForFinished(10000));
}

} // namespace
