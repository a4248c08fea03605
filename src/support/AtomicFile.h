#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace quillon {

/// Every file the system stores is written whole or not at all. Nothing here
/// reads, writes or moves anything in a folder AppFiles refused: a read finds
/// nothing, a write fails.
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
/// The file is made 0600, whatever mode the file it replaces had. A link in
/// its place that OwnFileTarget follows stays: the file it leads to is
/// replaced, its temporary file beside it. Any other link is replaced,
/// never written through. On failure `path` keeps its
/// old content and `error` says why, as a reason to follow the path in a log
/// line or a notice.
bool write(const QString& path, const QByteArray& data, QString* error = nullptr);

/// Moves an unreadable file (or a link, or a folder) aside as
/// "<name>.<mark>-<time>" (OwnFile::asideName) so that it is never
/// overwritten unread: the entry is renamed, never copied. Returns the new
/// path, or an empty string.
QString moveAside(const QString& path, const QDateTime& now, const QString& mark = QStringLiteral("corrupt"));

/// What reading a stored file found.
struct Read {
    enum class Outcome {
        /// Nothing there, or another account's file, set aside unread
        /// (OwnFile) or left alone where it could not be moved.
        missing,
        read,
        /// Something is there but cannot be read: no permission, a link
        /// that is not followed, a folder or other entry that is no plain
        /// file, a read that failed.
        unreadable,
    };
    Outcome outcome = Outcome::missing;
    QByteArray data;
    /// Why it could not be read, in words a person reads ("Permission denied").
    QString reason;
};
/// Reads a stored file of the user's whole, through a link only where
/// OwnFileTarget follows it. Never waits on a pipe put in its place.
Read read(const QString& path);

/// What `setAside` did with a file a store could not read.
struct SetAside {
    /// Where it went; empty when it could not be moved, and the store must
    /// then leave it alone (write nothing there) for as long as it runs.
    QString movedTo;
    /// One line that says what happened, for the log and a notice.
    QString notice;
};
/// Moves a stored file that could not be read (for `reason`) or decoded
/// aside, as `moveAside` does, and says so in words.
SetAside setAside(const QString& path, const QString& reason, const QDateTime& now);

/// Syncs a folder so that entries created or renamed in it survive a crash.
void syncFolder(const QString& folder);

} // namespace AtomicFile
} // namespace quillon
