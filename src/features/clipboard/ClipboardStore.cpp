#include "features/clipboard/ClipboardStore.h"

#include "platform/Platform.h"
#include "platform/Tasks.h"
#include "support/AppFiles.h"
#include "support/AtomicFile.h"
#include "support/Log.h"
#include "support/TextPreview.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>

namespace quillon {

namespace {

const QString damaged = QStringLiteral("its content is damaged");

// Dates are stored as seconds since 2001-01-01 00:00 UTC.
constexpr double referenceOffset = 978307200.0;
// Beyond this many seconds from the reference a date is damage, not a date,
// and milliseconds would no longer survive the trip through a double.
constexpr double largestSeconds = 1e11;

QJsonValue encodeDate(const QDateTime& date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0 - referenceOffset;
}

std::optional<QDateTime> decodeDate(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double seconds = value.toDouble();
    if (!std::isfinite(seconds) || std::abs(seconds) > largestSeconds)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(std::llround((seconds + referenceOffset) * 1000.0), Qt::UTC);
}

QJsonArray encodeEntries(const std::vector<ClipboardEntry>& list)
{
    QJsonArray array;
    for (const ClipboardEntry& entry : list)
        array.append(QJsonObject{{QStringLiteral("text"), entry.text},
                                 {QStringLiteral("firstCopiedAt"), encodeDate(entry.firstCopiedAt)}});
    return array;
}

// Keeps the first `limit` entries. The rest are still checked, so that damage
// is found whichever entry it is in, but their texts are never copied out: a
// long file read for twenty entries leaves no more than those behind.
std::optional<std::vector<ClipboardEntry>>
decodeEntries(const QJsonValue& value, std::size_t limit = std::numeric_limits<std::size_t>::max())
{
    if (!value.isArray())
        return std::nullopt;
    std::vector<ClipboardEntry> list;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject())
            return std::nullopt;
        const QJsonObject object = element.toObject();
        const QJsonValue text = object.value(QStringLiteral("text"));
        const std::optional<QDateTime> date = decodeDate(object.value(QStringLiteral("firstCopiedAt")));
        if (!text.isString() || !date)
            return std::nullopt;
        if (list.size() < limit)
            list.push_back({text.toString(), *date});
    }
    return list;
}

// Readers of the files accept "/" escaped or not; writers escape it. Inside
// UTF-8 the byte 0x2F is always a slash, and JSON has slashes only in strings.
QByteArray escapeSlashes(QByteArray json)
{
    return json.replace("/", "\\/");
}

void cap(std::vector<ClipboardEntry>& list)
{
    if (list.size() > ClipboardStore::maxEntries)
        list.resize(ClipboardStore::maxEntries);
}

// The content of a file that was read; none otherwise.
std::optional<QByteArray> contentOf(const AtomicFile::Read& read)
{
    if (read.outcome != AtomicFile::Read::Outcome::read)
        return std::nullopt;
    return read.data;
}

