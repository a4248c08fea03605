/*
 * Works out what the session allows by probing the X server. A Wayland session or no X connection
 * denies everything, XTest alone allows posting events, and XTest with XInput 2.2 makes the
 * session trusted. probe() builds an Answer and reopens a dead connection; update() stores it,
 * runs or stops the retry timer, and notifies handlers only when trust flips. The getters take the
 * first answer lazily; later answers come from the timer or the connection's lost callback.
 */
#include "linux/X11Permissions.h"

#include "linux/X11Connection.h"
#include "support/Log.h"

#include <xcb/xinput.h>
#include <xcb/xtest.h>

namespace quillon::platform::linux_ {

namespace {

// Either sign is enough: a session type of wayland in any case, or any Wayland display being set.
bool waylandSession()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) ==
               0 ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Asks for 2.2 and accepts any reported version at or above it.
bool hasXInput22(xcb_connection_t* conn)
{
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn, &xcb_input_id);
    if (!ext || !ext->present)
        return false;
    XcbReply<xcb_input_xi_query_version_reply_t> reply(
        xcb_input_xi_query_version_reply(conn, xcb_input_xi_query_version(conn, 2, 2), nullptr));
    return reply && (reply->major_version > 2 || (reply->major_version == 2 && reply->minor_version >= 2));
}

bool hasXTest(xcb_connection_t* conn)
{
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn, &xcb_test_id);
    if (!ext || !ext->present)
        return false;
    // Unlike XInput, any version reply counts: the server answering is enough.
    XcbReply<xcb_test_get_version_reply_t> reply(
        xcb_test_get_version_reply(conn, xcb_test_get_version(conn, 2, 2), nullptr));
    return reply != nullptr;
}

} // namespace

X11Permissions::X11Permissions(double retrySeconds)
{
    // The interval is in milliseconds, so the default 5.0 gives 5000.
    m_retry.setInterval(int(retrySeconds * 1000));
    QObject::connect(&m_retry, &QTimer::timeout, [this] { update(); });
}

X11Permissions::~X11Permissions() = default;

X11Permissions::Answer X11Permissions::probe()
{
    if (waylandSession())
        return {false, false, false,
                QStringLiteral("Wayland session: X11 clients see only other X11 clients")};
    if (!m_connection || !m_connection->isAlive()) {
        if (m_connection)
            m_connection.release()->deleteLater(); // may be inside its own event dispatch
        m_connection = X11Connection::open();
        if (!m_connection)
            return {false, false, false, QStringLiteral("no X11 session")};
        // The lost callback reprobes, which yields "no X11 session" when reopening fails and then
        // starts the retry timer.
        m_connection->setOnLost([this] { onConnectionLost(); });
    }
    xcb_connection_t* conn = m_connection->get();
    // XTest is checked first, so a server lacking only XInput 2.2 still allows posting events.
    if (!hasXTest(conn))
        return {true, false, false, QStringLiteral("the X server has no XTest extension")};
    if (!hasXInput22(conn))
        return {true, false, true, QStringLiteral("the X server has no XInput 2.2")};
    return {true, true, true, QString()};
}

// Takes the answer again; announces a change of trust, and logs why whenever
// the answer changes.
void X11Permissions::update()
{
    const Answer answer = probe();
    const bool first = !m_answer;
    // The reason counts too, so a move from one denial to another is logged although trust stays
    // false; handlers hear only a flip of trust, never the first answer.
    const bool changed = first || m_answer->trusted != answer.trusted || m_answer->xtest != answer.xtest ||
                         m_answer->reason != answer.reason;
    const bool trustChanged = !first && m_answer->trusted != answer.trusted;
    m_answer = answer;

    // Only a lost or missing X server can come back; a Wayland session stays one.
    const bool canReturn = !answer.x11Session && !waylandSession() && !qEnvironmentVariableIsEmpty("DISPLAY");
    // The timer runs only while no X session is reachable but DISPLAY names one; a found session
    // or Wayland stops it.
    if (canReturn && !m_retry.isActive())
        m_retry.start();
    else if (!canReturn)
        m_retry.stop();

    if (changed) {
        if (answer.trusted) {
            Log::debug("Accessibility available: X11 session with XTest and XInput 2.2");
        } else {
            const QString line = QStringLiteral("Accessibility unavailable: ") + answer.reason;
            Log::debug([&] { return line; });
            Log::error(line);
        }
    }
    if (trustChanged)
        m_handlers.notify();
}

void X11Permissions::onConnectionLost()
{
    update();
}

bool X11Permissions::accessibilityTrusted()
{
    // Only the first call probes; later calls read the stored answer.
    if (!m_answer)
        update();
    return m_answer->trusted;
}

bool X11Permissions::postEventsAllowed()
{
    if (!m_answer)
        update();
    return m_answer->xtest;
}

bool X11Permissions::screenCaptureAllowed()
{
    if (!m_answer)
        update();
    return m_answer->x11Session;
}

} // namespace quillon::platform::linux_
