#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillon {

/// Keeps a finished conversion's output that the shelf could not take:
/// moved (or copied, across disks) into the first of the offered folders
/// that exists and can be written, under a free name; the output is never
/// put over another file. Off the main thread: it may copy.
class ShelfRescue {
public:
    ShelfRescue() = delete;

    /// Where `output` now lies, or none when no folder took it (the output
    /// is then where it was). `output` is the file system's bytes, and its
    /// name stays those bytes.
    static std::optional<QString> keep(const QByteArray& output, const QStringList& folders);
};

} // namespace quillon
