#include "linux/X11WindowControl.h"

#include "linux/DevicePixels.h"
#include "linux/XProperty.h"
#include "platform/Platform.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace quillon::platform::linux_ {

X11WindowControl::X11WindowControl(std::unique_ptr<X11Connection> connection)
    : m_x(std::move(connection))
{
    if (!m_x)
        return;
    m_ewmh = std::make_unique<Ewmh>(*m_x);
    m_clients = std::make_unique<X11ClientCache>(*m_x, *m_ewmh, ClientInfo::Pid | ClientInfo::Type,
                                                 X11Desktops::rootMask);
    m_desktops = std::make_unique<X11Desktops>(*m_x, *m_ewmh);
    m_activeAtom = m_x->atom("_NET_ACTIVE_WINDOW");
    m_eventToken = m_x->addEventHandler([this](const xcb_generic_event_t* event) { handle(event); });
}

X11WindowControl::~X11WindowControl()
{
    if (m_x)
        m_x->removeEventHandler(m_eventToken);
}

std::optional<std::vector<WindowId>> X11WindowControl::windows(int32_t pid)
{
    if (!m_ewmh || !m_x->isAlive())
        return std::nullopt;
    // Asked in answer to news from another connection (an app came to the
    // front): the windows that closed before it are gone here too.
    m_clients->catchUpWithServer();
    const auto clients = m_clients->clients();
    if (!clients)
        return std::nullopt;
    // The same owner as the window list and the running apps name, so every
    // count agrees on whose window it is.
    std::vector<WindowId> result;
    for (const auto& entry : *clients) {
        const ClientInfo& info = *entry;
        if (info.pid == pid)
            result.push_back(info.window);
    }
    return result;
}

std::optional<WindowKind> X11WindowControl::kind(WindowId window)
{
    if (!m_ewmh)
        return std::nullopt;
    return m_ewmh->kind(m_ewmh->client(window, ClientInfo::Type));
}

std::optional<QString> X11WindowControl::title(WindowId window)
{
    if (!m_ewmh)
        return std::nullopt;
    return m_ewmh->title(window);
}

std::optional<WindowClass> X11WindowControl::windowClass(WindowId window)
{
    if (!m_ewmh)
        return std::nullopt;
    const ClientInfo info = m_ewmh->client(window, ClientInfo::AppHints);
    return WindowClass{info.wmInstance, info.wmClass};
}

std::optional<QRectF> X11WindowControl::frame(WindowId window)
{
    if (!m_ewmh)
        return std::nullopt;
    const auto frame = m_ewmh->client(window, ClientInfo::Frame).frame;
    // A window being unmapped can report no area at all.
    if (!frame || frame->width() <= 0 || frame->height() <= 0)
        return std::nullopt;
    return DevicePixels::current().quartzFromDevice(*frame, m_desktops->primaryMonitor());
}

// Kept only on the main thread, as the desktops are (X11Desktops).
std::optional<WindowId> X11WindowControl::focusedWindow()
{
    if (!m_ewmh)
        return std::nullopt;
    const bool caughtUp = m_x->catchUp();
    if (caughtUp && m_active)
        return *m_active;
    const auto value = m_ewmh->windowValue(m_x->root(), "_NET_ACTIVE_WINDOW");
    const std::optional<WindowId> active =
        value && *value != XCB_WINDOW_NONE ? std::optional<WindowId>(*value) : std::nullopt;
    if (caughtUp)
        m_active = active;
    return active;
}

