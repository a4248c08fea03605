/*
 * Tracks the window manager's client list and active window on the root, plus each client's title
 * and hidden state, and turns changes into notifications for observers keyed by process id.
 * observe() registers a handler for a pid and starts listening on first use; add() records which
 * notification an observer wants, for the whole application or for one of that pid's windows. Root
 * property changes and destroy notifications go through handle() to clientsChanged() or
 * activeChanged(), client property changes to clientPropertyChanged(), and each reports what
 * changed through notify(). m_clients is the one record of known clients that add(), windows() and
 * all change detection read.
 */
#include "linux/X11WindowEvents.h"

namespace quillon::platform::linux_ {

// Without a connection m_ewmh stays null; observe() then refuses, so start() and the event paths
// that use m_ewmh are never reached.
X11WindowEvents::X11WindowEvents(std::unique_ptr<X11Connection> connection)
    : m_x(std::move(connection))
{
    if (m_x)
        m_ewmh = std::make_unique<Ewmh>(*m_x);
}

X11WindowEvents::~X11WindowEvents()
{
    // Unregisters the handler start() added, so the connection stops calling into this object.
    if (m_x)
        m_x->removeEventHandler(m_eventToken);
}

std::optional<int> X11WindowEvents::observe(int32_t pid, Handler handler)
{
    // Tokens start at 1 and only increase, so a removed observer's token is not handed out again.
    if (!m_x || !m_x->isAlive() || pid <= 0 || !handler)
        return std::nullopt;
    start();
    const int token = ++m_lastObserver;
    m_observers[token] = Observer{pid, std::move(handler), {}};
    return token;
}

RegistrationStatus X11WindowEvents::add(int observer, WindowNotification notification, WindowId target)
{
    auto it = m_observers.find(observer);
    if (it == m_observers.end())
        return RegistrationStatus::invalidElement;
    // A single window must be a known client of the observer's own pid; for example, an observer
    // of pid 42 asking about a window owned by pid 7 gets invalidElement.
    if (target != application) {
        const auto client = m_clients.constFind(target);
        if (client == m_clients.constEnd() || client->pid != it->second.pid)
            return RegistrationStatus::invalidElement;
    }
    // The same notification for the application and for a window are separate keys, so both may be
    // registered.
    const QPair<int, WindowId> key(int(notification), target);
    if (it->second.registrations.contains(key))
        return RegistrationStatus::alreadyRegistered;
    it->second.registrations.insert(key);
    return RegistrationStatus::success;
}

void X11WindowEvents::remove(int observer)
{
    // Erasing a token that is not there does nothing.
    m_observers.erase(observer);
}

std::optional<std::vector<WindowId>> X11WindowEvents::windows(int observer) const
{
    const auto it = m_observers.find(observer);
    if (it == m_observers.end())
        return std::nullopt;
    // Exactly the windows add() accepts for this observer.
    std::vector<WindowId> result;
    for (auto client = m_clients.constBegin(); client != m_clients.constEnd(); ++client) {
        if (client->pid == it->second.pid)
            result.push_back(client.key());
    }
    return result;
}

// Listening starts with the first observer, so a process that never observes
// windows pays for no events.
void X11WindowEvents::start()
{
    if (m_eventToken)
        return;
    m_eventToken = m_x->addEventHandler([this](const xcb_generic_event_t* event) { handle(event); });
    // Property changes on the root carry the client list and active window; substructure
    // notification delivers the destroy events of the root's children.
    m_x->selectEvents(m_x->root(), XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    m_x->internAtoms(
        {"_NET_CLIENT_LIST", "_NET_ACTIVE_WINDOW", "_NET_WM_NAME", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"});
    // m_started is still false here, which is what keeps clientsChanged() from sending
    // windowCreated; it must be set only after this call.
    clientsChanged(); // the windows there already are no news
    m_active = m_ewmh->windowValue(m_x->root(), "_NET_ACTIVE_WINDOW").value_or(XCB_WINDOW_NONE);
    m_started = true;
}

void X11WindowEvents::handle(const xcb_generic_event_t* event)
{
    // Masking with 0x7f drops the bit marking events sent by another client, so those are handled
    // like server events.
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (e->window == m_x->root()) {
            if (e->atom == m_x->atom("_NET_CLIENT_LIST"))
                clientsChanged();
            else if (e->atom == m_x->atom("_NET_ACTIVE_WINDOW"))
                activeChanged();
        } else if (m_clients.contains(e->window)) {
            clientPropertyChanged(e->window, e->atom);
        }
    } else if (type == XCB_DESTROY_NOTIFY) {
        // A client that dies before the window manager updates its list.
        const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (m_clients.contains(e->window))
            clientsChanged();
    }
}

void X11WindowEvents::clientsChanged()
{
    // A failed read counts as an empty list, so every known client is then treated as gone and
    // reported destroyed.
    const auto list = m_ewmh->clientList(false).value_or(std::vector<xcb_window_t>{});
    std::vector<xcb_window_t> added;
    QSet<WindowId> present;
    for (const xcb_window_t window : list) {
        present.insert(window);
        if (!m_clients.contains(window))
            added.push_back(window);
    }
    // Clients missing from the list are erased and, when their pid is known, reported as
    // elementDestroyed to that pid.
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        const WindowId gone = it.key();
        const auto pid = it->pid;
        it = m_clients.erase(it);
        if (pid)
            notify(*pid, WindowNotification::elementDestroyed, gone);
    }
    if (added.empty())
        return;
    const auto infos = m_ewmh->clients(added, ClientInfo::Pid | ClientInfo::State | ClientInfo::Title);
    const xcb_atom_t hidden = m_x->atom("_NET_WM_STATE_HIDDEN");
    for (const ClientInfo& info : infos) {
        // The first hidden state and title are stored so later property changes can be compared
        // against them.
        m_clients.insert(info.window, Client{info.pid, info.hasState(hidden), info.title});
        watchClient(info.window);
    }
    if (!m_started)
        return;
    for (const ClientInfo& info : infos) {
        if (info.pid)
            notify(*info.pid, WindowNotification::windowCreated, info.window);
    }
}

void X11WindowEvents::watchClient(WindowId window)
{
    // Our own mask on another client's window: the client's own selection
    // is kept by the server per connection.
    m_x->selectEvents(window, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
}

void X11WindowEvents::activeChanged()
{
    // Both the old and the new active window's pids are told, once each: focus moving from a pid-5
    // window to a pid-9 window tells 5 and 9, while two windows of pid 5 tell 5 once. Both
    // notifications carry the new active window, which may be XCB_WINDOW_NONE.
    const WindowId previous = m_active;
    m_active = m_ewmh->windowValue(m_x->root(), "_NET_ACTIVE_WINDOW").value_or(XCB_WINDOW_NONE);
    if (m_active == previous)
        return;
    QSet<int32_t> pids;
    for (const WindowId window : {previous, m_active}) {
        if (const auto it = m_clients.constFind(window); it != m_clients.constEnd() && it->pid)
            pids.insert(*it->pid);
    }
    for (const int32_t pid : pids) {
        notify(pid, WindowNotification::focusedWindowChanged, m_active);
        notify(pid, WindowNotification::mainWindowChanged, m_active);
    }
}

void X11WindowEvents::clientPropertyChanged(WindowId window, xcb_atom_t atom)
{
    auto it = m_clients.find(window);
    // handle() only calls this for windows in m_clients, so `it` is valid.
    if (!it->pid)
        return;
    const int32_t pid = *it->pid;
    if (atom == m_x->atom("_NET_WM_NAME") || atom == XCB_ATOM_WM_NAME) {
        // Clients set both names at once: one change, told once.
        auto title = m_ewmh->title(window);
        if (title == it->title)
            return;
        it->title = std::move(title);
        notify(pid, WindowNotification::titleChanged, window);
    } else if (atom == m_x->atom("_NET_WM_STATE")) {
        // The whole state is read again but only the hidden flag is compared, so other state
        // changes send nothing.
        const bool minimized =
            m_ewmh->client(window, ClientInfo::State).hasState(m_x->atom("_NET_WM_STATE_HIDDEN"));
        if (minimized == it->minimized)
            return;
        it->minimized = minimized;
        notify(pid, minimized ? WindowNotification::windowMinimized : WindowNotification::windowUnminimized,
               window);
    }
}

void X11WindowEvents::notify(int32_t pid, WindowNotification notification, WindowId window)
{
    // Chosen first, called after: a handler may end observers, its own too.
    std::vector<int> wanted;
    // An observer matches on a registration for the application or for this exact window.
    for (const auto& [token, observer] : m_observers) {
        if (observer.pid == pid && (observer.registrations.contains({int(notification), application}) ||
                                    observer.registrations.contains({int(notification), window})))
            wanted.push_back(token);
    }
    for (const int token : wanted) {
        // Looked up again because an earlier handler in this loop may have removed this observer.
        const auto it = m_observers.find(token);
        if (it == m_observers.end())
            continue;
        const Handler handler = it->second.handler; // outlives its observer's end
        handler(notification, window);
    }
}

} // namespace quillon::platform::linux_
