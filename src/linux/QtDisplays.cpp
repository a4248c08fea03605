/*
 * Lists the screens Qt knows as Screen values, with the primary screen first and every frame
 * converted against the primary screen's rectangle. It also tells the registered handlers when a
 * screen is added or removed, when the primary changes, or when any watched screen's geometry or
 * available geometry changes. The constructor hooks every current screen and each one added later.
 * screens() rebuilds the list on every call, so a handler that reads it gets fresh values.
 */
#include "linux/QtDisplays.h"

#include "platform/ScreenSpace.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QScreen>

namespace quillon::platform::linux_ {

namespace {

bool isBuiltIn(const QString& output)
{
    // A screen whose name cannot be read counts as built in, never as external.
    return output.isEmpty() || output.startsWith(QLatin1String("eDP")) ||
           output.startsWith(QLatin1String("LVDS")) || output.startsWith(QLatin1String("DSI"));
}

// Stable across runs and ports where the monitor reports its identity.
QString stableId(const QScreen* screen)
{
    // With a model or serial present, the id is the first 16 hex digits of a SHA-1 over
    // manufacturer|model|serial; with neither, it falls back to the output name, which can change
    // between ports.
    const QString identity = screen->manufacturer() + '|' + screen->model() + '|' + screen->serialNumber();
    if (screen->serialNumber().isEmpty() && screen->model().isEmpty())
        return screen->name();
    return QString::fromLatin1(
        QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

Screen describe(const QScreen* screen, const QRectF& primary)
{
    Screen s;
    s.id = stableId(screen);
    s.name = screen->name();
    s.frame = ScreenSpace::cocoaFromNative(QRectF(screen->geometry()), primary);
    s.visibleFrame = ScreenSpace::cocoaFromNative(QRectF(screen->availableGeometry()), primary);
    s.scale = screen->devicePixelRatio();
    s.builtIn = isBuiltIn(screen->name());
    return s;
}

} // namespace

QtDisplays::QtDisplays()
{
    // In a process without a QGuiApplication nothing is watched, and screens() stays empty.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        // The new screen is watched before handlers are told, so its later geometry changes reach
        // them too.
        watch(screen);
        changed();
    });
    connect(app, &QGuiApplication::screenRemoved, this, [this] { changed(); });
    connect(app, &QGuiApplication::primaryScreenChanged, this, [this] { changed(); });
}

void QtDisplays::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, [this] { changed(); });
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { changed(); });
}

void QtDisplays::changed()
{
    m_handlers.notify();
}

std::vector<Screen> QtDisplays::screens() const
{
    std::vector<Screen> result;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return result;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return result;
    const QRectF primaryRect(primary->geometry());
    // The primary goes in first because mainScreen() returns the front element.
    result.push_back(describe(primary, primaryRect));
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            result.push_back(describe(screen, primaryRect));
    }
    return result;
}

std::optional<Screen> QtDisplays::mainScreen() const
{
    auto all = screens();
    // This is empty when there is no GUI application or no primary screen.
    if (all.empty())
        return std::nullopt;
    return all.front();
}

} // namespace quillon::platform::linux_
