/*
 * Copies a regular file, a folder tree or a symlink into a folder descriptor under a given name,
 * returning nothing on success or a readable reason. `copy` refuses a top-level link to nothing
 * and hands off to `copyAt`, which recreates links, sends folders to `copyFolder` (which recurses
 * through `copyAt`) and files to `copyFile`. `copyFile` tries a reflink, else `copyData` copies
 * only the data extents with the copy-range function, falling back to `copyByReading`. Progress is
 * counted in units (65536 per entry plus each file's bytes), the same as `measure` totals ahead of
 * time, and the stop flag is checked per entry and per chunk. A failure deep inside a folder
 * records its relative path in `m_failedAt`, which `insideReason` works into the message.
 */
#include "shelf/StashCopy.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quillon {

namespace {

/// Progress is told about every 64 MiB of data or 1024 entries at most.
constexpr std::int64_t reportEvery = 64LL << 20;
// 65536 units per entry, so 1024 entries with no data add up to one 64 MiB report.
constexpr std::int64_t unitsPerEntry = 1 << 16;

/// Closes a descriptor when it goes.
class Fd {
public:
    // Owns the descriptor; a negative value means nothing to close.
    explicit Fd(int fd)
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    /// Hands the descriptor over, for a close whose error counts.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

std::optional<QString> failure(int error)
{
    return StashCopy::reason(error);
}

/// The extended attributes the file system lets us set; one it refuses
/// (a security label of another policy) is left behind rather than failing
/// the copy.
void copyAttributes(int in, int out)
{
    // A first call with no buffer gets the size of the name list; zero means no attributes,
    // negative an error.
    ssize_t length = ::flistxattr(in, nullptr, 0);
    if (length <= 0)
        return;
    std::vector<char> names(size_t(length) + 1);
    length = ::flistxattr(in, names.data(), names.size());
    if (length <= 0)
        return;
    std::vector<char> value;
    // The names are packed one after another, each ending in NUL. Example: "user.a\0user.b\0"
    // (length 14) reads at 0, then at 7.
    for (ssize_t at = 0; at < length; at += ssize_t(std::strlen(names.data() + at)) + 1) {
        const char* name = names.data() + at;
        const ssize_t size = ::fgetxattr(in, name, nullptr, 0);
        if (size < 0)
            continue;
        // One byte spare; `got` is what the second read returned, which may differ if the
        // attribute changed in between. A refused set is ignored.
        value.resize(size_t(size) + 1);
        const ssize_t got = ::fgetxattr(in, name, value.data(), value.size());
        if (got >= 0)
            ::fsetxattr(out, name, value.data(), size_t(got), 0);
    }
}

void copyTimes(int out, const struct stat& info)
{
    // Access and modification times; a failure here is ignored.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(out, times);
}

ssize_t realCopyRange(int in, off_t* inOffset, int out, off_t* outOffset, size_t length)
{
    return ::copy_file_range(in, inOffset, out, outOffset, length, 0);
}

} // namespace

// Reflinks are used only with the real copy-range call, so an injected function receives all of
// the data.
StashCopy::StashCopy(CopyRange copyRange)
    : reflinks(!copyRange)
    , m_copyRange(copyRange ? std::move(copyRange) : CopyRange(realCopyRange))
{
}

QString StashCopy::reason(int error)
{
    // The own phrases begin with "it", which `insideReason` rewrites; other errors use the
    // system's text in lower case.
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("the disk is full");
    case ENOENT:
        return QStringLiteral("it is gone");
    case EACCES:
    case EPERM:
        return QStringLiteral("it cannot be read");
    case EIO:
        return QStringLiteral("the disk could not be read or written");
    case ENAMETOOLONG:
        return QStringLiteral("its name is too long");
    default:
        return QString::fromLocal8Bit(std::strerror(error)).toLower();
    }
}

std::int64_t StashCopy::measure(const QByteArray& source)
{
    // Nothing is followed through a link, and errors through `ec` just end the count. Example: a
    // folder holding files of 100 and 200 bytes gives 3 × 65536 + 300 = 196908.
    const fs::path root(source.toStdString());
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(root, ec);
    std::int64_t units = unitsPerEntry;
    if (fs::is_regular_file(status))
        return units + std::int64_t(fs::file_size(root, ec));
    if (!fs::is_directory(status))
        return units;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        units += unitsPerEntry;
        // A link inside the folder counts as an entry only, with no bytes.
        if (it->is_regular_file(ec) && !it->is_symlink(ec))
            units += std::int64_t(it->file_size(ec));
    }
    return units;
}

