#pragma once

#include "shelf/ShelfConvert.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace quillon {

/// What a conversion could not do, in words a chip shows ("Couldn't
/// convert photo.heic: the file is damaged"). Looks at the inputs again
/// only when something failed; runs on the conversion's worker.
class ConvertReport {
public:
    ConvertReport() = delete;

    /// A notice per input that gave no output (one for all the inputs of a
    /// PDF or ZIP that was not made); none when everything converted.
    static QStringList failures(const QList<QUrl>& inputs, ShelfConvert::Format format,
                                const QList<QUrl>& outputs);
    /// Why `path` would not convert: gone, empty, a folder, unreadable, not
    /// an image, or damaged.
    /// `path` is the file system's bytes.
    static QString reason(const QByteArray& path, ShelfConvert::Format format);
    /// What is wrong with `path` that shows without decoding it; none when
    /// it looks like something the format takes.
    static std::optional<QString> problem(const QByteArray& path, ShelfConvert::Format format);
};

} // namespace quillon
