/*
 * Tracks EWMH desktops on a connection of its own and publishes them as one atomically swapped
 * SpacesSnapshot. The constructor stores an unavailable snapshot first, so snapshot() answers even
 * with no server. It then registers the event handler, watches the root's properties and resolves.
 * handle() resolves again when one of the root properties it lists changes, or when the window
 * manager's check window is destroyed. resolve() notifies the change handlers only when the state
 * they can see differs.
 */
#include "linux/X11Spaces.h"

namespace quillon::platform::linux_ {

namespace {

// These three must all appear in _NET_SUPPORTED before workspaces count as available.
const char* const workspaceHints[] = {"_NET_NUMBER_OF_DESKTOPS", "_NET_CURRENT_DESKTOP", "_NET_WM_DESKTOP"};

// Only these four fields decide whether a new snapshot replaces the old and the handlers are told.
bool sameState(const SpacesSnapshot& a, const SpacesSnapshot& b)
{
    return a.available == b.available && a.activeSpace == b.activeSpace && a.count == b.count &&
           a.reason == b.reason;
}

} // namespace

X11Spaces::X11Spaces(std::unique_ptr<X11Connection> connection)
    : m_x(std::move(connection))
{
    auto initial = std::make_shared<SpacesSnapshot>();
    initial->reason = QStringLiteral("no X11 session");
    m_snapshot.store(std::move(initial));
    // Without a connection, m_ewmh stays null and the unavailable snapshot is the only one ever
    // stored.
    if (!m_x)
        return;
    m_ewmh = std::make_unique<Ewmh>(*m_x);
    m_eventToken = m_x->addEventHandler([this](const xcb_generic_event_t* event) { handle(event); });
    // The selection comes before the first read, so any change after the read still arrives as an
    // event.
    m_x->selectEvents(m_x->root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
    m_x->internAtoms({"_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_NUMBER_OF_DESKTOPS",
                      "_NET_CURRENT_DESKTOP", "_NET_WM_DESKTOP"});
    resolve();
}

X11Spaces::~X11Spaces()
{
    if (m_x)
        m_x->removeEventHandler(m_eventToken);
}

void X11Spaces::resolve()
{
    auto next = std::make_shared<SpacesSnapshot>();
    const auto check = m_ewmh->windowValue(m_x->root(), "_NET_SUPPORTING_WM_CHECK").value_or(XCB_WINDOW_NONE);
    // Each new check window has structure events selected once; XCB_WINDOW_NONE selects nothing.
    if (check != m_checkWindow && check != XCB_WINDOW_NONE) {
        // Hear of the window manager's end: its check window goes with it.
        m_x->selectEvents(check, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    }
    m_checkWindow = check;
    const bool supported = m_ewmh->windowManagerRuns() &&
                           m_ewmh->supports({workspaceHints[0], workspaceHints[1], workspaceHints[2]});
    const auto count = m_ewmh->cardinal(m_x->root(), "_NET_NUMBER_OF_DESKTOPS");
    const auto current = m_ewmh->cardinal(m_x->root(), "_NET_CURRENT_DESKTOP");
    if (supported && count && *count > 0) {
        next->available = true;
        next->count = int(*count);
        // activeSpace counts from 1: a current desktop of 0 among 4 gives 1, and an out-of-range
        // current leaves activeSpace unset while the snapshot stays available.
        if (current && *current < *count)
            next->activeSpace = uint64_t(*current) + 1;
    } else {
        next->reason = QStringLiteral("window manager does not report workspaces");
    }
    if (sameState(*m_snapshot.load(), *next))
        return;
    m_snapshot.store(std::move(next));
    m_handlers.notify();
}

void X11Spaces::handle(const xcb_generic_event_t* event)
{
    // The top bit marks events sent by another client and is cleared so they match the same cases.
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (e->window != m_x->root())
            return;
        for (const char* name : {"_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_NUMBER_OF_DESKTOPS",
                                 "_NET_CURRENT_DESKTOP"}) {
            if (e->atom == m_x->atom(name)) {
                resolve();
                return;
            }
        }
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        // Clearing m_checkWindow means the next manager's check window gets selected when resolve
        // reads it.
        if (e->window == m_checkWindow) {
            m_checkWindow = XCB_WINDOW_NONE;
            resolve();
        }
        return;
    }
    default:
        return;
    }
}

std::optional<std::vector<uint64_t>> X11Spaces::spacesOfWindow(WindowId window)
{
    const auto state = snapshot();
    if (!state->available || !m_ewmh)
        return std::nullopt;
    const auto desktop = m_ewmh->cardinal(window, "_NET_WM_DESKTOP");
    if (!desktop)
        return std::nullopt;
    return Ewmh::spaceIds(*desktop, uint32_t(state->count));
}

bool X11Spaces::switchTo(int index)
{
    const auto state = snapshot();
    // The index counts from 0, unlike activeSpace: with 4 desktops, only 0 to 3 are accepted.
    if (!state->available || index < 0 || index >= state->count)
        return false;
    // True means the request was sent; the snapshot changes only when the window manager updates
    // _NET_CURRENT_DESKTOP.
    m_ewmh->sendToRoot(m_x->root(), "_NET_CURRENT_DESKTOP", uint32_t(index), XCB_CURRENT_TIME);
    return true;
}

} // namespace quillon::platform::linux_
