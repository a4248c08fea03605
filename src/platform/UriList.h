#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

namespace quillon::platform {

/// Reads a `text/uri-list` (RFC 2483) as received from a drag or a
/// selection: only local files count, each as an absolute, clean path.
/// Comments, remote URLs and anything that does not parse are skipped. A
/// name that is not UTF-8 keeps its bytes (see `localPath`).
QList<QUrl> localFilesOfUriList(const QByteArray& data);

/// The file system's bytes of a file URL's path. Unlike `toLocalFile`, a
/// name that is not valid UTF-8 comes back as it is on disk instead of
/// with replacement characters.
QByteArray localPath(const QUrl& url);
/// The file URL of a path given as the file system's bytes; the inverse of
/// `localPath`, so that any name survives a drag, a drop and the shelf.
QUrl fileUrl(const QByteArray& path);
/// An absolute path with "." and ".." resolved and repeated slashes merged,
/// on the bytes (links left as they are).
QByteArray cleanPath(const QByteArray& path);

} // namespace quillon::platform
