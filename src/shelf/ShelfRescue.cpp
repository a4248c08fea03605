#include "shelf/ShelfRescue.h"

#include "shelf/ShelfStore.h"
#include "shelf/StashCopy.h"
#include "support/Log.h"
#include "support/OpenFolder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

std::optional<QString> ShelfRescue::keep(const QString& output, const QStringList& folders)
{
    const QString name = QFileInfo(output).fileName();
    const QByteArray source = QFile::encodeName(output);
    for (const QString& path : folders) {
        if (path.isEmpty())
            continue;
        const OpenFolder folder(path);
        if (!folder.isOpen() || ::faccessat(folder.descriptor(), ".", W_OK, AT_EACCESS) != 0)
            continue;
        QString target = name;
        for (int counter = 2; folder.kindOf(QFile::encodeName(target)) != OpenFolder::Kind::missing;
             ++counter)
            target = ShelfStore::numberedName(name, counter);
        const QByteArray targetName = QFile::encodeName(target);
        // A hard link never replaces a file that appeared meanwhile; across
        // disks it fails and a copy (which refuses one too) follows.
        bool kept =
            ::linkat(AT_FDCWD, source.constData(), folder.descriptor(), targetName.constData(), 0) == 0;
        if (!kept) {
            const std::optional<QString> error = StashCopy().copy(source, folder.descriptor(), targetName);
            kept = !error;
            if (error) {
                folder.remove(targetName);
                Log::info(QStringLiteral("Shelf: cannot keep %1 in %2: %3").arg(name, path, *error));
                continue;
            }
        }
        if (const int fd =
                ::openat(folder.descriptor(), targetName.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        ::fsync(folder.descriptor());
        return path + QLatin1Char('/') + target;
    }
    return std::nullopt;
}

} // namespace quillon
