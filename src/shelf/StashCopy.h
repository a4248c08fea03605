#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include <sys/stat.h>
#include <sys/types.h>

namespace quillon {

/// Copies what is stashed into an item folder, off the main thread: a file
/// by a reflink where the file system shares blocks, else by
/// `copy_file_range` over its data only, so holes stay holes; a link as a
/// link; a folder whole. Copies keep their original's modification time and
/// extended attributes. Touches nothing but the files, and never the
/// source. Progress is counted in "units": a file's length plus one per
/// entry, so that a folder of empty files moves too.
class StashCopy {
public:
    /// Copies up to `length` bytes as `copy_file_range` does; swapped in tests
    /// for one that fails the way a full disk does. Swapped, no reflink is
    /// tried, so that the data goes through it.
    using CopyRange =
        std::function<ssize_t(int in, off_t* inOffset, int out, off_t* outOffset, size_t length)>;

    explicit StashCopy(CopyRange copyRange = {});

    /// Called now and then with the units copied so far.
    std::function<void(std::int64_t done)> onProgress;
    /// Whether to try a reflink first: on unless `copyRange` was swapped.
    bool reflinks;
    /// Set from another thread to stop a copy between two chunks (Quillon
    /// quitting); it then fails as "stopped".
    const std::atomic<bool>* stop = nullptr;

    /// Copies `source` (a path as the file system's bytes) to the entry
    /// `name` of the open folder `into`. The reason in words when it fails;
    /// whatever was made of the entry is then left for the caller to remove.
    /// A folder is copied whole or not at all; the reason then names the
    /// entry inside it that stopped the copy ("“pipe” inside it is not a
    /// file or a folder"). A link that points nowhere is refused.
    std::optional<QString> copy(const QByteArray& source, int into, const QByteArray& name);

    /// The units a copy of `source` counts up to.
    static std::int64_t measure(const QByteArray& source);
    /// A failure's errno in the words a chip uses ("the disk is full").
    static QString reason(int error);
    /// The reason an entry (a path inside the stashed folder) failed for,
    /// said of the folder.
    static QString insideReason(const QByteArray& entry, const QString& reason);

private:
    std::optional<QString> copyAt(int fromFolder, const QByteArray& from, int into, const QByteArray& name);
    std::optional<QString> copyFile(int in, const struct stat& info, int into, const QByteArray& name);
    std::optional<QString> copyFolder(int in, const struct stat& info, int into, const QByteArray& name);
    std::optional<QString> copyData(int in, int out, off_t size);
    std::optional<QString> copyByReading(int in, int out, off_t from, off_t to);
    void advance(std::int64_t units);
    bool stopped() const;

    CopyRange m_copyRange;
    bool m_rangeWorks = true;
    std::int64_t m_done = 0;
    std::int64_t m_reported = 0;
    /// Where inside the stashed folder the last copy failed; empty when it
    /// failed at the top or did not fail.
    QByteArray m_failedAt;
};

} // namespace quillon
