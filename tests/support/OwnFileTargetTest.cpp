// One rule for links, for stored files and Quillon's folders alike: a link
// the user made is followed to the user's own plain file (or folder) in a
// folder nobody else can write, read through and saved over with the link
// kept; every other link is refused with its reason, and its target stays
// as it was. Rows that need another account's entries need root (as CI
// runs); the rest run as anyone.
#include "support/OwnFileTarget.h"
#include "common/RefusalsJudgedAfresh.h"
#include "fakes/FakePlatform.h"
#include "support/AppFiles.h"
#include "support/AtomicFile.h"
#include "support/OwnFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillon;

namespace {

// An unopenable path yields the marker "(unreadable)", so a comparison against real content fails
// visibly instead of matching an empty array.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The mode is set with chmod after writing, so it does not depend on the process's umask. For
// example, the 0666 rows really get 0666.
void makeFile(const QString& path, const QByteArray& content, mode_t mode = 0600)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The target is raw bytes and is not resolved, so a relative target such as "../dotfiles/..." is
// read from the link's own folder.
void makeLink(const QByteArray& target, const QString& at)
{
    QDir().mkpath(QFileInfo(at).path());
    ASSERT_EQ(::symlink(target.constData(), QFile::encodeName(at).constData()), 0) << at.toStdString();
}

// The nobody account is given only when running as root, since only root can give entries away.
// Otherwise the result is nullopt, and the rows and blocks that need another account are skipped.
std::optional<passwd> nobody()
{
    const passwd* entry = ::getpwnam("nobody");
    return entry && ::geteuid() == 0 ? std::optional(*entry) : std::nullopt;
}

// lchown is used so that a link is given away itself, not the entry it leads to.
void giveAway(const QString& path, const passwd& account)
{
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), account.pw_uid, account.pw_gid), 0);
}

/// Hears what OwnFile tells for the scope.
struct Told {
    // The teller appends each text to lines. The destructor clears it, so nothing later calls into
    // a Told that no longer exists.
    Told() { OwnFile::setTeller([this](const QString& text) { lines << text; }); }
    ~Told() { OwnFile::setTeller(nullptr); }
    QStringList lines;
};

