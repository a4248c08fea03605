#include "linux/KeyGrabThread.h"

#include "linux/X11Connection.h"
#include "linux/XcbIdle.h"
#include "linux/XcbPriority.h"

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xinput.h>

namespace quillon::platform::linux_ {

namespace {

std::vector<uint16_t> masterKeyboardsOf(xcb_connection_t* c)
{
    XcbReply<xcb_input_xi_query_device_reply_t> devices(
        xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr));
    std::vector<uint16_t> result;
    if (!devices)
        return result;
    for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem;
         xcb_input_xi_device_info_next(&it)) {
        if (it.data->type == XCB_INPUT_DEVICE_TYPE_MASTER_KEYBOARD)
            result.push_back(it.data->deviceid);
    }
    return result;
}

} // namespace

std::unique_ptr<KeyGrabThread> KeyGrabThread::start(Callbacks callbacks)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return nullptr;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_input_id);
    XcbReply<xcb_input_xi_query_version_reply_t> version(
        extension && extension->present
            ? xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr)
            : nullptr);
    if (!screens.data || !version || version->major_version < 2 ||
        (version->major_version == 2 && version->minor_version < 2)) {
        xcb_disconnect(c);
        return nullptr;
    }
    std::unique_ptr<KeyGrabThread> thread(
        new KeyGrabThread(c, screens.data->root, extension->major_opcode, std::move(callbacks)));
    if (thread->m_wakeFd < 0 || !thread->m_handoff.isValid())
        return nullptr;
    thread->m_thread = std::thread([t = thread.get()] { t->run(); });
    return thread;
}

KeyGrabThread::KeyGrabThread(xcb_connection_t* c, xcb_window_t root, uint8_t opcode, Callbacks callbacks)
    : m_c(c)
    , m_root(root)
    , m_opcode(opcode)
    , m_callbacks(std::move(callbacks))
    , m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    , m_others(c, root, m_plan,
               {[this](const Combo& combo, bool othersHold) { return m_chordGrabs.heard(combo, othersHold); },
                [this](const std::set<uint8_t>& keys) { sync(keys); },
                [this](std::vector<Combo> refused) {
                    if (m_callbacks.onRefused)
                        post([this, refused = std::move(refused)] { m_callbacks.onRefused(refused); });
                },
                [this] {
                    if (m_callbacks.onRefusalsChanged)
                        post([this] { m_callbacks.onRefusalsChanged(); });
                }})
    , m_tapGrabs(m_plan, {[this](const std::set<Combo>& combos) { m_others.looks().ask(combos); },
                          [this](const std::set<uint8_t>& keys) { m_others.probeAnyModifier(keys); },
                          [this](const std::set<uint8_t>& keys) { sync(keys); },
                          [this]() -> const ModifierMap& {
                              m_plan.setEverySets(m_maps.loadModifiers(conn()));
                              return m_maps.modifiers();
                          }})
    , m_chordGrabs(m_plan, {[this](const std::set<Combo>& combos) { m_others.looks().ask(combos); },
                            [this](const std::set<Combo>& combos) { return m_others.probe(combos); },
                            [this](const std::set<uint8_t>& keys) { sync(keys); }})
    , m_typingHold(c, root)
    , m_wholeKeyboard(c, root, m_keyboards,
                      {[this](KeyGrabOrders::WholeOrder order) { return m_orders.queue(std::move(order)); },
                       [this](std::function<void()> fn) { post(std::move(fn)); },
                       [this] {
                           m_boards.endGrabs();
                           updateHolding();
                       }})
{
}

KeyGrabThread::~KeyGrabThread()
{
    m_stop = true;
    wake();
    if (m_thread.joinable())
        m_thread.join();
    if (m_wakeFd >= 0)
        close(m_wakeFd);
    m_typingHold.giveBack();
    // Closing the connection ends every grab it holds.
    xcb_disconnect(m_c);
}

void KeyGrabThread::wake()
{
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = write(m_wakeFd, &one, sizeof one);
}

void KeyGrabThread::post(std::function<void()> fn)
{
    m_handoff.post(std::move(fn));
}

bool KeyGrabThread::claim(uint64_t id)
{
    return m_pending.claim(id, std::chrono::steady_clock::now());
}

bool KeyGrabThread::answer(uint64_t id, bool swallow)
{
    if (!m_pending.answer(id, swallow))
        return false;
    wake();
    return true;
}

void KeyGrabThread::begin()
{
    preferInServer(conn());
    m_keyboards = masterKeyboardsOf(conn());
    // Before the maps are read: a change from here on is heard.
    m_maps.watch(conn());
    KeyCodeMap::loadOnce(conn());
    m_plan.setEverySets(m_maps.loadModifiers(conn()));
}

