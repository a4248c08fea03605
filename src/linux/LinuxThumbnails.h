#pragma once

#include "platform/Thumbnails.h"

#include <QHash>
#include <atomic>
#include <memory>

namespace quillon::platform {

/// Previews decoded on the task pool: images through Qt's image readers at the
/// card's size, HEIC through libheif, a PDF's first page through poppler.
class LinuxThumbnails final : public Thumbnails {
public:
    int request(const QByteArray& path, const QSize& pixelSize,
                std::function<void(const QImage&)> done) override;
    void cancel(int id) override;

    /// How a picture meets its box: `cover` fills it with the picture's
    /// middle (a card), `within` shows all of it in its own shape, never
    /// larger than it is (the preview window).
    enum class Fit { cover, within };

    /// The preview itself, on the calling thread; null when there is none.
    /// `path` is the file system's bytes.
    static QImage make(const QByteArray& path, const QSize& pixelSize, Fit fit = Fit::cover);
    /// The same for a file's content in memory, of the kind its name's
    /// suffix tells ("pdf", "heic", "heif", else any image).
    static QImage fromData(const QByteArray& data, const QString& suffix, const QSize& pixelSize);

private:
    int m_lastId = 0;
    QHash<int, std::shared_ptr<std::atomic<bool>>> m_live;
};

} // namespace quillon::platform
