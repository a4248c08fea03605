/*
 * Resolves one entry path to the folder and name it finally leads to, judging each link through
 * descriptors (openat, fstatat, readlinkat) rather than through path strings. The constructor
 * opens the entry's folder as the system resolves it, then loops over the current name: it stops
 * when the name is missing, another account's, or not a link, and otherwise reads the link, opens
 * the target's folder part with openFolderFollowing and moves on to the target's last name.
 * openFolderFollowing recurses for links met inside a target and spends the same Walk budget. A
 * target that passes is kept as m_target, open until destruction, and openTarget checks it once
 * more on the descriptor it opens.
 */
#include "support/OwnFileTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

namespace {

// As many links as the kernel follows on one path.
constexpr int walkLinkBudget = 40;

// Folders are opened only to serve as bases for openat; O_DIRECTORY makes opening anything else
// fail with ENOTDIR.
constexpr int walkFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// readlinkat does not end the text with a null and fills a full buffer when the target is longer,
// so a result of 4096 bytes or more is treated like a failure. Either way the result is empty,
// which callers take as unreadable.
QByteArray readLink(int folder, const QByteArray& name)
{
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlinkat(folder, name.constData(), target.data(), size_t(target.size()));
    if (n <= 0 || n >= target.size())
        return {};
    target.truncate(n);
    return target;
}

/// The path of the folder open as `fd`, for words: where the system says it
/// is, else the path the link names from the folder the link is in.
QString pathOf(int fd, const QString& folder, const QByteArray& target)
{
    // The /proc/self/fd link names the folder the descriptor is really open on; when it is not
    // absolute, for example without /proc, the text fallback below is used.
    const QString known = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
    if (known.startsWith(QLatin1Char('/')))
        return known;
    const QString text = QFile::decodeName(target);
    // A relative target is joined to the folder holding the link and then cleaned: folder
    // "/home/u/.config" with target "../dots" gives "/home/u/dots". This is only for words; the
    // descriptor is what is used.
    return QDir::cleanPath(text.startsWith(QLatin1Char('/')) ? text : folder + QLatin1Char('/') + text);
}

// State for one constructor's whole walk, nested calls included: the links still allowed, why the
// walk stopped, and whether that was for another account.
struct Walk {
    int budget = walkLinkBudget;
    QString reason;
    bool others = false;
};

/// Opens the folder `path` names from the folder `at` (from the root when
/// absolute), following only the user's links, each one spending the walk's
/// budget. -1 with the walk's reason when it cannot.
int openFolderFollowing(int at, const QByteArray& path, Walk& walk)
{
    // Either branch gives a fresh descriptor, so the loop can close `current` at each step without
    // closing the caller's `at`.
    int current = path.startsWith('/') ? ::open("/", walkFolderFlags) : ::fcntl(at, F_DUPFD_CLOEXEC, 0);
    if (current < 0) {
        walk.reason = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    // Empty parts (from "//" or a trailing slash) and "." are skipped. ".." is opened like any
    // other name, so it steps up from the current folder.
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        // With O_NOFOLLOW, a link in the path fails here instead of being followed by the kernel,
        // so each link is judged below.
        int next = ::openat(current, part.constData(), walkFolderFlags | O_NOFOLLOW);
        if (next < 0) {
            const int error = errno;
            struct stat info {};
            // fstatat tells why the open failed: the name is gone, or the name is not a link, so
            // the openat error stands (ENOTDIR for a file), or it is a link to be judged.
            if (::fstatat(current, part.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                walk.reason = QStringLiteral("a link to nothing");
            } else if (!S_ISLNK(info.st_mode)) {
                walk.reason = error == ENOTDIR ? QStringLiteral("a link through something that is not a folder")
                                               : QStringLiteral("a link Quillon cannot follow (%1)")
                                                     .arg(QString::fromLocal8Bit(std::strerror(error)));
            } else if (info.st_uid != ::geteuid()) {
                walk.reason = QStringLiteral("a link through another account's link");
                walk.others = true;
            } else if (--walk.budget < 0) {
                walk.reason = QStringLiteral("a link that leads round in a circle");
            } else if (const QByteArray target = readLink(current, part); target.isEmpty()) {
                walk.reason = QStringLiteral("a link that cannot be read");
            } else {
                // The recursion starts from the folder holding the link, so a relative target
                // resolves from there and an absolute one from the root. Its result takes the
                // place of the failed openat.
                next = openFolderFollowing(current, target, walk);
            }
            if (next < 0) {
                ::close(current);
                return -1;
            }
        }
        ::close(current);
        current = next;
    }
    return current;
}

/// Splits a link's target into the folder it names and the last name in it.
std::pair<QByteArray, QByteArray> splitTarget(QByteArray target)
{
    // Trailing slashes are dropped except a lone "/". Examples: "dots/notes/" gives ("dots",
    // "notes"), "notes" gives (".", "notes"), "/notes" gives ("/", "notes"), and "/" gives ("/",
    // ""), whose empty name the constructor refuses.
    while (target.size() > 1 && target.endsWith('/'))
        target.chop(1);
    const qsizetype slash = target.lastIndexOf('/');
    if (slash < 0)
        return {QByteArray("."), target};
    return {slash == 0 ? QByteArray("/") : target.left(slash), target.mid(slash + 1)};
}

} // namespace

bool OwnFileTarget::isPrivateFolder(int folder)
{
    struct stat info {};
    // An owner that is root counts as the system's. Any group or other write bit makes the folder
    // not private, even when the sticky bit is set.
    return ::fstat(folder, &info) == 0 && (info.st_uid == ::geteuid() || info.st_uid == 0) &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

OwnFileTarget::OwnFileTarget(const QString& path, Kind kind)
    : m_kind(kind)
{
    // The path is made absolute against the current directory and ".." is removed from the text
    // before it is split into folder and name. So "a/../b" looks only at "b", whatever "a" is.
    m_entryPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QFileInfo entry(m_entryPath);
    m_entryName = QFile::encodeName(entry.fileName());
    // The folders above the entry as the system resolves them: they are the
    // user's own folders, or the system's.
    m_entryFolder = ::open(QFile::encodeName(entry.path()).constData(), walkFolderFlags);
    // Nothing else is judged here: the verdict stays missing, folder() returns -1 and folderError
    // keeps errno.
    if (m_entryFolder < 0) {
        m_folderError = errno;
        return;
    }

    // `folder` begins as the borrowed m_entryFolder. moveTo and the close at the end release only
    // descriptors the walk itself opened.
    int folder = m_entryFolder;
    QByteArray name = m_entryName;
    QString folderPath = entry.path();
    Walk walk;
    const auto moveTo = [&](int next, const QByteArray& nextName, const QString& nextFolderPath) {
        if (folder != m_entryFolder)
            ::close(folder);
        folder = next;
        name = nextName;
        folderPath = nextFolderPath;
    };
    for (;;) {
        struct stat info {};
        if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // When the entry itself is missing, the verdict is missing. When a link's target is
            // missing, the link is refused.
            if (m_linked)
                refuse(QStringLiteral("a link to nothing"));
            else
                m_verdict = Verdict::missing;
            break;
        }
        // Ownership is checked before the type. If the entry itself belongs to someone else, even
        // when it is a link, the verdict is others. If it is something reached through a link, the
        // link is refused as others.
        if (info.st_uid != ::geteuid()) {
            if (!m_linked)
                m_verdict = Verdict::others;
            else
                refuse(S_ISLNK(info.st_mode) ? QStringLiteral("a link through another account's link")
                                             : QStringLiteral("a link to another account's %1")
                                                   .arg(S_ISDIR(info.st_mode) ? QStringLiteral("folder")
                                                                              : QStringLiteral("file")),
                       true);
            break;
        }
        if (!S_ISLNK(info.st_mode)) {
            if (!m_linked) {
                m_verdict = Verdict::own;
                break;
            }
            // The target has to be a plain file for Kind::file and a folder for Kind::folder.
            const bool rightKind = kind == Kind::file ? S_ISREG(info.st_mode) : S_ISDIR(info.st_mode);
            if (!rightKind)
                refuse(S_ISDIR(info.st_mode)   ? QStringLiteral("a link to a folder")
                       : S_ISREG(info.st_mode) ? QStringLiteral("a link to a file")
                                               : QStringLiteral("a link to something that is not a plain file"));
            else if (!isPrivateFolder(folder))
                refuse(QStringLiteral("a link into a folder others can write"));
            else {
                m_verdict = Verdict::own;
                // The target's folder descriptor passes to m_target. Setting `folder` to -1 keeps
                // the close after the loop from closing it.
                m_target = folder;
                m_targetName = name;
                m_targetPath = folderPath + QLatin1Char('/') + QFile::decodeName(name);
                folder = -1;
            }
            break;
        }
        m_linked = true;
        // Each link here spends the same budget openFolderFollowing spends, so at most 40 links
        // are followed across the whole walk.
        if (--walk.budget < 0) {
            refuse(QStringLiteral("a link that leads round in a circle"));
            break;
        }
        const QByteArray target = readLink(folder, name);
        const auto [targetFolder, targetName] = splitTarget(target);
        // A target whose last part is "." or "..", or has no last part at all, names no entry in
        // its folder, so the link is not followed.
        if (target.isEmpty() || targetName.isEmpty() || targetName == "." || targetName == "..") {
            refuse(QStringLiteral("a link Quillon does not follow"));
            break;
        }
        const int next = openFolderFollowing(folder, targetFolder, walk);
        if (next < 0) {
            refuse(walk.reason, walk.others);
            break;
        }
        moveTo(next, targetName, pathOf(next, folderPath, targetFolder));
    }
    if (folder >= 0 && folder != m_entryFolder)
        ::close(folder);
}

OwnFileTarget::~OwnFileTarget()
{
    if (m_target >= 0)
        ::close(m_target);
    if (m_entryFolder >= 0)
        ::close(m_entryFolder);
}

void OwnFileTarget::refuse(const QString& reason, bool others)
{
    m_verdict = Verdict::refused;
    m_reason = reason;
    m_othersOnWay = others;
}

int OwnFileTarget::openTarget(int flags) const
{
    // Nothing to open unless the verdict is own. This also covers a missing entry, another
    // account's entry and a refused link.
    if (m_verdict != Verdict::own || folder() < 0) {
        errno = ENOENT;
        return -1;
    }
    // O_NOFOLLOW makes a link put at the name since the constructor's walk fail with ELOOP.
    const int fd = ::openat(folder(), name().constData(), flags | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    int error = 0;
    // The owner and kind are checked again on the open descriptor, because the name may have been
    // replaced after the constructor judged it.
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (info.st_uid != ::geteuid())
        error = EACCES;
    else if (m_kind == Kind::file ? !S_ISREG(info.st_mode) : !S_ISDIR(info.st_mode))
        error = EINVAL;
    if (error == 0)
        return fd;
    ::close(fd);
    errno = error;
    return -1;
}

} // namespace quillon