std::optional<WindowId> X11WindowControl::mainWindow(int32_t pid)
{
    if (!m_ewmh)
        return std::nullopt;
    const auto focused = focusedWindow();
    const auto stacking = m_clients->stacking();
    if (!stacking)
        return std::nullopt;
    if (focused) {
        const auto it =
            std::find_if(stacking->begin(), stacking->end(),
                         [&](const X11ClientCache::Entry& info) { return info->window == *focused; });
        const auto owner = it != stacking->end() ? (*it)->pid : m_ewmh->client(*focused, ClientInfo::Pid).pid;
        if (owner == pid)
            return focused;
    }
    // Front to back.
    for (auto it = stacking->rbegin(); it != stacking->rend(); ++it) {
        const ClientInfo& info = **it;
        const auto kind = m_ewmh->kind(info);
        if (info.pid == pid && kind != WindowKind::dock && kind != WindowKind::desktop)
            return info.window;
    }
    return std::nullopt;
}

bool X11WindowControl::isClient(WindowId window)
{
    const auto clients = m_ewmh->clientList(false);
    return clients && std::find(clients->begin(), clients->end(), window) != clients->end();
}

// The window manager acts on its own time, and whoever raises next (the
// application's activation, say) must see this window in front: `done` waits
// for _NET_ACTIVE_WINDOW to name it, without holding the main thread.
void X11WindowControl::raise(WindowId window, std::function<void(bool raised)> done)
{
    auto& queue = platform().mainQueue();
    if (!m_ewmh || !isClient(window)) {
        queue.post([done = std::move(done)] {
            if (done)
                done(false);
        });
        return;
    }
    const int id = ++m_lastRaise;
    std::weak_ptr<X11WindowControl*> weak = m_self;
    WorkItem timeout = queue.after(raiseTimeout, [weak, id] {
        if (const auto self = weak.lock())
            (*self)->finishRaise(id, false);
    });
    m_raises.push_back({id, window, std::move(done), timeout});
    m_ewmh->activate(window);
    // Already the active window: the window manager changes nothing.
    if (focusedWindow() == window) {
        queue.post([weak, id] {
            if (const auto self = weak.lock())
                (*self)->finishRaise(id, true);
        });
    }
}

void X11WindowControl::activeWindowChanged()
{
    const auto active = focusedWindow();
    std::vector<int> raised;
    for (const PendingRaise& pending : m_raises) {
        if (pending.window == active)
            raised.push_back(pending.id);
    }
    for (const int id : raised)
        finishRaise(id, true);
}

void X11WindowControl::finishRaise(int id, bool raised)
{
    const auto it =
        std::find_if(m_raises.begin(), m_raises.end(), [&](const PendingRaise& p) { return p.id == id; });
    if (it == m_raises.end())
        return;
    PendingRaise pending = std::move(*it);
    m_raises.erase(it);
    pending.timeout.cancel();
    // The news may come while raise() itself reads the active window (events
    // read in with a reply are handled there): the caller hears of it later
    // all the same, never before raise() has returned.
    if (pending.done)
        platform().mainQueue().post([done = std::move(pending.done), raised] { done(raised); });
}

bool X11WindowControl::close(WindowId window)
{
    if (!m_ewmh || !isClient(window))
        return false;
    m_ewmh->close(window);
    return true;
}

bool X11WindowControl::isResizable(WindowId window)
{
    if (!m_ewmh)
        return true;
    if (XProperty::hasFixedSize(m_ewmh->values32(window, "WM_NORMAL_HINTS", XCB_ATOM_WM_SIZE_HINTS)))
        return false;
    const auto allowed = m_ewmh->atoms(window, "_NET_WM_ALLOWED_ACTIONS");
    if (!allowed.empty()) {
        const xcb_atom_t resize = m_x->atom("_NET_WM_ACTION_RESIZE");
        return std::find(allowed.begin(), allowed.end(), resize) != allowed.end();
    }
    return true;
}

