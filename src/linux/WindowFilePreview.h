#pragma once

#include "platform/FilePreview.h"

#include <QRectF>
#include <QSize>

#include <memory>

namespace quillon::platform::linux_ {

class PreviewWindow;

/// The preview as a window of our own: an image, a PDF's first page or the
/// start of a text file shown large, else the file's icon and name. It takes
/// the focus; Left and Right step through the files, Escape closes it.
class WindowFilePreview final : public FilePreview {
public:
    WindowFilePreview();
    ~WindowFilePreview() override;

    bool isVisible() const override;
    void show(const QList<QUrl>& files) override;
    void hide() override;

    /// Where a picture of `pixels` decoded for the window's picture `area`
    /// shows: all of it in its own shape, centred, at most one of its
    /// pixels to a device pixel (`ratio` device pixels to a point).
    static QRectF pictureFrame(const QSize& pixels, double ratio, const QRectF& area);

private:
    std::unique_ptr<PreviewWindow> m_window;
};

} // namespace quillon::platform::linux_
