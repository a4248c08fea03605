/*
 * Turns a drop into local files by trying, in turn, file URLs, an older-style promise (always
 * empty here), file promise receivers, and finally image data written out as files. Everything but
 * plain file URLs lands in a fresh per-drop scratch folder. Promised files are awaited through a
 * shared PromiseWait that both the receivers' callbacks and a three-second timer feed, and the
 * image snapshot taken before waiting is the fallback when no promised file counts. Completions
 * other than plain URLs are posted to the main queue by finish.
 */
#include "shelf/ShelfDrop.h"

#include "platform/Platform.h"
#include "platform/UriList.h"
#include "shelf/ContentTypes.h"
#include "shelf/PromiseWait.h"
#include "support/CrashReporter.h"
#include "support/Log.h"
#include "support/OpenFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QUuid>

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

namespace {

const QString fileUrlType = QStringLiteral("text/uri-list");

struct SnapshotType {
    const char* type;
    // The extension the kept file gets; a TIFF is written as PNG because dataSnapshot converts it
    // first.
    const char* extension;
};
/// Image data kept when no file arrives, in order of preference.
constexpr SnapshotType snapshotTypes[] = {
    {"image/png", "png"},
    {"image/jpeg", "jpg"},
    {"application/pdf", "pdf"},
    {"image/tiff", "png"},
};

/// Pixels only: whatever text or properties the TIFF carried stay behind.
QByteArray tiffAsPng(const QByteArray& tiff)
{
    QBuffer in;
    in.setData(tiff);
    QImageReader reader(&in, "tiff");
    reader.setAutoTransform(true);
    const QImage decoded = reader.read();
    if (decoded.isNull())
        return {};
    const QImage argb = decoded.convertToFormat(QImage::Format_ARGB32);
    // Wrapping the raw pixels in a new QImage leaves the decoded image's text keys behind, and
    // copy() gives it its own buffer so it outlives argb.
    const QImage pixels =
        QImage(argb.constBits(), argb.width(), argb.height(), argb.bytesPerLine(), argb.format()).copy();
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!pixels.save(&out, "PNG"))
        return {};
    return png;
}

/// A name a source gave, as a plain name inside our folder; empty when it
/// names no file of its own.
QString plainName(const QString& name)
{
    // "a/b/c.png" gives "c.png"; "..", "." and a name ending in a slash give empty, which
    // dataSnapshot replaces with a numbered name.
    const QString last = name.section(QLatin1Char('/'), -1);
    if (last == QLatin1String(".") || last == QLatin1String(".."))
        return {};
    return last;
}

QString quotedList(const QStringList& types)
{
    QStringList quoted;
    for (const QString& type : types)
        quoted.push_back(QLatin1Char('"') + type + QLatin1Char('"'));
    // ["a", "b"] becomes the text ["a", "b"] with each type in double quotes, for the debug log
    // only.
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

bool offersSnapshot(const DragData& drag)
{
    for (const SnapshotType& snapshot : snapshotTypes)
        if (drag.types.contains(QLatin1String(snapshot.type)))
            return true;
    // Any item data at all counts here, even of a type dataSnapshot would not keep.
    for (const DragData::Item& item : drag.items)
        if (!item.data.isEmpty())
            return true;
    return false;
}

/// Whether `path` is an entry of `folder`, written there and not elsewhere.
bool isEntryOf(const QString& path, const QString& folder)
{
    // Cleaning first means "/f/x/../x/g" compares as "/f/x/g"; a file in a subfolder of `folder`
    // has another parent and is left out.
    const QString clean = QDir::cleanPath(path);
    std::error_code ec;
    return QFileInfo(clean).path() == QDir::cleanPath(folder) &&
           std::filesystem::exists(
               std::filesystem::symlink_status(QFile::encodeName(clean).toStdString(), ec));
}

} // namespace

QStringList ShelfDrop::draggedTypes()
{
    QStringList types{fileUrlType};
    types += platform::platform().filePromises().readableTypes();
    // Image data alone is a drop too: it is kept as a file.
    for (const SnapshotType& snapshot : snapshotTypes)
        types.push_back(QString::fromLatin1(snapshot.type));
    // The promise types may repeat one of the listed types, so each stays once.
    types.removeDuplicates();
    return types;
}

bool ShelfDrop::offersFiles(const QMimeData* mime)
{
    // A null mime is not a drop.
    if (!mime)
        return false;
    const QStringList formats = mime->formats();
    for (const QString& type : draggedTypes()) {
        if (formats.contains(type))
            return true;
    }
    return mime->hasUrls() || mime->hasImage();
}

