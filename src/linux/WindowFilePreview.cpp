#include "linux/WindowFilePreview.h"

#include "linux/LinuxThumbnails.h"
#include "platform/Platform.h"
#include "platform/UriList.h"
#include "support/NativeFile.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeDatabase>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <memory>

#include <sys/stat.h>

namespace quillon::platform::linux_ {

namespace {

// What a file shows: its picture, the start of its text, or neither (then
// its icon and name).
struct Look {
    QImage image;
    QString text;
    QMimeType type;
};

// The start of a text file; none when the bytes are not text.
constexpr qint64 textBytes = 16 * 1024;

// The name as text, for the title and the footer.
QString shownName(const QByteArray& path)
{
    return QString::fromUtf8(NativeFile::fileName(path));
}

// `path` is the file system's bytes: a name that is not UTF-8 is read too.
Look lookOf(const QByteArray& path, const QSize& pixels)
{
    Look look;
    struct stat info {};
    QFile file;
    if (::stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
        !NativeFile::open(file, path, QIODevice::ReadOnly)) {
        look.type = QMimeDatabase().mimeTypeForFile(shownName(path), QMimeDatabase::MatchExtension);
        return look;
    }
    look.type = QMimeDatabase().mimeTypeForFileNameAndData(shownName(path), &file);
    const QByteArray suffix = NativeFile::suffix(NativeFile::fileName(path)).toLower();
    if (look.type.inherits(QStringLiteral("text/plain")) && suffix != "pdf") {
        file.seek(0);
        const QByteArray bytes = file.read(textBytes);
        if (!bytes.contains('\0'))
            look.text = QString::fromUtf8(bytes);
        return look;
    }
    file.seek(0);
    if (suffix == "pdf" || suffix == "heic" || suffix == "heif" || QImageReader(&file, suffix).canRead())
        look.image = LinuxThumbnails::make(path, pixels, LinuxThumbnails::Fit::within);
    return look;
}

} // namespace

class PreviewWindow final : public QWidget {
public:
    PreviewWindow()
    {
        setAttribute(Qt::WA_QuitOnClose, false);
        setWindowTitle(QStringLiteral("Preview"));
        setMinimumSize(320, 240);
        resize(760, 560);
        setFocusPolicy(Qt::StrongFocus);
    }

    void showFiles(const QList<QUrl>& files)
    {
        m_paths.clear();
        for (const QUrl& url : files)
            m_paths.append(localPath(url));
        m_index = 0;
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        load();
        platform().appShell().bringToFront(*this);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Escape:
            hide();
            return;
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const int next = m_index + (event->key() == Qt::Key_Right ? 1 : -1);
            if (next >= 0 && next < m_paths.size()) {
                m_index = next;
                load();
            }
            return;
        }
        default:
            QWidget::keyPressEvent(event);
        }
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // A picture the smaller window held back is decoded again; one shown
        // at its own size already has nothing more to show.
        const QSize pixels = pictureRect().size() * devicePixelRatioF();
        const QSize& image = m_look.image.size();
        const bool heldBack =
            image.width() >= m_decodedFor.width() - 1 || image.height() >= m_decodedFor.height() - 1;
        if (!m_look.image.isNull() && heldBack &&
            (pixels.width() > m_decodedFor.width() || pixels.height() > m_decodedFor.height()))
            load();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.fillRect(rect(), QColor(30, 30, 30));
        if (m_paths.isEmpty())
            return;
        const QString name = shownName(m_paths.at(m_index));
        const QRect area = pictureRect();
        painter.setPen(QColor(235, 235, 235));
        if (!m_look.image.isNull()) {
            painter.drawImage(WindowFilePreview::pictureFrame(m_look.image.size(), devicePixelRatioF(), area),
                              m_look.image);
        } else if (!m_look.text.isNull()) {
            QFont mono(QStringLiteral("monospace"));
            mono.setStyleHint(QFont::Monospace);
            mono.setPointSize(10);
            painter.setFont(mono);
            painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs, m_look.text);
        } else if (m_loaded) {
            const QMimeType& type = m_look.type;
            QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
            if (icon.isNull())
                icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
            const QRect iconRect(area.center().x() - 64, area.center().y() - 80, 128, 128);
            icon.paint(&painter, iconRect);
            painter.drawText(QRect(area.left(), iconRect.bottom() + 12, area.width(), 24), Qt::AlignCenter,
                             name);
        }
        // The footer: the name and the place in the list.
        QString footer = name;
        if (m_paths.size() > 1)
            footer += QStringLiteral("  ·  %1 of %2").arg(m_index + 1).arg(m_paths.size());
        painter.setPen(QColor(170, 170, 170));
        painter.drawText(QRect(12, height() - 32, width() - 24, 24), Qt::AlignCenter, footer);
    }

private:
    QRect pictureRect() const { return rect().adjusted(16, 16, -16, -40); }

    void load()
    {
        const QByteArray path = m_paths.at(m_index);
        setWindowTitle(shownName(path));
        m_look = {};
        m_loaded = false;
        update();
        const int generation = ++m_generation;
        const QSize pixels = (QSizeF(pictureRect().size()) * devicePixelRatioF()).toSize();
        m_decodedFor = pixels;
        auto result = std::make_shared<Look>();
        // Decoding a large photo or a PDF page takes a while: off the main thread.
        platform().tasks().run([path, pixels, result] { *result = lookOf(path, pixels); },
                               [this, alive = std::weak_ptr<bool>(m_alive), generation, result] {
                                   if (alive.expired() || generation != m_generation)
                                       return;
                                   m_look = *result;
                                   m_loaded = true;
                                   update();
                               });
    }

    QList<QByteArray> m_paths;
    int m_index = 0;
    Look m_look;
    bool m_loaded = false;
    /// The picture area in pixels the shown picture was decoded for.
    QSize m_decodedFor;
    int m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

QRectF WindowFilePreview::pictureFrame(const QSize& pixels, double ratio, const QRectF& area)
{
    // One picture pixel to a device pixel, or less where the area is smaller.
    QSizeF size = QSizeF(pixels) / ratio;
    if (size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    QRectF frame(QPointF(), size);
    frame.moveCenter(area.center());
    return frame;
}

WindowFilePreview::WindowFilePreview() = default;
WindowFilePreview::~WindowFilePreview() = default;

bool WindowFilePreview::isVisible() const
{
    return m_window && m_window->isVisible();
}

void WindowFilePreview::show(const QList<QUrl>& files)
{
    if (files.isEmpty())
        return;
    if (!m_window)
        m_window = std::make_unique<PreviewWindow>();
    m_window->showFiles(files);
}

void WindowFilePreview::hide()
{
    if (m_window)
        m_window->hide();
}

} // namespace quillon::platform::linux_
