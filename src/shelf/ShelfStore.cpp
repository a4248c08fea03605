#include "shelf/ShelfStore.h"

#include "platform/Platform.h"
#include "platform/Tasks.h"
#include "platform/UriList.h"
#include "shelf/StashCopy.h"
#include "support/AppFiles.h"
#include "support/AtomicFile.h"
#include "support/Log.h"
#include "support/NativeFile.h"
#include "support/OpenFolder.h"
#include "support/OwnFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quillon {

namespace {

constexpr const char* metadataNames[] = {".DS_Store", ShelfStore::originsName};

bool isMetadata(const QByteArray& name)
{
    return std::any_of(std::begin(metadataNames), std::end(metadataNames),
                       [&](const char* meta) { return name == meta; });
}

constexpr const char* stagingSuffixes[] = {".partial", ".removing"};

/// A folder a stash or a removal was making or taking apart: an item's name
/// with one of the staging suffixes.
bool isStaging(const QByteArray& name)
{
    return std::any_of(std::begin(stagingSuffixes), std::end(stagingSuffixes), [&](const char* suffix) {
        return name.endsWith(suffix) &&
               ShelfStore::idOfFolderName(QFile::decodeName(name.chopped(qsizetype(std::strlen(suffix)))));
    });
}

/// Seconds and nanoseconds; the earliest value stands for "no date".
using Stamp = std::pair<long long, long long>;
constexpr Stamp noDate{LLONG_MIN, 0};

std::optional<Stamp> statStamp(const OpenFolder& folder, const QByteArray& name, bool birth)
{
    struct statx info {};
    const unsigned mask = birth ? STATX_BTIME : STATX_MTIME;
    if (::statx(folder.descriptor(), name.constData(), AT_SYMLINK_NOFOLLOW, mask, &info) != 0 ||
        !(info.stx_mask & mask))
        return std::nullopt;
    const statx_timestamp& t = birth ? info.stx_btime : info.stx_mtime;
    return Stamp{t.tv_sec, t.tv_nsec};
}

/// The order of adding: the folder's birth; where the filesystem keeps none,
/// the time ".origins" was written (it never is again), else the folder's
/// last change.
Stamp itemDate(const OpenFolder& shelf, const QByteArray& name, const OpenFolder& item, bool readsBirthTimes)
{
    if (readsBirthTimes)
        if (auto born = statStamp(shelf, name, true))
            return *born;
    if (auto written = statStamp(item, ShelfStore::originsName, false))
        return *written;
    return statStamp(shelf, name, false).value_or(noDate);
}

/// The origins an item folder keeps; none when it has no ".origins" file.
QStringList readOrigins(const OpenFolder& item, const QString& itemPath)
{
    if (item.kindOf(ShelfStore::originsName) != OpenFolder::Kind::file)
        return {};
    const int fd = OwnFile::openAt(item.descriptor(), ShelfStore::originsName,
                                   itemPath + QLatin1Char('/') + QLatin1String(ShelfStore::originsName),
                                   O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return {};
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    return ShelfStore::parseOrigins(file.readAll());
}

/// A path's bytes, absolute and clean: the form origins are kept in.
QByteArray sourcePath(const QUrl& url)
{
    QByteArray path = platform::localPath(url);
    if (!path.startsWith('/'))
        path = QFile::encodeName(QDir::currentPath()) + '/' + path;
    return platform::cleanPath(path);
}

QString nameOf(const QByteArray& path)
{
    return QString::fromUtf8(path.mid(path.lastIndexOf('/') + 1));
}

bool occupiedIn(int folder, const QByteArray& name)
{
    struct stat info {};
    return ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

/// Writes a small file into a folder being built; its sync is the item's.
bool writeInto(int folder, const char* name, const QByteArray& data)
{
    const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    bool written = true;
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t put = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0) {
            written = false;
            break;
        }
        done += put;
    }
    return ::close(fd) == 0 && written;
}

} // namespace

QString ShelfItem::displayName() const
{
    if (urls.size() == 1)
        return nameOf(platform::localPath(urls.first()));
    return QStringLiteral("%1 files").arg(urls.size());
}

ShelfStore::ShelfStore(QString directory)
    : m_directory(QDir::cleanPath(QDir(directory).absolutePath()))
    // Another account's folder was told of at start: a stash says only that
    // it failed.
    , m_refusalReported(AppFiles::isRefused(m_directory))
{
}

