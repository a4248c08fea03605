/*
 * Tests the file log in a real directory, using the fake platform's clock and log. It covers how
 * lines are stamped and written, and when the file rolls into its predecessor keeping about the
 * last day. It also covers what start-up tidying removes after a crash. A log found replaced by a
 * link, a pipe, a second hard link or a readable mode is set aside rather than written through.
 * The helpers write fixtures owner-only and build dated lines from the fake clock.
 * Log::isDebugEnabled is global, so it is set before each test and reset after.
 */
#include "support/FileLog.h"
#include "common/FileModes.h"
#include "fakes/FakePlatform.h"
#include "support/Log.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillon;

namespace {

class FileLogTest : public ::testing::Test {
protected:
    void SetUp() override { Log::isDebugEnabled = true; }
    void TearDown() override { Log::isDebugEnabled = false; }

    static QByteArray read(const QString& path)
    {
        QFile f(path);
        // A missing or unreadable file reads as empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    /// Writes a file as Quillon leaves its own: its owner's only (a log
    /// others could read is set aside, not written on).
    static void write(const QString& path, const QByteArray& data)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // A failed ASSERT in this void helper ends only the helper; the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
        f.close();
        // Owner read and write only, mode 0600; any wider mode would make the log set the file
        // aside.
        ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    QString stamp(double secondsAgo) const
    {
        // Dated from the fake clock, so line ages are exact.
        return FileLog::timestamp(fake.queue.now().addMSecs(-qint64(secondsAgo * 1000)));
    }
    // A file of `size` bytes made of dated lines `secondsAgo` old.
    QByteArray filler(qint64 size, double secondsAgo) const
    {
        // A full line is 24 + 1 + 200 + 1 = 226 bytes. Whole lines are added while they fit, then
        // one dated line padded with y makes up the rest of `size`.
        const QByteArray line = (stamp(secondsAgo) + " " + QString(200, 'x') + "\n").toUtf8();
        QByteArray out;
        while (out.size() + line.size() <= size)
            out += line;
        const QByteArray last = (stamp(secondsAgo) + " ").toUtf8();
        out += last + QByteArray(size - out.size() - last.size() - 1, 'y') + "\n";
        return out;
    }

    fakes::FakePlatform fake;
};

TEST_F(FileLogTest, DisabledLoggingNeverBuildsTheMessage)
{
    Log::isDebugEnabled = false;
    bool built = false;
    // The lambdas build their text only on demand; with debug off, neither is called and nothing
    // is written.
    Log::debug([&] {
        built = true;
        return QString("x");
    });
    Log::session([&] {
        built = true;
        return QString("x");
    });
    EXPECT_FALSE(built);
    EXPECT_FALSE(QFile::exists(FileLog::filePath()));
    EXPECT_TRUE(fake.log.lines.empty());
}

TEST_F(FileLogTest, MessageAndSessionLinesHaveTheirForms)
{
    Log::session([] { return QString("Quillon 1.0"); });
    Log::debug([] { return QString("hello\nworld"); });
    const QString now = FileLog::timestamp(fake.queue.now());
    // The session line is framed by three double bars on each side; a multi-line message keeps its
    // inner newline under one stamp.
    EXPECT_EQ(QString::fromUtf8(read(FileLog::filePath())),
              now + " \u2550\u2550\u2550 Quillon 1.0 \u2550\u2550\u2550\n" + now + " hello\nworld\n");
    EXPECT_TRUE(now.endsWith('Z'));
    EXPECT_EQ(now.size(), 24); // 2026-03-01T09:00:00.000Z
    ASSERT_EQ(fake.log.lines.size(), 2u);
    // Each written line also reaches the platform log, and the debug line does so under the
    // category app.
    EXPECT_EQ(fake.log.lines[1].category, "app");
}

TEST_F(FileLogTest, FirstWriteNeverRollsEvenWhenHuge)
{
    // With no earlier file there is nothing to roll, however large the write.
    FileLog::appendRaw(QString(FileLog::rollSize + 100, 'a'));
    EXPECT_EQ(QFileInfo(FileLog::filePath()).size(), FileLog::rollSize + 100);
    EXPECT_FALSE(QFile::exists(FileLog::previousPath()));
}

TEST_F(FileLogTest, RollsOnlyPastTheRollSize)
{
    // The lines are 90000 seconds old, over a day, so a roll drops them all.
    const QByteArray base = filler(FileLog::rollSize - 10, 90000);
    write(FileLog::filePath(), base);
    FileLog::appendRaw(QString(10, 'z')); // exactly 5,242,880 bytes
    EXPECT_FALSE(QFile::exists(FileLog::previousPath()));
    // One byte past the roll size.
    FileLog::appendRaw("!");
    EXPECT_TRUE(QFile::exists(FileLog::previousPath()));
    // The predecessor holds the whole file, including the byte that crossed the limit; the new
    // file holds only what the cut kept.
    EXPECT_EQ(QFileInfo(FileLog::previousPath()).size(), FileLog::rollSize + 1);
    EXPECT_LT(QFileInfo(FileLog::filePath()).size(), 1000);
    // Written whole, private, and through no name of another kind.
    EXPECT_EQ(quillon::testing::modeOf(FileLog::previousPath()), 0600);
    // Only the two logs remain, so the roll left no temporary file behind.
    EXPECT_EQ(QDir(FileLog::directory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"debug-previous.log", "debug.log"}));
}

TEST_F(FileLogTest, RollKeepsTheLastDayAndCarriesTheSessionHeaderOver)
{
    const QString header = stamp(100000) + " \u2550\u2550\u2550 Quillon 1.0 \u2550\u2550\u2550";
    QByteArray content = (header + "\n").toUtf8();
    content += filler(FileLog::rollSize - 100, 90000);
    content += "crash block line without a stamp\n";
    const QString recent = stamp(60) + " recent line";
    content += (recent + "\n").toUtf8();
    write(FileLog::filePath(), content);
    FileLog::append("newest");

    const QStringList lines = QString::fromUtf8(read(FileLog::filePath())).split('\n');
    ASSERT_GE(lines.size(), 4);
    // The dropped header comes back as the first line, marked as carried over, followed by a note
    // of how many lines went.
    EXPECT_EQ(lines[0], header + FileLog::carriedOverSuffix);
    EXPECT_TRUE(lines[1].contains(" \u2014 rolled: ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith("older line(s) dropped, keeping the last 24h \u2014"));
    // The undated line goes with the old dated lines before it.
    EXPECT_EQ(lines[2], "crash block line without a stamp");
    EXPECT_EQ(lines[3], recent);
    EXPECT_TRUE(lines[4].endsWith(" newest"));
    // The predecessor is the old content plus the appended line: the stamp, then a space, newest
    // and a newline, which are 8 bytes beyond the stamp.
    EXPECT_EQ(read(FileLog::previousPath()).size(), content.size() + FileLog::timestamp(fake.queue.now()).size() + 8);
}

TEST_F(FileLogTest, RollWithEverythingRecentDropsTheOlderHalf)
{
    // Every line is 10 s old, so no age cut applies.
    const QByteArray content = filler(FileLog::rollSize, 10);
    write(FileLog::filePath(), content);
    FileLog::appendRaw("x\n");
    // The note counts half of the newline-split pieces, the trailing empty piece included.
    const int pieces = QString::fromUtf8(content + "x\n").split('\n').size();
    const QString text = QString::fromUtf8(read(FileLog::filePath()));
    EXPECT_TRUE(text.contains(QString(" rolled: %1 older").arg(pieces / 2))) << text.left(200).toStdString();
    EXPECT_LT(QFileInfo(FileLog::filePath()).size(), FileLog::rollSize / 2 + 1000);
}

TEST_F(FileLogTest, RollAlwaysShrinksWhenOneOldLineLeadsARecentFile)
{
    // One old dated line on top gives a cut of 1; what is kept would still be
    // over the roll size, so at least half goes.
    QByteArray content = (stamp(100000) + " old\n").toUtf8() + filler(FileLog::rollSize, 10);
    write(FileLog::filePath(), content);
    FileLog::appendRaw("x\n");
    // After the roll the file is under half the roll size plus a margin.
    EXPECT_LT(QFileInfo(FileLog::filePath()).size(), FileLog::rollSize / 2 + 1000);
    const qint64 after = QFileInfo(FileLog::filePath()).size();
    FileLog::append("next");
    // The next line grows the file and does not roll it again.
    EXPECT_GT(QFileInfo(FileLog::filePath()).size(), after); // no second roll
}

TEST_F(FileLogTest, GarbledAndUndatedFileStillRolls)
{
    QByteArray content;
    // No line carries a valid stamp, yet the roll still halves the file.
    while (content.size() < FileLog::rollSize)
        content += "garbled line without any stamp at all 2026-13-45T99:99\n";
    write(FileLog::filePath(), content);
    FileLog::appendRaw("x\n");
    EXPECT_LT(QFileInfo(FileLog::filePath()).size(), FileLog::rollSize / 2 + 1000);
}

TEST_F(FileLogTest, StartClearsWhatACrashLeft)
{
    const QByteArray lines = filler(10000, 10);
    struct Case {
        const char* name;
        QByteArray content;
        QByteArray kept;
    };
    // Each case gives the file content before tidying and what tidying keeps: everything up to the
    // last newline, so a b part keeps only a and b.
    const Case cases[] = {
        {"a line cut short", "a\nb\npart", "a\nb\n"},
        {"a cut line longer than a block", lines + QByteArray(9000, 'p'), lines},
        {"no line break at all", "part", ""},
        {"whole lines", lines, lines},
        {"an empty file", "", ""},
    };
    const QDir folder(FileLog::directory());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(FileLog::filePath(), c.content);
        write(FileLog::previousPath(), "older\n");
        // What writes cut short by a crash left, this version's and an
        // earlier one's, beside what is no leftover.
        write(folder.filePath("debug-previous.log.tmp-a1B2c3"), "older lines");
        write(folder.filePath("qt_temp.Zx81Qa"), "older lines");
        write(folder.filePath("notes.txt"), "mine");
        QDir().mkpath(folder.filePath("qt_temp.folder"));

        // Tidying removes the cut-short temporaries of both kinds. It keeps the unrelated file and
        // the directory, even though the directory's name matches, and it trims the log to whole
        // lines.
        FileLog::removeLeftovers();

        EXPECT_EQ(read(FileLog::filePath()), c.kept);
        EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  (QStringList{"debug-previous.log", "debug.log", "notes.txt", "qt_temp.folder"}));
        FileLog::append("next");
        // An append after the trim starts on a line of its own.
        EXPECT_TRUE(QString::fromUtf8(read(FileLog::filePath())).endsWith(" next\n"));
    }
}

TEST_F(FileLogTest, CutIndexAndSessionLineOnSmallFixtures)
{
    const QDateTime now = fake.queue.now();
    const QString old = stamp(100000), young = stamp(10);
    const QString marker = FileLog::sessionMarker;
    // cutIndex returns the first kept index: after the two lines over 86400 s old, that is index
    // 2.
    EXPECT_EQ(FileLog::cutIndex({old + " a", old + " b", young + " c", ""}, now, 86400), 2);
    // No line is old enough, so half of the four pieces are dropped, giving 2.
    EXPECT_EQ(FileLog::cutIndex({young + " a", young + " b", young + " c", ""}, now, 86400), 2);
    // A single line gives 0, so nothing is dropped.
    EXPECT_EQ(FileLog::cutIndex({"single"}, now, 86400), 0);
    // The cut lands right after the old line; the blank and undated lines that follow are kept.
    EXPECT_EQ(FileLog::cutIndex({old + " a", "  ", "undated", young + " b"}, now, 86400), 1);

    const QStringList lines = {old + " " + marker + " S1 " + marker, old + " a", "", young + " " + marker + " S2 " + marker};
    EXPECT_EQ(FileLog::sessionLine(2, lines), std::nullopt); // the kept part opens with a header
    // With cut 1 the dropped part holds header S1, which is returned. Cut 0 drops nothing and 5 is
    // past the end, so both give none.
    EXPECT_EQ(FileLog::sessionLine(1, lines), lines[0]);
    EXPECT_EQ(FileLog::sessionLine(0, lines), std::nullopt);
    EXPECT_EQ(FileLog::sessionLine(5, lines), std::nullopt);
}

TEST_F(FileLogTest, ClearEmptiesInPlaceSoTheCrashDescriptorStillLands)
{
    FileLog::append("before");
    // The crash reporter's descriptor is opened before the clear.
    const int fd = FileLog::openForCrashWriting();
    ASSERT_GE(fd, 0);
    write(FileLog::previousPath(), "old");
    // Clearing truncates the log in place and removes only the predecessor, so the open descriptor
    // still points at the log.
    FileLog::clear();
    EXPECT_FALSE(QFile::exists(FileLog::previousPath()));
    EXPECT_EQ(QFileInfo(FileLog::filePath()).size(), 0);
    ASSERT_EQ(::write(fd, "crash\n", 6), 6);
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC); // a started process does not inherit it
    ::close(fd);
    // The content is exactly the crash line, so the descriptor writes at the file's end, not at
    // its offset from before the clear.
    EXPECT_EQ(read(FileLog::filePath()), QByteArray("crash\n"));
}