void KeyGrabThread::run()
{
    // Named for whoever looks at the process's threads (top -H, /proc).
    pthread_setname_np(pthread_self(), "quillon-keys");
    begin();
    XcbIdle idle(m_c, m_wakeFd);
    bool lost = false;
    while (!m_stop) {
        // Before the events: waiting for a reply may queue events, which the
        // socket then no longer announces.
        takeOrders();
        while (xcb_generic_event_t* event = xcb_poll_for_event(conn())) {
            handle(event);
            std::free(event);
        }
        followMaps();
        // Once the fence is back, what was held back is delivered; then round
        // again, for events read with its reply.
        const bool fenced = fenceReturned();
        if (m_others.read(m_maps.modifiers()) || fenced)
            continue;
        if (xcb_connection_has_error(m_c)) {
            if (!lost)
                post([this] {
                    m_callbacks.onLog(QStringLiteral("Keys: the X server closed the key grab "
                                                     "connection; key taps stop"));
                });
            lost = true;
            m_others.looks().clear();
            m_orders.lose();
            // What was asked before is answered: nothing taken, nothing to
            // wait for.
            takeOrders();
            break;
        }
        checkPending();
        if (m_typingHold.step(std::chrono::steady_clock::now())) {
            updateHolding();
            grabHeldKeys();
            updateListening(m_listenersHeard);
        }
        if (m_chordGrabs.hasLaterLooks() && !keyboardWaits())
            m_chordGrabs.askLater();
        m_chordGrabs.endLinger(std::chrono::steady_clock::now(), !keyboardWaits());
        bool replied = false;
        const auto queued = idle.flushAndSleep(
            m_typingHold.limit(sleepTimeout(), std::chrono::steady_clock::now()),
            [this] {
                // Called right after the flush.
                const bool fenced = fenceReturned();
                return m_others.read(m_maps.modifiers()) || fenced;
            },
            &replied);
        for (const auto& event : queued)
            handle(event.get());
    }
}

// While our grab may hold the keyboard frozen the thread never sleeps for
// good: should a key it must answer ever sit where the socket does not tell
// of it, the next look finds it.
int KeyGrabThread::sleepTimeout()
{
    constexpr auto recheck = std::chrono::milliseconds(50);
    if (const auto due = m_pending.untilDue(std::chrono::steady_clock::now(), recheck))
        return int(due->count());
    if (m_boards.grabActive() || m_fence.out())
        return int(recheck.count());
    if (const auto until = m_chordGrabs.lingerUntil())
        return int(std::max<int64_t>(
            std::chrono::ceil<std::chrono::milliseconds>(*until - std::chrono::steady_clock::now()).count(),
            0));
    return -1;
}

void KeyGrabThread::handle(const xcb_generic_event_t* event)
{
    const uint8_t type = event->response_type & 0x7f;
    if (type == 0) {
        // Errors of our requests: an ungrab of a key another mapping moved,
        // a grab of a window gone. Each kind once; the taps keep working.
        const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
        const int kind = error->error_code << 8 | error->major_code;
        if (m_reportedErrors.insert(kind).second) {
            post([this, code = error->error_code, major = error->major_code, minor = error->minor_code] {
                m_callbacks.onLog(QStringLiteral("Keys: X error %1 on request %2.%3; ignored")
                                      .arg(code)
                                      .arg(major)
                                      .arg(minor));
            });
        }
        return;
    }
    if (type == XCB_KEY_PRESS) {
        // A key typed while a core grab of ours stood for a moment, to see
        // whether another program holds its combination: the grab froze the
        // keyboard, and the key goes on to the focused window (a replay skips
        // the grabs on the root, ours too). At the server's current time, as
        // every answer: one at the event's time is ignored once a master
        // keyboard's grab of ours began after it (see `allow`).
        xcb_allow_events(conn(), XCB_ALLOW_REPLAY_KEYBOARD, XCB_CURRENT_TIME);
        m_fence.send(conn());
        xcb_flush(conn());
        return;
    }
    // Followed once the events in hand are read (`followMaps`).
    if (m_maps.heard(event))
        return;
    if (type != XCB_GE_GENERIC)
        return;
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (generic->extension != m_opcode)
        return;
    switch (generic->event_type) {
    case XCB_INPUT_RAW_KEY_PRESS:
    case XCB_INPUT_RAW_KEY_RELEASE: {
        const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
        if (raw->detail <= 255)
            rawKey(uint8_t(raw->detail), generic->event_type == XCB_INPUT_RAW_KEY_PRESS, raw->time,
                   raw->deviceid, raw->sourceid);
        return;
    }
    case XCB_INPUT_KEY_PRESS:
        pressed(event);
        return;
    case XCB_INPUT_KEY_RELEASE:
        released(event);
        return;
    default:
        return;
    }
}

bool KeyGrabThread::isRefused(uint16_t keyCode, EventFlags flags) const
{
    const auto xKey = KeyCodeMap::xKeyCode(keyCode);
    return xKey && m_others.isRefused(*xKey, flags);
}

} // namespace quillon::platform::linux_
