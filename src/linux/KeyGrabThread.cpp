#include "linux/KeyGrabThread.h"

#include "linux/X11Connection.h"
#include "linux/XcbIdle.h"
#include "platform/KeyFlags.h"

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <linux/input-event-codes.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcbext.h>
#include <xcb/xinput.h>

namespace quillon::platform::linux_ {

namespace {

// While a grab of ours is active the server sends the raw events of the
// grabbed keyboard only to us, and only when the grab asks for them.
constexpr uint32_t rawKeyMask =
    XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
constexpr uint32_t grabMask =
    XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE | rawKeyMask;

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
    if (thread->m_wakeFd < 0)
        return nullptr;
    thread->m_thread = std::thread([t = thread.get()] { t->run(); });
    return thread;
}

KeyGrabThread::KeyGrabThread(xcb_connection_t* c, xcb_window_t root, uint8_t opcode, Callbacks callbacks)
    : m_c(c)
    , m_root(root)
    , m_opcode(opcode)
    , m_keyboards(masterKeyboardsOf(c))
    , m_callbacks(std::move(callbacks))
    , m_main(std::make_unique<QObject>())
    , m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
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
    QMetaObject::invokeMethod(m_main.get(), std::move(fn), Qt::QueuedConnection);
}

bool KeyGrabThread::claim(uint64_t id)
{
    std::lock_guard lock(m_lock);
    if (m_pending && m_pending->press.id == id && m_pending->state == State::waiting) {
        // The main thread has come to it and its handlers are deciding now.
        // Their answer is awaited, however long a loaded machine keeps them:
        // a press passed on meanwhile would reach the window while a handler
        // that takes it acts on it too. Only a handler hung for far longer
        // than any answer takes gives the keyboard back.
        m_pending->state = State::claimed;
        m_pending->deadline = std::chrono::steady_clock::now() + claimedTimeout;
        return true;
    }
    // The main thread is back: the next press waits for it again.
    m_stalled = false;
    return false;
}

bool KeyGrabThread::answer(uint64_t id, bool swallow)
{
    {
        std::lock_guard lock(m_lock);
        if (!m_pending || m_pending->press.id != id || m_pending->state != State::claimed) {
            m_stalled = false;
            return false;
        }
        m_pending->state = State::answered;
        m_pending->swallow = swallow;
    }
    wake();
    return true;
}

void KeyGrabThread::listen(bool on)
{
    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, on ? rawKeyMask : 0};
    xcb_input_xi_select_events(m_c, m_root, 1, &selection.head);
    xcb_flush(m_c);
    wake();
    if (on) {
        // A modifier already held when listening starts still counts: the
        // thread reads what is down once the selection is in place.
        m_seed = true;
        wake();
    }
}

void KeyGrabThread::setTapCombos(std::set<std::pair<uint8_t, uint16_t>> combos,
                                 std::map<uint8_t, std::vector<uint32_t>> holes)
{
    std::lock_guard lock(m_comboLock);
    m_tapCombos = std::move(combos);
    m_tapHoles = std::move(holes);
}

void KeyGrabThread::setTapOrder(std::vector<TapOrder> taps)
{
    std::lock_guard lock(m_lock);
    m_tapOrder = std::move(taps);
    std::erase_if(m_closedTaps, [this](int token) {
        return std::none_of(m_tapOrder.begin(), m_tapOrder.end(),
                            [token](const TapOrder& tap) { return tap.token == token; });
    });
}

void KeyGrabThread::setChords(ChordTable table)
{
    {
        std::lock_guard lock(m_lock);
        m_nextChords = std::move(table);
    }
    wake();
}

