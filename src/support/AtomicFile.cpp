#include "support/AtomicFile.h"

#include "support/AppFiles.h"
#include "support/OwnFile.h"
#include "support/OwnFileTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <dirent.h>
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

namespace {

/// Removes the temporary files a write of `name` cut short left in
/// `folder`: plain files of the user's only, never a link or a folder.
void removeLeftoversIn(int folder, const QByteArray& name)
{
    const int listing = folder < 0 ? -1 : ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    const QByteArray prefix = name + ".tmp-";
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray found(entry->d_name);
        struct stat info {};
        if (found.size() == prefix.size() + 6 && found.startsWith(prefix) &&
            ::fstatat(folder, found.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::geteuid())
            ::unlinkat(folder, found.constData(), 0);
    }
    ::closedir(dir);
}

} // namespace

void removeLeftovers(const QString& path)
{
    if (AppFiles::isRefused(path))
        return;
    // Beside the entry, and beside what a followed link leads to, where its
    // writes make their temporary files.
    const OwnFileTarget target(path, OwnFileTarget::Kind::file);
    removeLeftoversIn(target.entryFolder(), target.entryName());
    if (target.verdict() == OwnFileTarget::Verdict::own && target.isLink())
        removeLeftoversIn(target.folder(), target.name());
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

namespace {

/// Writes `data` as `name` in `folder` through a temporary file beside it,
/// renamed over it once whole and synced.
bool writeAt(int folder, const QByteArray& name, const QByteArray& data, QString* error)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = name + ".tmp-";
        for (int i = 0; i < 6; ++i)
            temporary += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        fd = ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail(error, QStringLiteral("no temporary file can be made beside it (%1)").arg(errnoText()));
    // Always the owner's only, and always readable and writable by the
    // owner: a file found at 0000 (or a link's target's mode) must not pass
    // its mode on, or every later start would find the file unreadable again.
    if (::fchmod(fd, 0600) != 0 || !writeAll(fd, data) || ::fsync(fd) != 0) {
        const QString reason = errnoText();
        ::close(fd);
        ::unlinkat(folder, temporary.constData(), 0);
        return fail(error, QStringLiteral("it cannot be written (%1)").arg(reason));
    }
    if (::close(fd) != 0 || ::renameat(folder, temporary.constData(), folder, name.constData()) != 0) {
        const QString reason = errnoText();
        ::unlinkat(folder, temporary.constData(), 0);
        return fail(error, QStringLiteral("it cannot be replaced (%1)").arg(reason));
    }
    ::fsync(folder);
    return true;
}

} // namespace

bool write(const QString& path, const QByteArray& data, QString* error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (AppFiles::isRefused(path))
        return fail(error, othersFolder);
    if (!makeFolder(folder, error))
        return false;
    const OwnFileTarget target(path, OwnFileTarget::Kind::file);
    if (target.entryFolder() < 0) {
        errno = target.folderError();
        return fail(error, QStringLiteral("its folder cannot be opened (%1)").arg(errnoText()));
    }
    // The rename below would take another account's file out of the folder:
    // it goes aside instead, untouched.
    if (target.verdict() == OwnFileTarget::Verdict::others &&
        !OwnFile::keepOut(target.entryFolder(), target.entryName(), target.entryPath()))
        return fail(error, QStringLiteral("another account's file stands in its place"));
    // A followed link keeps its place: the file it leads to is replaced, in
    // its own folder. Any other link in the entry's place is replaced by the
    // file, never written through.
    if (target.verdict() == OwnFileTarget::Verdict::own && target.isLink())
        return writeAt(target.folder(), target.name(), data, error);
    return writeAt(target.entryFolder(), target.entryName(), data, error);
}

QString moveAside(const QString& path, const QDateTime& now, const QString& mark)
{
    if (AppFiles::isRefused(path))
        return {};
    const QFileInfo entry(path);
    const int folder = ::open(QFile::encodeName(entry.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return {};
    const QByteArray name = QFile::encodeName(entry.fileName());
    const QByteArray target = OwnFile::asideName(folder, name, '.' + mark.toUtf8() + '-', now);
    // The entry itself is renamed, whatever it is: a link stays a link (its
    // target untouched) and nothing is ever copied.
    const bool moved = ::renameat(folder, name.constData(), folder, target.constData()) == 0;
    if (moved)
        ::fsync(folder);
    ::close(folder);
    return moved ? entry.absolutePath() + QLatin1Char('/') + QFile::decodeName(target) : QString();
}

Read read(const QString& path)
{
    Read result;
    // Nothing of another account's is taken in: as if nothing were there.
    if (AppFiles::isRefused(path))
        return result;
    const OwnFileTarget target(path, OwnFileTarget::Kind::file);
    if (target.entryFolder() < 0) {
        // Under a file where a folder should be, nothing can be there either.
        const int error = target.folderError();
        if (error == ENOENT || error == ENOTDIR)
            return result;
        result.outcome = Read::Outcome::unreadable;
        result.reason = QString::fromLocal8Bit(std::strerror(error));
        return result;
    }
    if (target.verdict() == OwnFileTarget::Verdict::refused) {
        result.outcome = Read::Outcome::unreadable;
        result.reason = QStringLiteral("it is ") + target.reason();
        return result;
    }
    // Another account's file is set aside unread, and counts as nothing.
    const int fd = target.isLink() ? target.openTarget(O_RDONLY | O_NONBLOCK)
                                   : OwnFile::openAt(target.entryFolder(), target.entryName(),
                                                     target.entryPath(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        // What another account's could not be moved aside is left alone.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR ||
            (error == EACCES && OwnFile::isOthers(target.entryFolder(), target.entryName())))
            return result;
        result.outcome = Read::Outcome::unreadable;
        result.reason = target.isLink() && (error == EACCES || error == EINVAL || error == ELOOP)
                            ? QStringLiteral("it is a link that changed while it was read")
                        : error == ELOOP ? QStringLiteral("it is a link")
                                         : QString::fromLocal8Bit(std::strerror(error));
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