// A log file with a second name elsewhere (a hard link, which whoever made
// it reads through) is left to that name: whatever opens the log next starts
// a new file, and not a byte more reaches the other name.
TEST_F(FileLogTest, ALogWithASecondNameStartsAfresh)
{
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"an append", [] { FileLog::append("after"); }},
        {"the crash reporter's open", [] { ::close(FileLog::openForCrashWriting()); }},
        {"a start's tidying", [] { FileLog::removeLeftovers(); }},
        {"a clear", [] { FileLog::clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty directory holding one private log, linked from outside
        // it.
        QDir(FileLog::directory()).removeRecursively();
        write(FileLog::filePath(), "earlier line, cut sh");
        const QString other = FileLog::directory() + "/../other-name";
        QFile::remove(other);
        ASSERT_EQ(
            ::link(QFile::encodeName(FileLog::filePath()).constData(), QFile::encodeName(other).constData()),
            0);
        c.act();
        FileLog::append("after");
        // The outside name keeps exactly its bytes: nothing was appended and nothing trimmed.
        EXPECT_EQ(read(other), "earlier line, cut sh");
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(FileLog::filePath()).constData(), &info), 0);
        // A link count of 1 means the log is now a file of its own.
        EXPECT_EQ(info.st_nlink, 1u);
        EXPECT_TRUE(read(FileLog::filePath()).endsWith(" after\n"))
            << read(FileLog::filePath()).toStdString();
        EXPECT_FALSE(read(FileLog::filePath()).contains("earlier line"));
    }
}

