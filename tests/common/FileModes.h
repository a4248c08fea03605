#pragma once

#include <QDirIterator>
#include <QFile>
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