QString ShelfStore::numberedName(const QString& name, int counter)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return name + QLatin1Char(' ') + QString::number(counter);
    return name.left(dot) + QLatin1Char(' ') + QString::number(counter) + name.mid(dot);
}

QByteArray ShelfStore::numberedName(const QByteArray& name, int counter)
{
    const qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0)
        return name + ' ' + QByteArray::number(counter);
    return name.left(dot) + ' ' + QByteArray::number(counter) + name.mid(dot);
}

std::optional<QUuid> ShelfStore::idOfFolderName(const QString& name)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!form.match(name).hasMatch())
        return std::nullopt;
    return QUuid::fromString(name);
}

QStringList ShelfStore::parseOrigins(const QByteArray& text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString ShelfStore::standardPath(const QUrl& url)
{
    return QString::fromUtf8(sourcePath(url));
}

bool ShelfStore::isMissing(const OpenFolder& shelf) const
{
    struct stat there {};
    return !shelf.isOpen() &&
           (shelf.openError() == ENOENT || ::lstat(QFile::encodeName(m_directory).constData(), &there) != 0);
}

bool ShelfStore::refuses(const OpenFolder& shelf)
{
    if (AppFiles::isRefused(m_directory))
        return true;
    // Missing is no refusal: a stash makes it (or says why it cannot).
    if (shelf.isOpen() || isMissing(shelf))
        return false;
    if (!std::exchange(m_refusalReported, true)) {
        const QString reason = shelf.openErrorText();
        Log::error(QStringLiteral("Shelf: %1 is left as it is and not used: %2").arg(m_directory, reason));
        if (onFolderRefused)
            onFolderRefused(reason);
    }
    return true;
}

int ShelfStore::fileCount(const QList<ShelfItem>& items)
{
    int count = 0;
    for (const ShelfItem& item : items)
        count += int(item.urls.size());
    return count;
}

bool ShelfStore::isOwnEntry(const QByteArray& name, OpenFolder::Kind kind)
{
    return kind == OpenFolder::Kind::folder && (idOfFolderName(QFile::decodeName(name)) || isStaging(name));
}

void ShelfStore::reportStrays(const QList<QByteArray>& names)
{
    QStringList fresh;
    for (const QByteArray& name : names)
        if (!std::exchange(m_reportedStrays[name], true))
            fresh.push_back(QFile::decodeName(name));
    if (fresh.isEmpty())
        return;
    fresh.sort();
    Log::info(QStringLiteral("Shelf: left in %1, not being shelf items: %2")
                  .arg(m_directory, fresh.join(QStringLiteral(", "))));
}

bool ShelfStore::isBeingBuilt(const QByteArray& folderName) const
{
    return std::any_of(m_pending.begin(), m_pending.end(), [&](const Pending& pending) {
        return folderName.startsWith(pending.id.toString(QUuid::WithoutBraces).toUpper().toLatin1());
    });
}

void ShelfStore::load()
{
    m_items.clear();
    const OpenFolder shelf(m_directory);
    if (!shelf.isOpen()) {
        refuses(shelf);
        return;
    }
    bool listed = false;
    const QList<QByteArray> entries = shelf.names(&listed);
    if (!listed)
        return;

    std::vector<std::pair<Stamp, ShelfItem>> found;
    QList<QByteArray> strays;
    for (const QByteArray& entry : entries) {
        const OpenFolder::Kind kind = shelf.kindOf(entry);
        // Another account's entry under an item's name (a folder, or a link
        // or file in an item's place) is neither an item of the user's nor
        // a stash cut short: it goes aside unread, and is told.
        const bool itemName = idOfFolderName(QFile::decodeName(entry)) || isStaging(entry);
        if (itemName && kind != OpenFolder::Kind::missing && OwnFile::isOthers(shelf.descriptor(), entry)) {
            OwnFile::keepOut(shelf.descriptor(), entry,
                             m_directory + QLatin1Char('/') + QFile::decodeName(entry));
            continue;
        }
        // What a stash or a removal cut short goes; anything else that is
        // not an item stays, whatever it is: only Quillon's own is cleared.
        if (isStaging(entry) && kind == OpenFolder::Kind::folder && !isBeingBuilt(entry)) {
            shelf.remove(entry);
            continue;
        }
        const auto id = idOfFolderName(QFile::decodeName(entry));
        if (!id || kind != OpenFolder::Kind::folder) {
            if (!isMetadata(entry))
                strays.push_back(entry);
            continue;
        }
        const QString itemPath = m_directory + QLatin1Char('/') + QFile::decodeName(entry);
        const OpenFolder folder = shelf.child(entry);
        // Swapped for another account's since it was looked at.
        if (folder.isOpen() && OwnFile::isOthers(folder.descriptor()))
            continue;
        bool readable = false;
        QList<QByteArray> names = folder.names(&readable);
        if (!readable) {
            // Unreadable for now, perhaps not for good: its files stay.
            Log::debug([&] {
                return QStringLiteral("ShelfStore: cannot list %1/%2: %3")
                    .arg(m_directory, QFile::decodeName(entry),
                         folder.isOpen() ? QStringLiteral("it cannot be read") : folder.openErrorText());
            });
            continue;
        }
        // Nor is another account's file inside an item: it goes aside too,
        // and what went aside before stays out of the item.
        names.removeIf([&](const QByteArray& name) {
            if (!OwnFile::isOthers(folder.descriptor(), name))
                return false;
            if (!OwnFile::isSetAsideName(name))
                OwnFile::keepOut(folder.descriptor(), name,
                                 itemPath + QLatin1Char('/') + QFile::decodeName(name));
            return true;
        });
        names.removeIf([](const QByteArray& name) { return isMetadata(name); });
        if (names.isEmpty()) {
            // An item whose files are all gone: its own notes go with it, and
            // the folder only if nothing else has come into it.
            for (const char* meta : metadataNames)
                if (folder.kindOf(meta) == OpenFolder::Kind::file &&
                    !OwnFile::isOthers(folder.descriptor(), meta))
                    ::unlinkat(folder.descriptor(), meta, 0);
            ::unlinkat(shelf.descriptor(), entry.constData(), AT_REMOVEDIR);
            continue;
        }
        // Byte order of UTF-8 names is code-point order.
        std::stable_sort(names.begin(), names.end());
        const QByteArray path = QFile::encodeName(m_directory) + '/' + entry + '/';
        ShelfItem item{*id, {}, readOrigins(folder, itemPath)};
        for (const QByteArray& name : std::as_const(names))
            item.urls.push_back(platform::fileUrl(path + name));
        found.emplace_back(itemDate(shelf, entry, folder, readsBirthTimes), std::move(item));
    }
    reportStrays(strays);
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& pair : found)
        m_items.push_back(std::move(pair.second));
}