// Whatever writes the log, a link (or a pipe) found in its place is moved
// aside, never written through, and the log says so.
TEST_F(FileLogTest, NeverWritesThroughALinkInItsPlace)
{
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"start", [] { FileLog::removeLeftovers(); }},
        {"a line", [] { FileLog::append("line"); }},
        {"a roll",
         [] {
             // These two appends must roll the log; the check inside this lambda fails if they do
             // not.
             FileLog::appendRaw("0123456789\n", 10);
             FileLog::appendRaw("more than the roll size\n", 10);
             EXPECT_TRUE(QFileInfo::exists(FileLog::previousPath())) << "no roll took place";
         }},
        {"a crash report",
         [] {
             const int fd = FileLog::openForCrashWriting();
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::write(fd, "crash\n", 6), 6);
             ::close(fd);
         }},
        {"a clear", [] { FileLog::clear(); }},
        {"a reveal", [] { FileLog::reveal(); }},
    };
    const QDir folder(FileLog::directory());
    // Each action meets a symbolic link at the log's path, once pointing to an existing file and
    // once pointing to nothing.
    for (const bool dangling : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (dangling ? ", dangling link" : ", link to a file"));
            QDir(FileLog::directory()).removeRecursively();
            QDir().mkpath(FileLog::directory());
            const QString target = FileLog::directory() + "/../user-file";
            QFile::remove(target);
            if (!dangling)
                write(target, "precious, no newline at the end");
            ASSERT_TRUE(QFile::link(target, FileLog::filePath()));

            c.act();
            FileLog::append("after");

            if (dangling)
                EXPECT_FALSE(QFileInfo::exists(target)) << "a dangling link's target is never made";
            else
                EXPECT_EQ(read(target), "precious, no newline at the end");
            const QFileInfo log(FileLog::filePath());
            EXPECT_TRUE(log.isFile() && !log.isSymLink());
            const QStringList aside =
                folder.entryList({"debug.log.corrupt-*"}, QDir::System | QDir::AllEntries);
            ASSERT_EQ(aside.size(), 1);
            // The link itself is moved aside; its target is not copied.
            EXPECT_TRUE(QFileInfo(folder.filePath(aside.first())).isSymLink());
            // A roll may carry the note over into the predecessor.
            EXPECT_TRUE(QString::fromUtf8(read(FileLog::filePath()) + read(FileLog::previousPath()))
                            .contains("was a link, not a plain file"));
        }
    }
    const QString fifo = FileLog::filePath();
    QDir(FileLog::directory()).removeRecursively();
    QDir().mkpath(FileLog::directory());
    // A named pipe at the log's path: opened for writing in the usual way, a pipe blocks until a
    // reader appears. Here the append returns and leaves a regular log.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    FileLog::append("not stuck on a pipe");
    EXPECT_TRUE(QString::fromUtf8(read(FileLog::filePath())).endsWith(" not stuck on a pipe\n"));
}