bool ShelfDrop::carriesFiles(const DragData& drag)
{
    // Image data alone does not count here, though receive still takes it.
    return !drag.fileUrls.isEmpty() || drag.filesOfUnknownTypes || drag.promisedFileUrls ||
           !drag.receivers.empty();
}

std::vector<std::optional<QString>> ShelfDrop::draggedContentTypes(const DragData& drag)
{
    // Once any item is a promise, items without a promised type get no type at all rather than one
    // guessed from their path.
    const bool promises = drag.promisedFileUrls ||
                          std::any_of(drag.items.begin(), drag.items.end(), [](const DragData::Item& item) {
                              return item.promisedContentType.has_value();
                          });
    std::vector<std::optional<QString>> types;
    for (const DragData::Item& item : drag.items) {
        if (item.promisedContentType)
            types.push_back(ContentTypes::named(*item.promisedContentType));
        else if (promises)
            types.push_back(std::nullopt);
        else if (item.fileUrl)
            types.push_back(ContentTypes::ofPath(item.fileUrl->path()));
        else
            types.push_back(std::nullopt);
    }
    return types;
}

bool ShelfDrop::receive(const DragData& drag, Completion completion)
{
    Log::debug([&] { return QStringLiteral("Shelf drop types: ") + quotedList(drag.types); });
    CrashReporter::breadcrumb(QStringLiteral("shelf: receiving a drop"));

    const auto promiseReceivers = receivers(drag);
    // Files count once one of them can be read; the stash tells which of the
    // rest it could not copy. Looking at every one here would hold up the
    // main thread for a drop of thousands.
    QList<QUrl> readable;
    // One readable file is enough for the whole list to be handed on.
    if (std::any_of(drag.fileUrls.begin(), drag.fileUrls.end(), [](const QUrl& url) {
            return ::access(platform::localPath(url).constData(), R_OK) == 0;
        }))
        readable = drag.fileUrls;

    // Nothing to turn into files: the caller learns at once and no scratch folder is made.
    if (!drag.promisedFileUrls && promiseReceivers.empty() && readable.isEmpty() && !offersSnapshot(drag))
        return false;

    if (!readable.isEmpty()) {
        Log::debug([&] { return QStringLiteral("Shelf drop: %1 file URL(s)").arg(readable.size()); });
        // Called directly rather than through finish, so plain files arrive before receive
        // returns.
        completion(readable);
        return true;
    }

    const QString scratch = scratchDirectory();
    if (drag.promisedFileUrls) {
        const QList<QUrl> promised = receiveCarbonPromise(drag, scratch);
        if (!promised.isEmpty()) {
            Log::debug([&] {
                return QStringLiteral("Shelf drop: Carbon promise delivered %1 file(s)").arg(promised.size());
            });
            finish(promised, std::move(completion));
            return true;
        }
        Log::debug("Shelf drop: Carbon promise delivered nothing \u2014 falling through");
    }

    // Names the promises give their files, so the fallback snapshot takes the same names.
    QStringList names;
    for (const auto& receiver : promiseReceivers)
        names += receiver->fileNames();
    // Taken before waiting, while the drag's data is still at hand, so a time-out can still write
    // it.
    Snapshot snapshot = dataSnapshot(drag, names);

    if (!promiseReceivers.empty()) {
        Log::debug([&] {
            return QStringLiteral("Shelf drop: calling in %1 file promise(s)").arg(promiseReceivers.size());
        });
        awaitPromises(promiseReceivers, scratch, std::move(snapshot), std::move(completion));
        return true;
    }

    const QList<QUrl> written = writeSnapshot(snapshot, scratch);
    if (!written.isEmpty()) {
        Log::debug("Shelf drop: pasteboard image data");
        finish(written, std::move(completion));
        return true;
    }
    // Nothing was delivered, so the scratch folder made for this drop is handed to OpenFolder on
    // its parent for removal.
    const QFileInfo made(scratch);
    OpenFolder(made.path()).remove(QFile::encodeName(made.fileName()));
    return false;
}

std::vector<std::shared_ptr<platform::FilePromiseReceiver>> ShelfDrop::receivers(const DragData& drag)
{
    return drag.receivers;
}

