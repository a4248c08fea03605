#include "linux/X11Connection.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cstdlib>

#include <xcb/xcbext.h>
#include <xcb/xfixes.h>

namespace quillon::platform::linux_ {

std::unique_ptr<X11Connection> X11Connection::open(bool dispatchEvents)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    int screenNumber = 0;
    xcb_connection_t* conn = xcb_connect(nullptr, &screenNumber);
    if (!conn || xcb_connection_has_error(conn)) {
        if (conn)
            xcb_disconnect(conn);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.data) {
        xcb_disconnect(conn);
        return nullptr;
    }
    return std::unique_ptr<X11Connection>(new X11Connection(conn, it.data, screenNumber, dispatchEvents));
}

X11Connection::X11Connection(xcb_connection_t* conn, xcb_screen_t* screen, int screenNumber,
                             bool dispatchEvents)
    : m_conn(conn)
    , m_screen(screen)
    , m_screenNumber(screenNumber)
{
    if (!dispatchEvents)
        return;
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(conn), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { dispatchPending(); });
    // A connection first needed by background work (the window census) still
    // reads its events where every handler lives.
    auto* app = QCoreApplication::instance();
    if (app && thread() != app->thread())
        moveToThread(app->thread());
    // A wait for a reply reads whatever came before it, events too, into
    // xcb's queue; the socket does not become readable for those again, and
    // an event of nobody's asking (a compositor going away) would wait there
    // for the next one. What is queued when the main thread goes to sleep is
    // handled first.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(app ? app->thread() : thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { takeQueued(); });
}

X11Connection::~X11Connection()
{
    delete m_notifier;
    for (xcb_generic_event_t* event : m_taken)
        std::free(event);
    for (const Awaited& replied : m_replied)
        std::free(replied.reply);
    xcb_disconnect(m_conn);
}

bool X11Connection::isAlive() const
{
    return xcb_connection_has_error(m_conn) == 0;
}

xcb_atom_t X11Connection::atom(const char* name)
{
    const QByteArray key(name);
    {
        std::lock_guard lock(m_atomsLock);
        auto it = m_atoms.constFind(key);
        if (it != m_atoms.constEnd())
            return *it;
    }
    auto cookie = xcb_intern_atom(m_conn, 0, uint16_t(key.size()), key.constData());
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_conn, cookie, nullptr));
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::lock_guard lock(m_atomsLock);
    if (atom != XCB_ATOM_NONE)
        m_atoms.insert(key, atom);
    return atom;
}

void X11Connection::internAtoms(std::initializer_list<const char*> names)
{
    internAtoms(std::vector<const char*>(names));
}

void X11Connection::internAtoms(const std::vector<const char*>& names)
{
    std::vector<std::pair<QByteArray, xcb_intern_atom_cookie_t>> cookies;
    {
        std::lock_guard lock(m_atomsLock);
        for (const char* name : names) {
            const QByteArray key(name);
            if (!m_atoms.contains(key))
                cookies.emplace_back(key, xcb_intern_atom(m_conn, 0, uint16_t(key.size()), key.constData()));
        }
    }
    std::lock_guard lock(m_atomsLock);
    for (auto& [key, cookie] : cookies) {
        XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_conn, cookie, nullptr));
        if (reply && reply->atom != XCB_ATOM_NONE)
            m_atoms.insert(key, reply->atom);
    }
}

void X11Connection::selectEvents(xcb_window_t window, uint32_t mask)
{
    xcb_change_window_attributes(m_conn, window, XCB_CW_EVENT_MASK, &mask);
    flush();
}

