#include "support/AtomicFile.h"

#include "support/AppFiles.h"
#include "support/OwnFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quillon::AtomicFile {

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

QString temporaryPrefix(const QString& path) { return path + QStringLiteral(".tmp-"); }

void removeLeftovers(const QString& path)
{
    if (AppFiles::isRefused(path))
        return;
    const QFileInfo target(path);
    QDir folder = target.absoluteDir();
    const QString pattern = QFileInfo(temporaryPrefix(path)).fileName() + QStringLiteral("??????");
    // Files only, as `write` makes them, and the user's: a link, a folder or
    // another account's file of such a name is not ours to remove.
    for (const QString& name :
         folder.entryList({pattern}, QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::System))
        if (!OwnFile::isOthers(AT_FDCWD, QFile::encodeName(folder.filePath(name))))
            folder.remove(name);
}

namespace {

bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

const QString othersFolder = QStringLiteral("its folder belongs to another account");

bool writeAll(int fd, const QByteArray& data)
{
    const char* next = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, next, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        next += n;
        left -= n;
    }
    return true;
}

} // namespace

bool makeFolder(const QString& folder, QString* error)
{
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (AppFiles::isRefused(clean))
        return fail(error, othersFolder);
    if (QFileInfo(clean).isDir())
        return true;
    // From the top down, so that every folder made here is made by mkdir
    // with its mode: none is open to others, not even for a moment.
    QString path;
    for (const QString& part : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(path);
        if (::mkdir(native.constData(), 0700) == 0) {
            // The umask may have taken some of the owner's bits. Through a
            // descriptor on the folder just made: never a link's target.
            const int made = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (made >= 0) {
                ::fchmod(made, 0700);
                ::close(made);
            }
            continue;
        }
        if (errno != EEXIST)
            return fail(error, QStringLiteral("%1 cannot be created (%2)").arg(path, errnoText()));
        if (!QFileInfo(path).isDir())
            return fail(error, QStringLiteral("%1 is not a folder").arg(path));
    }
    return true;
}

std::optional<QString> folderProblem(const QString& folder)
{
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString path;
    QString parent = QStringLiteral("/");
    for (const QString& part : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        const QFileInfo info(path);
        if (!info.exists()) {
            // The first missing folder is made in its parent.
            if (::access(QFile::encodeName(parent).constData(), W_OK | X_OK) != 0)
                return QStringLiteral("%1 cannot be written (%2)").arg(parent, errnoText());
            return std::nullopt;
        }
        if (!info.isDir())
            return QStringLiteral("%1 is not a folder").arg(path);
        parent = path;
    }
    if (::access(QFile::encodeName(clean).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("%1 cannot be written (%2)").arg(clean, errnoText());
    return std::nullopt;
}

bool write(const QString& path, const QByteArray& data, QString* error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (AppFiles::isRefused(path))
        return fail(error, othersFolder);
    if (!makeFolder(folder, error))
        return false;
    // The rename below would take another account's file out of the folder:
    // it goes aside instead, untouched.
    if (!OwnFile::keepOut(path))
        return fail(error, QStringLiteral("another account's file stands in its place"));
    // A named temporary file beside the target: a write cut short leaves it
    // under a name no reader takes for the file itself, and the rename below
    // replaces the old content in one step.
    QByteArray temporary = QFile::encodeName(temporaryPrefix(path)) + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(error, QStringLiteral("no temporary file can be made beside it (%1)").arg(errnoText()));
    // Always the owner's only, and always readable and writable by the
    // owner: a file found at 0000 (or a link's target's mode) must not pass
    // its mode on, or every later start would find the file unreadable again.
    if (::fchmod(fd, 0600) != 0 || !writeAll(fd, data) || ::fsync(fd) != 0) {
        const QString reason = errnoText();
        ::close(fd);
        ::unlink(temporary.constData());
        return fail(error, QStringLiteral("it cannot be written (%1)").arg(reason));
    }
    if (::close(fd) != 0 || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = errnoText();
        ::unlink(temporary.constData());
        return fail(error, QStringLiteral("it cannot be replaced (%1)").arg(reason));
    }
    syncFolder(folder);
    return true;
}

QString moveAside(const QString& path, const QDateTime& now)
{
    const QString stamp = now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const auto taken = [](const QString& name) {
        struct stat st {};
        return ::lstat(QFile::encodeName(name).constData(), &st) == 0;
    };
    if (AppFiles::isRefused(path))
        return {};
    QString target = path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 2; taken(target); ++n)
        target = path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    // The entry itself is renamed, whatever it is: a link stays a link (its
    // target untouched) and nothing is ever copied.
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0)
        return {};
    syncFolder(QFileInfo(path).absolutePath());
    return target;
}

Read read(const QString& path)
{
    Read result;
    // Nothing of another account's is taken in: as if nothing were there.
    if (AppFiles::isRefused(path))
        return result;
    // Another account's file is set aside unread, and counts as nothing.
    const int fd = OwnFile::open(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        // Under a file where a folder should be, nothing can be there either;
        // what another account's could not be moved aside is left alone.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR ||
            (error == EACCES && OwnFile::isOthers(AT_FDCWD, QFile::encodeName(path))))
            return result;
        result.outcome = Read::Outcome::unreadable;
        result.reason =
            error == ELOOP ? QStringLiteral("it is a link") : QString::fromLocal8Bit(std::strerror(error));
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result.outcome = Read::Outcome::unreadable;
        result.reason = S_ISDIR(st.st_mode) ? QStringLiteral("a folder stands in its place")
                                            : QStringLiteral("it is not a plain file");
        ::close(fd);
        return result;
    }
    QByteArray data;
    data.reserve(qsizetype(st.st_size));
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.outcome = Read::Outcome::unreadable;
            result.reason = errnoText();
            ::close(fd);
            return result;
        }
        if (n == 0)
            break;
        data.append(block, n);
    }
    ::close(fd);
    result.outcome = Read::Outcome::read;
    result.data = std::move(data);
    return result;
}

SetAside setAside(const QString& path, const QString& reason, const QDateTime& now)
{
    SetAside result;
    result.movedTo = moveAside(path, now);
    const QString name = QFileInfo(path).fileName();
    result.notice = result.movedTo.isEmpty()
                        ? QStringLiteral("%1 can't be read (%2) nor moved aside; it is left as it is, and "
                                         "nothing is saved to it until Quillon starts again")
                              .arg(name, reason)
                        : QStringLiteral("%1 can't be read (%2); moved aside as %3")
                              .arg(name, reason, QFileInfo(result.movedTo).fileName());
    return result;
}

} // namespace quillon::AtomicFile