bool StashCopy::stopped() const
{
    return stop && stop->load(std::memory_order_relaxed);
}

void StashCopy::advance(std::int64_t units)
{
    // Reports once at least 64 MiB of units have gathered since the last report. Example: no
    // report at 60 MiB, one at 70 MiB, the next at 134 MiB or later.
    m_done += units;
    if (m_done - m_reported < reportEvery)
        return;
    m_reported = m_done;
    if (onProgress)
        onProgress(m_done);
}

std::optional<QString> StashCopy::copy(const QByteArray& source, int into, const QByteArray& name)
{
    // Stashed, a link to nothing would be an item that opens nothing. Inside
    // a folder it is kept as it is, with the rest of the folder.
    struct stat link {};
    struct stat target {};
    // Only a top-level link whose target is missing (ENOENT) is refused here; a link to an
    // unreadable target goes on.
    if (::lstat(source.constData(), &link) == 0 && S_ISLNK(link.st_mode) &&
        ::stat(source.constData(), &target) != 0 && errno == ENOENT)
        return QStringLiteral("the link points nowhere");
    // Cleared first, as `copyFolder` builds it up while the recursion unwinds.
    m_failedAt.clear();
    const std::optional<QString> error = copyAt(AT_FDCWD, source, into, name);
    if (!error || m_failedAt.isEmpty())
        return error;
    return insideReason(m_failedAt, *error);
}

QString StashCopy::insideReason(const QByteArray& entry, const QString& reason)
{
    // Said of the folder, these need no entry's name.
    if (reason == QLatin1String("stopped") || reason == StashCopy::reason(ENOSPC))
        return reason;
    // Example: "sub/pipe" with "it is not a file or a folder" gives "“sub/pipe” inside it is not a
    // file or a folder"; "the disk could not be read or written" gives "the disk could not be read
    // or written (“sub/pipe” inside it)".
    const QString inside = QStringLiteral("“%1” inside it").arg(QString::fromUtf8(entry));
    // "it is not a file or a folder", of the entry, becomes "“pipe” inside it is not …".
    if (reason.startsWith(QLatin1String("it ")))
        return inside + reason.mid(2);
    return QStringLiteral("%1 (%2)").arg(reason, inside);
}

