/*
 * Places a file in the first offered folder that opens and can be written, under a name not yet
 * taken there. For each folder it picks a free name, tries a hard link and falls back to a copy,
 * then syncs the new entry. Folders that fail are skipped, and nullopt comes back when none takes
 * the file.
 */
#include "shelf/ShelfRescue.h"

#include "shelf/ShelfStore.h"
#include "shelf/StashCopy.h"
#include "support/Log.h"
#include "support/NativeFile.h"
#include "support/OpenFolder.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

std::optional<QString> ShelfRescue::keep(const QByteArray& source, const QStringList& folders)
{
    const QByteArray name = NativeFile::fileName(source);
    for (const QString& path : folders) {
        if (path.isEmpty())
            continue;
        const OpenFolder folder(path);
        if (!folder.isOpen() || ::faccessat(folder.descriptor(), ".", W_OK, AT_EACCESS) != 0)
            continue;
        QByteArray targetName = name;
        // Counting starts at 2, so if "report.pdf" is taken, "report 2.pdf" is tried next, then
        // "report 3.pdf".
        for (int counter = 2; folder.kindOf(targetName) != OpenFolder::Kind::missing; ++counter)
            targetName = ShelfStore::numberedName(name, counter);
        // A hard link never replaces a file that appeared meanwhile; across
        // disks it fails and a copy (which refuses one too) follows.
        bool kept =
            ::linkat(AT_FDCWD, source.constData(), folder.descriptor(), targetName.constData(), 0) == 0;
        if (!kept) {
            const std::optional<QString> error = StashCopy().copy(source, folder.descriptor(), targetName);
            kept = !error;
            if (error) {
                // Clears any partial copy so a failed folder keeps nothing under the chosen name
                // before the next folder is tried.
                folder.remove(targetName);
                Log::info(QStringLiteral("Shelf: cannot keep %1 in %2: %3")
                              .arg(QString::fromUtf8(name), path, *error));
                continue;
            }
        }
        // Syncs the file's data and then the folder so that both the contents and the new entry
        // reach the disk before the path is reported.
        if (const int fd =
                ::openat(folder.descriptor(), targetName.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        ::fsync(folder.descriptor());
        return path + QLatin1Char('/') + QString::fromUtf8(targetName);
    }
    return std::nullopt;
}

} // namespace quillon
