#pragma once

#include <QByteArray>
#include <QFile>

namespace quillon::NativeFile {

/// Opens `file` on the file at `path`, given as the file system's bytes.
/// QFile takes a QString, which cannot hold a name that is not UTF-8 (its
/// stray bytes come back as U+FFFD, another name); a descriptor opened on
/// the bytes can. `mode` is ReadOnly or WriteOnly (a new file, or one cut
/// to nothing). False, with `file` closed, when the file cannot be opened.
bool open(QFile& file, const QByteArray& path, QIODevice::OpenMode mode);

/// The last name of a path, as bytes.
QByteArray fileName(const QByteArray& path);
/// The folder part of a path, as bytes: "/" for a name at the top.
QByteArray folderOf(const QByteArray& path);
/// A name without its last extension; a name that starts with its only dot
/// (".notes") is kept whole.
QByteArray baseName(const QByteArray& name);
/// A name's last extension without the dot; empty when it has none.
QByteArray suffix(const QByteArray& name);

} // namespace quillon::NativeFile
