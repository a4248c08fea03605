#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>

#include <sys/stat.h>

namespace quillon::testing {

/// The mode bits of an entry, a link's own for a link; -1 when it is missing.
inline int modeOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

/// The entries below `root` (and `root` itself) that others can reach, with
/// their modes: empty when everything is its owner's only. Links are not
/// followed, and their own modes do not count.
inline QMap<QString, int> openToOthers(const QString& root)
{
    QMap<QString, int> open;
    QStringList paths{root};
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    for (const QString& path : paths) {
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISLNK(info.st_mode) &&
            (info.st_mode & 07077))
            open.insert(path, int(info.st_mode & 07777));
    }
    return open;
}

/// A folder or a file to make, and the mode to give it.
struct ModedEntry {
    QString path;
    bool folder = false;
    int mode = 0;
};

/// Makes each folder, and each file holding a line, then gives each its
/// mode, the deepest last made first, so that a folder's mode does not stop
/// its own entries. False when one could not be made.
inline bool makeEntries(const QList<ModedEntry>& entries)
{
    for (const ModedEntry& entry : entries) {
        QFile file(entry.path);
        if (entry.folder ? !QDir().mkpath(entry.path)
                         : !file.open(QIODevice::WriteOnly) || file.write("mine\n") < 0)
            return false;
    }
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry)
        if (::chmod(QFile::encodeName(entry->path).constData(), mode_t(entry->mode)) != 0)
            return false;
    return true;
}

/// Sets the process's umask for a scope.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask)
        : m_before(::umask(mask))
    {
    }
    ~ScopedUmask() { ::umask(m_before); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_before;
};

} // namespace quillon::testing
