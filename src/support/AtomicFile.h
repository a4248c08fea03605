#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace quillon {

/// Every file the system stores is written whole or not at all.
namespace AtomicFile {

/// Where `write` keeps its temporary file: this prefix and six random
/// characters. A write cut short by a crash can leave one behind; nothing
/// reads it as data.
QString temporaryPrefix(const QString& path);

/// Removes the temporary files that writes of `path` cut short by a crash
/// left behind. Call it where nothing else writes `path` yet (at start).
void removeLeftovers(const QString& path);

/// Creates the folder and any missing folder above it, each 0700 whatever
/// the umask; folders that exist are left as they are. False when `folder`
/// is not a folder afterwards, and `error` says why in words a person reads.
bool makeFolder(const QString& folder, QString* error = nullptr);

/// Why `makeFolder` or a write into `folder` would fail, found without
/// making anything: a file where it or a folder above it should be, or a
/// folder that cannot be written. None when nothing stands in the way.
std::optional<QString> folderProblem(const QString& folder);

/// Writes data to a temporary file beside `path`, syncs it, renames it over
/// `path` and syncs the folder. Creates missing folders as `makeFolder` does.
/// The file is its owner's only: 0600, or the owner's part of the mode it
/// had. On failure `path` keeps its old content and `error` says why, as a
/// reason to follow the path in a log line or a notice.
bool write(const QString& path, const QByteArray& data, QString* error = nullptr);

/// Moves an unreadable file aside as "<name>.corrupt-<time>" so that it is
/// never overwritten unread. Returns the new path, or an empty string.
QString moveAside(const QString& path, const QDateTime& now);

/// Syncs a folder so that entries created or renamed in it survive a crash.
void syncFolder(const QString& folder);

} // namespace AtomicFile
} // namespace quillon
