/*
 * Forwards the first-page render to the function the media module exports, so this build never
 * links poppler itself.
 */
#include "linux/PdfFirstPage.h"

#include "support/MediaModule.h"

namespace quillon::platform {

QImage PdfFirstPage::render(const QByteArray& path, const QByteArray& data, const QSize& box, bool whole)
{
    using Render = void (*)(const QByteArray&, const QByteArray&, const QSize&, bool, QImage&);
    static const auto render = MediaModule::function<Render>("quillon_pdf_first_page");
    QImage image;
    // A module without that function leaves the image null.
    if (render)
        render(path, data, box, whole, image);
    return image;
}

} // namespace quillon::platform
