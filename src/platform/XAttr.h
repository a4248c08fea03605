#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quillon::platform {

/// Extended attributes of files: what a browser or mail client notes on a
/// download (where it came from, that it is untrusted).
class XAttr {
public:
    virtual ~XAttr() = default;
    /// The attribute names a file carries; none when it cannot be read.
    /// Paths are the file system's bytes, so that any name is reached.
    virtual QStringList names(const QByteArray& path) const = 0;
    /// Removes one attribute; false when the file did not carry it or the
    /// file system refused.
    virtual bool remove(const QByteArray& path, const QString& name) = 0;
};

} // namespace quillon::platform
