#pragma once

#include "support/OpenFolder.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>

namespace quillon {

class OpenFolder;

namespace platform {
class SerialQueue;
}

/// One stash on the shelf: a folder of its own holding copies of the stashed
/// files, and the paths they were copied from.
struct ShelfItem {
    QUuid id;
    /// The copies inside the item folder; never empty.
    QList<QUrl> urls;
    /// Where the copies came from, for telling duplicates.
    QStringList origins;

    bool operator==(const ShelfItem& other) const = default;
    /// The only file's name, or "N files".
    QString displayName() const;
};

/// What the user has put on the shelf, kept as one folder per item under
/// `directory()`. `stash` copies on a worker and the item joins `items()`
/// once it is whole; everything else is quick folder work on the caller's
/// thread (the main thread).
class ShelfStore {
public:
    struct AddResult {
        /// The item this call created: none or one.
        QList<ShelfItem> added;
        /// Items that already held one of the offered files.
        QSet<QUuid> duplicates;
        /// The item `stash` is copying; it joins `added` when done.
        std::optional<QUuid> pending;
        /// What went wrong, one line each ("photo.png: the disk is full").
        QStringList failures;
    };
    /// An item being copied: its card shows how far the copy is.
    struct Pending {
        QUuid id;
        /// The only file's name, or "N files".
        QString name;
        std::int64_t total = 1;
        std::int64_t done = 0;
        double fraction() const { return total > 0 ? std::min(1.0, double(done) / double(total)) : 0.0; }
    };

    /// Touches nothing until the first add.
    explicit ShelfStore(QString directory);
    ~ShelfStore();
    ShelfStore(const ShelfStore&) = delete;
    ShelfStore& operator=(const ShelfStore&) = delete;

    const QString& directory() const { return m_directory; }
    /// The shelf's content, oldest first.
    const QList<ShelfItem>& items() const { return m_items; }

    /// Replaces the items by what the folder holds, clearing away what a
    /// stash or removal cut short left behind. Nothing else is removed: an
    /// entry that is not an item stays where it is (logged once), and a shelf
    /// folder that is a link or not a folder is left alone.
    void load();
    /// Loads again and reports the change: for files that left the item
    /// folders behind the store's back.
    void reload();
    /// Stashes the offered files that are not on the shelf yet as one item,
    /// copying them on the calling thread.
    AddResult add(const QList<QUrl>& urls);
    /// The same with the copying on a worker: answers at once with the
    /// duplicates and the item being made, which `pending()` shows until it is
    /// whole; then `done` (may be empty) gets the outcome on the main thread.
    /// Failures go to `onFailure` as well.
    /// `tells` off, failures are left to `done` alone.
    AddResult stash(const QList<QUrl>& urls, std::function<void(const AddResult&)> done = {},
                    bool tells = true);
    /// The items being copied, oldest first.
    const QList<Pending>& pending() const { return m_pending; }
    /// Whether the shelf has items, or items on their way.
    bool holdsAnything() const { return !m_items.isEmpty() || !m_pending.isEmpty(); }
    /// The files of all `items` together.
    static int fileCount(const QList<ShelfItem>& items);
    /// Deletes these items.
    void remove(const QSet<QUuid>& ids);

    /// Called after every add or remove that changed the items.
    std::function<void()> onChange;
    /// Called with what a stash could not do, in the words a chip shows
    /// ("Couldn't stash photo.png: the disk is full").
    std::function<void(const QString& notice)> onFailure;
    /// Called as a pending item's copy moves on.
    std::function<void(const QUuid& id)> onProgress;
    /// Called the first time the shelf folder turns out to be a link or not a
    /// folder, with the reason; the store then neither reads nor writes it.
    std::function<void(const QString& reason)> onFolderRefused;

    /// How copies move their data; tests swap in one that fails as a full
    /// disk does (which also skips reflinks). Empty: the real one.
    std::function<ssize_t(int in, off_t* inOffset, int out, off_t* outOffset, size_t length)> copyRange;

    /// Whether load() dates items by their folders' birth times. Off, it
    /// behaves as on a filesystem that keeps none.
    bool readsBirthTimes = true;

    /// The id an item folder name stands for: the 8-4-4-4-12 hex form only,
    /// in any case.
    static std::optional<QUuid> idOfFolderName(const QString& name);
    /// Whether an entry of the shelf's folder is one the shelf made: an item
    /// folder, or one a stash or a removal left half done. Anything else
    /// there is the user's.
    static bool isOwnEntry(const QByteArray& name, OpenFolder::Kind kind);
    /// The origins in the text of an ".origins" file.
    static QStringList parseOrigins(const QByteArray& text);
    /// The path a URL stands for: absolute, "." and ".." resolved, links
    /// left as they are.
    static QString standardPath(const QUrl& url);
    /// The name a second file of one name takes: "photo.png" → "photo 2.png",
    /// "README" → "README 2".
    static QString numberedName(const QString& name, int counter);
    /// The same on a name as the file system's bytes.
    static QByteArray numberedName(const QByteArray& name, int counter);

    static constexpr const char* originsName = ".origins";

    struct Job;
    struct Built;

private:
    /// Whether the shelf folder is not there (nor anything in its place).
    bool isMissing(const OpenFolder& shelf) const;
    /// Whether the shelf folder cannot be used; reports it the first time.
    bool refuses(const OpenFolder& shelf);
    /// Sorts out duplicates and starts the item's folder; none when there
    /// is nothing to copy or no folder to copy into (`result` says why).
    std::optional<Job> prepare(const QList<QUrl>& urls, AddResult& result, bool tells);
    /// The copying itself: on any thread, touching no member.
    static Built build(const Job& job, const std::function<void(std::int64_t)>& progress);
    /// Takes in a built item and reports what failed.
    void finish(const Job& job, const Built& built, AddResult& result, bool tells);
    void fail(const QString& notice);
    /// Whether a staging folder is one a copy under way is making.
    bool isBeingBuilt(const QByteArray& folderName) const;
    /// Logs the names not logged before.
    void reportStrays(const QList<QByteArray>& names);

    QString m_directory;
    QList<ShelfItem> m_items;
    bool m_refusalReported = false;
    QHash<QByteArray, bool> m_reportedStrays;
    QList<Pending> m_pending;
    /// What the pending items are copies of: a drop of them again is a duplicate.
    QHash<QByteArray, QUuid> m_pendingOrigins;
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<platform::SerialQueue> m_copies;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quillon
