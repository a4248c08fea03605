/*
 * Runs a conversion and decides where each output ends up. The store is asked to stash the
 * outputs; whatever it did not add is passed to `ShelfRescue::keep`, which tries the input's
 * folder, then Downloads, on a background task, and scratch folders are removed once their output
 * is placed. The rescue folders are worked out when the conversion starts, not when it ends. At
 * each callback a lifetime token decides whether the owner still exists; when it does not, none of
 * the owner's callbacks run and every output is rescued without a notice.
 */
#include "shelf/ShelfOutputs.h"

#include "platform/Platform.h"
#include "platform/UriList.h"
#include "shelf/ShelfRescue.h"
#include "support/NativeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace quillon {

QStringList ShelfOutputs::rescueFolders(const QList<QUrl>& urls) const
{
    // Beside the file the first input came from, else with the downloads.
    QStringList folders;
    for (const ShelfItem& item : m_store.items()) {
        // Only the first URL is looked up, and only the first shelf item holding it counts. `at`
        // indexes `origins` in step with `urls`, so an item with fewer origins than URLs gives no
        // folder.
        const qsizetype at = urls.isEmpty() ? -1 : item.urls.indexOf(urls.first());
        if (at >= 0 && at < item.origins.size()) {
            folders.push_back(QFileInfo(item.origins[at]).path());
            break;
        }
    }
    // Downloads always comes last, so the list holds one or two folders, and only Downloads when
    // `urls` is empty.
    folders.push_back(platform::platform().paths().downloadsDir());
    return folders;
}

void ShelfOutputs::convert(const QList<QUrl>& urls, ShelfConvert::Format format)
{
    ShelfConvert::convert(urls, format,
                          [this, alive = m_lifetime.token(), folders = rescueFolders(urls)](
                              const QList<QUrl>& output, const QStringList& failures) {
                              if (!alive.lock()) {
                                  // The shelf went meanwhile: the outputs are kept all the same.
                                  keepOutputs(output, folders, {}, {}, {});
                                  return;
                              }
                              for (const QString& failure : failures)
                                  notice(failure);
                              if (!output.isEmpty())
                                  stashOutputs(output, folders);
                          });
}

void ShelfOutputs::stashOutputs(const QList<QUrl>& output, const QStringList& folders)
{
    // For example, with outputs a and b, and one added item whose origins hold a's standard path,
    // `left` is b alone. a's scratch folder is removed, and b is rescued with the store's first
    // failure, if any, as the reason.
    const auto placed = [this, output, folders,
                         alive = m_lifetime.token()](const ShelfStore::AddResult& result) {
        QList<QUrl> left;
        for (const QUrl& url : output)
            if (!std::any_of(result.added.begin(), result.added.end(), [&](const ShelfItem& item) {
                    return item.origins.contains(ShelfStore::standardPath(url));
                }))
                left.push_back(url);
        if (alive.lock() && !result.added.isEmpty() && onPlaced)
            onPlaced();
        keepOutputs(output, folders, left, result.failures.isEmpty() ? QString() : result.failures.first(),
                    alive.lock() ? m_lifetime.guard([this](const QString& text) { notice(text); })
                                 : std::function<void(const QString&)>());
    };
    m_store.stash(output, placed, false);
}

void ShelfOutputs::keepOutputs(const QList<QUrl>& output, const QStringList& folders, QList<QUrl> left,
                               const QString& why, std::function<void(const QString&)> tell)
{
    // With nobody to tell, even the outputs the store added count as left and are rescued too.
    if (!tell)
        left = output;
    // The outputs the shelf could not take are kept before their scratch
    // folders go; a scratch folder whose output found no place stays.
    platform::platform().tasks().run([output, folders, left, why, tell] {
        QStringList kept;
        QStringList lost;
        for (const QUrl& url : output) {
            // The output keeps its input's bytes; its scratch folder is ours.
            const QByteArray path = platform::localPath(url);
            const QString scratch = QFile::decodeName(NativeFile::folderOf(path));
            if (!left.contains(url)) {
                QDir(scratch).removeRecursively();
                continue;
            }
            // The scratch folder is removed only after a copy is kept. When no folder takes the
            // output, the scratch folder is where it remains, and the notice names it.
            if (const std::optional<QString> where = ShelfRescue::keep(path, folders)) {
                kept.push_back(*where);
                QDir(scratch).removeRecursively();
            } else {
                lost.push_back(scratch);
            }
        }
        if (!tell || (kept.isEmpty() && lost.isEmpty()))
            return;
        const QString lead = why.isEmpty() ? QStringLiteral("Couldn't put the output on the shelf")
                                           : QStringLiteral("Couldn't stash ") + why;
        QString text;
        // When some outputs were saved, the message names only those and leaves out any that
        // stayed in scratch.
        if (!kept.isEmpty())
            text = lead + QStringLiteral("; saved as ") + kept.join(QStringLiteral(", "));
        else
            text = lead + QStringLiteral("; it is still in ") + lost.first();
        // The text is built on the task, but `tell` runs on the main queue.
        platform::platform().mainQueue().post([tell, text] { tell(text); });
    });
}

void ShelfOutputs::notice(const QString& text)
{
    if (onNotice)
        onNotice(text);
}

} // namespace quillon
