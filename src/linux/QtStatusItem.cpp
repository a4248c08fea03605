#include "linux/QtStatusItem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIconEngine>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <map>
#include <xcb/xcb.h>

namespace quillon::platform::linux_ {

namespace {

// Tray hosts draw icons as they are, on panels light or dark, and an XEmbed
// host seldom says which. A template becomes a dark glyph inside a light
// edge: the edge shows on a dark panel, the glyph on a light one.
QPixmap edgedGlyph(const QIcon& icon, int side)
{
    // Exactly `side` pixels at a ratio of 1: at a scale factor of 2 the plain
    // pixmap() comes twice the size with a ratio of 2, and every image made
    // from it was drawn at half size in the corner of its slot.
    QImage mask =
        icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(1.0);
    auto tinted = [&](const QColor& colour) {
        QImage image = mask;
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), colour);
        return image;
    };
    // The glyph drawn a little smaller leaves room for the edge around it.
    const int edge = side >= 32 ? 2 : 1;
    const QRect inner(edge, edge, side - 2 * edge, side - 2 * edge);
    const QImage light =
        tinted(QColor(245, 245, 248)).scaled(inner.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QImage dark =
        tinted(QColor(28, 28, 30)).scaled(inner.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage result(side, side, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    for (int dx = -edge; dx <= edge; ++dx) {
        for (int dy = -edge; dy <= edge; ++dy)
            painter.drawImage(inner.topLeft() + QPoint(dx, dy), light);
    }
    painter.drawImage(inner.topLeft(), dark);
    painter.end();
    return QPixmap::fromImage(result);
}

// The sizes a panel at a scale of 1, 2 or 3 asks for, so none is blown up.
constexpr int trayIconSides[] = {16, 22, 24, 32, 44, 48, 64, 72, 96};

/// The edged glyph, made at a size only when it is asked for: an XEmbed host
/// takes one size, and making all of them held the icon back at start.
class EdgedIconEngine final : public QIconEngine {
public:
    explicit EdgedIconEngine(QIcon glyph)
        : m_glyph(std::move(glyph))
    {
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::max(1, std::min(size.width(), size.height()));
        auto it = m_made.find(side);
        if (it == m_made.end())
            it = m_made.emplace(side, edgedGlyph(m_glyph, side)).first;
        return it->second;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Made with the device's pixels: at a scale factor of 2 the XEmbed
        // icon's slot of 22 takes a glyph of 44, not the one of 22 doubled.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int side = std::min(rect.width(), rect.height());
        QPixmap made = pixmap(QSize(side, side) * ratio, mode, state);
        made.setDevicePixelRatio(ratio);
        painter->drawPixmap(QRect(rect.topLeft(), QSize(side, side)), made);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int side : trayIconSides)
            sizes.append(QSize(side, side));
        return sizes;
    }
    QIconEngine* clone() const override { return new EdgedIconEngine(*this); }

private:
    QIcon m_glyph;
    std::map<int, QPixmap> m_made;
};

QIcon trayIcon(const QIcon& icon)
{
    if (!icon.isMask())
        return icon;
    return QIcon(new EdgedIconEngine(icon));
}

} // namespace

QtStatusItem::QtStatusItem()
{
    QObject::connect(&m_tray, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            if (onClick)
                onClick();
            break;
        case QSystemTrayIcon::Context:
            if (onContextClick)
                onContextClick();
            break;
        case QSystemTrayIcon::DoubleClick:
        case QSystemTrayIcon::MiddleClick:
        case QSystemTrayIcon::Unknown:
            break;
        }
    });
}

QtStatusItem::~QtStatusItem()
{
    m_tray.hide();
}

void QtStatusItem::setIcon(const QIcon& icon)
{
    m_icon = icon;
    m_tray.setIcon(trayIcon(icon));
    if (m_tray.isVisible())
        return;
    m_tray.show();
    // The request to dock goes to the server now, not at the loop's next
    // turn: the tray host docks the icon while start-up goes on.
    // Qt's offscreen platform answers for X11 too, without a connection.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr)
        xcb_flush(connection);
}

void QtStatusItem::setMenu(QMenu* menu)
{
    // Not the tray's context menu: with one, Qt or the host would open it on
    // a right click, which starts or ends keep-awake instead.
    m_menu = menu;
}

void QtStatusItem::popUpMenu()
{
    if (m_menu)
        m_menu->popup(QCursor::pos());
}

} // namespace quillon::platform::linux_