// Window managers' bindings are core grabs, which never stand in the way of
// our XInput grabs: which one a press activates would be chance. A core grab
// of our own, given up in the request right after it, tells whether another
// client holds the combination. Each is asked once, here and not at a
// leader's press, where the answer would keep the keyboard waiting.
void KeyGrabThread::installChords(ChordTable table)
{
    std::set<Combo> ours;
    {
        std::lock_guard lock(m_comboLock);
        ours = m_tapCombos;
        ours.insert(m_chordHeld.begin(), m_chordHeld.end());
    }
    std::set<Combo> asked = table.leaders;
    for (const ChordSet& set : table.sets)
        asked.insert(set.combos.begin(), set.combos.end());
    std::vector<std::pair<Combo, xcb_void_cookie_t>> probes;
    for (const Combo& combo : asked) {
        if (m_probed.count(combo) || ours.count(combo) || ours.count({combo.first, anyModifier}))
            continue;
        probes.emplace_back(combo, xcb_grab_key_checked(m_c, 0, m_root, combo.second, combo.first,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC));
        xcb_ungrab_key(m_c, combo.first, m_root, combo.second);
    }
    std::vector<Combo> refused;
    for (const auto& [combo, cookie] : probes) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(m_c, cookie));
        m_probed[combo] = static_cast<bool>(error);
        if (error)
            refused.push_back(combo);
    }
    if (!refused.empty() && m_callbacks.onRefused)
        post([this, refused] { m_callbacks.onRefused(refused); });
    const auto held = [this](const Combo& combo) {
        const auto probed = m_probed.find(combo);
        return probed == m_probed.end() || !probed->second;
    };
    std::set<Combo> leaders;
    std::copy_if(table.leaders.begin(), table.leaders.end(), std::inserter(leaders, leaders.end()), held);
    std::vector<ChordArming::Set> sets;
    for (ChordSet& set : table.sets) {
        std::erase_if(set.combos, [&](const Combo& combo) { return !held(combo); });
        ChordArming::Set plain{set.lead, {}};
        for (const Combo& combo : set.combos)
            plain.combos.emplace(combo.first, combo.second);
        sets.push_back(std::move(plain));
    }
    // The leader keys first, so a leader pressed from here on waits for its
    // letters; then the letters the modifiers held now lead.
    ChordArming::Change change;
    std::set_difference(leaders.begin(), leaders.end(), m_leaderCombos.begin(), m_leaderCombos.end(),
                        std::inserter(change.grab, change.grab.end()));
    std::set_difference(m_leaderCombos.begin(), m_leaderCombos.end(), leaders.begin(), leaders.end(),
                        std::inserter(change.release, change.release.end()));
    m_leaderCombos = std::move(leaders);
    applyChords(change);
    m_chordSets = std::move(table.sets);
    applyChords(m_arming.publish(std::move(sets)));
    xcb_flush(m_c);
    m_leaderGrabs = int(m_leaderCombos.size());
}

void KeyGrabThread::applyChords(const ChordArming::Change& change)
{
    if (change.grab.empty() && change.release.empty())
        return;
    std::map<uint8_t, std::vector<uint32_t>> grabs, ungrabs;
    std::lock_guard lock(m_comboLock);
    const auto tapHolds = [this](const Combo& combo) {
        return m_tapCombos.count(combo) || m_tapCombos.count({combo.first, anyModifier});
    };
    for (const auto& [key, set] : change.grab) {
        const Combo combo{uint8_t(key), set};
        m_chordHeld.insert(combo);
        if (!tapHolds(combo))
            grabs[combo.first].push_back(combo.second);
    }
    for (const auto& [key, set] : change.release) {
        const Combo combo{uint8_t(key), set};
        // A leader key and a letter never share a combination, but a tap and
        // a chord may: it stays for the tap.
        if (m_leaderCombos.count(combo) || m_arming.armed().count({key, set}))
            continue;
        m_chordHeld.erase(combo);
        if (!tapHolds(combo))
            ungrabs[combo.first].push_back(combo.second);
    }
    // Sent under the lock: the main thread's grabs and ungrabs of the same
    // combinations go out before or after these, never between.
    for (const uint16_t keyboard : m_keyboards) {
        for (const auto& [xKey, sets] : grabs) {
            xcb_discard_reply(
                m_c, xcb_input_xi_passive_grab_device(m_c, XCB_CURRENT_TIME, m_root, XCB_NONE, xKey, keyboard,
                                                      uint16_t(sets.size()), 1, XCB_INPUT_GRAB_TYPE_KEYCODE,
                                                      XCB_INPUT_GRAB_MODE_22_SYNC,
                                                      XCB_INPUT_GRAB_MODE_22_ASYNC, 0, &grabMask, sets.data())
                         .sequence);
        }
        for (const auto& [xKey, sets] : ungrabs)
            xcb_input_xi_passive_ungrab_device(m_c, m_root, xKey, keyboard, uint16_t(sets.size()),
                                               XCB_INPUT_GRAB_TYPE_KEYCODE, sets.data());
    }
}