struct ShelfStore::Job {
    QUuid id;
    QByteArray folderName;
    QString directory;
    /// Absolute, clean paths as the file system's bytes.
    QList<QByteArray> sources;
    StashCopy::CopyRange copyRange;
    std::shared_ptr<std::atomic<bool>> stop;
};

struct ShelfStore::Built {
    bool placed = false;
    QList<QByteArray> names;
    QList<QByteArray> origins;
    QStringList failures;
    /// The item as the store holds it, made here rather than on the main
    /// thread: for thousands of files that takes a while.
    ShelfItem item;
};

ShelfStore::~ShelfStore()
{
    // Stops a copy under way and waits for it to clear its folder away: it
    // writes into this store's folder. The next load clears what is left.
    m_stop->store(true);
    m_copies.reset();
}

void ShelfStore::fail(const QString& notice)
{
    Log::debug([&] { return QStringLiteral("ShelfStore: ") + notice; });
    if (onFailure)
        onFailure(notice);
}

std::optional<ShelfStore::Job> ShelfStore::prepare(const QList<QUrl>& urls, AddResult& result, bool tells)
{
    // Keyed by bytes: a drop of thousands is looked up without decoding each.
    QHash<QByteArray, QUuid> owners;
    for (const ShelfItem& item : std::as_const(m_items))
        for (const QString& origin : item.origins)
            owners.insert(origin.toUtf8(), item.id);
    owners.insert(m_pendingOrigins);

    Job job;
    job.sources.reserve(urls.size());
    for (const QUrl& url : urls) {
        QByteArray path = sourcePath(url);
        if (auto owner = owners.constFind(path); owner != owners.constEnd())
            result.duplicates.insert(*owner);
        else
            job.sources.push_back(std::move(path));
    }
    if (job.sources.isEmpty())
        return std::nullopt;
    const QString what = job.sources.size() == 1 ? nameOf(job.sources.first())
                                                 : QStringLiteral("%1 files").arg(job.sources.size());

    OpenFolder shelf(m_directory);
    if (isMissing(shelf)) {
        QString error;
        if (!AtomicFile::makeFolder(m_directory, &error)) {
            result.failures.push_back(what + QStringLiteral(": the shelf's folder can't be made: ") + error);
            if (tells)
                fail(QStringLiteral("Couldn't stash %1: the shelf's folder can't be made: %2")
                         .arg(what, error));
            return std::nullopt;
        }
        shelf = OpenFolder(m_directory);
    }
    const bool refusalTold = m_refusalReported;
    if (refuses(shelf) || !shelf.isOpen()) {
        result.failures.push_back(what + QStringLiteral(": the shelf's folder can't be used"));
        // The first refusal has a notice of its own.
        if (tells && refusalTold)
            fail(QStringLiteral("Couldn't stash %1: the shelf's folder can't be used").arg(what));
        return std::nullopt;
    }

    // The item takes shape under a name no load takes for an item, so a stash
    // cut short is cleared away instead of showing as a whole item.
    job.id = QUuid::createUuid();
    job.folderName = job.id.toString(QUuid::WithoutBraces).toUpper().toLatin1();
    job.directory = m_directory;
    job.copyRange = copyRange;
    job.stop = m_stop;
    const QByteArray buildingName = job.folderName + ".partial";
    if (::mkdirat(shelf.descriptor(), buildingName.constData(), 0700) != 0) {
        const QString reason = StashCopy::reason(errno);
        result.failures.push_back(what + QStringLiteral(": ") + reason);
        if (tells)
            fail(QStringLiteral("Couldn't stash %1: %2").arg(what, reason));
        return std::nullopt;
    }
    return job;
}

