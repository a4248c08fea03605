#pragma once

#include "support/SaveReport.h"

#include <QDateTime>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace quillon {

namespace platform {
class SerialQueue;
}

/// One clipboard-history entry.
struct ClipboardEntry {
    /// The text exactly as it was captured, surrounding whitespace included.
    QString text;
    /// When the text was first copied; kept when it is copied again.
    QDateTime firstCopiedAt;

    bool operator==(const ClipboardEntry&) const = default;
};

/// The clipboard history (newest first) and the pinned texts, each at most
/// 20, kept in "Clipboard.json" and "ClipboardPins.json".
///
/// Nothing is read until `load()`. Operations that change a list change it at
/// once and hand the file write to a background queue, in order; the public
/// `write` and `writePins` wait for that queue and write before they return.
class ClipboardStore {
public:
    /// Texts longer than this many UTF-8 bytes are not kept.
    static constexpr qsizetype maxTextBytes = 100'000;
    /// The most entries kept in the history and in the pins.
    static constexpr std::size_t maxEntries = 20;

    ClipboardStore(QString fileURL, QString pinsURL);
    ~ClipboardStore();
    ClipboardStore(const ClipboardStore&) = delete;
    ClipboardStore& operator=(const ClipboardStore&) = delete;

    const QString& fileURL() const { return m_fileURL; }
    const QString& pinsURL() const { return m_pinsURL; }

    /// The history, newest first.
    std::vector<ClipboardEntry> entries;
    /// The pins, in display order.
    std::vector<ClipboardEntry> pinned;
    /// True once the pins were reordered by hand: no pin then moves to the
    /// front by itself. False whenever there is no pin.
    bool pinsManualOrder = false;

    /// Reads both files, after removing what writes cut short by a crash
    /// left beside them. A missing file gives an empty list; a file that
    /// cannot be read or decodes as none of its forms is moved aside, logged
    /// and told (through `saveReport`), and also gives an empty list. One
    /// that cannot even be moved is left alone: nothing is written to it
    /// while the store lives.
    void load();
    /// Empties the history on disk, temporary files of earlier writes
    /// included; the pins stay. False when the file still holds entries.
    bool clearHistory();

    /// Tells of failing writes, once per run of failures.
    SaveReport& saveReport() { return m_saveReport; }

    /// The pins, then the history entries that are not pinned.
    std::vector<ClipboardEntry> ordered() const;
    /// The paste menu's list: the newest history entry, the pins, then the
    /// history, each text once.
    std::vector<ClipboardEntry> pickerOrdered() const;

    /// Pins the entry at the front (moving it there when pinned already), or
    /// unpins its text; writes the pins file.
    void setPinned(const ClipboardEntry& entry, bool isPinned);
    /// Adds a captured text to the history, moving a pin of that text to the
    /// front unless the pins are in a manual order. Blank texts and texts
    /// over `maxTextBytes` are ignored. Answers whether the history changed.
    bool ingest(const QString& text);

    /// Writes entries to `path` and answers whether the file was written.
    /// Waits for every queued write first, so none of them lands after it.
    bool write(const std::vector<ClipboardEntry>& list, const QString& path);
    /// Writes `pinned` and `pinsManualOrder` to the pins file, at once.
    bool writePins();
    /// Loads both files when `load()` never ran, so that a change made on a
    /// store nobody loaded keeps what is on disk.
    void loadIfNeeded();

    /// The list with the elements at `offsets` moved as one block into the
    /// gap before the element that had index `toOffset`. Offsets outside
    /// the list are ignored; `toOffset` is clamped into the list.
    template <typename T>
    static std::vector<T> moved(const std::vector<T>& list, const std::set<int>& offsets, int toOffset);

    /// A one-line preview of at most `limit` characters (grapheme clusters):
    /// the first non-blank line, trimmed, runs of spaces made one; a long
    /// web address keeps its head and tail.
    static QString preview(const QString& text, int limit);

    /// Whether two texts are the same clipboard text: canonically equivalent
    /// Unicode strings are.
    static bool sameText(const QString& a, const QString& b);

    /// The bytes of a list as stored: compact JSON, "/" escaped.
    static QByteArray encode(const std::vector<ClipboardEntry>& list);
    static QByteArray encodePins(const std::vector<ClipboardEntry>& pins, bool manualOrder);
    /// A history document, its first `limit` entries; none when it is not
    /// an array of entries.
    static std::optional<std::vector<ClipboardEntry>>
    decode(const QByteArray& data, std::size_t limit = std::numeric_limits<std::size_t>::max());
    /// A pins document in either form; none when it is neither.
    static std::optional<std::pair<std::vector<ClipboardEntry>, bool>> decodePins(const QByteArray& data);

    /// What `load` takes from the two files' contents (none: no file).
    struct Loaded {
        std::vector<ClipboardEntry> entries;
        std::vector<ClipboardEntry> pinned;
        bool pinsManualOrder = false;
        /// The file was read but decodes as none of its forms.
        bool historyDamaged = false;
        bool pinsDamaged = false;
    };
    static Loaded parse(const std::optional<QByteArray>& history, const std::optional<QByteArray>& pins);

private:
    void refrontPinIfNeeded(const QString& text);
    void queueWrite(const QString& path, QByteArray data);
    void drainQueue();
    void removeLeftovers();
    void setAside(const QString& path, const QString& reason);
    bool isLeftAlone(const QString& path) const;
    /// Logs and reports a failed write, the first of a run only.
    void writeFailed(const QString& path, const QString& error);

    struct Pending;
    QString m_fileURL;
    QString m_pinsURL;
    bool m_loaded = false;
    /// Files found unreadable that could not be moved aside.
    QSet<QString> m_leftAlone;
    std::unique_ptr<platform::SerialQueue> m_queue;
    std::shared_ptr<Pending> m_pending;
    SaveReport m_saveReport{QStringLiteral("Clipboard history")};
    /// Clears so far: a history write queued before a clear is overtaken by
    /// it, and its failure is no change lost.
    quint64 m_clears = 0;
    /// Lets a queued write's report find the store, while it lives.
    std::shared_ptr<ClipboardStore*> m_self;
};

template <typename T>
std::vector<T> ClipboardStore::moved(const std::vector<T>& list, const std::set<int>& offsets, int toOffset)
{
    const int count = int(list.size());
    std::vector<T> block;
    std::vector<T> rest;
    int before = 0;
    for (int i = 0; i < count; ++i) {
        if (offsets.count(i)) {
            block.push_back(list[std::size_t(i)]);
            if (i < toOffset)
                ++before;
        } else {
            rest.push_back(list[std::size_t(i)]);
        }
    }
    const int at = std::clamp(toOffset - before, 0, int(rest.size()));
    rest.insert(rest.begin() + at, block.begin(), block.end());
    return rest;
}

} // namespace quillon