KeyGrabThread::PressAnswer KeyGrabThread::chordAnswer(uint8_t xKey, uint16_t modifiers, EventFlags held)
{
    const ChordArming::Combo combo{xKey, modifiers};
    if (m_arming.armed().count(combo)) {
        // A key of the set held now, or the repeat of one swallowed earlier.
        const auto live = m_arming.live();
        if (m_swallowed.test(xKey) ||
            (live && m_arming.sets()[*live].combos.count(combo) && m_chordSets[*live].grab.admits(held)))
            return PressAnswer::take;
    }
    if (m_leaderCombos.count({xKey, modifiers}))
        return PressAnswer::pass;
    return PressAnswer::none;
}

KeyGrabThread::PressAnswer KeyGrabThread::tapAnswer(uint8_t xKey, uint16_t modifiers, EventFlags held)
{
    std::lock_guard lock(m_lock);
    bool closedHolds = false;
    for (const TapOrder& tap : m_tapOrder) {
        if (!tap.combos.count({xKey, modifiers}) && !tap.combos.count({xKey, anyModifier}))
            continue;
        // The flow is over once the main thread hears its closing key: what
        // is typed after it, before the tap is disarmed, is not the tap's.
        if (m_closedTaps.count(tap.token)) {
            closedHolds = true;
            continue;
        }
        if (!tap.grab.takesEveryPress || !tap.grab.admits(held))
            return PressAnswer::none;
        if (tap.closingKeys.count(xKey))
            m_closedTaps.insert(tap.token);
        return PressAnswer::take;
    }
    return closedHolds ? PressAnswer::pass : PressAnswer::none;
}

void KeyGrabThread::run()
{
    XcbIdle idle(m_c, m_wakeFd);
    bool lost = false;
    while (!m_stop) {
        // Before the events: waiting for a reply may queue events, which the
        // socket then no longer announces.
        runWholeOrders();
        if (m_seed.exchange(false)) {
            XcbReply<xcb_query_keymap_reply_t> keymap(
                xcb_query_keymap_reply(m_c, xcb_query_keymap(m_c), nullptr));
            if (keymap) {
                // A modifier pressed before listening began (a leader held as
                // the chord table is first published) is told as a change:
                // its letters are armed and the leader's handler hears it.
                if (const auto change = m_stream.seed(keymap->keys))
                    hear(Heard{0, true, m_stream.flags(), change});
                else if (m_ahead.empty())
                    m_deliveredFlags = m_stream.flags();
            }
        }
        std::optional<ChordTable> chords;
        {
            std::lock_guard lock(m_lock);
            chords.swap(m_nextChords);
        }
        if (chords)
            installChords(std::move(*chords));
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            handle(event);
            std::free(event);
        }
        // Once the fence is back, what was held back is delivered; then round
        // again, for events read with its reply.
        if (fenceReturned())
            continue;
        if (xcb_connection_has_error(m_c)) {
            if (!lost)
                post([this] {
                    m_callbacks.onLog(QStringLiteral("Keys: the X server closed the key grab "
                                                     "connection; key taps stop"));
                });
            lost = true;
            {
                std::lock_guard lock(m_lock);
                m_lost = true;
            }
            // What was asked before is answered: nothing taken, nothing to
            // wait for.
            runWholeOrders();
            break;
        }
        checkPending();
        bool replied = false;
        const auto queued = idle.flushAndSleep(sleepTimeout(), [this] { return fenceReturned(); }, &replied);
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
    std::lock_guard lock(m_lock);
    if (m_pending) {
        if (m_pending->state == State::answered)
            return 0;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_pending->deadline -
                                                                        std::chrono::steady_clock::now());
        return int(std::clamp<int64_t>(left.count(), 0, recheck.count()));
    }
    return m_grabKey || m_fence ? int(recheck.count()) : -1;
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
        // the grabs on the root, ours too).
        xcb_allow_events(m_c, XCB_ALLOW_REPLAY_KEYBOARD,
                         reinterpret_cast<const xcb_key_press_event_t*>(event)->time);
        fence();
        xcb_flush(m_c);
        return;
    }
    if (type == XCB_MAPPING_NOTIFY) {
        post([this] { m_callbacks.onMappingChange(); });
        return;
    }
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
                   raw->sourceid);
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

