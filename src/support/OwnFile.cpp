/*
 * Tells entries owned by another account apart from the user's own by comparing the owner id with
 * the effective user id, and renames such entries aside inside their own folder without opening
 * them. openAt retries an open once after such a move, and keepOut moves an entry aside without
 * opening it. asideName builds a free name from a UTC stamp, and isSetAsideName recognizes it.
 * Notices go to the teller given to setTeller; until one is set they are queued, and a notice
 * about an entry that could not be moved is told once per path. One mutex guards this shared
 * state.
 */
#include "support/OwnFile.h"

#include "platform/Platform.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quillon::OwnFile {

namespace {

// Any thread may find another account's entry (the log is written from any).
std::mutex g_lock;
// Null until setTeller is given one; texts told before then wait in g_waiting.
std::function<void(const QString&)> g_teller;
QStringList g_waiting;
// What could not be moved aside is found again at every look: told once.
QSet<QString> g_toldStuck;

void tell(const QString& text, const QString& stuckPath = {})
{
    std::function<void(const QString&)> teller;
    {
        std::lock_guard lock(g_lock);
        // stuckPath is passed only when a rename failed; a second notice for the same path is
        // dropped.
        if (!stuckPath.isEmpty()) {
            if (g_toldStuck.contains(stuckPath))
                return;
            g_toldStuck.insert(stuckPath);
        }
        if (!g_teller) {
            g_waiting.push_back(text);
            return;
        }
        // A copy of the teller is taken under the lock and called after it is released, so a
        // teller that calls back into tell does not lock g_lock twice.
        teller = g_teller;
    }
    teller(text);
}

const QByteArray asideMark = ".foreign-";

bool isThere(int folder, const QByteArray& name)
{
    struct stat info {};
    return ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

/// Renames another account's entry aside, in its own folder; the entry is
/// neither opened nor copied, so what it holds stays as it was.
bool setAside(int folder, const QByteArray& name, const QString& path)
{
    // The free name is looked for through the same folder descriptor the rename uses, so the move
    // stays inside that folder.
    const QByteArray target = asideName(folder, name, asideMark, platform::platform().clock().now());
    if (::renameat(folder, name.constData(), folder, target.constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        tell(QStringLiteral("%1 belongs to another account and can't be moved aside (%2); Quillon leaves it "
                            "alone")
                 .arg(path, reason),
             path);
        return false;
    }
    // Syncing the folder makes the rename durable; AT_FDCWD is no descriptor to sync.
    if (folder != AT_FDCWD)
        ::fsync(folder);
    tell(QStringLiteral("%1 belongs to another account; Quillon moved it aside unread, as %2")
             .arg(path, QFileInfo(QFile::decodeName(target)).fileName()));
    return true;
}

} // namespace

bool isOthers(int fd)
{
    struct stat info {};
    // Checks the opened object itself, not whatever the name points at now.
    return ::fstat(fd, &info) == 0 && info.st_uid != ::geteuid();
}

bool isOthers(int folder, const QByteArray& name)
{
    struct stat info {};
    return ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_uid != ::geteuid();
}

int openAt(int folder, const QByteArray& name, const QString& path, int flags, mode_t mode)
{
    // Cut only once the file is known to be the user's.
    const bool truncates = (flags & O_TRUNC) != 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // O_TRUNC is held back so the open never cuts the file, and O_NOFOLLOW makes a link fail
        // instead of being followed.
        const int fd = ::openat(folder, name.constData(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_CLOEXEC, mode);
        // The owner is checked on the open descriptor before any cut, so another account's file is
        // never emptied.
        if (fd >= 0 && !isOthers(fd)) {
            if (truncates && ::ftruncate(fd, 0) != 0) {
                const int error = errno;
                ::close(fd);
                // close may change errno, so the ftruncate error is restored.
                errno = error;
                return -1;
            }
            return fd;
        }
        if (fd >= 0) {
            ::close(fd);
        } else {
            // A link, a pipe with no reader, a file it may not open: the
            // entry's own owner decides.
            const int error = errno;
            // An entry that is ours, or missing (fstatat fails), returns the open's own errno;
            // only another account's entry goes on to be moved.
            if (!isOthers(folder, name)) {
                errno = error;
                return -1;
            }
        }
        if (!setAside(folder, name, path)) {
            errno = EACCES;
            return -1;
        }
        // Without O_CREAT nothing is left to open after the move; with it, the second attempt
        // creates a fresh file under the name.
        if ((flags & O_CREAT) == 0) {
            errno = ENOENT;
            return -1;
        }
    }
    // Reached only when the second attempt also met another account's entry.
    errno = EACCES;
    return -1;
}

int open(const QString& path, int flags, mode_t mode)
{
    return openAt(AT_FDCWD, QFile::encodeName(path), path, flags, mode);
}

bool keepOut(int folder, const QByteArray& name, const QString& path)
{
    // True when the entry is ours, is missing, or was moved aside.
    return !isOthers(folder, name) || setAside(folder, name, path);
}

bool keepOut(const QString& path)
{
    return keepOut(AT_FDCWD, QFile::encodeName(path), path);
}

QByteArray asideName(int folder, const QByteArray& name, const QByteArray& mark, const QDateTime& now)
{
    const QByteArray stamp = mark + now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss")).toLatin1();
    // Room for "-99" after the stamp, and for the ellipsis of a shortening.
    const QByteArray ellipsis = "\xe2\x80\xa6";
    // The stamp is ".foreign-" (9 bytes) plus 15 bytes of date and time, 24 bytes in all, so room
    // is NAME_MAX - 27.
    const qsizetype room = NAME_MAX - stamp.size() - 3;
    QByteArray base = name;
    if (base.size() > room) {
        const qsizetype dot = name.lastIndexOf('.');
        // The kept ending is the extension with its dot when the dot is not first and the
        // extension is at most 32 bytes; otherwise it is the last 16 bytes.
        const qsizetype ending = dot > 0 && name.size() - dot <= 32 ? name.size() - dot : 16;
        // UTF-8 continuation bytes have the form 10xxxxxx.
        const auto continues = [&](qsizetype at) { return at < name.size() && (uchar(name[at]) & 0xC0) == 0x80; };
        // Cut only between whole characters.
        qsizetype tail = name.size() - ending;
        // The tail moves forward and the head moves back past continuation bytes, so the result
        // may be a few bytes shorter than room.
        while (continues(tail))
            ++tail;
        qsizetype head = room - ellipsis.size() - (name.size() - tail);
        while (head > 0 && continues(head))
            --head;
        base = name.left(head) + ellipsis + name.mid(tail);
    }
    QByteArray target = base + stamp;
    // -2, -3 and so on are appended until no entry, including a link, holds the name.
    for (int n = 2; isThere(folder, target); ++n)
        target = base + stamp + '-' + QByteArray::number(n);
    return target;
}

bool isSetAsideName(const QByteArray& name)
{
    // Matches only names ending in a stamp as asideName makes them, with or without the counter.
    static const QRegularExpression pattern(QStringLiteral("\\.foreign-\\d{8}-\\d{6}(-\\d+)?$"));
    return pattern.match(QFile::decodeName(name)).hasMatch();
}

void setTeller(std::function<void(const QString& notice)> teller)
{
    QStringList waiting;
    {
        std::lock_guard lock(g_lock);
        // A null teller clears the current one, and later notices queue again; the queue is
        // drained only into a real teller.
        g_teller = teller;
        if (teller)
            waiting = std::exchange(g_waiting, {});
    }
    // Queued notices are delivered in order, outside the lock.
    for (const QString& text : waiting)
        teller(text);
}

} // namespace quillon::OwnFile