uint8_t X11Connection::selectSelectionEvents(xcb_window_t window, xcb_atom_t selection, uint32_t mask)
{
    if (!m_xfixesEvent) {
        const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(m_conn, &xcb_xfixes_id);
        if (!xfixes || !xfixes->present)
            return 0;
        // The server answers XFixes requests only once a version was agreed.
        XcbReply<xcb_xfixes_query_version_reply_t> version(
            xcb_xfixes_query_version_reply(m_conn, xcb_xfixes_query_version(m_conn, 5, 0), nullptr));
        m_xfixesEvent = xfixes->first_event;
    }
    xcb_xfixes_select_selection_input(m_conn, window, selection, mask);
    flush();
    return uint8_t(m_xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY);
}

void X11Connection::whenReplied(unsigned int sequence, std::function<void(const void* reply)> then)
{
    m_awaited.push_back({sequence, std::move(then)});
    flush();
}

bool X11Connection::takeReplies()
{
    bool any = false;
    while (!m_awaited.empty()) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (!xcb_poll_for_reply(m_conn, m_awaited.front().sequence, &reply, &error)) {
            // A connection the server closed answers nothing more.
            if (!xcb_connection_has_error(m_conn))
                break;
        }
        std::free(error);
        m_awaited.front().reply = reply;
        m_replied.push_back(std::move(m_awaited.front()));
        m_awaited.pop_front();
        any = true;
    }
    return any;
}

void X11Connection::answerReplies()
{
    takeReplies();
    while (!m_replied.empty()) {
        Awaited replied = std::move(m_replied.front());
        m_replied.pop_front();
        XcbReply<void> reply(replied.reply);
        replied.then(reply.get());
    }
}

int X11Connection::addEventHandler(std::function<void(const xcb_generic_event_t*)> handler)
{
    const int token = ++m_lastToken;
    m_handlers.emplace(token, std::move(handler));
    return token;
}

void X11Connection::removeEventHandler(int token)
{
    m_handlers.erase(token);
}

void X11Connection::flush()
{
    xcb_flush(m_conn);
    if (m_notifier && !m_dispatchQueued.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_dispatchQueued = false;
                dispatchPending();
            },
            Qt::QueuedConnection);
    }
}

void X11Connection::takeQueued()
{
    bool any = false;
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(m_conn)) {
        m_taken.push_back(event);
        any = true;
    }
    // A reply a wait read along with its own is likewise never announced by
    // the socket. Only replies already in count: one still on its way wakes
    // the socket notifier, so nothing spins while it is out.
    if (takeReplies())
        any = true;
    // Handled on a turn of their own, not inside the dispatcher's call.
    if (any && !m_dispatchQueued.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_dispatchQueued = false;
                dispatchPending();
            },
            Qt::QueuedConnection);
    }
}

void X11Connection::handle(xcb_generic_event_t* event)
{
    const auto snapshot = m_handlers;
    ++m_handling;
    for (const auto& [token, handler] : snapshot) {
        if (m_handlers.count(token))
            handler(event);
    }
    --m_handling;
    std::free(event);
}

// A wait for a reply pulls the events that came before it into xcb's queue,
// where they are handed out only when the main thread next goes to sleep;
// and an event on its way may already sit in the socket. Both are handled
// here. Not from inside a handler: its owner would then handle later events
// before it has done with the current one.
bool X11Connection::catchUp(bool askServer)
{
    const auto* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        return false;
    if (isHandling())
        return true;
    // The smallest request with a reply: the events before it arrive first.
    if (askServer)
        std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
    dispatchPending();
    return true;
}

void X11Connection::dispatchPending()
{
    // The taken events came before anything still in xcb's queue.
    while (!m_taken.empty()) {
        xcb_generic_event_t* event = m_taken.front();
        m_taken.pop_front();
        handle(event);
    }
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_conn))
        handle(event);
    // Reading the events read the socket: the replies that came with them
    // are in xcb's buffer now.
    answerReplies();
    // A closed connection stays readable forever: stop listening, then tell.
    if (!m_lost && xcb_connection_has_error(m_conn)) {
        m_lost = true;
        if (m_notifier)
            m_notifier->setEnabled(false);
        if (m_onLost)
            m_onLost();
    }
}

} // namespace quillon::platform::linux_
