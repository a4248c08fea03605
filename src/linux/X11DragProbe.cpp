#include "linux/X11DragProbe.h"

#include "linux/X11Connection.h"
#include "platform/UriList.h"

#include <chrono>
#include <cstring>
#include <iterator>
#include <vector>

#include <poll.h>
#include <xcb/xfixes.h>

namespace quillon::platform::linux_ {

namespace {

const QString uriListType = QStringLiteral("text/uri-list");
// Each question names its own property for the answer, in turn: a slow
// source still answers questions given up on, and an answer written over
// the property of a later question would be read as that one's.
constexpr const char* answerProperties[] = {
    "QUILLON_DRAG_PROBE_0", "QUILLON_DRAG_PROBE_1", "QUILLON_DRAG_PROBE_2", "QUILLON_DRAG_PROBE_3",
    "QUILLON_DRAG_PROBE_4", "QUILLON_DRAG_PROBE_5", "QUILLON_DRAG_PROBE_6", "QUILLON_DRAG_PROBE_7"};

} // namespace

X11DragProbe::X11DragProbe()
    : m_x(X11Connection::open())
{
    if (!m_x)
        return;
    xcb_connection_t* c = m_x->get();
    std::vector<const char*> names{"XdndSelection", "XdndTypeList", "TARGETS", "INCR", "text/uri-list"};
    names.insert(names.end(), std::begin(answerProperties), std::end(answerProperties));
    m_x->internAtoms(names);

    m_window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_x->root(), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    m_selectionNotify = m_x->selectSelectionEvents(m_window, m_x->atom("XdndSelection"),
                                                   XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    if (!m_selectionNotify) {
        // Without XFixes no drag can be seen: the window goes with the connection.
        m_x.reset();
        return;
    }
    m_handler = m_x->addEventHandler([this](const xcb_generic_event_t* event) { handle(event); });
    m_x->flush();
}

X11DragProbe::~X11DragProbe()
{
    if (!m_x)
        return;
    m_x->removeEventHandler(m_handler);
    xcb_destroy_window(m_x->get(), m_window);
    xcb_flush(m_x->get());
}

void X11DragProbe::handle(const xcb_generic_event_t* event)
{
    const uint8_t type = event->response_type & 0x7f;
    if (type == m_selectionNotify) {
        const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
        m_owner = notify->owner;
        // The selection going away ends a drag; only a new owner starts one.
        if (notify->owner != XCB_WINDOW_NONE)
            ++m_changes;
    } else if (type == XCB_SELECTION_NOTIFY) {
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        if (notify->requestor != m_window)
            return;
        // A refusal names no property; an answer names the one asked for.
        if (m_awaited != XCB_ATOM_NONE && notify->target == m_awaited &&
            (notify->property == XCB_ATOM_NONE || notify->property == m_awaitedProperty))
            m_answer = *notify;
        // An answer to a question given up on: the source is alive, only
        // slow, so it is worth a few more questions, once a drag.
        else if (m_awaited == XCB_ATOM_NONE && m_unanswered && m_retriesFor == m_changes &&
                 m_lateAnswerFor != m_changes) {
            m_lateAnswerFor = m_changes;
            m_retriesLeft = unansweredRetries;
            m_studied = m_changes - 1;
        }
    }
}

int X11DragProbe::changeCount()
{
    // Only what the server has already sent: no request, no wait.
    if (m_x)
        m_x->dispatchPending();
    return m_changes;
}

bool X11DragProbe::carriesFiles()
{
    study();
    return m_own ? !m_own->isEmpty() : m_carries;
}

QList<QUrl> X11DragProbe::fileURLs()
{
    study();
    return m_own ? *m_own : m_files;
}

QStringList X11DragProbe::types()
{
    study();
    return m_own ? QStringList{uriListType} : m_types;
}

void X11DragProbe::noteOwnDrag(const QList<QUrl>& urls)
{
    m_own = urls;
}

void X11DragProbe::endOwnDrag()
{
    m_own.reset();
}

void X11DragProbe::study()
{
    changeCount();
    if (m_own || m_studied == m_changes)
        return;
    const int before = m_studied;
    m_studied = m_changes;
    m_carries = false;
    m_files.clear();
    m_types.clear();
    if (!m_x || m_owner == XCB_WINDOW_NONE)
        return;
    if (m_retriesFor != m_changes) {
        m_retriesFor = m_changes;
        m_retriesLeft = unansweredRetries;
    }

    m_unanswered = false;
    xcb_atom_t listType = XCB_ATOM_NONE;
    std::optional<QStringList> targets;
    if (auto answer = convert(m_x->atom("TARGETS"), &listType); answer && listType == XCB_ATOM_ATOM)
        targets = atomNames(atomsOf(*answer));
    const Study study = studyOf(
        targets, [this] { return ownerTypeList(); }, [this] { return convert(m_x->atom("text/uri-list")); });
    m_carries = study.carries;
    m_files = study.files;
    m_types = study.types;
    // A source too busy to answer in time (a loaded machine) would leave the
    // drag's files unknown to its end: a later call asks again, a few times a
    // drag, so that a source that never answers costs only a few waits.
    if (m_unanswered && m_retriesLeft > 0) {
        --m_retriesLeft;
        m_studied = before;
    }
}

X11DragProbe::Study X11DragProbe::studyOf(const std::optional<QStringList>& targets,
                                          const std::function<QStringList()>& typeList,
                                          const std::function<std::optional<QByteArray>()>& uriList)
{
    // MIME types only, not the selection's own targets (TARGETS, TIMESTAMP...).
    const auto mimeTypes = [](const QStringList& names) {
        QStringList types;
        for (const QString& name : names)
            if (name.contains(QLatin1Char('/')) && !types.contains(name))
                types.push_back(name);
        return types;
    };
    Study study;
    if (targets)
        study.types = mimeTypes(*targets);
    if (study.types.isEmpty())
        study.types = mimeTypes(typeList());
    if (!study.types.isEmpty() && !study.types.contains(uriListType))
        return study;

    if (auto list = uriList()) {
        study.files = localFilesOfUriList(*list);
        study.carries = !study.files.isEmpty();
        return study;
    }
    // Qt sources answer their drop target only. A drag that lists file URLs,
    // or lists nothing at all (toolkits publish the list above three types
    // only), may carry files: of which types cannot be told before the drop.
    study.carries = true;
    return study;
}

std::vector<xcb_atom_t> X11DragProbe::atomsOf(const QByteArray& value)
{
    std::vector<xcb_atom_t> atoms(std::size_t(value.size()) / sizeof(xcb_atom_t));
    if (!atoms.empty())
        std::memcpy(atoms.data(), value.constData(), atoms.size() * sizeof(xcb_atom_t));
    return atoms;
}

std::optional<QByteArray> X11DragProbe::convert(xcb_atom_t target, xcb_atom_t* type)
{
    xcb_connection_t* c = m_x->get();
    const xcb_atom_t property = m_x->atom(answerProperties[m_questions++ % std::size(answerProperties)]);
    m_answer.reset();
    m_awaited = target;
    m_awaitedProperty = property;
    xcb_convert_selection(c, m_window, m_x->atom("XdndSelection"), target, property, XCB_CURRENT_TIME);
    xcb_flush(c);

    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(answerWaitMs);
    m_x->dispatchPending();
    while (!m_answer && m_x->isAlive()) {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0)
            break;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        if (::poll(&fd, 1, int(left)) < 0 && errno != EINTR)
            break;
        m_x->dispatchPending();
    }
    m_awaited = XCB_ATOM_NONE;
    m_awaitedProperty = XCB_ATOM_NONE;
    if (!m_answer)
        m_unanswered = true;
    if (!m_answer || m_answer->property == XCB_ATOM_NONE)
        return std::nullopt;

    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 1, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr));
    // An answer sent in pieces (INCR) is far beyond any list of files.
    if (!reply || reply->type == m_x->atom("INCR"))
        return std::nullopt;
    if (type)
        *type = reply->type;
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

QStringList X11DragProbe::atomNames(const std::vector<xcb_atom_t>& atoms)
{
    xcb_connection_t* c = m_x->get();
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    for (const xcb_atom_t atom : atoms)
        cookies.push_back(xcb_get_atom_name(c, atom));
    QStringList names;
    for (const auto& cookie : cookies) {
        XcbReply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c, cookie, nullptr));
        if (reply)
            names.push_back(QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                                                xcb_get_atom_name_name_length(reply.get())));
    }
    return names;
}

QStringList X11DragProbe::ownerTypeList()
{
    xcb_connection_t* c = m_x->get();
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, m_owner, m_x->atom("XdndTypeList"), XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return {};
    return atomNames(atomsOf(QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                        xcb_get_property_value_length(reply.get()))));
}

} // namespace quillon::platform::linux_
