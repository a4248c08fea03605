/*
 * Keeps the snippet list in memory and in one JSON file. The first all() reads and decodes the
 * file into a cache. save, remove and importEntries each copy that cache, edit the copy and hand
 * it to persist, which replaces the cache and writes the whole file through AtomicFile. A file
 * that cannot be read or decoded is set aside and the store starts empty. If it cannot even be set
 * aside, m_leftAlone stops every later write for the store's life.
 */
#include "features/snippets/SnippetStore.h"

#include "platform/Clock.h"
#include "platform/Platform.h"
#include "support/AppFiles.h"
#include "support/AtomicFile.h"
#include "support/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace quillon {

namespace {

const QString idKey = QStringLiteral("id");
const QString triggerKey = QStringLiteral("trigger");
const QString bodyKey = QStringLiteral("body");

std::optional<QUuid> parseId(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    // Only the 36-character form without braces is accepted; the braced form has 38 characters and
    // is refused here, even though fromString would take it.
    if (text.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    if (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

} // namespace

std::function<QUuid()> SnippetStore::uuidSource = [] { return QUuid::createUuid(); };

SnippetStore::SnippetStore(QString fileURL)
    : m_fileURL(std::move(fileURL))
{
}

bool SnippetStore::sameTrigger(const QString& a, const QString& b)
{
    return a.toLower() == b.toLower();
}

// One bad element rejects the whole document rather than being skipped, so all() sets the file
// aside instead of saving over snippets it dropped. Duplicate ids or triggers are not checked.
std::optional<std::vector<Snippet>> SnippetStore::decode(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    std::vector<Snippet> list;
    for (const QJsonValue& element : document.array()) {
        const QJsonObject object = element.toObject();
        const std::optional<QUuid> id = parseId(object.value(idKey));
        const QJsonValue trigger = object.value(triggerKey);
        const QJsonValue body = object.value(bodyKey);
        if (!element.isObject() || !id || !trigger.isString() || !body.isString())
            return std::nullopt;
        list.push_back({*id, trigger.toString(), body.toString()});
    }
    return list;
}

// Ids go out upper-case and without braces, 36 characters, the one form parseId reads back.
QByteArray SnippetStore::encode(const std::vector<Snippet>& list)
{
    QJsonArray array;
    for (const Snippet& snippet : list)
        array.append(QJsonObject{{idKey, snippet.id.toString(QUuid::WithoutBraces).toUpper()},
                                 {triggerKey, snippet.trigger},
                                 {bodyKey, snippet.body}});
    // "/" escaped as the stored files of this system write it; UTF-8 never
    // holds the byte 0x2F inside another character.
    return QJsonDocument(array).toJson(QJsonDocument::Compact).replace("/", "\\/");
}

// Only the first call touches the file; later calls return the cache until dropCache.
const std::vector<Snippet>& SnippetStore::all()
{
    if (m_cache)
        return *m_cache;
    // The cache is emplaced empty first, so each early return below leaves an empty list: a
    // missing file reads as no snippets.
    m_cache.emplace();
    // Every write goes through this store, after this first read.
    AtomicFile::removeLeftovers(m_fileURL);
    // In a folder of another account's: nothing read from it, nothing saved.
    m_leftAlone = m_leftAlone || AppFiles::isRefused(m_fileURL);
    const AtomicFile::Read read = AtomicFile::read(m_fileURL);
    if (read.outcome == AtomicFile::Read::Outcome::missing || m_leftAlone)
        return *m_cache;
    // Any outcome other than read or missing passes its own reason on to setAside.
    if (read.outcome == AtomicFile::Read::Outcome::read) {
        if (std::optional<std::vector<Snippet>> list = decode(read.data)) {
            m_cache = std::move(*list);
            return *m_cache;
        }
    }
    // Kept aside, so that the next save cannot erase the other snippets.
    const AtomicFile::SetAside aside = AtomicFile::setAside(m_fileURL,
                                                            read.outcome == AtomicFile::Read::Outcome::read
                                                                ? QStringLiteral("its content is damaged")
                                                                : read.reason,
                                                            platform::platform().clock().now());
    // An empty movedTo means the move failed; from then on persist keeps edits in memory only, so
    // the unread file is never overwritten.
    m_leftAlone = aside.movedTo.isEmpty();
    Log::error(aside.notice);
    m_saveReport.tell(aside.notice);
    return *m_cache;
}

void SnippetStore::save(const Snippet& snippet)
{
    // A copy, since all() returns the cache that persist replaces.
    std::vector<Snippet> list = all();
    const auto same =
        std::find_if(list.begin(), list.end(), [&](const Snippet& s) { return s.id == snippet.id; });
    if (same != list.end())
        *same = snippet;
    else
        list.push_back(snippet);
    // Case is ignored: saving a snippet with trigger "Sig" removes a different snippet stored as
    // "sig".
    std::erase_if(list, [&](const Snippet& s) {
        return s.id != snippet.id && sameTrigger(s.trigger, snippet.trigger);
    });
    persist(std::move(list));
}

void SnippetStore::remove(const QUuid& id)
{
    std::vector<Snippet> list = all();
    // When no id matches, the file is not written.
    if (std::erase_if(list, [&](const Snippet& s) { return s.id == id; }) > 0)
        persist(std::move(list));
}

QJsonArray SnippetStore::exportEntries()
{
    return exportEntries(all());
}

QJsonArray SnippetStore::exportEntries(const std::vector<Snippet>& list)
{
    QJsonArray array;
    for (const Snippet& snippet : list)
        array.append(QJsonObject{{triggerKey, snippet.trigger}, {bodyKey, snippet.body}});
    return array;
}

int SnippetStore::importEntries(const QJsonArray& entries)
{
    std::vector<Snippet> list = all();
    const int count = importEntries(list, entries);
    if (count > 0)
        persist(std::move(list));
    return count;
}

int SnippetStore::importEntries(std::vector<Snippet>& list, const QJsonArray& entries)
{
    int count = 0;
    for (const QJsonValue& entry : entries) {
        const QJsonObject object = entry.toObject();
        const QJsonValue triggerValue = object.value(triggerKey);
        const QJsonValue body = object.value(bodyKey);
        if (!entry.isObject() || !triggerValue.isString() || !body.isString())
            continue;
        // Colons and white space are both stripped from the front, in any mix,
        // so that an imported trigger imports again as itself.
        QString trigger = triggerValue.toString().trimmed();
        qsizetype front = 0;
        while (front < trigger.size() && (trigger[front] == u':' || trigger[front].isSpace()))
            ++front;
        trigger.remove(0, front);
        // An entry made only of colons and blanks is skipped and not counted.
        if (trigger.isEmpty())
            continue;
        // Later entries also replace earlier ones from the same import: entries "a" then "A" count
        // 2, but only "A" is kept.
        std::erase_if(list, [&](const Snippet& s) { return sameTrigger(s.trigger, trigger); });
        list.push_back({uuidSource(), trigger, body.toString()});
        ++count;
    }
    return count;
}

void SnippetStore::persist(std::vector<Snippet> list)
{
    // The cache takes the list even when the file is left alone, so edits stay visible until the
    // store goes away.
    m_cache = std::move(list);
    if (m_leftAlone)
        return;
    QString error;
    // A failure is logged only when failed answers true, and a success reports worked.
    if (AtomicFile::write(m_fileURL, encode(*m_cache), &error))
        m_saveReport.worked();
    else if (m_saveReport.failed(m_fileURL, error))
        Log::error(QStringLiteral("Could not write %1: %2").arg(m_fileURL, error));
}

} // namespace quillon
