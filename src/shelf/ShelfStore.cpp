#include "shelf/ShelfStore.h"

#include "support/AtomicFile.h"
#include "support/Log.h"
#include "support/OpenFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

fs::path native(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

QString fromNative(const fs::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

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
QStringList readOrigins(const OpenFolder& item)
{
    if (item.kindOf(ShelfStore::originsName) != OpenFolder::Kind::file)
        return {};
    const int fd =
        ::openat(item.descriptor(), ShelfStore::originsName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    return ShelfStore::parseOrigins(file.readAll());
}

bool occupied(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

/// The file's bytes only: no mode beyond the default, no times, no extended
/// attributes.
std::error_code copyData(const fs::path& source, const fs::path& target)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return {errno, std::generic_category()};
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return {error, std::generic_category()};
    }
    std::error_code result;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result = {errno, std::generic_category()};
            break;
        }
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0) {
                result = {errno, std::generic_category()};
                break;
            }
            done += put;
        }
        if (result)
            break;
    }
    ::close(in);
    if (::close(out) != 0 && !result)
        result = {errno, std::generic_category()};
    if (result)
        ::unlink(target.c_str());
    return result;
}

/// Copies a file, a link (as a link) or a whole folder (its links as links)
/// to `target`, an entry of `building`.
std::error_code copyEntry(const fs::path& source, const OpenFolder& building, const fs::path& target)
{
    std::error_code ec;
    fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (!ec)
        return {};
    building.remove(QByteArray::fromStdString(target.filename().native()));
    // Data alone, for a file only: a folder is copied whole or not at all,
    // and a pipe or device has no end to copy up to.
    struct stat info {};
    if (::stat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return ec;
    const std::error_code fallback = copyData(source, target);
    return fallback ? ec : std::error_code();
}

void logFailedStash(const QString& name, const QString& error)
{
    Log::debug([&] { return QStringLiteral("ShelfStore: failed to stash %1: %2").arg(name, error); });
}

} // namespace

QString ShelfItem::displayName() const
{
    if (urls.size() == 1)
        return QFileInfo(urls.first().toLocalFile()).fileName();
    return QStringLiteral("%1 files").arg(urls.size());
}

ShelfStore::ShelfStore(QString directory)
    : m_directory(QDir::cleanPath(QDir(directory).absolutePath()))
{
}

QString ShelfStore::numberedName(const QString& name, int counter)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return name + QLatin1Char(' ') + QString::number(counter);
    return name.left(dot) + QLatin1Char(' ') + QString::number(counter) + name.mid(dot);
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
    return QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath());
}

bool ShelfStore::refuses(const OpenFolder& shelf)
{
    if (shelf.isOpen() || shelf.openError() == ENOENT)
        return false;
    if (!std::exchange(m_refusalReported, true)) {
        const QString reason = shelf.openErrorText();
        Log::error(QStringLiteral("Shelf: %1 is left as it is and not used: %2").arg(m_directory, reason));
        if (onFolderRefused)
            onFolderRefused(reason);
    }
    return true;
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
        // What a stash or a removal cut short goes; anything else that is
        // not an item stays, whatever it is: only Quillon's own is cleared.
        if (isStaging(entry) && kind == OpenFolder::Kind::folder) {
            shelf.remove(entry);
            continue;
        }
        const auto id = idOfFolderName(QFile::decodeName(entry));
        if (!id || kind != OpenFolder::Kind::folder) {
            if (!isMetadata(entry))
                strays.push_back(entry);
            continue;
        }
        const OpenFolder folder = shelf.child(entry);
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
        names.removeIf([](const QByteArray& name) { return isMetadata(name); });
        if (names.isEmpty()) {
            // An item whose files are all gone: its own notes go with it, and
            // the folder only if nothing else has come into it.
            for (const char* meta : metadataNames)
                if (folder.kindOf(meta) == OpenFolder::Kind::file)
                    ::unlinkat(folder.descriptor(), meta, 0);
            ::unlinkat(shelf.descriptor(), entry.constData(), AT_REMOVEDIR);
            continue;
        }
        // Byte order of UTF-8 names is code-point order.
        std::stable_sort(names.begin(), names.end());
        const QString path = m_directory + QLatin1Char('/') + QFile::decodeName(entry) + QLatin1Char('/');
        ShelfItem item{*id, {}, readOrigins(folder)};
        for (const QByteArray& name : std::as_const(names))
            item.urls.push_back(QUrl::fromLocalFile(path + QFile::decodeName(name)));
        found.emplace_back(itemDate(shelf, entry, folder, readsBirthTimes), std::move(item));
    }
    reportStrays(strays);
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& pair : found)
        m_items.push_back(std::move(pair.second));
}