void X11WindowControl::setFrame(WindowId window, const QRectF& frame,
                                std::function<void(std::optional<QRectF>)> done)
{
    if (m_pendingFrames.count(window))
        finishFrame(window);
    const ClientInfo info =
        m_ewmh ? m_ewmh->client(window, ClientInfo::Frame | ClientInfo::State) : ClientInfo();
    if (!m_ewmh || !info.exists || !info.frame) {
        if (done)
            QTimer::singleShot(0, [done] { done(std::nullopt); });
        return;
    }
    const QRect target = DevicePixels::current().deviceFromQuartz(frame, m_desktops->primaryMonitor());
    PendingFrame pending;
    pending.target = target;
    pending.start = *info.frame;
    pending.increments =
        XProperty::sizeIncrements(m_ewmh->values32(window, "WM_NORMAL_HINTS", XCB_ATOM_WM_SIZE_HINTS));
    pending.done = std::move(done);
    // A maximised window ignores moves under openbox, so it leaves that state
    // first; that answers with a configure of its own before the move's.
    const xcb_atom_t vert = m_x->atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                     horz = m_x->atom("_NET_WM_STATE_MAXIMIZED_HORZ"),
                     full = m_x->atom("_NET_WM_STATE_FULLSCREEN");
    if (info.hasState(vert) || info.hasState(horz)) {
        m_ewmh->sendToRoot(window, "_NET_WM_STATE", 0, vert, horz, 2);
        ++pending.expected;
        pending.leftState = true;
    }
    if (info.hasState(full)) {
        m_ewmh->sendToRoot(window, "_NET_WM_STATE", 0, full, 0, 2);
        ++pending.expected;
        pending.leftState = true;
    }
    // What the client cache selects stays selected.
    m_x->selectEvents(window, X11ClientCache::clientMask);
    requestFrame(window, target, info);
    pending.timeout = std::make_unique<QTimer>();
    pending.timeout->setSingleShot(true);
    QObject::connect(pending.timeout.get(), &QTimer::timeout, [this, window] { timedOut(window); });
    pending.timeout->start(frameTimeoutMs);
    m_pendingFrames[window] = std::move(pending);
}

void X11WindowControl::requestFrame(WindowId window, const QRect& target, const ClientInfo& info)
{
    const auto& net = info.frameExtents;
    const auto& gtk = info.gtkFrameExtents;
    // The inverse of the frame read: the window manager's frame is the visible
    // frame plus the client's own shadow, and it sizes the client inside its
    // decorations.
    const QRect outer = target.adjusted(-gtk[0], -gtk[2], gtk[1], gtk[3]);
    const int clientWidth = std::max(1, outer.width() - net[0] - net[1]);
    const int clientHeight = std::max(1, outer.height() - net[2] - net[3]);
    constexpr uint32_t northWest = 1, allFields = 0xF << 8, fromPager = 2 << 12;
    m_ewmh->sendToRoot(window, "_NET_MOVERESIZE_WINDOW", northWest | allFields | fromPager,
                       uint32_t(outer.x()), uint32_t(outer.y()), uint32_t(clientWidth),
                       uint32_t(clientHeight));
}

void X11WindowControl::handle(const xcb_generic_event_t* event)
{
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (e->window == m_x->root() && e->atom == m_activeAtom) {
            m_active.reset();
            if (!m_raises.empty())
                activeWindowChanged();
        }
        return;
    }
    if (type != XCB_CONFIGURE_NOTIFY)
        return;
    const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
    if (configure->event == configure->window)
        configured(*configure);
}

