#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

namespace quillon::fuzz {

/// Ends the run as a crash, which libFuzzer reports with its input, when a
/// property the target checks does not hold.
inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

/// A folder nothing can be written to: a file stands where it should be. A
/// store given paths inside it keeps its lists in memory and fails each
/// write at once, with no file written or synced per run.
inline QString unwritableFolder()
{
    static QTemporaryDir dir;
    static const QString blocked = [] {
        QFile file(dir.filePath(QStringLiteral("blocked")));
        require(file.open(QIODevice::WriteOnly));
        return file.fileName();
    }();
    return blocked;
}

} // namespace quillon::fuzz