// A log others could read (a mode an older version left, or a second name)
// is never appended to: whoever opened it by then reads nothing more. It
// goes aside, its mode narrowed, a new private log starts, and the crash
// reporter's descriptor follows the new one.
TEST_F(FileLogTest, ALogOthersCouldReadIsSetAsideAndANewOneStarted)
{
    struct Case {
        const char* name;
        mode_t mode;
        bool secondName;
        const char* says;
    };
    // Each of these modes has a group or others bit set, and 0602 grants others write only.
    const Case cases[] = {
        {"0644", 0644, false, "could be read by others (mode 0644)"},
        {"0640", 0640, false, "could be read by others (mode 0640)"},
        {"0602", 0602, false, "could be read by others (mode 0602)"},
        {"a second name", 0600, true, "had a second name elsewhere"},
    };
    const QDir folder(FileLog::directory());
    const QByteArray path = QFile::encodeName(FileLog::filePath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(FileLog::directory()).removeRecursively();
        FileLog::append("the old session");
        const int crash = FileLog::openForCrashWriting();
        ASSERT_GE(crash, 0);
        // Registered so that the descriptor follows the new log once the old one goes aside.
        FileLog::setCrashDescriptor(crash);
        const QString other = FileLog::directory() + "/../other-name";
        QFile::remove(other);
        if (c.secondName) {
            ASSERT_EQ(::link(path.constData(), QFile::encodeName(other).constData()), 0);
        }
        ASSERT_EQ(::chmod(path.constData(), c.mode), 0);
        // The reader is opened and positioned at the end before the new append, so any byte
        // written later to the old file would be read.
        const int reader = ::open(path.constData(), O_RDONLY);
        ASSERT_GE(reader, 0);
        ASSERT_GT(::lseek(reader, 0, SEEK_END), 0);

        FileLog::append("the new session");
        ASSERT_EQ(::write(crash, "crash\n", 6), 6);

        char more[64];
        // Zero bytes, so the new session went to a new file.
        EXPECT_EQ(::read(reader, more, sizeof more), 0) << "the reader got more";
        const QString log = QString::fromUtf8(read(FileLog::filePath()));
        EXPECT_TRUE(log.contains(c.says)) << log.toStdString();
        EXPECT_TRUE(log.contains(" the new session\n")) << log.toStdString();
        // The crash descriptor registered earlier now writes into the new log.
        EXPECT_TRUE(log.endsWith("crash\n")) << log.toStdString();
        EXPECT_FALSE(log.contains("the old session"));
        EXPECT_EQ(quillon::testing::modeOf(FileLog::filePath()), 0600);
        struct stat info {};
        ASSERT_EQ(::stat(path.constData(), &info), 0);
        EXPECT_EQ(info.st_nlink, 1u);
        const QStringList aside = folder.entryList({"debug.log.exposed-*"}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(aside.size(), 1);
        // The set-aside copy is narrowed to 0600 and keeps the old session.
        EXPECT_EQ(quillon::testing::modeOf(folder.filePath(aside.first())), 0600);
        EXPECT_TRUE(read(folder.filePath(aside.first())).contains("the old session"));
        // Unregistered before the descriptor is closed, so the log holds no closed descriptor
        // number into the next case.
        FileLog::setCrashDescriptor(-1);
        ::close(crash);
        ::close(reader);
        QFile::remove(other);
    }

    // The predecessor found so at start goes aside too.
    write(FileLog::previousPath(), "an older roll\n");
    // A predecessor with mode 0644 found by start-up tidying is also moved aside.
    ASSERT_EQ(::chmod(QFile::encodeName(FileLog::previousPath()).constData(), 0644), 0);
    FileLog::removeLeftovers();
    EXPECT_FALSE(QFile::exists(FileLog::previousPath()));
    EXPECT_EQ(folder.entryList({"debug-previous.log.exposed-*"}, QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(FileLogTest, SizeDescriptionAndReveal)
{
    // There is no file yet, so there is no size.
    EXPECT_EQ(FileLog::sizeDescription(), std::nullopt);
    FileLog::reveal();
    // Revealing creates the file first, then asks the workspace to show that path.
    EXPECT_TRUE(QFile::exists(FileLog::filePath()));
    EXPECT_EQ(fake.workspaceImpl.revealed, std::vector<QString>{FileLog::filePath()});
    // An empty file also reports no size.
    EXPECT_EQ(FileLog::sizeDescription(), std::nullopt);
    FileLog::appendRaw(QString(2500, 'a'));
    // Units are decimal: 2500 bytes is 2.5 KB, shown rounded as 3 KB, and 5242880 bytes is 5.24
    // MB, shown as 5.2 MB.
    EXPECT_EQ(FileLog::sizeDescription(), QString("3 KB"));
    EXPECT_EQ(FileLog::byteCountText(999), "999 bytes");
    EXPECT_EQ(FileLog::byteCountText(5242880), "5.2 MB");
}

} // namespace