ShelfStore::AddResult ShelfStore::add(const QList<QUrl>& urls)
{
    AddResult result;
    if (urls.isEmpty())
        return result;

    QHash<QString, QUuid> owners;
    for (const ShelfItem& item : std::as_const(m_items))
        for (const QString& origin : item.origins)
            owners.insert(origin, item.id);

    QStringList fresh;
    for (const QUrl& url : urls) {
        const QString path = standardPath(url);
        if (auto owner = owners.constFind(path); owner != owners.constEnd())
            result.duplicates.insert(*owner);
        else
            fresh.push_back(path);
    }
    if (fresh.isEmpty())
        return result;

    OpenFolder shelf(m_directory);
    if (!shelf.isOpen() && shelf.openError() == ENOENT) {
        QString error;
        if (!AtomicFile::makeFolder(m_directory, &error)) {
            logFailedStash(QFileInfo(fresh.first()).fileName(), error);
            return result;
        }
        shelf = OpenFolder(m_directory);
    }
    if (refuses(shelf) || !shelf.isOpen())
        return result;

    // The item takes shape under a name no load takes for an item, so a stash
    // cut short is cleared away instead of showing as a whole item.
    const QUuid id = QUuid::createUuid();
    const QString idText = id.toString(QUuid::WithoutBraces).toUpper();
    const QByteArray buildingName = QFile::encodeName(idText + QStringLiteral(".partial"));
    if (::mkdirat(shelf.descriptor(), buildingName.constData(), 0700) != 0) {
        logFailedStash(QFileInfo(fresh.first()).fileName(), QString::fromLocal8Bit(std::strerror(errno)));
        return result;
    }
    const OpenFolder building = shelf.child(buildingName);
    const fs::path buildingPath = native(m_directory) / buildingName.toStdString();

    QStringList names;
    QStringList origins;
    const QString shelfPrefix = m_directory + QLatin1Char('/');
    for (const QString& source : std::as_const(fresh)) {
        const QString name = QFileInfo(source).fileName();
        const QString sourcePrefix = source.endsWith(QLatin1Char('/')) ? source : source + QLatin1Char('/');
        if (m_directory == source || shelfPrefix.startsWith(sourcePrefix)) {
            logFailedStash(name, QStringLiteral("it holds the shelf itself"));
            continue;
        }
        QString target = name;
        for (int counter = 2; occupied(buildingPath / native(target)); ++counter)
            target = numberedName(name, counter);
        if (const std::error_code error =
                copyEntry(native(source), building, buildingPath / native(target))) {
            logFailedStash(name, QString::fromStdString(error.message()));
            continue;
        }
        names.push_back(target);
        origins.push_back(source);
    }

    const QByteArray finishedName = QFile::encodeName(idText);
    bool placed = false;
    if (!names.isEmpty()) {
        // A copy takes its original's mode, which may let others in: on the
        // shelf it is the user's alone.
        building.narrowModes();
        AtomicFile::write(fromNative(buildingPath / originsName), origins.join(QLatin1Char('\n')).toUtf8());
        // The copies reach the disk before the name that makes them an item:
        // each file by itself, a copied folder with the whole filesystem.
        bool copiedFolder = false;
        for (const QString& name : std::as_const(names)) {
            const QByteArray copy = QFile::encodeName(name);
            if (building.kindOf(copy) == OpenFolder::Kind::folder)
                copiedFolder = true;
            else if (const int fd = ::openat(building.descriptor(), copy.constData(),
                                             O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
                     fd >= 0) {
                ::fsync(fd);
                ::close(fd);
            }
        }
        copiedFolder ? ::syncfs(building.descriptor()) : ::fsync(building.descriptor());
        placed = ::renameat(shelf.descriptor(), buildingName.constData(), shelf.descriptor(),
                            finishedName.constData()) == 0;
        if (!placed)
            Log::debug([&] { return QStringLiteral("ShelfStore: cannot place item %1").arg(idText); });
    }
    if (!placed) {
        shelf.remove(buildingName);
        return result;
    }
    ::fsync(shelf.descriptor());

    ShelfItem item{id, {}, origins};
    const QString finished = shelfPrefix + idText + QLatin1Char('/');
    for (const QString& name : std::as_const(names))
        item.urls.push_back(QUrl::fromLocalFile(finished + name));
    m_items.push_back(item);
    result.added.push_back(std::move(item));
    if (onChange)
        onChange();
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
            QFile::encodeName(QFileInfo(QFileInfo(item.urls.first().toLocalFile()).path()).fileName());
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