bool isBlank(const QString& text)
{
    for (QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

} // namespace

struct ClipboardStore::Pending {
    std::mutex mutex;
    std::condition_variable idle;
    int count = 0;
};

ClipboardStore::ClipboardStore(QString fileURL, QString pinsURL)
    : m_fileURL(std::move(fileURL))
    , m_pinsURL(std::move(pinsURL))
    , m_pending(std::make_shared<Pending>())
    , m_self(std::make_shared<ClipboardStore*>(this))
{
}

ClipboardStore::~ClipboardStore()
{
    drainQueue();
}

bool ClipboardStore::sameText(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

QByteArray ClipboardStore::encode(const std::vector<ClipboardEntry>& list)
{
    return escapeSlashes(QJsonDocument(encodeEntries(list)).toJson(QJsonDocument::Compact));
}

QByteArray ClipboardStore::encodePins(const std::vector<ClipboardEntry>& pins, bool manualOrder)
{
    const QJsonObject document{{QStringLiteral("pins"), encodeEntries(pins)},
                               {QStringLiteral("manualOrder"), manualOrder}};
    return escapeSlashes(QJsonDocument(document).toJson(QJsonDocument::Compact));
}

std::optional<std::vector<ClipboardEntry>> ClipboardStore::decode(const QByteArray& data, std::size_t limit)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return decodeEntries(document.isArray() ? QJsonValue(document.array()) : QJsonValue(), limit);
}

std::optional<std::pair<std::vector<ClipboardEntry>, bool>> ClipboardStore::decodePins(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    if (document.isArray()) {
        if (auto pins = decodeEntries(document.array()))
            return std::pair{std::move(*pins), false};
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue manual = object.value(QStringLiteral("manualOrder"));
    auto pins = decodeEntries(object.value(QStringLiteral("pins")));
    if (!pins || !manual.isBool())
        return std::nullopt;
    return std::pair{std::move(*pins), manual.toBool()};
}

ClipboardStore::Loaded ClipboardStore::parse(const std::optional<QByteArray>& history,
                                             const std::optional<QByteArray>& pins)
{
    Loaded loaded;
    if (history) {
        if (auto list = decode(*history, maxEntries))
            loaded.entries = std::move(*list);
        else
            loaded.historyDamaged = true;
    }
    if (pins) {
        if (auto decoded = decodePins(*pins)) {
            loaded.pinned = std::move(decoded->first);
            loaded.pinsManualOrder = decoded->second;
        } else {
            loaded.pinsDamaged = true;
        }
    }
    cap(loaded.entries);
    cap(loaded.pinned);
    if (loaded.pinned.empty())
        loaded.pinsManualOrder = false;
    return loaded;
}

void ClipboardStore::setAside(const QString& path, const QString& reason)
{
    // Told once: a store loaded again finds the same file still in the way.
    if (isLeftAlone(path))
        return;
    const AtomicFile::SetAside aside = AtomicFile::setAside(path, reason, platform::platform().clock().now());
    if (aside.movedTo.isEmpty())
        m_leftAlone.insert(path);
    Log::error(aside.notice);
    m_saveReport.tell(aside.notice);
}

bool ClipboardStore::isLeftAlone(const QString& path) const
{
    return m_leftAlone.contains(path);
}

void ClipboardStore::removeLeftovers()
{
    AtomicFile::removeLeftovers(m_fileURL);
    AtomicFile::removeLeftovers(m_pinsURL);
}

void ClipboardStore::load()
{
    drainQueue();
    // Nothing writes now: what a write's temporary file holds is either in
    // the file already or was never acknowledged.
    removeLeftovers();
    m_loaded = true;
    // In a folder of another account's: nothing read from it, nothing saved.
    for (const QString& path : {m_fileURL, m_pinsURL})
        if (AppFiles::isRefused(path))
            m_leftAlone.insert(path);
    const AtomicFile::Read history = AtomicFile::read(m_fileURL);
    const AtomicFile::Read pins = AtomicFile::read(m_pinsURL);
    Loaded loaded = parse(contentOf(history), contentOf(pins));
    if (history.outcome == AtomicFile::Read::Outcome::unreadable)
        setAside(m_fileURL, history.reason);
    else if (loaded.historyDamaged)
        setAside(m_fileURL, damaged);
    if (pins.outcome == AtomicFile::Read::Outcome::unreadable)
        setAside(m_pinsURL, pins.reason);
    else if (loaded.pinsDamaged)
        setAside(m_pinsURL, damaged);
    entries = std::move(loaded.entries);
    pinned = std::move(loaded.pinned);
    pinsManualOrder = loaded.pinsManualOrder;
}

void ClipboardStore::loadIfNeeded()
{
    if (!m_loaded)
        load();
}

std::vector<ClipboardEntry> ClipboardStore::ordered() const
{
    std::vector<ClipboardEntry> list = pinned;
    for (const ClipboardEntry& entry : entries) {
        const bool isPinned = std::any_of(pinned.begin(), pinned.end(), [&](const ClipboardEntry& pin) {
            return sameText(pin.text, entry.text);
        });
        if (!isPinned)
            list.push_back(entry);
    }
    return list;
}

std::vector<ClipboardEntry> ClipboardStore::pickerOrdered() const
{
    std::vector<ClipboardEntry> candidates;
    if (!entries.empty())
        candidates.push_back(entries.front());
    candidates.insert(candidates.end(), pinned.begin(), pinned.end());
    candidates.insert(candidates.end(), entries.begin(), entries.end());
    std::vector<ClipboardEntry> list;
    for (const ClipboardEntry& entry : candidates) {
        const bool seen = std::any_of(list.begin(), list.end(), [&](const ClipboardEntry& kept) {
            return sameText(kept.text, entry.text);
        });
        if (!seen)
            list.push_back(entry);
    }
    return list;
}

void ClipboardStore::setPinned(const ClipboardEntry& entry, bool isPinned)
{
    loadIfNeeded();
    std::erase_if(pinned, [&](const ClipboardEntry& pin) { return sameText(pin.text, entry.text); });
    if (isPinned)
        pinned.insert(pinned.begin(), entry);
    cap(pinned);
    if (pinned.empty())
        pinsManualOrder = false;
    queueWrite(m_pinsURL, encodePins(pinned, pinsManualOrder));
}

bool ClipboardStore::ingest(const QString& text)
{
    if (isBlank(text) || text.toUtf8().size() > maxTextBytes)
        return false;
    loadIfNeeded();
    refrontPinIfNeeded(text);
    if (!entries.empty() && sameText(entries.front().text, text))
        return false;
    const QString normal = text.normalized(QString::NormalizationForm_C);
    const auto same = [&](const ClipboardEntry& entry) {
        return entry.text == text || entry.text.normalized(QString::NormalizationForm_C) == normal;
    };
    const auto earlier = std::find_if(entries.begin(), entries.end(), same);
    const QDateTime firstCopiedAt =
        earlier != entries.end() ? earlier->firstCopiedAt : platform::platform().clock().now();
    std::erase_if(entries, same);
    entries.insert(entries.begin(), ClipboardEntry{text, firstCopiedAt});
    cap(entries);
    queueWrite(m_fileURL, encode(entries));
    return true;
}

void ClipboardStore::refrontPinIfNeeded(const QString& text)
{
    if (pinsManualOrder)
        return;
    const auto pin = std::find_if(pinned.begin(), pinned.end(),
                                  [&](const ClipboardEntry& entry) { return sameText(entry.text, text); });
    if (pin == pinned.end() || pin == pinned.begin())
        return;
    std::rotate(pinned.begin(), pin, pin + 1);
    queueWrite(m_pinsURL, encodePins(pinned, pinsManualOrder));
}

void ClipboardStore::writeFailed(const QString& path, const QString& error)
{
    if (m_saveReport.failed(path, error))
        Log::error(QStringLiteral("Could not write %1: %2").arg(path, error));
}

bool ClipboardStore::write(const std::vector<ClipboardEntry>& list, const QString& path)
{
    drainQueue();
    if (isLeftAlone(path))
        return false;
    QString error;
    if (AtomicFile::write(path, encode(list), &error)) {
        m_saveReport.worked();
        return true;
    }
    writeFailed(path, error);
    return false;
}

bool ClipboardStore::writePins()
{
    drainQueue();
    if (isLeftAlone(m_pinsURL))
        return false;
    QString error;
    if (AtomicFile::write(m_pinsURL, encodePins(pinned, pinsManualOrder), &error)) {
        m_saveReport.worked();
        return true;
    }
    writeFailed(m_pinsURL, error);
    return false;
}

bool ClipboardStore::clearHistory()
{
    entries.clear();
    ++m_clears;
    // Waits for every queued write, so none lands after it and puts the
    // entries back.
    drainQueue();
    if (isLeftAlone(m_fileURL)) {
        removeLeftovers();
        return false;
    }
    QString error;
    bool cleared = AtomicFile::write(m_fileURL, encode({}), &error);
    if (!cleared) {
        // A history that cannot be emptied in place (a full disk) may still
        // be removed; then it is cleared, and nothing failed.
        QFile::remove(m_fileURL);
        cleared = !QFileInfo::exists(m_fileURL);
    }
    if (cleared)
        m_saveReport.worked();
    else
        writeFailed(m_fileURL, error);
    removeLeftovers();
    return cleared;
}

void ClipboardStore::queueWrite(const QString& path, QByteArray data)
{
    if (isLeftAlone(path))
        return;
    if (!m_queue)
        m_queue = platform::platform().tasks().makeSerial();
    {
        std::lock_guard lock(m_pending->mutex);
        ++m_pending->count;
    }
    auto error = std::make_shared<QString>();
    m_queue->run(
        [pending = m_pending, path, data = std::move(data), error] {
            if (!AtomicFile::write(path, data, error.get()) && error->isEmpty())
                *error = QStringLiteral("unknown error");
            std::lock_guard lock(pending->mutex);
            --pending->count;
            pending->idle.notify_all();
        },
        [self = std::weak_ptr<ClipboardStore*>(m_self), path, error, clears = m_clears] {
            const auto store = self.lock();
            if (!store)
                return;
            if (path == (*store)->m_fileURL && clears != (*store)->m_clears)
                return;
            if (error->isEmpty())
                (*store)->m_saveReport.worked();
            else
                (*store)->writeFailed(path, *error);
        });
}

void ClipboardStore::drainQueue()
{
    std::unique_lock lock(m_pending->mutex);
    m_pending->idle.wait(lock, [this] { return m_pending->count == 0; });
}

QString ClipboardStore::preview(const QString& text, int limit)
{
    QString line = TextPreview::firstLine(text);
    // Runs of spaces become one space, in one pass: the line may be 100,000
    // bytes and nine previews are made per frame.
    QString collapsed;
    collapsed.reserve(line.size());
    for (QChar c : std::as_const(line)) {
        if (c == u' ' && (collapsed.isEmpty() || collapsed.back() == u' '))
            continue;
        collapsed += c;
    }
    if (collapsed.endsWith(u' '))
        collapsed.chop(1);
    line = std::move(collapsed);

    const std::optional<qsizetype> end = TextPreview::afterGraphemes(line, limit);
    if (!end || *end >= line.size())
        return line;
    if (line.startsWith(QLatin1String("http://")) || line.startsWith(QLatin1String("https://"))) {
        const int half = std::max(limit / 2 - 1, 0);
        return line.left(TextPreview::afterGraphemes(line, half).value_or(0)) + QChar(0x2026) +
               line.mid(TextPreview::lastGraphemes(line, half));
    }
    return TextPreview::truncated(line, limit);
}

} // namespace quillon
