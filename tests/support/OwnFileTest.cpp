// Another account's entry in one of the user's folders is set aside unread,
// whatever the open asked for, and told once with its path; the user's own
// are opened as asked. Making another account's entries takes root (as CI
// runs); the desktop test runs quillon itself as an unprivileged account.
#include "support/OwnFile.h"
#include "fakes/FakePlatform.h"
#include "support/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillon;

namespace {

struct Inode {
    ino_t number = 0;
    uid_t owner = 0;
    mode_t mode = 0;
    nlink_t links = 0;
    QByteArray content;
    bool operator==(const Inode&) const = default;
};

Inode inodeOf(const QString& path)
{
    struct stat info {};
    Inode inode;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return inode;
    inode = {info.st_ino, info.st_uid, info.st_mode, info.st_nlink, {}};
    QFile file(path);
    if (S_ISREG(info.st_mode) && file.open(QIODevice::ReadOnly))
        inode.content = file.readAll();
    return inode;
}

class OwnFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "making another account's files needs root";
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_TRUE(nobody);
        other = nobody->pw_uid;
        otherGroup = nobody->pw_gid;
        fake.queue.setNow(QDateTime(QDate(2026, 3, 1), QTime(9, 15, 2), QTimeZone::utc()));
        OwnFile::setTeller([this](const QString& text) { told << text; });
    }
    void TearDown() override { OwnFile::setTeller(nullptr); }

    QString plant(const QString& name, const QByteArray& content)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        EXPECT_EQ(::chown(QFile::encodeName(path).constData(), other, otherGroup), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
        return path;
    }

    fakes::FakePlatform fake;
    QTemporaryDir dir;
    uid_t other = 0;
    gid_t otherGroup = 0;
    QStringList told;
};

TEST_F(OwnFileTest, AnotherAccountsFileIsSetAsideUnreadWhateverTheOpenAskedFor)
{
    struct Case {
        const char* name;
        int flags;
        /// Whether the open then makes the user's own file.
        bool creates;
    };
    const Case cases[] = {
        {"a read", O_RDONLY | O_NONBLOCK, false},
        {"a read and write", O_RDWR, false},
        {"an append that creates", O_WRONLY | O_APPEND | O_CREAT, true},
        {"a rewrite that truncates", O_WRONLY | O_TRUNC | O_CREAT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        const QString path = plant("debug.log", "their line\n");
        const Inode theirs = inodeOf(path);
        const int fd = OwnFile::open(path, c.flags);
        const int error = errno;
        if (c.creates) {
            ASSERT_GE(fd, 0);
            EXPECT_FALSE(OwnFile::isOthers(fd));
            ::close(fd);
            EXPECT_EQ(inodeOf(path).owner, ::geteuid());
            EXPECT_TRUE(inodeOf(path).content.isEmpty());
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(error, ENOENT);
            EXPECT_FALSE(QFileInfo::exists(path));
        }
        const QString aside = path + ".foreign-20260301-091502";
        EXPECT_EQ(inodeOf(aside), theirs) << "their file is only renamed";
        EXPECT_EQ(told, QStringList{path + " belongs to another account; Quillon moved it aside unread, as "
                                           "debug.log.foreign-20260301-091502"});
        EXPECT_TRUE(OwnFile::isSetAsideName(QFile::encodeName(QFileInfo(aside).fileName())));
        QFile::remove(aside);
        QFile::remove(path);
    }
}

// A link, a folder or a second planting under a name already set aside:
// each goes aside as itself, under a name of its own.
TEST_F(OwnFileTest, LinksFoldersAndRepeatsGoAsideAsThemselves)
{
    const QString target = plant("their-file", "theirs");
    const Inode theirs = inodeOf(target);
    const QString link = dir.filePath("Clipboard.json");
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), other, otherGroup), 0);
    EXPECT_EQ(OwnFile::open(link, O_RDONLY), -1);
    EXPECT_TRUE(QFileInfo(link + ".foreign-20260301-091502").isSymLink());
    EXPECT_EQ(inodeOf(target), theirs);

    const QString folder = dir.filePath("Onboarding");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), other, otherGroup), 0);
    EXPECT_TRUE(OwnFile::keepOut(folder));
    EXPECT_TRUE(QFileInfo(folder + ".foreign-20260301-091502").isDir());

    plant("Clipboard.json", "again");
    EXPECT_TRUE(OwnFile::keepOut(link));
    EXPECT_EQ(inodeOf(link + ".foreign-20260301-091502-2").content, "again");
    EXPECT_EQ(told.size(), 3);
}

// The stores' reads and writes go through the same check: a read of
// another account's settings or history finds nothing, and a write beside it
// does not take it out of the folder.
TEST_F(OwnFileTest, StoredFilesOfAnotherAccountAreNeitherReadNorReplaced)
{
    const QString settings = plant("app.json.profile2.json", R"({"clipboard.isEnabled": true})");
    const Inode theirs = inodeOf(settings);
    const AtomicFile::Read read = AtomicFile::read(settings);
    EXPECT_EQ(read.outcome, AtomicFile::Read::Outcome::missing);
    EXPECT_TRUE(read.data.isEmpty());
    EXPECT_EQ(inodeOf(settings + ".foreign-20260301-091502"), theirs);

    const QString history = plant("Clipboard.json", "their secret");
    const Inode theirHistory = inodeOf(history);
    QString error;
    ASSERT_TRUE(AtomicFile::write(history, "[]", &error)) << error.toStdString();
    EXPECT_EQ(inodeOf(history).owner, ::geteuid());
    EXPECT_EQ(inodeOf(history + ".foreign-20260301-091502"), theirHistory);
    EXPECT_EQ(told.size(), 2);
}

TEST_F(OwnFileTest, TheUsersOwnIsOpenedAsAskedAndNothingIsTold)
{
    const QString path = dir.filePath("Snippets.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("mine");
    file.close();
    const int fd = OwnFile::open(path, O_RDONLY);
    ASSERT_GE(fd, 0);
    char bytes[8] = {};
    EXPECT_EQ(::read(fd, bytes, sizeof bytes), 4);
    ::close(fd);
    EXPECT_TRUE(OwnFile::keepOut(path));
    EXPECT_TRUE(OwnFile::keepOut(dir.filePath("missing")));
    // A link of the user's is not followed.
    ASSERT_TRUE(QFile::link(path, dir.filePath("link")));
    EXPECT_EQ(OwnFile::open(dir.filePath("link"), O_RDONLY), -1);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_TRUE(told.isEmpty()) << told.join("\n").toStdString();
    EXPECT_FALSE(OwnFile::isSetAsideName("Snippets.json"));
}

// Found before anyone listens (a start, before the notch is up): told once
// the teller comes.
TEST_F(OwnFileTest, WhatIsFoundBeforeATellerWaitsForIt)
{
    OwnFile::setTeller(nullptr);
    const QString path = plant("quillon.json", "{}");
    EXPECT_EQ(OwnFile::open(path, O_RDONLY), -1);
    EXPECT_TRUE(told.isEmpty());
    OwnFile::setTeller([this](const QString& text) { told << text; });
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().startsWith(path + " belongs to another account")) << told.first().toStdString();
}

} // namespace
