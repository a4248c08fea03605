#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace quillon::platform {

/// The first page of a PDF through poppler, which lives in the media module
/// (support/MediaModule.h).
class PdfFirstPage {
public:
    PdfFirstPage() = delete;

    /// The middle of the first page in the proportions of `box`, rendered at
    /// the resolution at which the page covers the box; null for a locked,
    /// empty or unreadable document, or one whose page would be beyond any
    /// screen at that resolution. From `data` when it is not empty, else
    /// from the file at `path` (the file system's bytes). With `whole`, all
    /// of the page instead, as large as fits in the box.
    static QImage render(const QByteArray& path, const QByteArray& data, const QSize& box,
                         bool whole = false);
};

} // namespace quillon::platform
