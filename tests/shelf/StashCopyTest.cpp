/*
 * Tests for StashCopy, which copies a file or folder under a new name into a folder given as an
 * open descriptor; copy returns no value on success and a reason in words on failure. Helpers
 * built on POSIX calls write and read at offsets and set nanosecond times on a path itself. The
 * fixture keeps a temporary directory and opens its "into" folder once. The tests cover holes,
 * times, extended attributes, links, failures injected through the copy-range function, the stop
 * flag, a source unlinked while copied, and names that are not UTF-8 passing through URLs,
 * uri-lists and a zip.
 */
#include "shelf/StashCopy.h"

#include "platform/UriList.h"
#include "shelf/ShelfStore.h"
#include "shelf/ZipArchive.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <zip.h>

namespace quillon {
namespace {

// lstat looks at a link itself rather than its target; on failure the test is marked failed and
// the zeroed struct is returned.
struct stat statOf(const QByteArray& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.constData(), &info), 0) << path.constData();
    return info;
}

// There is no O_TRUNC, so existing bytes outside the write stay; writing past the end leaves a
// hole before the data.
void writeAt(const QByteArray& path, off_t at, const QByteArray& data)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, data.constData(), size_t(data.size()), at), data.size());
    ::close(fd);
}

// Returns "<missing>" if the file cannot be opened. It returns only the bytes pread delivered, so
// a short file gives fewer bytes, and an error gives none.
QByteArray readAt(const QByteArray& path, off_t at, qsizetype length)
{
    QByteArray data(length, '\0');
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<missing>";
    data.truncate(qsizetype(std::max<ssize_t>(0, ::pread(fd, data.data(), size_t(length), at))));
    ::close(fd);
    return data;
}