ShelfStore::Built ShelfStore::build(const Job& job, const std::function<void(std::int64_t)>& progress)
{
    Built built;
    const OpenFolder shelf(job.directory);
    const QByteArray buildingName = job.folderName + ".partial";
    const OpenFolder building = shelf.child(buildingName);
    if (!building.isOpen()) {
        built.failures.push_back(QStringLiteral("the shelf's folder: ") + building.openErrorText());
        return built;
    }
    const QByteArray shelfPrefix = QFile::encodeName(job.directory) + '/';
    StashCopy copier(job.copyRange);
    copier.stop = job.stop.get();
    copier.onProgress = progress;
    for (const QByteArray& source : job.sources) {
        const QByteArray name = source.mid(source.lastIndexOf('/') + 1);
        if (shelfPrefix.startsWith(source + '/') || source == shelfPrefix.chopped(1)) {
            built.failures.push_back(QString::fromUtf8(name) + QStringLiteral(": it holds the shelf itself"));
            continue;
        }
        QByteArray target = name;
        for (int counter = 2; occupiedIn(building.descriptor(), target); ++counter)
            target = numberedName(name, counter);
        if (const std::optional<QString> error = copier.copy(source, building.descriptor(), target)) {
            // Whatever part was made goes: the item holds whole copies only.
            building.remove(target);
            built.failures.push_back(QString::fromUtf8(name) + QStringLiteral(": ") + *error);
            continue;
        }
        built.names.push_back(target);
        built.origins.push_back(source);
    }

    if (!built.names.isEmpty()) {
        // A copy takes its original's mode, which may let others in: on the
        // shelf it is the user's alone.
        building.narrowModes();
        // One sync for the whole item, its ".origins" and every copy, before
        // the name that makes them an item: a sync per file made a folder of
        // thousands take half a minute.
        if (!writeInto(building.descriptor(), originsName, built.origins.join('\n')))
            built.failures.push_back(QStringLiteral("its notes: ") + StashCopy::reason(errno));
        else if (::syncfs(building.descriptor()) != 0)
            built.failures.push_back(QStringLiteral("the copies: ") + StashCopy::reason(errno));
        else
            built.placed = ::renameat(shelf.descriptor(), buildingName.constData(), shelf.descriptor(),
                                      job.folderName.constData()) == 0;
    }
    if (!built.placed) {
        shelf.remove(buildingName);
        return built;
    }
    ::fsync(shelf.descriptor());
    built.item.id = job.id;
    const QByteArray folder = QFile::encodeName(job.directory) + '/' + job.folderName + '/';
    built.item.urls.reserve(built.names.size());
    for (const QByteArray& name : std::as_const(built.names))
        built.item.urls.push_back(platform::fileUrl(folder + name));
    built.item.origins.reserve(built.origins.size());
    for (const QByteArray& origin : std::as_const(built.origins))
        built.item.origins.push_back(QString::fromUtf8(origin));
    return built;
}