QString ShelfDrop::scratchDirectory()
{
    // The temporary folder is shared on Linux: ours stays ours.
    const QString temp = platform::platform().paths().tempDir();
    QDir().mkpath(temp);
    // A fresh uppercase UUID per drop keeps drops apart; mode 0700 keeps the folder to its owner
    // in a shared temporary folder.
    const QString folder = temp + QStringLiteral("/shelf-promise-") +
                           QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return folder;
}

QList<QUrl> ShelfDrop::receiveCarbonPromise(const DragData&, const QString&)
{
    // The older kind of promise has no counterpart on Linux.
    return {};
}

ShelfDrop::Snapshot ShelfDrop::dataSnapshot(const DragData& drag, const QStringList& names)
{
    Snapshot snapshot;
    // Index i ties each item to the receiver name at the same position and to its number in
    // "Dropped Image n".
    for (size_t i = 0; i < drag.items.size(); ++i) {
        const DragData::Item& item = drag.items[i];
        for (const SnapshotType& type : snapshotTypes) {
            const auto found = item.data.constFind(QString::fromLatin1(type.type));
            if (found == item.data.constEnd())
                continue;
            QByteArray data = *found;
            if (QLatin1String(type.type) == QLatin1String("image/tiff"))
                data = tiffAsPng(data);
            if (data.isEmpty())
                continue;
            QString name = qsizetype(i) < names.size() ? plainName(names[qsizetype(i)]) : QString();
            if (name.isEmpty())
                name = QStringLiteral("Dropped Image %1.%2").arg(i + 1).arg(QLatin1String(type.extension));
            snapshot.push_back({std::move(data), name});
            // Only the first type found in snapshotTypes order is kept per item; a TIFF that fails
            // to convert lets the next type be tried.
            break;
        }
    }
    return snapshot;
}

void ShelfDrop::awaitPromises(const std::vector<std::shared_ptr<platform::FilePromiseReceiver>>& receivers,
                              const QString& folder, Snapshot snapshot, Completion completion)
{
    int expected = 0;
    // A receiver naming no file types still counts as one file: receivers with 3 and 0 types give
    // 4.
    for (const auto& receiver : receivers)
        expected += std::max<int>(1, int(receiver->fileTypes().size()));
    const auto wait = std::make_shared<PromiseWait>(expected);
    // Shared so the callbacks and the timer, which outlive this call, all reach the same wait,
    // snapshot and completion.
    const auto kept = std::make_shared<const Snapshot>(std::move(snapshot));
    const auto done = std::make_shared<const Completion>(std::move(completion));

    for (const auto& receiver : receivers) {
        receiver->receive(
            folder, [wait, folder, kept, done](const QString& path, const std::optional<QString>& error) {
                // Delivers when report says the wait is complete.
                if (wait->report(path, error))
                    deliver(*wait, folder, *kept, *done);
            });
    }
    platform::platform().mainQueue().after(3.0, [wait, folder, kept, done] {
        // The timer delivers only when the wait lets the time-out through.
        if (!wait->timeOut())
            return;
        Log::debug("Shelf: promise timeout \u2014 falling back to pasteboard data");
        deliver(*wait, folder, *kept, *done);
    });
}

void ShelfDrop::deliver(const PromiseWait& wait, const QString& folder, const Snapshot& snapshot,
                        const Completion& completion)
{
    // Only files whose sources said they were written: after a time-out the
    // folder may hold one still being written.
    QList<QUrl> files;
    for (const QString& path : wait.received())
        if (isEntryOf(path, folder))
            files.push_back(QUrl::fromLocalFile(QDir::cleanPath(path)));
    if (files.isEmpty())
        files = writeSnapshot(snapshot, folder);
    finish(files, completion);
}

QList<QUrl> ShelfDrop::writeSnapshot(const Snapshot& snapshot, const QString& folder)
{
    QList<QUrl> written;
    for (const SnapshotEntry& entry : snapshot) {
        QFile file(folder + QLatin1Char('/') + entry.name);
        // NewOnly never overwrites: a file a promise already wrote under the same name is skipped.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        if (file.write(entry.data) != entry.data.size()) {
            // A short write leaves no partial file behind.
            file.remove();
            continue;
        }
        file.close();
        written.push_back(QUrl::fromLocalFile(file.fileName()));
    }
    return written;
}

void ShelfDrop::finish(const QList<QUrl>& urls, Completion completion)
{
    // Posting makes completion run later on the main thread even when finish is itself called
    // there.
    platform::platform().mainQueue().post([urls, completion = std::move(completion)] { completion(urls); });
}

} // namespace quillon
