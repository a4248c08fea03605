#include "linux/ClipboardFetchWatch.h"

#include "linux/X11Connection.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>
#include <utility>
#include <vector>

namespace quillon::platform::linux_ {

namespace {

// The names a paste asks for text under; the protocol's own targets
// (TARGETS, TIMESTAMP) and our marks are not the text.
constexpr const char* textTargetNames[] = {
    "UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT", "COMPOUND_TEXT", "text/plain"};

} // namespace

std::unique_ptr<ClipboardFetchWatch> ClipboardFetchWatch::open()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    auto watch = std::unique_ptr<ClipboardFetchWatch>(new ClipboardFetchWatch(x11->connection()));
    QCoreApplication::instance()->installNativeEventFilter(watch.get());
    return watch;
}

ClipboardFetchWatch::ClipboardFetchWatch(xcb_connection_t* connection)
    : m_c(connection)
    , m_clientBits(~xcb_get_setup(connection)->resource_id_mask)
{
    // Once, at the first paste that waits: one round trip for every name.
    std::vector<const char*> names(std::begin(textTargetNames), std::end(textTargetNames));
    names.push_back("_QUILLON_FETCH_SYNC");
    names.push_back("CLIPBOARD");
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const char* name : names)
        cookies.push_back(xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name));
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_c, cookies[i], nullptr));
        if (!reply)
            continue;
        if (i + 1 == cookies.size())
            m_clipboard = reply->atom;
        else if (i + 2 == cookies.size())
            m_syncAtom = reply->atom;
        else
            m_textTargets.insert(reply->atom);
        if (std::strcmp(names[i], "text/plain;charset=utf-8") == 0)
            m_utf8PlainTarget = reply->atom;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    if (!screen)
        return;
    m_syncWindow = xcb_generate_id(m_c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_syncWindow, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
}

ClipboardFetchWatch::~ClipboardFetchWatch()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    if (m_focusCookie)
        xcb_discard_reply(m_c, m_focusCookie->sequence);
    if (m_syncWindow != XCB_NONE) {
        xcb_destroy_window(m_c, m_syncWindow);
        xcb_flush(m_c);
    }
}

void ClipboardFetchWatch::watch(std::function<void()> fetched)
{
    m_fetched = std::move(fetched);
    m_answered = {};
    if (m_focusCookie)
        xcb_discard_reply(m_c, m_focusCookie->sequence);
    m_focusCookie.reset();
    m_focusClient.reset();
    if (!m_fetched)
        return;
    // Asked now, before the paste is posted; the answer is in long before
    // the focused program's request, so reading it then does not wait.
    m_focusCookie = xcb_get_input_focus(m_c);
    xcb_flush(m_c);
}

bool ClipboardFetchWatch::fromFocusedClient(xcb_window_t requestor)
{
    if (m_focusCookie) {
        XcbReply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(m_c, *m_focusCookie, nullptr));
        m_focusCookie.reset();
        // None and PointerRoot name no window: then any client may be it.
        if (reply && reply->focus > XCB_INPUT_FOCUS_POINTER_ROOT)
            m_focusClient = reply->focus & m_clientBits;
    }
    // A clipboard manager copying our text is not the paste's target.
    return !m_focusClient || (requestor & m_clientBits) == *m_focusClient;
}

// A program asks for the text under names in turn until one is answered
// (GTK asks for "text/plain;charset=utf-8" before UTF8_STRING): only the
// request Qt answers with the text brings the paste.
bool ClipboardFetchWatch::willAnswer(xcb_atom_t target) const
{
    QClipboard* board = QGuiApplication::clipboard();
    const QMimeData* data =
        board && board->ownsClipboard() ? board->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data)
        return false;
    return target == m_utf8PlainTarget ? data->hasFormat(QStringLiteral("text/plain;charset=utf-8"))
                                       : data->hasText();
}

bool ClipboardFetchWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if ((!m_fetched && !m_answered) || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (change->window != m_syncWindow || change->atom != m_syncAtom || !m_answered)
            return false;
        QMetaObject::invokeMethod(&m_context, std::exchange(m_answered, {}), Qt::QueuedConnection);
        return true;
    }
    if (!m_fetched || type != XCB_SELECTION_REQUEST)
        return false;
    const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
    if (request->selection != m_clipboard || !m_textTargets.contains(request->target) ||
        !willAnswer(request->target) || !fromFocusedClient(request->requestor))
        return false;
    // Qt answers once this filter lets the request through; the sync asked
    // for on a later turn follows that answer on the same connection.
    m_answered = std::exchange(m_fetched, {});
    QMetaObject::invokeMethod(&m_context, [this] { fetchedOnceAnswered(); }, Qt::QueuedConnection);
    return false;
}

// Keys posted next go on another connection, so they must wait until the
// server has taken the answer: the change of our own property, asked for
// behind it, comes back as an event once it has. No reply is waited for.
void ClipboardFetchWatch::fetchedOnceAnswered()
{
    if (!m_answered)
        return;
    if (m_syncWindow == XCB_NONE) {
        std::exchange(m_answered, {})();
        return;
    }
    xcb_change_property(m_c, XCB_PROP_MODE_APPEND, m_syncWindow, m_syncAtom, XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_flush(m_c);
}

} // namespace quillon::platform::linux_