// Sets the access and modification times alike; AT_SYMLINK_NOFOLLOW sets a link's own times.
void setTimes(const QByteArray& path, time_t seconds, long nanoseconds)
{
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

class StashCopyTest : public ::testing::Test {
protected:
    QByteArray path(const QByteArray& relative) const
    {
        return QFile::encodeName(dir.path()) + '/' + relative;
    }
    /// A folder to copy into, held open.
    int target()
    {
        // The descriptor is opened on the first call and reused afterwards; the destructor closes
        // it.
        QDir().mkpath(dir.path() + "/into");
        if (m_into < 0)
            m_into = ::open(path("into").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return m_into;
    }
    ~StashCopyTest() override
    {
        if (m_into >= 0)
            ::close(m_into);
    }

    QTemporaryDir dir;
    int m_into = -1;
};

TEST_F(StashCopyTest, CopiesKeepHolesModificationTimesAndExtendedAttributes)
{
    // 64 MiB with two islands of data, the last part a hole.
    constexpr off_t length = 64 << 20;
    const QByteArray sparse = path("sparse.img");
    writeAt(sparse, 8 << 20, QByteArray(4096, 'a'));
    writeAt(sparse, 40 << 20, QByteArray(8192, 'b'));
    ASSERT_EQ(::truncate(sparse.constData(), length), 0);
    // Some filesystems refuse user attributes, so the attribute check below runs only when setting
    // one worked.
    const bool attributes = ::setxattr(sparse.constData(), "user.quillon.tag", "kept", 4, 0) == 0;
    setTimes(sparse, 1'000'000'000, 123'456'789);

    QDir().mkpath(dir.path() + "/tree/inner");
    writeAt(path("tree/inner/note.txt"), 0, "note");
    ASSERT_EQ(::symlink("inner/note.txt", path("tree/link").constData()), 0);
    setTimes(path("tree/inner/note.txt"), 900'000'000, 5);
    setTimes(path("tree/inner"), 800'000'000, 7);
    // Times are set deepest first, since writing inside a folder would change the folder's time.
    setTimes(path("tree"), 700'000'000, 9);

    for (const bool reflinks : {true, false}) {
        SCOPED_TRACE(reflinks ? "reflink first" : "data only");
        // Each pass uses its own suffix, so the copies of both passes sit side by side in "into".
        const QByteArray suffix = reflinks ? "-r" : "-d";
        StashCopy copy;
        copy.reflinks = reflinks;
        ASSERT_EQ(copy.copy(sparse, target(), "sparse" + suffix), std::nullopt);
        ASSERT_EQ(copy.copy(path("tree"), target(), "tree" + suffix), std::nullopt);

        const QByteArray copied = path("into/sparse" + suffix);
        const struct stat in = statOf(sparse), out = statOf(copied);
        EXPECT_EQ(out.st_size, length);
        // st_blocks counts 512-byte blocks, so 8 allows 4 KiB more than the source; a copy that
        // filled the holes would need far more.
        EXPECT_LE(out.st_blocks, in.st_blocks + 8) << "the holes stay holes";
        EXPECT_EQ(readAt(copied, 8 << 20, 4096), QByteArray(4096, 'a'));
        EXPECT_EQ(readAt(copied, 40 << 20, 8192), QByteArray(8192, 'b'));
        // A read at 20 MiB, between the islands, must come back as zeros.
        EXPECT_EQ(readAt(copied, 20 << 20, 16), QByteArray(16, '\0'));
        EXPECT_EQ(out.st_mtim.tv_sec, 1'000'000'000);
        EXPECT_EQ(out.st_mtim.tv_nsec, 123'456'789);
        if (attributes) {
            char value[8] = {};
            EXPECT_EQ(::getxattr(copied.constData(), "user.quillon.tag", value, sizeof value), 4);
            EXPECT_STREQ(value, "kept");
        }

        const QByteArray tree = path("into/tree" + suffix);
        EXPECT_EQ(readAt(tree + "/inner/note.txt", 0, 16), "note");
        EXPECT_TRUE(S_ISLNK(statOf(tree + "/link").st_mode)) << "a link stays a link";
        EXPECT_EQ(statOf(tree + "/inner/note.txt").st_mtim.tv_sec, 900'000'000);
        // The inner folder's time must survive the copying of note.txt into it.
        EXPECT_EQ(statOf(tree + "/inner").st_mtim.tv_sec, 800'000'000)
            << "a folder's time outlives its filling";
        EXPECT_EQ(statOf(tree).st_mtim.tv_nsec, 9);
    }
    EXPECT_EQ(statOf(sparse).st_mtim.tv_nsec, 123'456'789) << "the source is left as it was";
}

TEST_F(StashCopyTest, AFailingCopyTellsWhyInWords)
{
    writeAt(path("big.bin"), 0, QByteArray(3 << 20, 'x'));
    const QByteArray big = path("big.bin");
    struct Case {
        const char* what;
        QByteArray source;
        StashCopy::CopyRange copyRange;
        QString reason;
    };
    // Writes 1 MiB, then finds the disk full.
    const auto fullAfterOneMiB = [](int in, off_t* inOffset, int out, off_t* outOffset,
                                    size_t length) -> ssize_t {
        if (*outOffset >= (1 << 20)) {
            errno = ENOSPC;
            return -1;
        }
        return ::copy_file_range(in, inOffset, out, outOffset, std::min<size_t>(length, 1 << 20), 0);
    };
    // The file is cut short by its writer while it is copied.
    const auto truncatedMidCopy = [&](int in, off_t* inOffset, int out, off_t* outOffset,
                                      size_t length) -> ssize_t {
        // After the first chunk the source is cut to 1 MiB, so the copy meets its end before the
        // size it started with.
        if (*inOffset > 0) {
            EXPECT_EQ(::truncate(path("shrinking.bin").constData(), 1 << 20), 0);
        }
        return ::copy_file_range(in, inOffset, out, outOffset, std::min<size_t>(length, 1 << 20), 0);
    };
    writeAt(path("shrinking.bin"), 0, QByteArray(3 << 20, 'y'));
    QDir().mkpath(dir.path() + "/pipes");
    ASSERT_EQ(::mkfifo(path("pipes/fifo").constData(), 0600), 0);
    QDir().mkpath(dir.path() + "/Photos/2024");
    writeAt(path("Photos/2024/a.jpg"), 0, "jpeg");
    ASSERT_EQ(::mkfifo(path("Photos/2024/pipe").constData(), 0600), 0);
    ASSERT_EQ(::symlink(path("gone.txt").constData(), path("notes.txt").constData()), 0);
    // An empty copyRange leaves the default copy in place. For folders, the reason names the
    // offending entry by its path inside the copied folder.
    const Case cases[] = {
        {"a full disk", big, fullAfterOneMiB, "the disk is full"},
        {"a file gone before its copy began", path("gone.bin"), {}, "it is gone"},
        {"a file cut short while copied", path("shrinking.bin"), truncatedMidCopy,
         "it changed while it was copied"},
        {"a pipe", path("pipes/fifo"), {}, "it is not a file or a folder"},
        {"a folder holding a pipe", path("pipes"), {}, "“fifo” inside it is not a file or a folder"},
        {"a pipe two folders down", path("Photos"), {}, "“2024/pipe” inside it is not a file or a folder"},
        {"a link that points nowhere", path("notes.txt"), {}, "the link points nowhere"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StashCopy copy(c.copyRange);
        // The target names run 1, 2, 3 and so on, so no case collides with another.
        EXPECT_EQ(copy.copy(c.source, target(), QByteArray::number(++n)), c.reason);
    }
    // Quillon quitting stops a copy under way.
    std::atomic<bool> quitting{true};
    StashCopy stopped;
    stopped.stop = &quitting;
    EXPECT_EQ(stopped.copy(big, target(), "stopped"), QString("stopped"));
    EXPECT_EQ(statOf(big).st_size, 3 << 20);
}

TEST_F(StashCopyTest, AFileDeletedWhileCopiedIsCopiedWholeFromWhatWasOpened)
{
    writeAt(path("leaving.bin"), 0, QByteArray(3 << 20, 'z'));
    // Every chunk unlinks the name again. Only the first unlink removes it, and the copy keeps
    // reading through the descriptor it opened.
    StashCopy copy([&](int in, off_t* inOffset, int out, off_t* outOffset, size_t length) -> ssize_t {
        ::unlink(path("leaving.bin").constData());
        return ::copy_file_range(in, inOffset, out, outOffset, std::min<size_t>(length, 1 << 20), 0);
    });
    ASSERT_EQ(copy.copy(path("leaving.bin"), target(), "leaving.bin"), std::nullopt);
    // Asking for 4 MiB returns exactly the 3 MiB that were written.
    EXPECT_EQ(readAt(path("into/leaving.bin"), 0, 4 << 20), QByteArray(3 << 20, 'z'));
}

TEST_F(StashCopyTest, NamesThatAreNotUtf8KeepTheirBytesThroughAUrlAndAZip)
{
    // Two names a decoding would make one ("a\uFFFD.txt").
    const QList<QByteArray> names = {"a\xff.txt", "a\xfe.txt", QByteArray("\xc3\xa9t\xc3\xa9.txt")};
    QList<QByteArray> paths;
    for (const QByteArray& name : names) {
        writeAt(path(name), 0, name);
        paths.push_back(path(name));
    }
    for (const QByteArray& p : paths) {
        const QUrl url = platform::fileUrl(p);
        EXPECT_EQ(platform::localPath(url), p);
        // A uri-list line ends in CRLF, as in a drag.
        const QList<QUrl> parsed = platform::localFilesOfUriList(url.toEncoded() + "\r\n");
        ASSERT_EQ(parsed.size(), 1);
        EXPECT_EQ(platform::localPath(parsed.first()), p) << "through a drag's uri-list";
    }
    EXPECT_EQ(platform::fileUrl(paths[2]), QUrl::fromLocalFile(QFile::decodeName(paths[2])))
        << "a UTF-8 name makes the URL it always did";

    const QString archive = dir.path() + "/names.zip";
    QString error;
    ASSERT_TRUE(ZipArchive::create(archive, paths, error)) << error.toStdString();
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, nullptr);
    ASSERT_TRUE(zip);
    QList<QByteArray> stored;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
        stored.push_back(zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_RAW));
    zip_close(zip);
    EXPECT_EQ(stored, names);
}

} // namespace
} // namespace quillon