std::optional<QString> StashCopy::copyAt(int fromFolder, const QByteArray& from, int into,
                                         const QByteArray& name)
{
    if (stopped())
        return QStringLiteral("stopped");
    struct stat info {};
    if (::fstatat(fromFolder, from.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return failure(errno);
    // Counted before its kind is known, like every entry in `measure`.
    advance(unitsPerEntry);
    if (S_ISLNK(info.st_mode)) {
        // A reported size of 0 falls back to PATH_MAX; the buffer is then cut to what was read.
        QByteArray target(info.st_size > 0 ? qsizetype(info.st_size) + 1 : PATH_MAX, '\0');
        const ssize_t length =
            ::readlinkat(fromFolder, from.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            return failure(errno);
        target.truncate(length);
        if (::symlinkat(target.constData(), into, name.constData()) != 0)
            return failure(errno);
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        ::utimensat(into, name.constData(), times, AT_SYMLINK_NOFOLLOW);
        return std::nullopt;
    }
    // Devices, sockets and pipes are refused by name.
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        return QStringLiteral("it is not a file or a folder");
    // O_NOFOLLOW: a file swapped for a link since the look above is refused,
    // not followed somewhere else.
    const int flags =
        O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (S_ISDIR(info.st_mode) ? O_DIRECTORY : 0);
    // O_NONBLOCK keeps the open from waiting if a pipe was swapped in.
    Fd in(::openat(fromFolder, from.constData(), flags));
    if (in.get() < 0)
        return failure(errno);
    // The kind and size are taken again from the opened descriptor, so the decision and
    // `copyFile`'s size check use what was actually opened.
    if (::fstat(in.get(), &info) != 0)
        return failure(errno);
    if (S_ISDIR(info.st_mode))
        return copyFolder(in.get(), info, into, name);
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("it is not a file or a folder");
    return copyFile(in.get(), info, into, name);
}

std::optional<QString> StashCopy::copyFile(int in, const struct stat& info, int into, const QByteArray& name)
{
    // O_EXCL fails on an existing name instead of overwriting it; only the owner's permission bits
    // are kept.
    const int out = ::openat(into, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                             info.st_mode & 0700);
    if (out < 0)
        return failure(errno);
    Fd closing(out);
    // A reflink that works counts the whole size at once; one that fails falls back to copying the
    // data.
    if (!(reflinks && ::ioctl(out, FICLONE, in) == 0)) {
        if (auto error = copyData(in, out, info.st_size))
            return error;
    } else {
        advance(info.st_size);
    }
    copyAttributes(in, out);
    copyTimes(out, info);
    // A file that shrank while it was copied was being written: its copy
    // would be part of it.
    struct stat after {};
    // Any change in size counts, larger as well as smaller.
    if (::fstat(in, &after) == 0 && after.st_size != info.st_size)
        return QStringLiteral("it changed while it was copied");
    // Released so the close happens once and its error is reported.
    if (::close(closing.release()) != 0)
        return failure(errno);
    return std::nullopt;
}

std::optional<QString> StashCopy::copyData(int in, int out, off_t size)
{
    // Walks the data extents: SEEK_DATA finds the next data at or after `at`, SEEK_HOLE its end;
    // skipped holes still count as progress. Example: 10 MiB with data only in the first 1 MiB
    // copies that extent, then ENXIO ends the walk.
    off_t at = 0;
    while (at < size) {
        off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            break; // only a hole is left
        if (data < 0)
            data = at; // no hole finding here: all of it is data
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        // A hole past the end or not after the data means copying to the end.
        if (hole < 0 || hole > size)
            hole = size;
        if (hole <= data)
            hole = size;
        advance(data - at);
        off_t from = data;
        off_t to = data;
        while (from < hole) {
            if (stopped())
                return QStringLiteral("stopped");
            if (!m_rangeWorks) {
                if (auto error = copyByReading(in, out, from, hole))
                    return error;
                advance(hole - from);
                from = hole;
                break;
            }
            const ssize_t put =
                m_copyRange(in, &from, out, &to, size_t(std::min<off_t>(hole - from, 64 << 20)));
            if (put < 0 && errno == EINTR)
                continue;
            // Falls back only when nothing of this extent was copied yet; an error after that ends
            // the copy.
            if (put < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) &&
                from == data) {
                // Not between these two file systems: plain reads instead.
                m_rangeWorks = false;
                continue;
            }
            if (put < 0)
                return failure(errno);
            // Zero bytes before the hole means the source ended early.
            if (put == 0)
                return QStringLiteral("it changed while it was copied");
            advance(put);
        }
        at = hole;
    }
    // The length, so that a hole at the end stays one.
    if (::ftruncate(out, size) != 0)
        return failure(errno);
    return std::nullopt;
}

std::optional<QString> StashCopy::copyByReading(int in, int out, off_t from, off_t to)
{
    // A 64 KiB buffer; writes loop until each read is fully written.
    char buffer[1 << 16];
    while (from < to) {
        const ssize_t got = ::pread(in, buffer, size_t(std::min<off_t>(to - from, sizeof buffer)), from);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failure(errno);
        if (got == 0)
            return QStringLiteral("it changed while it was copied");
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::pwrite(out, buffer + done, size_t(got - done), from + done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return failure(errno);
            done += put;
        }
        from += got;
    }
    return std::nullopt;
}

std::optional<QString> StashCopy::copyFolder(int in, const struct stat& info, int into,
                                             const QByteArray& name)
{
    // Fails if the name exists; created owner-only, so entries can be made inside.
    if (::mkdirat(into, name.constData(), 0700) != 0)
        return failure(errno);
    Fd out(::openat(into, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (out.get() < 0)
        return failure(errno);
    // A duplicate, because `closedir` closes the descriptor it was given and `in` is still needed
    // to open the entries.
    DIR* listing = ::fdopendir(::dup(in));
    if (!listing)
        return failure(errno);
    QList<QByteArray> entries;
    // Reset so that the end of the listing can be told apart from a read error.
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray entryName(entry->d_name);
        if (entryName != "." && entryName != "..")
            entries.push_back(entryName);
    }
    const int listError = errno;
    ::closedir(listing);
    if (listError != 0)
        return failure(listError);
    for (const QByteArray& entry : std::as_const(entries)) {
        if (auto error = copyAt(in, entry, out.get(), entry)) {
            // The path of what stopped the copy, from the stashed folder down.
            m_failedAt = m_failedAt.isEmpty() ? entry : entry + '/' + m_failedAt;
            return error;
        }
    }
    copyAttributes(in, out.get());
    ::fchmod(out.get(), info.st_mode & 0700);
    // Last, as every entry made inside changed it.
    copyTimes(out.get(), info);
    return std::nullopt;
}

} // namespace quillon