// These are leftover temporaries from a save, matched by the "*.tmp-*" pattern, including hidden
// entries.
QStringList temporariesIn(const QString& folder)
{
    return QDir(folder).entryList({"*.tmp-*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

TEST(OwnFileTarget, TheUsersLinksAreFollowedAndEveryOtherLinkIsRefused)
{
    fakes::FakePlatform fake;
    // A fixed clock, so the aside name below ends in the stamp "20260301-091502".
    fake.queue.setNow(QDateTime(QDate(2026, 3, 1), QTime(9, 15, 2), QTimeZone::utc()));
    Told heard;
    QStringList& told = heard.lines;
    // This is nullopt unless running as root; it then skips the rows flagged needsAnotherAccount
    // and the final block.
    const std::optional<passwd> other = nobody();

    struct Row {
        const char* name;
        bool needsAnotherAccount;
        /// Makes the entry `entry` (in Quillon's folder) and what it leads
        /// to under `home`; answers the file the user's data is in.
        std::function<QString(const QString& home, const QString& entry)> plant;
        /// Empty when followed; else what the refusal says.
        QString refusal;
    };
    const Row rows[] = {
        {"a stow link into the dotfiles", false,
         [](const QString& home, const QString& entry) {
             makeFile(home + "/dotfiles/quillon/Clipboard.json", "mine");
             // The entry sits in home/Quillon, so the relative "../dotfiles" resolves to
             // home/dotfiles.
             makeLink("../dotfiles/quillon/Clipboard.json", entry);
             return home + "/dotfiles/quillon/Clipboard.json";
         },
         {}},
        {"a chain of links through a linked folder", false,
         [](const QString& home, const QString& entry) {
             // The chain runs entry → home/hop → dotfiles/Clipboard.json (relative to home) →
             // home/dotfiles, which links to home/real. The answer is the fully resolved file, so
             // target.path() must resolve every hop.
             makeFile(home + "/real/Clipboard.json", "mine");
             makeLink(QFile::encodeName(home + "/real"), home + "/dotfiles");
             makeLink("dotfiles/Clipboard.json", home + "/hop");
             makeLink(QFile::encodeName(home + "/hop"), entry);
             return home + "/real/Clipboard.json";
         },
         {}},
        {"a link to a folder", false,
         [](const QString& home, const QString& entry) {
             QDir().mkpath(home + "/dotfiles/folder");
             makeLink(QFile::encodeName(home + "/dotfiles/folder"), entry);
             // An empty answer means there is no user file the entry should reach, so there is
             // nothing to compare afterwards.
             return QString();
         },
         "a link to a folder"},
        {"a link to a pipe", false,
         [](const QString& home, const QString& entry) {
             QDir().mkpath(home + "/dotfiles");
             ::mkfifo(QFile::encodeName(home + "/dotfiles/pipe").constData(), 0600);
             makeLink(QFile::encodeName(home + "/dotfiles/pipe"), entry);
             return QString();
         },
         "a link to something that is not a plain file"},
        {"a link to a device", false,
         [](const QString&, const QString& entry) {
             // /dev/null belongs to root, so the expected refusal depends on who runs the test: as
             // root, it is "not a plain file"; as anyone else, it is "another account's file".
             makeLink("/dev/null", entry);
             return QString();
         },
         ::geteuid() == 0 ? "a link to something that is not a plain file" : "a link to another account's file"},
        {"a link into a folder its group can write", false,
         [](const QString& home, const QString& entry) {
             // A folder that only its group can also write (0770) is refused just like the
             // world-writable one below.
             makeFile(home + "/shared/Clipboard.json", "mine");
             ::chmod(QFile::encodeName(home + "/shared").constData(), 0770);
             makeLink(QFile::encodeName(home + "/shared/Clipboard.json"), entry);
             return home + "/shared/Clipboard.json";
         },
         "a link into a folder others can write"},
        {"a link into a folder everyone can write", false,
         [](const QString& home, const QString& entry) {
             // Mode 01777 has the sticky bit set, yet it is still expected to be refused as a
             // folder others can write.
             makeFile(home + "/shared/Clipboard.json", "mine");
             ::chmod(QFile::encodeName(home + "/shared").constData(), 01777);
             makeLink(QFile::encodeName(home + "/shared/Clipboard.json"), entry);
             return home + "/shared/Clipboard.json";
         },
         "a link into a folder others can write"},
        {"a link to nothing", false,
         [](const QString& home, const QString& entry) {
             // The link is dangling: gone.json is never made.
             makeLink(QFile::encodeName(home + "/dotfiles/gone.json"), entry);
             return QString();
         },
         "a link to nothing"},
        {"a circle of links", false,
         [](const QString& home, const QString& entry) {
             // a and b point at each other, and the entry points at a, so following the entry
             // never ends at a file.
             makeLink(QFile::encodeName(home + "/b"), home + "/a");
             makeLink(QFile::encodeName(home + "/a"), home + "/b");
             makeLink(QFile::encodeName(home + "/a"), entry);
             return QString();
         },
         "a link that leads round in a circle"},
        {"the user's link to another account's file", true,
         [&](const QString& home, const QString& entry) {
             // This file belongs to the other account and has mode 0666. The expected refusal is
             // about its owner even though its modes would allow a write.
             makeFile(home + "/dotfiles/Clipboard.json", "theirs", 0666);
             giveAway(home + "/dotfiles/Clipboard.json", *other);
             makeLink(QFile::encodeName(home + "/dotfiles/Clipboard.json"), entry);
             return home + "/dotfiles/Clipboard.json";
         },
         "a link to another account's file"},
        {"the user's link through another account's link", true,
         [&](const QString& home, const QString& entry) {
             // The file is the user's, but the middle link home/theirs is given to the other
             // account, so the chain passes through their link.
             makeFile(home + "/dotfiles/Clipboard.json", "mine");
             makeLink(QFile::encodeName(home + "/dotfiles/Clipboard.json"), home + "/theirs");
             giveAway(home + "/theirs", *other);
             makeLink(QFile::encodeName(home + "/theirs"), entry);
             return home + "/dotfiles/Clipboard.json";
         },
         "a link through another account's link"},
        {"the user's link into another account's folder", true,
         [&](const QString& home, const QString& entry) {
             // The folder has mode 0755 and belongs to the other account. It is expected to be
             // refused as "a folder others can write", because its owner is not the user.
             makeFile(home + "/theirs/Clipboard.json", "mine");
             ::chmod(QFile::encodeName(home + "/theirs").constData(), 0755);
             giveAway(home + "/theirs", *other);
             makeLink(QFile::encodeName(home + "/theirs/Clipboard.json"), entry);
             return home + "/theirs/Clipboard.json";
         },
         "a link into a folder others can write"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows that need another account are skipped when not running as root.
        if (row.needsAnotherAccount && !other)
            continue;
        // A fresh home per row, with Quillon's folder inside it where the entry lives.
        QTemporaryDir home;
        const QString entry = home.path() + "/Quillon/Clipboard.json";
        QDir().mkpath(home.path() + "/Quillon");
        const QString data = row.plant(home.path(), entry);
        // An ASSERT inside plant or its helpers returns only from that function, so the test is
        // stopped here instead.
        if (HasFatalFailure())
            return;
        // The user's file is captured before anything acts, to show that a refusal leaves it as it
        // was.
        const QByteArray before = data.isEmpty() ? QByteArray() : contentOf(data);

        // The target is judged before the read and the write, since the write may replace the
        // link.
        const OwnFileTarget target(entry, OwnFileTarget::Kind::file);
        const AtomicFile::Read read = AtomicFile::read(entry);
        QString error;
        // The save has to succeed in every row: through the link when it is followed, and over the
        // link when it is refused.
        ASSERT_TRUE(AtomicFile::write(entry, "saved", &error)) << error.toStdString();
        if (row.refusal.isEmpty()) {
            EXPECT_EQ(target.verdict(), OwnFileTarget::Verdict::own);
            EXPECT_EQ(target.path(), data);
            EXPECT_EQ(read.outcome, AtomicFile::Read::Outcome::read);
            EXPECT_EQ(read.data, "mine");
            // Saved over the file the link leads to; the link stays.
            EXPECT_TRUE(QFileInfo(entry).isSymLink());
            EXPECT_EQ(contentOf(data), "saved");
            struct stat info {};
            ASSERT_EQ(::stat(QFile::encodeName(data).constData(), &info), 0);
            // The file the link leads to keeps mode 0600 after the save, and the save leaves no
            // temporary beside it.
            EXPECT_EQ(info.st_mode & 07777, 0600u);
            EXPECT_EQ(temporariesIn(QFileInfo(data).path()), QStringList());
        } else {
            EXPECT_EQ(target.verdict(), OwnFileTarget::Verdict::refused);
            EXPECT_EQ(target.reason(), row.refusal);
            EXPECT_EQ(read.outcome, AtomicFile::Read::Outcome::unreadable);
            // The read reason is "it is " followed by the refusal, for example "it is a link to
            // nothing".
            EXPECT_EQ(read.reason, "it is " + row.refusal);
            // The save replaces the link, never writing through it.
            EXPECT_FALSE(QFileInfo(entry).isSymLink());
            EXPECT_EQ(contentOf(entry), "saved");
            if (!data.isEmpty()) {
                // Where the link led to a file, that file keeps its earlier content.
                EXPECT_EQ(contentOf(data), before);
            }
        }
        // No row tells anything. Refusals here come back only through the verdict and the read,
        // not through the teller.
        EXPECT_TRUE(told.isEmpty()) << told.join("\n").toStdString();
    }

    // Another account's link in the entry's place is theirs: it goes aside
    // unread and is told, as their file would, and the save makes the user's.
    if (other) {
        QTemporaryDir home;
        const QString entry = home.path() + "/Quillon/Clipboard.json";
        makeFile(home.path() + "/dotfiles/Clipboard.json", "mine");
        makeLink(QFile::encodeName(home.path() + "/dotfiles/Clipboard.json"), entry);
        // Only the link at the entry is given away; the file it leads to stays the user's.
        giveAway(entry, *other);
        // A link owned by another account gets the verdict others, not refused.
        EXPECT_EQ(OwnFileTarget(entry, OwnFileTarget::Kind::file).verdict(), OwnFileTarget::Verdict::others);
        // The read finds the entry missing, because the link has been moved aside unread.
        EXPECT_EQ(AtomicFile::read(entry).outcome, AtomicFile::Read::Outcome::missing);
        // The aside name is the entry, then ".foreign-", then the clock's stamp, and it is still a
        // link.
        EXPECT_TRUE(QFileInfo(entry + ".foreign-20260301-091502").isSymLink());
        // It is told exactly once, and the user's file behind the link is untouched.
        EXPECT_EQ(told.size(), 1);
        EXPECT_EQ(contentOf(home.path() + "/dotfiles/Clipboard.json"), "mine");
    }
}

// Quillon's folders follow the same rule: the user's link to a folder of
// the user's is taken, one into a folder others can write is refused and
// the refusal says why.
TEST(OwnFileTarget, FoldersAreJudgedByTheSameRule)
{
    fakes::FakePlatform fake;
    const quillon::testing::RefusalsJudgedAfresh afresh;
    // cleanPath is applied so the path matches the start of the refusal notice textually.
    const QString data = QDir::cleanPath(fake.pathsImpl.dataDir());
    QTemporaryDir dotfiles;
    QDir().mkpath(dotfiles.path() + "/share/Quillon");
    QDir().mkpath(QFileInfo(data).path());
    // The data folder is made a link to a folder of the user's under the temporary folder.
    ASSERT_EQ(::symlink(QFile::encodeName(dotfiles.path() + "/share/Quillon").constData(),
                        QFile::encodeName(data).constData()),
              0);
    EXPECT_EQ(OwnFileTarget(data, OwnFileTarget::Kind::folder).verdict(), OwnFileTarget::Verdict::own);
    // The same link, judged as a file, is refused as "a link to a folder".
    EXPECT_EQ(OwnFileTarget(data, OwnFileTarget::Kind::file).reason(), "a link to a folder");
    EXPECT_TRUE(AppFiles::refuseOthersFolders().isEmpty());
    // The write lands in the dotfiles folder through the link.
    ASSERT_TRUE(AtomicFile::write(data + "/Snippets.json", "[]"));
    EXPECT_EQ(contentOf(dotfiles.path() + "/share/Quillon/Snippets.json"), "[]");

    // Mode 0777 on share, the folder that holds the link's target, is what turns the link into a
    // refusal.
    ASSERT_EQ(::chmod(QFile::encodeName(dotfiles.path() + "/share").constData(), 0777), 0);
    const QList<AppFiles::Refusal> refused = AppFiles::refuseOthersFolders();
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused.first().notice.startsWith(
        data + " is a link into a folder others can write, so Quillon leaves it alone"))
        << refused.first().notice.toStdString();
    // Once the folder is refused, a write under it fails, and the file keeps "[]".
    EXPECT_FALSE(AtomicFile::write(data + "/Snippets.json", "changed"));
    EXPECT_EQ(contentOf(dotfiles.path() + "/share/Quillon/Snippets.json"), "[]");
}

// An aside name always fits a file name's 255 bytes: a long name is
// shortened in its middle, its start and ending kept, and never cut inside
// a character.
TEST(OwnFileTarget, AsideNamesFitAFileNameWithTheirEndingKept)
{
    fakes::FakePlatform fake;
    // A fixed clock, so every aside name ends in the stamp "20260301-091502".
    fake.queue.setNow(QDateTime(QDate(2026, 3, 1), QTime(9, 15, 2), QTimeZone::utc()));
    QTemporaryDir dir;
    // asideName takes this descriptor, so it can see which names already exist in the folder.
    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    struct Case {
        QByteArray name;
        QByteArray expectedStart;
        QByteArray expectedEnd;
    };
    // Each é takes two bytes in UTF-8: 120 × 2 = 240, plus 4 for ".txt", gives 244.
    const QByteArray accented = QString(120, QChar(0xe9)).toUtf8() + ".txt"; // 244 bytes
    // The suffix ".foreign-20260301-091502" is 24 bytes. So "notes.txt" fits whole, while 245 + 24
    // = 269, 244 + 24 = 268 and 245 + 24 = 269 all pass NAME_MAX (255) and are shortened in the
    // middle. A name with no ending keeps its last "bbbb".
    const Case cases[] = {
        {"notes.txt", "notes.txt.foreign-", "notes.txt.foreign-20260301-091502"},
        {QByteArray(241, 'a') + ".txt", "aaaa", ".txt.foreign-20260301-091502"},
        {accented, QString(8, QChar(0xe9)).toUtf8(), ".txt.foreign-20260301-091502"},
        {QByteArray(245, 'b'), "bbbb", "bbbb.foreign-20260301-091502"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        const QByteArray aside = OwnFile::asideName(folder, c.name, ".foreign-", fake.queue.now());
        EXPECT_LE(aside.size(), NAME_MAX);
        EXPECT_TRUE(aside.startsWith(c.expectedStart)) << aside.toStdString();
        EXPECT_TRUE(aside.endsWith(c.expectedEnd)) << aside.toStdString();
        EXPECT_TRUE(OwnFile::isSetAsideName(aside));
        // A UTF-8 round trip through QString changes a name cut inside a two-byte é, so an equal
        // result means no character was split.
        EXPECT_EQ(QString::fromUtf8(aside).toUtf8(), aside) << "cut inside a character";
        // It can be made, and a second one beside it too.
        const int made = ::openat(folder, aside.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(made, 0) << std::strerror(errno);
        ::close(made);
        const QByteArray second = OwnFile::asideName(folder, c.name, ".foreign-", fake.queue.now());
        EXPECT_LE(second.size(), NAME_MAX);
        EXPECT_TRUE(second.endsWith("-2")) << second.toStdString();
    }
    // A 245-byte file that cannot be read is moved aside whole, as is
    // another account's under such a name.
    const QString longName = dir.path() + "/" + QString(241, 'c') + ".txt";
    makeFile(longName, "kept");
    // moveAside answers the new path, and the content moves with it unchanged.
    const QString moved = AtomicFile::moveAside(longName, fake.queue.now());
    ASSERT_FALSE(moved.isEmpty());
    EXPECT_EQ(contentOf(moved), "kept");
    // This runs only as root, since the file must belong to another account.
    if (const std::optional<passwd> other = nobody()) {
        Told heard;
        const QStringList& told = heard.lines;
        makeFile(longName, "theirs");
        giveAway(longName, *other);
        // keepOut on another account's file answers true, clears the path, and tells exactly one
        // notice saying it was moved aside unread.
        EXPECT_TRUE(OwnFile::keepOut(longName));
        EXPECT_FALSE(QFileInfo::exists(longName));
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.first().contains("moved it aside unread")) << told.first().toStdString();
    }
    ::close(folder);
}

} // namespace