// Raw events give the modifier keys held (by side, whatever the layout makes
// of them) and every release, also of presses that were replayed.
void KeyGrabThread::rawKey(uint8_t xKey, bool isPress, uint32_t time, uint16_t sourceId)
{
    auto keyEvent = m_stream.handle(xKey, isPress);
    if (keyEvent) {
        keyEvent->time = time;
        keyEvent->fromSyntheticDevice = isSyntheticDevice(sourceId);
    }
    if (!isPress) {
        // A swallowed key let go while no grab of ours is active: its release
        // went to the focused window, so nothing of it is ours any more.
        // During a grab the release itself comes next and is answered.
        if (!m_grabKey && m_swallowed.test(xKey)) {
            m_swallowed.reset(xKey);
            updateHolding();
        }
        releaseHeldKey(xKey);
    }
    hear(Heard{xKey, isPress, m_stream.flags(), keyEvent});
}

bool KeyGrabThread::keyboardWaits()
{
    {
        std::lock_guard lock(m_lock);
        if (m_pending)
            return true;
    }
    return m_grabKey || m_fence;
}

void KeyGrabThread::hear(Heard heard)
{
    // Bounded, should the server never answer the fence: the oldest goes as
    // it is.
    constexpr size_t aheadLimit = 512;
    if (!keyboardWaits()) {
        for (const Heard& earlier : m_ahead)
            deliver(earlier);
        m_ahead.clear();
        deliver(heard);
        return;
    }
    m_ahead.push_back(std::move(heard));
    if (m_ahead.size() > aheadLimit) {
        deliver(m_ahead.front());
        m_ahead.pop_front();
    }
}

void KeyGrabThread::deliver(const Heard& heard)
{
    // The chord keys follow the modifiers as the keys around them saw them:
    // a leader's letters are taken before the leader's own press goes on,
    // and given back after the keys typed under it came through.
    if (heard.flags != m_deliveredFlags)
        applyChords(m_arming.flags(heard.flags));
    m_deliveredFlags = heard.flags;
    if (!heard.isPress)
        applyChords(m_arming.released(heard.xKey));
    if (!heard.event)
        return;
    if (heard.event->type == KeyEvent::Type::flagsChanged && m_callbacks.onFlags)
        post([this, event = *heard.event] { m_callbacks.onFlags(event); });
    else if (heard.event->type == KeyEvent::Type::keyUp)
        post([this, xKey = heard.xKey, event = *heard.event] { m_callbacks.onRelease(xKey, event); });
}

void KeyGrabThread::catchUp(uint8_t xKey, bool isPress)
{
    const auto own = std::find_if(m_ahead.begin(), m_ahead.end(), [&](const Heard& heard) {
        return heard.xKey == xKey && heard.isPress == isPress;
    });
    if (own == m_ahead.end())
        return;
    const auto end = std::next(own);
    for (auto it = m_ahead.begin(); it != end; ++it)
        deliver(*it);
    m_ahead.erase(m_ahead.begin(), end);
}

// The server acts on our requests in order, and plays the keys an answer
// thaws before it reads the next request: once this reply is back, every key
// held back until the answer has been delivered, to a grab of ours (and so
// heard before the reply) or to a window.
void KeyGrabThread::fence()
{
    if (m_fence)
        xcb_discard_reply(m_c, *m_fence);
    m_fence = xcb_get_input_focus(m_c).sequence;
}

bool KeyGrabThread::fenceReturned()
{
    if (!m_fence)
        return false;
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!xcb_poll_for_reply(m_c, *m_fence, &reply, &error))
        return false;
    std::free(reply);
    std::free(error);
    m_fence.reset();
    // The events before the reply on the wire, which xcb queued with it.
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(m_c)) {
        handle(event);
        std::free(event);
    }
    if (!keyboardWaits()) {
        for (const Heard& heard : m_ahead)
            deliver(heard);
        m_ahead.clear();
    }
    return true;
}

// The grab's replies are waited for on the thread, which reads what came
// meanwhile right after: the main thread never waits on the server.
void KeyGrabThread::grabKeyboard(std::function<void(bool taken)> done)
{
    m_wholeAsked = true;
    const uint64_t number = ++m_lastWholeOrder;
    m_grabAnswers[number] = std::move(done);
    queue({WholeOrder::Kind::grab, number, nullptr});
}

