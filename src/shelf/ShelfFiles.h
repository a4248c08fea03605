#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace quillon::ShelfFiles {

/// The files of `urls` that are still there, in order. A file deleted
/// behind the shelf's back is left out and logged with what it was for
/// (`action`: "open", "reveal", "preview"). Looked up by the file system's
/// bytes, so a name that is not UTF-8 is found.
QList<QUrl> existing(const QList<QUrl>& urls, const QString& action);

/// A file URL's path as text a person can paste: the path itself when its
/// name is UTF-8; otherwise the shell's `$'…'` form with each byte that is
/// not UTF-8 as `\xHH`, which a terminal takes back to the very bytes.
QString pathText(const QUrl& url);

} // namespace quillon::ShelfFiles