// Done once the window sits where it was asked: at the target, or with its
// corner there and a size that the window's own size steps round the
// target's to (a terminal moved from one half to the other keeps its size,
// a cell short of the half, and the window manager only moves it). Else once
// every configure the request causes has come and its corner is there: sized
// anew, or told by the window manager that it only moves. The window manager
// moves its frame and sizes the client in two requests, and a configure of
// the window from before can make us look in between: the corner is there,
// the size is still the old one.
void X11WindowControl::configured(const xcb_configure_notify_event_t& event)
{
    const WindowId window = event.window;
    const auto it = m_pendingFrames.find(window);
    if (it == m_pendingFrames.end())
        return;
    PendingFrame& pending = it->second;
    ++pending.configures;
    const ClientInfo info = m_ewmh->client(window, ClientInfo::Frame);
    const auto now = info.frame;
    if (!now)
        return finishFrame(window);
    auto near = [](int a, int b) { return std::abs(a - b) < 2; };
    const QRect& t = pending.target;
    const bool corner = near(now->x(), t.x()) && near(now->y(), t.y());
    const bool exact = corner && near(now->width(), t.width()) && near(now->height(), t.height());
    if (exact)
        return finishFrame(window);
    // A move that left a maximised state was sized for the old decorations
    // and is sent again below, whatever it looks like now.
    if (!pending.leftState && sitsWhereAsked(*now, t, pending.increments))
        return finishFrame(window);
    if (pending.configures < pending.expected)
        return;
    if (pending.leftState) {
        // The move was sized for the maximised window's decorations.
        pending.leftState = false;
        pending.start = *now;
        pending.configures = 0;
        pending.expected = 1;
        pending.timeout->start(frameTimeoutMs);
        return requestFrame(window, pending.target, info);
    }
    if (corner && (now->size() != pending.start.size() || announcesMove(event, info)))
        finishFrame(window);
}

bool X11WindowControl::sitsWhereAsked(const QRect& now, const QRect& target, const QSize& increments)
{
    // Within a step either way: window managers round down or to the nearest.
    const auto within = [](int a, int b, int step) { return std::abs(a - b) < std::max(2, step); };
    return within(now.x(), target.x(), 2) && within(now.y(), target.y(), 2) &&
           within(now.width(), target.width(), increments.width()) &&
           within(now.height(), target.height(), increments.height());
}

// The window manager's own configure (sent, in root coordinates) for the
// window as it reads now: a move that leaves the size as it was.
bool X11WindowControl::announcesMove(const xcb_configure_notify_event_t& event, const ClientInfo& info)
{
    const bool sent = event.response_type & 0x80;
    if (!sent || !info.frame)
        return false;
    const auto& net = info.frameExtents;
    const auto& gtk = info.gtkFrameExtents;
    const QRect client =
        info.frame->adjusted(net[0] - gtk[0], net[2] - gtk[2], gtk[1] - net[1], gtk[3] - net[3]);
    return client == QRect(event.x, event.y, event.width, event.height);
}

// A window manager that has not begun to answer does not hold up whoever
// waits: it hears where the window is now. One that has begun (on a loaded
// machine it may have moved the frame and not yet sized the client) gets
// more time, so what is reported is where the window goes. A move that left
// a maximised state was sized for the maximised decorations, and once the
// window manager acts the window lands a border or a handle off the frame
// asked for: that move goes on waiting, without a listener, to be sent again
// for the new decorations.
void X11WindowControl::timedOut(WindowId window)
{
    const auto it = m_pendingFrames.find(window);
    if (it == m_pendingFrames.end())
        return;
    PendingFrame& pending = it->second;
    if (!pending.followed && pending.done) {
        const auto now = m_ewmh->client(window, ClientInfo::Frame).frame;
        if (now && *now != pending.start) {
            pending.followed = true;
            pending.timeout->start(followMs);
            return;
        }
    }
    if (!pending.leftState || !pending.done)
        return finishFrame(window);
    auto done = std::move(pending.done);
    pending.done = nullptr;
    pending.followed = true;
    pending.timeout->start(followMs);
    // Last: `done` may start the next move of this window, which ends this one.
    done(frame(window));
}

void X11WindowControl::finishFrame(WindowId window)
{
    const auto it = m_pendingFrames.find(window);
    if (it == m_pendingFrames.end())
        return;
    auto done = std::move(it->second.done);
    std::unique_ptr<QTimer> timer = std::move(it->second.timeout);
    m_pendingFrames.erase(it);
    if (timer) {
        timer->stop();
        timer.release()->deleteLater();
    }
    if (done)
        done(frame(window));
}

} // namespace quillon::platform::linux_
