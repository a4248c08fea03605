// Built into the media module only (support/MediaModule.h); quillon reaches
// it through PdfFirstPageCalls.cpp.
#include "linux/PdfFirstPage.h"

#include "support/MediaModule.h"
#include "support/NativeFile.h"

#include <QFile>

#include <algorithm>
#include <memory>
#include <poppler-qt6.h>

namespace quillon::platform {

QImage PdfFirstPage::render(const QByteArray& path, const QByteArray& data, const QSize& box, bool whole)
{
    // Poppler opens a path given as a QString, which holds no name that is
    // not UTF-8: the file is opened here on its bytes and read through.
    QFile file;
    if (data.isEmpty() && !NativeFile::open(file, path, QIODevice::ReadOnly))
        return {};
    const std::unique_ptr<Poppler::Document> document =
        data.isEmpty() ? Poppler::Document::load(&file) : Poppler::Document::loadFromData(data);
    if (!document || document->isLocked() || document->numPages() < 1 || box.isEmpty())
        return {};
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page)
        return {};
    const QSizeF points = page->pageSizeF();
    // The resolution at which the page covers the box, and the page's size
    // in pixels there. Only the middle the card shows is rendered; a page
    // whose proportions put that beyond any screen has no preview.
    const double scale = whole ? std::min(box.width() / points.width(), box.height() / points.height())
                               : std::max(box.width() / points.width(), box.height() / points.height());
    const QSizeF covered = points * scale;
    constexpr double largest = 1 << 20;
    if (!(points.width() > 0 && points.height() > 0 && covered.width() <= largest &&
          covered.height() <= largest))
        return {};
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    if (whole)
        return page->renderToImage(72.0 * scale, 72.0 * scale, 0, 0, std::max(int(covered.width()), 1),
                                   std::max(int(covered.height()), 1));
    return page->renderToImage(72.0 * scale, 72.0 * scale, int((covered.width() - box.width()) / 2),
                               int((covered.height() - box.height()) / 2), box.width(), box.height());
}

} // namespace quillon::platform

QUILLON_MEDIA_EXPORT void quillon_pdf_first_page(const QByteArray& path, const QByteArray& data,
                                                 const QSize& box, bool whole, QImage& out)
{
    out = quillon::platform::PdfFirstPage::render(path, data, box, whole);
}