void ShelfStore::finish(const Job& job, const Built& built, AddResult& result, bool tells)
{
    const bool wasPending =
        m_pending.removeIf([&](const Pending& pending) { return pending.id == job.id; }) > 0;
    m_pendingOrigins.removeIf([&](const auto& owner) { return owner.value() == job.id; });
    result.pending.reset();
    result.failures += built.failures;
    for (const QString& failure : built.failures)
        Log::debug([&] { return QStringLiteral("ShelfStore: failed to stash ") + failure; });
    if (tells && !built.failures.isEmpty()) {
        // Each failed item by name, up to three: the person must know which
        // of what they dropped is not on the shelf.
        constexpr qsizetype named = 3;
        QString notice =
            QStringLiteral("Couldn't stash ") + built.failures.mid(0, named).join(QStringLiteral("; "));
        if (built.failures.size() > named)
            notice += QStringLiteral("; and %1 more").arg(built.failures.size() - named);
        fail(notice);
    }
    if (built.placed) {
        Log::debug(
            [&] { return QStringLiteral("ShelfStore: item whole: %1 entries").arg(built.names.size()); });
        m_items.push_back(built.item);
        result.added.push_back(built.item);
    }
    if (onChange && (built.placed || wasPending))
        onChange();
}

ShelfStore::AddResult ShelfStore::add(const QList<QUrl>& urls)
{
    AddResult result;
    const std::optional<Job> job = prepare(urls, result, true);
    if (!job)
        return result;
    finish(*job, build(*job, {}), result, true);
    return result;
}

ShelfStore::AddResult ShelfStore::stash(const QList<QUrl>& urls, std::function<void(const AddResult&)> done,
                                        bool tells)
{
    AddResult result;
    const std::optional<Job> job = prepare(urls, result, tells);
    if (!job) {
        if (done)
            done(result);
        return result;
    }
    result.pending = job->id;
    m_pending.push_back(Pending{job->id,
                                job->sources.size() == 1
                                    ? nameOf(job->sources.first())
                                    : QStringLiteral("%1 files").arg(job->sources.size()),
                                1, 0});
    if (onChange)
        onChange();
    for (const QByteArray& source : job->sources)
        m_pendingOrigins.insert(source, job->id);
    if (!m_copies)
        m_copies = platform::platform().tasks().makeSerial();

    // The worker holds only copies and the store's life: the store may go
    // (the shelf switched off) while it copies.
    auto built = std::make_shared<Built>();
    auto total = std::make_shared<std::int64_t>(0);
    std::weak_ptr<bool> alive = m_alive;
    const QUuid id = job->id;
    auto tell = [this, alive, id](std::int64_t units, bool isTotal) {
        platform::platform().mainQueue().post([this, alive, id, units, isTotal] {
            if (!alive.lock())
                return;
            for (Pending& pending : m_pending) {
                if (pending.id != id)
                    continue;
                (isTotal ? pending.total : pending.done) = units;
                if (onProgress)
                    onProgress(id);
            }
        });
    };
    m_copies->run(
        [job = *job, built, tell] {
            std::int64_t units = 0;
            for (const QByteArray& source : job.sources)
                units += StashCopy::measure(source);
            tell(units, true);
            *built = build(job, [&](std::int64_t done) { tell(done, false); });
        },
        [this, alive, job = *job, built, done = std::move(done), start = result, tells] {
            if (!alive.lock())
                return;
            AddResult outcome = start;
            finish(job, *built, outcome, tells);
            if (done)
                done(outcome);
        });
    return result;
}

void ShelfStore::reload()
{
    load();
    if (onChange)
        onChange();
}

void ShelfStore::remove(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    QList<ShelfItem> going;
    for (const ShelfItem& item : std::as_const(m_items))
        if (ids.contains(item.id))
            going.push_back(item);
    if (going.isEmpty())
        return;
    const OpenFolder shelf(m_directory);
    for (const ShelfItem& item : std::as_const(going)) {
        const QByteArray folder =
            NativeFile::fileName(NativeFile::folderOf(platform::localPath(item.urls.first())));
        const QByteArray doomed = folder + ".removing";
        // Renamed first, so a deletion cut short is finished by the next load
        // rather than bringing back part of the item.
        if (::renameat(shelf.descriptor(), folder.constData(), shelf.descriptor(), doomed.constData()) == 0)
            shelf.remove(doomed);
        else if (shelf.kindOf(folder) == OpenFolder::Kind::folder)
            shelf.remove(folder);
    }
    m_items.removeIf([&](const ShelfItem& item) { return ids.contains(item.id); });
    if (onChange)
        onChange();
}

} // namespace quillon