void KeyGrabThread::ungrabKeyboard()
{
    if (!m_wholeAsked)
        return;
    m_wholeAsked = false;
    m_grabAnswers.clear();
    queue({WholeOrder::Kind::ungrab, ++m_lastWholeOrder, nullptr});
}

void KeyGrabThread::afterServer(std::function<void()> done)
{
    if (!done)
        return;
    queue({WholeOrder::Kind::sync, 0, std::move(done)});
}

void KeyGrabThread::queue(WholeOrder order)
{
    bool lost = false;
    {
        std::lock_guard lock(m_lock);
        lost = m_lost;
        if (!lost)
            m_wholeOrders.push_back(order);
    }
    if (!lost) {
        wake();
        return;
    }
    // No thread reads the connection any more: nothing can be taken, and
    // nothing is left to wait for.
    if (order.kind == WholeOrder::Kind::grab) {
        post([this, number = order.number] {
            auto answer = m_grabAnswers.extract(number);
            if (answer && answer.mapped())
                answer.mapped()(false);
        });
    } else if (order.synced) {
        post(std::move(order.synced));
    }
}

void KeyGrabThread::runWholeOrders()
{
    std::deque<WholeOrder> orders;
    {
        std::lock_guard lock(m_lock);
        orders.swap(m_wholeOrders);
    }
    for (WholeOrder& order : orders) {
        switch (order.kind) {
        case WholeOrder::Kind::grab: {
            const bool taken = takeWholeKeyboard();
            post([this, number = order.number, taken] {
                auto answer = m_grabAnswers.extract(number);
                // A later grab or ungrab has its own say.
                if (answer && number == m_lastWholeOrder && answer.mapped())
                    answer.mapped()(taken);
            });
            break;
        }
        case WholeOrder::Kind::ungrab:
            dropWholeKeyboard();
            break;
        case WholeOrder::Kind::sync: {
            // Any reply will do: it comes once the server has handled every
            // request sent before it on this connection.
            XcbReply<xcb_get_input_focus_reply_t> focus(
                xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
            post(std::move(order.synced));
            break;
        }
        }
    }
}

bool KeyGrabThread::takeWholeKeyboard()
{
    if (m_whole)
        return true;
    const uint32_t mask = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE;
    std::vector<xcb_input_xi_grab_device_cookie_t> cookies;
    for (const uint16_t keyboard : m_keyboards)
        cookies.push_back(xcb_input_xi_grab_device(m_c, m_root, XCB_CURRENT_TIME, XCB_NONE, keyboard,
                                                   XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_MODE_22_ASYNC,
                                                   0, 1, &mask));
    bool all = !cookies.empty();
    for (const auto cookie : cookies) {
        XcbReply<xcb_input_xi_grab_device_reply_t> reply(
            xcb_input_xi_grab_device_reply(m_c, cookie, nullptr));
        all = all && reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    }
    m_whole = all;
    if (!all) {
        for (const uint16_t keyboard : m_keyboards)
            xcb_input_xi_ungrab_device(m_c, XCB_CURRENT_TIME, keyboard);
    }
    xcb_flush(m_c);
    return all;
}

void KeyGrabThread::dropWholeKeyboard()
{
    if (m_whole.exchange(false)) {
        for (const uint16_t keyboard : m_keyboards)
            xcb_input_xi_ungrab_device(m_c, XCB_CURRENT_TIME, keyboard);
        xcb_flush(m_c);
    }
}

void KeyGrabThread::releaseWholeKeyboard()
{
    dropWholeKeyboard();
    post([this] {
        if (m_callbacks.onKeyboardFreed)
            m_callbacks.onKeyboardFreed();
    });
}

// Under the active grab nothing is frozen and nothing can be replayed: the
// press has gone nowhere, and the main thread only hears of it. The one way
// out is decided here, so a hung main thread never keeps the keyboard.
void KeyGrabThread::heldPress(const xcb_generic_event_t* generic)
{
    const auto* event = reinterpret_cast<const xcb_input_key_press_event_t*>(generic);
    const uint8_t xKey = event->detail <= 255 ? uint8_t(event->detail) : 0;
    const auto virtualKey = xKey ? KeyCodeMap::virtualKey(xKey) : std::nullopt;
    if (!virtualKey)
        return;
    const uint16_t mods = uint16_t(event->mods.effective);
    // The raw stream may not have caught up with the modifiers yet; the
    // press's own state has them.
    EventFlags flags = m_stream.flags();
    if (mods & XCB_MOD_MASK_SHIFT)
        flags |= KeyFlags::shift;
    if (mods & XCB_MOD_MASK_CONTROL)
        flags |= KeyFlags::control;
    if (mods & XCB_MOD_MASK_1)
        flags |= KeyFlags::option;
    if (mods & XCB_MOD_MASK_4)
        flags |= KeyFlags::command;
    KeyEvent press{KeyEvent::Type::keyDown, *virtualKey, flags,
                   (event->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT) != 0};
    press.time = event->time;
    press.fromSyntheticDevice = isSyntheticDevice(event->sourceid);
    m_stream.stamp(press);
    static const std::optional<uint16_t> escapeKey = KeyCodeMap::virtualKeyOfEvdev(KEY_ESC);
    const bool controlAlt = (mods & XCB_MOD_MASK_CONTROL) && (mods & XCB_MOD_MASK_1);
    if (*virtualKey == escapeKey && controlAlt)
        releaseWholeKeyboard();
    post([this, press] {
        if (m_callbacks.onHeldPress)
            m_callbacks.onHeldPress(press);
    });
}

void KeyGrabThread::pressed(const xcb_generic_event_t* generic)
{
    const auto* event = reinterpret_cast<const xcb_input_key_press_event_t*>(generic);
    if (m_whole) {
        heldPress(generic);
        return;
    }
    const uint8_t xKey = event->detail <= 255 ? uint8_t(event->detail) : 0;
    const bool isRepeat = (event->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT) != 0;
    if (xKey && !isRepeat)
        catchUp(xKey, true);
    if (!m_grabKey) {
        m_grabKey = xKey;
        updateHolding();
    }
    const auto virtualKey = xKey ? KeyCodeMap::virtualKey(xKey) : std::nullopt;
    // A repeat of a key whose press we swallowed is swallowed whatever
    // happens: the focused window never saw the press.
    const bool ours = xKey && m_swallowed.test(xKey);
    if (!virtualKey) {
        allow(event->deviceid, ours, event->time, xKey);
        return;
    }
    Press press;
    press.xKey = xKey;
    press.modifiers = uint16_t(event->mods.effective & 0xff);
    press.event = KeyEvent{KeyEvent::Type::keyDown, *virtualKey, m_deliveredFlags, isRepeat};
    press.event.time = event->time;
    press.event.fromSyntheticDevice = isSyntheticDevice(event->sourceid);
    m_stream.stamp(press.event);
    // The answer is known here already: the keyboard goes on at once, and the
    // handlers hear of the press whenever the main thread comes to it.
    // A tap armed over a held leader whose answer is fixed (the paste menu
    // opened by a chord, the shelf) comes first, as the newest tap would.
    const PressAnswer taps = tapAnswer(xKey, press.modifiers, press.event.flags);
    if (taps == PressAnswer::take) {
        allow(event->deviceid, true, event->time, xKey);
        post([this, press] { m_callbacks.onTaken(press); });
        return;
    }
    switch (chordAnswer(xKey, press.modifiers, press.event.flags)) {
    case PressAnswer::take:
        allow(event->deviceid, true, event->time, xKey);
        m_arming.swallowed(xKey);
        press.chord = true;
        post([this, press] { m_callbacks.onTaken(press); });
        return;
    case PressAnswer::pass:
        // Its set was taken as its raw press came through, before this.
        allow(event->deviceid, ours, event->time, xKey);
        return;
    case PressAnswer::none:
        break;
    }
    // Only a closed tap holds it: the window's, without the main thread.
    if (taps == PressAnswer::pass) {
        allow(event->deviceid, ours, event->time, xKey);
        return;
    }
    {
        std::lock_guard lock(m_lock);
        if (!m_stalled) {
            press.id = ++m_lastId;
            m_pending = Pending{press, event->deviceid, std::chrono::steady_clock::now() + answerTimeout,
                                State::waiting, false};
        }
    }
    if (!press.id) {
        allow(event->deviceid, ours, event->time, xKey);
        return;
    }
    post([this, press] { m_callbacks.onPress(press); });
}

void KeyGrabThread::checkPending()
{
    std::optional<Pending> done;
    bool stallBegins = false;
    {
        std::lock_guard lock(m_lock);
        if (!m_pending)
            return;
        if (m_pending->state != State::answered && std::chrono::steady_clock::now() < m_pending->deadline)
            return;
        done = m_pending;
        m_pending.reset();
        if (done->state != State::answered) {
            stallBegins = !m_stalled;
            m_stalled = true;
        }
    }
    const uint8_t xKey = done->press.xKey;
    const bool answered = done->state == State::answered;
    allow(done->deviceId, (answered && done->swallow) || m_swallowed.test(xKey), done->press.event.time,
          xKey);
    if (stallBegins) {
        const auto waited = done->state == State::claimed ? claimedTimeout : answerTimeout;
        post([this, waited] {
            m_callbacks.onLog(QStringLiteral("Keys: the application did not answer a key within %1 ms; "
                                             "keys pass to the focused window until it does")
                                  .arg(waited.count()));
        });
    }
}

void KeyGrabThread::released(const xcb_generic_event_t* generic)
{
    const auto* event = reinterpret_cast<const xcb_input_key_press_event_t*>(generic);
    if (m_whole)
        return;
    if (event->detail <= 255)
        catchUp(uint8_t(event->detail), false);
    // The release of the key whose press activated the grab ends the grab and
    // thaws the keyboard by itself. An answer to it would reach the server
    // after the keyboard moved on, and act on the next grab instead.
    if (m_grabKey && event->detail == *m_grabKey) {
        m_swallowed.reset(*m_grabKey);
        m_grabKey.reset();
        updateHolding();
        grabHeldKeys();
        fence();
        xcb_flush(m_c);
        return;
    }
    const bool swallow = event->detail <= 255 && m_swallowed.test(event->detail);
    if (swallow)
        m_swallowed.reset(event->detail);
    allow(event->deviceid, swallow, event->time, std::nullopt);
}

// A swallowed event keeps the keyboard synchronous, so the next event during
// the same grab (another key, a modifier, a release) also waits for us and can
// still be replayed. A replayed event ends the grab; swallowed keys still down
// are then grabbed on their own, so their repeats stay ours. The answer
// carries the event's time, so the server ignores it should it ever arrive
// after a later grab began.
void KeyGrabThread::allow(uint16_t deviceId, bool swallow, uint32_t time, std::optional<uint8_t> pressed)
{
    if (swallow && pressed)
        m_swallowed.set(*pressed);
    if (!swallow) {
        m_grabKey.reset();
        grabHeldKeys();
    }
    updateHolding();
    xcb_input_xi_allow_events(m_c, time, deviceId,
                              swallow ? XCB_INPUT_EVENT_MODE_SYNC_DEVICE : XCB_INPUT_EVENT_MODE_REPLAY_DEVICE,
                              0, XCB_NONE);
    fence();
    xcb_flush(m_c);
}

// Every modifier set but those a tap grabs already (a grab of ours for the
// same combination would replace it, and the ungrab remove it).
void KeyGrabThread::grabHeldKeys()
{
    std::set<std::pair<uint8_t, uint16_t>> taps;
    {
        // What the chords hold is theirs as well: a grab of ours for it would
        // replace theirs, and its ungrab remove it.
        std::lock_guard lock(m_comboLock);
        taps = m_tapCombos;
        taps.insert(m_chordHeld.begin(), m_chordHeld.end());
    }
    for (int key = 8; key < 256; ++key) {
        if (!m_swallowed.test(size_t(key)) || m_heldGrabs.count(uint8_t(key)))
            continue;
        // A tap's AnyModifier grab takes the repeats already; an ungrab of
        // ours for any set would punch a hole in it.
        if (taps.count({uint8_t(key), anyModifier}))
            continue;
        std::vector<uint32_t> sets;
        for (uint32_t set = 0; set < 256; ++set) {
            if (!taps.count({uint8_t(key), uint16_t(set)}))
                sets.push_back(set);
        }
        for (const uint16_t keyboard : m_keyboards) {
            xcb_discard_reply(m_c, xcb_input_xi_passive_grab_device(
                                       m_c, XCB_CURRENT_TIME, m_root, XCB_NONE, uint32_t(key), keyboard,
                                       uint16_t(sets.size()), 1, XCB_INPUT_GRAB_TYPE_KEYCODE,
                                       XCB_INPUT_GRAB_MODE_22_SYNC, XCB_INPUT_GRAB_MODE_22_ASYNC, 0,
                                       &grabMask, sets.data())
                                       .sequence);
        }
        m_heldGrabs[uint8_t(key)] = std::move(sets);
    }
}

void KeyGrabThread::releaseHeldKey(uint8_t xKey)
{
    const auto it = m_heldGrabs.find(xKey);
    if (it == m_heldGrabs.end())
        return;
    for (const uint16_t keyboard : m_keyboards) {
        xcb_input_xi_passive_ungrab_device(m_c, m_root, xKey, keyboard, uint16_t(it->second.size()),
                                           XCB_INPUT_GRAB_TYPE_KEYCODE, it->second.data());
    }
    m_heldGrabs.erase(it);
    // A tap armed with AnyModifier while the key was held lost those sets
    // to the ungrab: its grab is made whole again, the holes others hold
    // punched anew.
    std::vector<uint32_t> holes;
    bool anyTap = false;
    std::vector<uint32_t> chordSets;
    {
        std::lock_guard lock(m_comboLock);
        anyTap = m_tapCombos.count({xKey, anyModifier}) > 0;
        if (const auto found = m_tapHoles.find(xKey); found != m_tapHoles.end())
            holes = found->second;
        for (auto it = m_chordHeld.lower_bound({xKey, 0}); it != m_chordHeld.end() && it->first == xKey; ++it)
            chordSets.push_back(it->second);
    }
    // A chord taken over while the key was held replaced the held grab's
    // set, which the ungrab has just removed: it is grabbed again.
    if (!chordSets.empty()) {
        for (const uint16_t keyboard : m_keyboards) {
            xcb_discard_reply(m_c, xcb_input_xi_passive_grab_device(
                                       m_c, XCB_CURRENT_TIME, m_root, XCB_NONE, xKey, keyboard,
                                       uint16_t(chordSets.size()), 1, XCB_INPUT_GRAB_TYPE_KEYCODE,
                                       XCB_INPUT_GRAB_MODE_22_SYNC, XCB_INPUT_GRAB_MODE_22_ASYNC, 0,
                                       &grabMask, chordSets.data())
                                       .sequence);
        }
    }
    if (anyTap) {
        const uint32_t any = XCB_INPUT_MODIFIER_MASK_ANY;
        for (const uint16_t keyboard : m_keyboards) {
            xcb_discard_reply(m_c, xcb_input_xi_passive_grab_device(
                                       m_c, XCB_CURRENT_TIME, m_root, XCB_NONE, xKey, keyboard, 1, 1,
                                       XCB_INPUT_GRAB_TYPE_KEYCODE, XCB_INPUT_GRAB_MODE_22_SYNC,
                                       XCB_INPUT_GRAB_MODE_22_ASYNC, 0, &grabMask, &any)
                                       .sequence);
            if (!holes.empty())
                xcb_input_xi_passive_ungrab_device(m_c, m_root, xKey, keyboard, uint16_t(holes.size()),
                                                   XCB_INPUT_GRAB_TYPE_KEYCODE, holes.data());
        }
    }
    xcb_flush(m_c);
}

bool KeyGrabThread::isSyntheticDevice(uint16_t deviceId)
{
    const auto known = m_synthetic.find(deviceId);
    if (known != m_synthetic.end())
        return known->second;
    // The server marks its XTest devices with a property nobody can remove.
    static const char name[] = "XTEST Device";
    XcbReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 1, uint16_t(sizeof name - 1), name), nullptr));
    const xcb_atom_t marker = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    XcbReply<xcb_input_xi_get_property_reply_t> property(
        marker == XCB_ATOM_NONE
            ? nullptr
            : xcb_input_xi_get_property_reply(
                  m_c, xcb_input_xi_get_property(m_c, deviceId, 0, marker, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
                  nullptr));
    const bool synthetic = property && property->type != XCB_ATOM_NONE;
    m_synthetic[deviceId] = synthetic;
    return synthetic;
}

} // namespace quillon::platform::linux_
