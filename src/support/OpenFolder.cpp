/*
 * Wraps one folder descriptor, opened so that neither a link nor a file at the last name can pass.
 * Every later step works relative to that descriptor with the *at calls. child opens nested
 * folders from the parent's descriptor, and names lists entries through a duplicate of it. kindOf
 * and modeOf inspect an entry without following it, and remove and narrowModes recurse by
 * combining these. The object is move-only: one instance owns the descriptor and closes it, and a
 * moved-from instance holds -1.
 */
#include "support/OpenFolder.h"

#include "support/AppFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace quillon {

namespace {

// O_NOFOLLOW makes a link at the last name fail instead of being entered, and O_DIRECTORY makes a
// file fail with ENOTDIR.
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

/// Group and other access, and the set-id and sticky bits: what a private
/// entry has none of.
constexpr mode_t notOwners = 07077;

/// Opens a folder, telling a link (which O_DIRECTORY reports as "not a
/// folder") by ELOOP.
std::pair<int, int> openFolder(int at, const char* name)
{
    const int fd = ::openat(at, name, folderFlags);
    if (fd >= 0)
        return {fd, 0};
    // errno is saved first, because the fstatat below may overwrite it.
    const int error = errno;
    struct stat info {};
    if (error == ENOTDIR && ::fstatat(at, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
        return {-1, ELOOP};
    return {-1, error};
}

} // namespace

OpenFolder::OpenFolder(const QString& path)
{
    // A relative path is resolved against the current directory and its "." and ".." parts are
    // folded, so the refusal check and the open both see the same absolute path.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Another account's folder, found so at start, is not opened at all.
    if (AppFiles::isRefused(clean)) {
        // A refused folder looks like one that failed to open with EACCES: isOpen is false and
        // openErrorText gives the system's text for it.
        m_error = EACCES;
        return;
    }
    std::tie(m_fd, m_error) = openFolder(AT_FDCWD, QFile::encodeName(clean).constData());
}

OpenFolder::OpenFolder(int fd, int error)
    : m_fd(fd)
    , m_error(error)
{
}

OpenFolder::~OpenFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The source is left with -1 so its destructor closes nothing.
OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_error(other.m_error)
{
}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept
{
    // Without this check, a self-move would close the very descriptor it keeps.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_error = other.m_error;
    }
    return *this;
}

QString OpenFolder::openErrorText() const
{
    switch (m_error) {
    case 0:
        return {};
    case ELOOP:
        return QStringLiteral("it is a link");
    case ENOTDIR:
        return QStringLiteral("it is not a folder");
    default:
        return QString::fromLocal8Bit(std::strerror(m_error));
    }
}

OpenFolder OpenFolder::child(const QByteArray& name) const
{
    // A child of an unopened folder reports EBADF rather than calling openat on -1.
    if (m_fd < 0)
        return OpenFolder(-1, EBADF);
    const auto [fd, error] = openFolder(m_fd, name.constData());
    return OpenFolder(fd, error);
}

QList<QByteArray> OpenFolder::names(bool* listed) const
{
    QList<QByteArray> list;
    if (listed)
        *listed = false;
    // The listing gets a descriptor of its own; the two share a position,
    // hence the rewind.
    const int fd = m_fd < 0 ? -1 : ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return list;
    // On success the directory stream owns the duplicate, and closedir closes it, never m_fd; on
    // failure the duplicate is closed here.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return list;
    }
    ::rewinddir(dir);
    // readdir returns null both at the end and on an error, so only a changed errno tells them
    // apart; listed is true only for a clean end.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            list.push_back(name);
    }
    if (listed)
        *listed = errno == 0;
    ::closedir(dir);
    return list;
}

OpenFolder::Kind OpenFolder::kindOf(const QByteArray& name) const
{
    struct stat info {};
    if (m_fd < 0 || ::fstatat(m_fd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return Kind::missing;
    if (S_ISLNK(info.st_mode))
        return Kind::link;
    if (S_ISDIR(info.st_mode))
        return Kind::folder;
    if (S_ISREG(info.st_mode))
        return Kind::file;
    return Kind::other;
}

std::optional<mode_t> OpenFolder::modeOf(const QByteArray& name) const
{
    struct stat info {};
    if (m_fd < 0 || ::fstatat(m_fd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return info.st_mode & 07777;
}

bool OpenFolder::remove(const QByteArray& name) const
{
    if (m_fd < 0)
        return false;
    // A folder is emptied depth first through child, and each inner entry is removed by this same
    // method; the result is read from the name afterwards, not from the unlink calls.
    if (kindOf(name) == Kind::folder) {
        // Opened again without following: if a link took the folder's place
        // since, the link is what goes below.
        if (const OpenFolder inner = child(name); inner.isOpen()) {
            for (const QByteArray& entry : inner.names())
                inner.remove(entry);
            ::unlinkat(m_fd, name.constData(), AT_REMOVEDIR);
        }
    }
    // Covers files, links and other entries, including a link that took a folder's place between
    // the checks.
    if (kindOf(name) != Kind::folder)
        ::unlinkat(m_fd, name.constData(), 0);
    // A name that never existed also answers true.
    return kindOf(name) == Kind::missing;
}

int OpenFolder::narrowModes(const Owned& owned) const
{
    return narrowModes(owned, {});
}

int OpenFolder::narrowModes(const Owned& owned, const QByteArray& below) const
{
    int changed = 0;
    struct stat self {};
    if (m_fd < 0 || ::fstat(m_fd, &self) != 0)
        return changed;
    // Masking with 0700 keeps only the owner's bits, so a folder at 0755 becomes 0700 and one at
    // 02775 becomes 0700.
    if ((self.st_mode & notOwners) && ::fchmod(m_fd, self.st_mode & 0700) == 0)
        ++changed;
    for (const QByteArray& name : names()) {
        const Kind kind = kindOf(name);
        // The path is counted from where the narrowing began: the top call has an empty below, so
        // an entry reads "Shelf" there and "Shelf/notes.txt" one level down.
        const QByteArray path = below.isEmpty() ? name : below + '/' + name;
        // A refused entry is skipped along with everything under it, because the recursion is
        // never entered.
        if (owned && !owned(path, kind))
            continue;
        switch (kind) {
        case Kind::folder:
            // If the child cannot be opened, its narrowModes sees m_fd < 0 and adds 0.
            changed += child(name).narrowModes(owned, path);
            break;
        case Kind::file:
        case Kind::other:
            // AT_SYMLINK_NOFOLLOW: an entry that became a link meanwhile is
            // refused rather than followed.
            if (const auto mode = modeOf(name);
                mode && (*mode & notOwners) &&
                ::fchmodat(m_fd, name.constData(), *mode & 0700, AT_SYMLINK_NOFOLLOW) == 0)
                ++changed;
            break;
        // Links keep their mode: no chmod is tried on them.
        case Kind::missing:
        case Kind::link:
            break;
        }
    }
    return changed;
}

} // namespace quillon
