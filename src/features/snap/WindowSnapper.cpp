/*
 * Runs snap requests one at a time on the focused window and keeps per-window state keyed by
 * window id. snap queues a request, and runNext hands each to perform, which picks a placement, a
 * restore or a display move and calls setFrame. setFrame's callback records the read-back and
 * calls finished, which frees the queue. A queueWaitSeconds timer also calls finished, and the run
 * counter turns whichever comes second into a no-op. watch ties each window's maps to its
 * destruction, and forget drops them.
 */
#include "features/snap/WindowSnapper.h"

#include "platform/Platform.h"
#include "support/Log.h"

#include <cmath>

namespace quillon {

namespace {

// Repeating the half snap on a window still where the last snap left it steps through half, two
// thirds and third, then back to half, on each side.
const std::map<SnapPosition, SnapPosition>& cycleNext()
{
    static const std::map<SnapPosition, SnapPosition> table{
        {SnapPosition::leftHalf, SnapPosition::leftTwoThirds},
        {SnapPosition::leftTwoThirds, SnapPosition::leftThird},
        {SnapPosition::leftThird, SnapPosition::leftHalf},
        {SnapPosition::rightHalf, SnapPosition::rightTwoThirds},
        {SnapPosition::rightTwoThirds, SnapPosition::rightThird},
        {SnapPosition::rightThird, SnapPosition::rightHalf},
    };
    return table;
}

// The position whose key continues the cycle: only the half key, whether the window sits at its
// half, two thirds or third.
const std::map<SnapPosition, SnapPosition>& cycleTrigger()
{
    static const std::map<SnapPosition, SnapPosition> table{
        {SnapPosition::leftHalf, SnapPosition::leftHalf},
        {SnapPosition::leftTwoThirds, SnapPosition::leftHalf},
        {SnapPosition::leftThird, SnapPosition::leftHalf},
        {SnapPosition::rightHalf, SnapPosition::rightHalf},
        {SnapPosition::rightTwoThirds, SnapPosition::rightHalf},
        {SnapPosition::rightThird, SnapPosition::rightHalf},
    };
    return table;
}

double area(const QRectF& r)
{
    // An empty rectangle, such as the intersection of rectangles that don't meet, counts as 0, so
    // it never beats a real overlap.
    return r.isEmpty() ? 0.0 : r.width() * r.height();
}

// Minimum edges inside, maximum edges outside, so a centre on the seam
// between two screens belongs to one of them only.
bool holds(const QRectF& r, const QPointF& p)
{
    // For screens spanning x 0 to 1920 and 1920 to 3840, a centre at x = 1920 falls in the second
    // only.
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

} // namespace

WindowSnapper::WindowSnapper()
    : m_self(std::make_shared<WindowSnapper*>(this))
{
}

WindowSnapper::~WindowSnapper()
{
    m_self.reset();
    for (const auto& entry : m_watches)
        platform::platform().windowEvents().remove(entry.second);
}

void WindowSnapper::snap(SnapPosition position, std::optional<int32_t> pid)
{
    // Every request queues. While a snap is in flight, the next one starts only when finished
    // clears m_busy.
    m_queue.push_back({position, pid});
    if (!m_busy)
        runNext();
}

void WindowSnapper::runNext()
{
    // Looping lets requests that end at once (perform returned false) be followed straight away by
    // the next one in the queue.
    while (!m_busy && !m_queue.empty()) {
        const Request request = m_queue.front();
        m_queue.pop_front();
        m_busy = true;
        m_performing = true;
        // Each callback captures this run id, so completions from older runs are ignored.
        const uint64_t run = ++m_run;
        const bool waiting = perform(request);
        m_performing = false;
        // A completion that came at once has already cleared the flag.
        if (!waiting) {
            m_busy = false;
        } else if (m_busy) {
            std::weak_ptr<WindowSnapper*> weak = m_self;
            m_queueWait = platform::platform().mainQueue().after(queueWaitSeconds, [weak, run] {
                if (const auto self = weak.lock())
                    (*self)->finished(run);
            });
        }
    }
}

void WindowSnapper::finished(uint64_t run)
{
    // Ignores a late completion or timer from an older run, and the second of two calls for the
    // same run.
    if (run != m_run || !m_busy)
        return;
    m_queueWait.cancel();
    m_busy = false;
    // When setFrame completed inside perform, runNext's own loop carries on instead of recursing.
    if (!m_performing)
        runNext();
}

void WindowSnapper::clear()
{
    for (const auto& entry : m_watches)
        platform::platform().windowEvents().remove(entry.second);
    m_watches.clear();
    m_restoreFrames.clear();
    m_lastSetFrames.clear();
    m_lastWantedFrames.clear();
    m_lastApplied.clear();
}

// Returns false when nothing asynchronous was started (no focused window, no frame, a fixed size,
// no screen or no target), so those requests end at once.
bool WindowSnapper::perform(const Request& request)
{
    const SnapPosition position = request.position;
    const auto window = AXWindow::focused(request.pid);
    const auto current = window ? window->frame() : std::nullopt;
    if (!window || !current) {
        Log::debug([&] {
            return QStringLiteral("Snap ") + caseName(position) + QStringLiteral(": no focused window");
        });
        return false;
    }
    const Key key = window->element;
    // Display moves and restore come before the resizable check, so they also apply to windows
    // that keep their size.
    if (position == SnapPosition::nextDisplay || position == SnapPosition::previousDisplay)
        return applyDisplayMove(position, *window, *current);
    if (position == SnapPosition::restore)
        return restore(*window);
    if (!window->isResizable()) {
        Log::debug([&] {
            return QStringLiteral("Snap ") + caseName(position) +
                   QStringLiteral(": the window keeps its size");
        });
        return false;
    }
    const SnapPosition applied = cycled(position, key, *current);
    const auto screen = WindowSnapper::screen(*current);
    if (!screen) {
        Log::debug(
            [&] { return QStringLiteral("Snap ") + caseName(position) + QStringLiteral(": no screen"); });
        return false;
    }
    // When snapFrame gives no frame, the window is left as is and nothing is stored.
    const auto target = snapFrame(applied, screen->visibleFrame, current->size());
    if (!target)
        return false;
    // Stores the frame from before the snap. This must happen before setFrame, while current is
    // still the old frame.
    rememberRestore(key, *current);
    watch(*window);
    std::weak_ptr<WindowSnapper*> weak = m_self;
    const QRectF wanted = *target;
    window->setFrame(wanted, [weak, key, applied, wanted, run = m_run](std::optional<QRectF> readBack) {
        const auto self = weak.lock();
        if (!self)
            return;
        WindowSnapper& snapper = **self;
        // The window may have closed meanwhile; its entries are gone then.
        if (snapper.m_watches.count(key)) {
            // When no frame is read back, the asked-for frame stands in for it.
            snapper.m_lastSetFrames[key] = readBack.value_or(wanted);
            snapper.m_lastWantedFrames[key] = wanted;
            snapper.m_lastApplied[key] = applied;
        }
        snapper.finished(run);
    });
    return true;
}

bool WindowSnapper::restore(const AXWindow& window)
{
    const Key key = window.element;
    const auto stored = m_restoreFrames.find(key);
    if (stored == m_restoreFrames.end()) {
        Log::debug([&] {
            return QStringLiteral("Snap restore: nothing stored for window ") + QString::number(key);
        });
        return false;
    }
    // The frame is copied before forget erases its entry. Forgetting also clears the cycle state,
    // so the next snap stores a new restore frame.
    const QRectF frame = stored->second;
    forget(key);
    Log::debug([&] { return QStringLiteral("Snap restored window ") + QString::number(key); });
    std::weak_ptr<WindowSnapper*> weak = m_self;
    window.setFrame(frame, [weak, run = m_run](std::optional<QRectF>) {
        if (const auto self = weak.lock())
            (*self)->finished(run);
    });
    return true;
}

bool WindowSnapper::applyDisplayMove(SnapPosition position, const AXWindow& window, const QRectF& c)
{
    const auto screens = platform::platform().displays().screens();
    const int n = int(screens.size());
    if (n < 2)
        return false;
    const auto source = screen(c);
    if (!source)
        return false;
    const auto found = std::find(screens.begin(), screens.end(), *source);
    if (found == screens.end())
        return false;
    const int i = int(found - screens.begin());
    const int d = position == SnapPosition::nextDisplay ? 1 : -1;
    // The index wraps around both ends. For example, i = 0, d = -1, n = 3 gives (0 - 1 + 3) % 3 =
    // 2, the last screen.
    const platform::Screen& target = screens[size_t((i + d + n) % n)];
    const QRectF sv = source->visibleFrame, tv = target.visibleFrame;
    if (sv.width() <= 0 || sv.height() <= 0)
        return false;
    // Position and size keep their share of the visible frame. For example, a window 480 from the
    // left of a 1920-wide screen has rx = 0.25 and lands 640 from the left of a 2560-wide one.
    const double rx = (c.x() - sv.x()) / sv.width(), ry = (c.y() - sv.y()) / sv.height();
    const double rw = c.width() / sv.width(), rh = c.height() / sv.height();
    const QRectF moved(tv.x() + rx * tv.width(), tv.y() + ry * tv.height(), rw * tv.width(),
                       rh * tv.height());
    const Key key = window.element;
    watch(window);
    std::weak_ptr<WindowSnapper*> weak = m_self;
    window.setFrame(moved, [weak, key, moved, run = m_run](std::optional<QRectF> readBack) {
        const auto self = weak.lock();
        if (!self)
            return;
        WindowSnapper& snapper = **self;
        // Only the frames are recorded here; m_lastApplied keeps the position it had before the
        // move.
        if (snapper.m_watches.count(key)) {
            snapper.m_lastSetFrames[key] = readBack.value_or(moved);
            snapper.m_lastWantedFrames[key] = moved;
        }
        snapper.finished(run);
    });
    return true;
}

SnapPosition WindowSnapper::cycled(SnapPosition position, Key key, const QRectF& c) const
{
    // For example, if the last snap applied leftTwoThirds, leftHalf is pressed, and the window's
    // centre is within 2 of where it was set, the result is leftThird. Any other mismatch keeps
    // the pressed position.
    const auto last = m_lastApplied.find(key);
    if (last == m_lastApplied.end())
        return position;
    const auto trigger = cycleTrigger().find(last->second);
    if (trigger == cycleTrigger().end() || trigger->second != position)
        return position;
    if (!isWhereLastSet(key, c))
        return position;
    const auto next = cycleNext().find(last->second);
    return next == cycleNext().end() ? position : next->second;
}

// Where the last snap left the window, as read back, or where it asked it to
// go: a window manager that answers after the read back was given up on still
// puts the window there.
bool WindowSnapper::isWhereLastSet(Key key, const QRectF& c) const
{
    const auto near = [&](const std::map<Key, QRectF>& frames) {
        const auto f = frames.find(key);
        // Only the centres are compared, within 2 units on each axis, so a window that was resized
        // around the same centre still counts.
        return f != frames.end() && std::abs(c.center().x() - f->second.center().x()) < 2 &&
               std::abs(c.center().y() - f->second.center().y()) < 2;
    };
    return near(m_lastSetFrames) || near(m_lastWantedFrames);
}

void WindowSnapper::rememberRestore(Key key, const QRectF& c)
{
    const auto last = m_lastSetFrames.find(key);
    // A window still at a frame this snapper set is in the middle of a series, so the restore
    // frame from before the series is kept.
    if (last != m_lastSetFrames.end() && approxEqual(last->second, c, 2.0))
        return;
    const auto wanted = m_lastWantedFrames.find(key);
    if (wanted != m_lastWantedFrames.end() && approxEqual(wanted->second, c, 2.0))
        return;
    m_restoreFrames[key] = c;
    Log::debug(
        [&] { return QStringLiteral("Snap stored restore frame for window ") + QString::number(key); });
}

// X11 reuses window ids: a closed window's entries must not pass to the next
// window that gets its id.
void WindowSnapper::watch(const AXWindow& window)
{
    const Key key = window.element;
    if (m_watches.count(key))
        return;
    platform::WindowEvents& events = platform::platform().windowEvents();
    std::weak_ptr<WindowSnapper*> weak = m_self;
    const auto token =
        events.observe(window.pid, [weak, key](platform::WindowNotification what, platform::WindowId w) {
            if (what != platform::WindowNotification::elementDestroyed || w != key)
                return;
            if (const auto self = weak.lock())
                (*self)->forget(key);
        });
    // When no observer could be added, -1 still marks the window as watched, so later snaps don't
    // try again, and forget skips removing an observer.
    if (!token) {
        m_watches[key] = -1;
        return;
    }
    events.add(*token, platform::WindowNotification::elementDestroyed, key);
    m_watches[key] = *token;
}

void WindowSnapper::forget(Key key)
{
    // Every map is cleared for the key, including its cycle and restore state.
    m_restoreFrames.erase(key);
    m_lastSetFrames.erase(key);
    m_lastWantedFrames.erase(key);
    m_lastApplied.erase(key);
    const auto watch = m_watches.find(key);
    if (watch == m_watches.end())
        return;
    const int token = watch->second;
    m_watches.erase(watch);
    if (token >= 0)
        platform::platform().windowEvents().remove(token);
}

std::optional<platform::Screen> WindowSnapper::screen(const QRectF& r)
{
    platform::Displays& displays = platform::platform().displays();
    const auto screens = displays.screens();
    for (const auto& s : screens) {
        // The first screen holding the centre wins.
        if (holds(s.frame, r.center()))
            return s;
    }
    if (screens.empty())
        return displays.mainScreen();
    // The strict > keeps the first screen on a tie, and keeps the front screen when nothing
    // overlaps.
    const platform::Screen* best = &screens.front();
    double bestArea = 0;
    for (const auto& s : screens) {
        const double a = area(s.frame.intersected(r));
        if (a > bestArea) {
            bestArea = a;
            best = &s;
        }
    }
    return *best;
}

bool WindowSnapper::approxEqual(const QRectF& a, const QRectF& b, double t)
{
    // All four of position and size must differ by strictly less than t.
    return std::abs(a.x() - b.x()) < t && std::abs(a.y() - b.y()) < t &&
           std::abs(a.width() - b.width()) < t && std::abs(a.height() - b.height()) < t;
}

} // namespace quillon
