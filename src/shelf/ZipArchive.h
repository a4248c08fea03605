#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace quillon {

/// Writes ZIP archives with libzip: no tool is launched.
class ZipArchive {
public:
    ZipArchive() = delete;

    /// Writes `archive` holding every input at its top level (folders whole).
    /// Links are stored as links and never followed; a second input of a name
    /// already taken is stored as "name 2.ext"; an input that cannot be read
    /// is left out. Inputs are paths as the file system's bytes, and a name
    /// that is not UTF-8 is stored as those bytes, as `zip` does. False with
    /// `error` set when the archive cannot be written.
    static bool create(const QString& archive, const QList<QByteArray>& inputs, QString& error);
};

} // namespace quillon
