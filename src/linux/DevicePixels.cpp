/*
 * Keeps a per-screen list of device-pixel rectangles and scale ratios, and converts rectangles
 * between device pixels and Qt's logical pixels with it. On the GUI thread `readScreens` reads
 * every QScreen, puts the primary first, and stores a copy in a mutex-guarded static that other
 * threads take through `current`. `follow` hooks screen signals so that stored copy is refreshed
 * whenever screens are added, removed or changed. A DevicePixels value is a snapshot; `toLogical`
 * and `toDevice` pick the screen a rectangle belongs to with `screenFor`, then scale about that
 * screen's top-left corner.
 */
#include "linux/DevicePixels.h"

#include "platform/ScreenSpace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <cmath>
#include <mutex>

namespace quillon::platform::linux_ {

namespace {

// The mutex and the list are function-local statics shared by every thread; the list is only read
// or written while the mutex is held.
std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<ScreenScale>& shared()
{
    static std::vector<ScreenScale> screens;
    return screens;
}

bool onGuiThread()
{
    // False when there is no application or it is not a QGuiApplication, in which case QScreen is
    // never touched.
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

ScreenScale describe(const QScreen* screen)
{
    const QRect logical = screen->geometry();
    // A non-positive ratio is taken as 1 so the divisions in `logicalArea` and `toLogical` stay
    // finite.
    const double ratio = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    // Example: a logical 1280x720 screen at ratio 1.5 becomes 1920x1080 device pixels, with the
    // top-left corner left as it is.
    const QSize size(int(std::lround(logical.width() * ratio)), int(std::lround(logical.height() * ratio)));
    return {QRect(logical.topLeft(), size), ratio};
}

std::vector<ScreenScale> readScreens()
{
    std::vector<ScreenScale> result;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        result.push_back(describe(primary));
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            result.push_back(describe(screen));
    }
    std::lock_guard lock(sharedMutex());
    shared() = result;
    return result;
}

QRectF logicalArea(const ScreenScale& s)
{
    // Example: device 1920x1080 at ratio 1.5 gives a logical area of 1280x720 at the same
    // top-left.
    return QRectF(QPointF(s.device.topLeft()), QSizeF(s.device.size()) / s.ratio);
}

} // namespace

DevicePixels::DevicePixels(std::vector<ScreenScale> screens)
    : m_screens(std::move(screens))
{
}

DevicePixels DevicePixels::current()
{
    if (onGuiThread())
        return DevicePixels(readScreens());
    std::lock_guard lock(sharedMutex());
    return DevicePixels(shared());
}

void DevicePixels::follow()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || !onGuiThread())
        return;
    // A static flag, so the connections are made once per process and never made twice.
    static bool following = false;
    if (following)
        return;
    following = true;
    const auto watch = [app](QScreen* screen) {
        // The application is the context object, so these connections end when it is destroyed.
        QObject::connect(screen, &QScreen::geometryChanged, app, [] { readScreens(); });
        QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, app, [] { readScreens(); });
        QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, app, [] { readScreens(); });
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    QObject::connect(app, &QGuiApplication::screenAdded, app, [watch](QScreen* screen) {
        watch(screen);
        readScreens();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, app, [] { readScreens(); });
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, app, [] { readScreens(); });
    readScreens();
}

const ScreenScale* DevicePixels::screenFor(const QRectF& rect, bool logical) const
{
    if (m_screens.empty())
        return nullptr;
    const auto area = [logical](const ScreenScale& s) { return logical ? logicalArea(s) : QRectF(s.device); };
    const QPointF centre = rect.center();
    // Screens are tried in order, so where two overlap, the earlier one wins the centre.
    for (const ScreenScale& s : m_screens) {
        if (area(s).contains(centre))
            return &s;
    }
    // When the rectangle overlaps no screen at all, `bestOverlap` stays 0 and the primary is
    // returned.
    const ScreenScale* best = &m_screens.front();
    double bestOverlap = 0;
    for (const ScreenScale& s : m_screens) {
        const QRectF overlap = area(s).intersected(rect);
        const double size = overlap.width() * overlap.height();
        if (size > bestOverlap) {
            bestOverlap = size;
            best = &s;
        }
    }
    return best;
}

QRectF DevicePixels::toLogical(const QRect& device) const
{
    const ScreenScale* s = screenFor(QRectF(device), false);
    if (!s || s->ratio == 1.0)
        return QRectF(device);
    const QPointF origin(s->device.topLeft());
    // Example: screen at device (1920,0) with ratio 2 and device rect (2120,100,400,200) gives
    // (1920+200/2, 0+100/2) = (2020,50) with size 200x100.
    return QRectF(origin + (QPointF(device.topLeft()) - origin) / s->ratio, QSizeF(device.size()) / s->ratio);
}

QRect DevicePixels::toDevice(const QRectF& logical) const
{
    const ScreenScale* s = screenFor(logical, true);
    const double ratio = s ? s->ratio : 1.0;
    const QPointF origin = s ? QPointF(s->device.topLeft()) : QPointF();
    // Each edge is scaled and rounded on its own and the size is taken from the difference, so two
    // rectangles sharing an edge round to the same device pixel.
    const auto edge = [ratio](double value, double from) {
        return int(std::lround(from + (value - from) * ratio));
    };
    const int left = edge(logical.left(), origin.x()), top = edge(logical.top(), origin.y());
    int right = edge(logical.left() + logical.width(), origin.x());
    int bottom = edge(logical.top() + logical.height(), origin.y());
    // Example at ratio 1: left 10.1 and width 0.2 round both edges to 10, so right becomes 11 and
    // the result is one pixel wide instead of empty.
    if (logical.width() > 0 && right <= left)
        right = left + 1;
    if (logical.height() > 0 && bottom <= top)
        bottom = top + 1;
    return QRect(left, top, right - left, bottom - top);
}

QRectF DevicePixels::quartzFromDevice(const QRect& frame, const QRect& primaryDevice) const
{
    // The primary's frame is made logical by the same rules, so both rectangles are in one unit
    // before ScreenSpace relates them.
    return ScreenSpace::quartzFromNative(toLogical(frame), toLogical(primaryDevice));
}

QRect DevicePixels::deviceFromQuartz(const QRectF& frame, const QRect& primaryDevice) const
{
    return toDevice(ScreenSpace::nativeFromQuartz(frame, toLogical(primaryDevice)));
}

} // namespace quillon::platform::linux_
