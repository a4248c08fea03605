#include "linux/X11HotKeys.h"

#include "linux/KeyCodeMap.h"
#include "support/Log.h"

#include <QMetaObject>
#include <cstdlib>
#include <utility>
#include <vector>
#include <xcb/xinput.h>
// xkb.h names a structure field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace quillon::platform::linux_ {

namespace {

uint16_t xModifiers(uint32_t modifiers)
{
    uint16_t mask = 0;
    if (modifiers & HotKeyModifiers::cmdKey)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & HotKeyModifiers::shiftKey)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & HotKeyModifiers::optionKey)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & HotKeyModifiers::controlKey)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

} // namespace

X11HotKeys::~X11HotKeys()
{
    for (const auto& [ref, grab] : m_grabs)
        ungrab(grab);
    if (m_x)
        xcb_flush(m_x->get());
}

bool X11HotKeys::connect()
{
    if (m_x)
        return true;
    m_x = X11Connection::open();
    if (!m_x)
        return false;
    xcb_connection_t* c = m_x->get();
    // With detectable auto-repeat a held key sends presses without releases in
    // between, so one press of a hot key runs its action once.
    XcbReply<xcb_xkb_use_extension_reply_t> xkb(xcb_xkb_use_extension_reply(
        c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
    if (xkb && xkb->supported) {
        free(xcb_xkb_per_client_flags_reply(
            c,
            xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD,
                                     XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                     XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
            nullptr));
    }
    // This connection used the keyboard extension, so the server tells it of
    // a new keymap only by the extension's notices.
    m_keymapWatch = KeymapWatch::start(c);
    m_modifiers = ModifierMap::load(c).value_or(ModifierMap());
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(c, &xcb_input_id);
    if (xinput && xinput->present) {
        // The server takes XInput 2 grabs from a client that named its
        // version; asked here once, as the connection opens.
        XcbReply<xcb_input_xi_query_version_reply_t> version(
            xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
        m_xinput = version && (version->major_version > 2 ||
                               (version->major_version == 2 && version->minor_version >= 2));
    }
    m_x->addEventHandler([this](const xcb_generic_event_t* event) { handle(event); });
    return true;
}

std::optional<int> X11HotKeys::installHandler(std::function<void(HotKeyId)> handler)
{
    return m_handlers.add(std::move(handler));
}

int X11HotKeys::addMappingHandler(std::function<void()> handler)
{
    // The connection hears the mapping notices once it is open.
    connect();
    return m_mappingHandlers.add(std::move(handler));
}

void X11HotKeys::removeMappingHandler(int token)
{
    m_mappingHandlers.remove(token);
}

HotKeys::Registration X11HotKeys::registerKey(uint32_t keyCode, uint32_t modifiers, HotKeyId id)
{
    if (!connect())
        return {statusUnavailable, std::nullopt};
    const auto xKey = keyCode <= 0xFFFF ? KeyCodeMap::xKeyCode(uint16_t(keyCode)) : std::nullopt;
    if (!xKey)
        return {statusNoSuchKey, std::nullopt};
    const Grab grab{uint16_t(keyCode), *xKey, xModifiers(modifiers), id};
    // One grab of a combination per client: a second registration of ours
    // would silently share it.
    for (const auto& [ref, existing] : m_grabs) {
        if (existing.keyCode == grab.keyCode && existing.modifiers == grab.modifiers)
            return {statusTaken, std::nullopt};
    }

    xcb_connection_t* c = m_x->get();
    std::vector<xcb_void_cookie_t> cookies;
    for (const uint16_t variant : m_modifiers.lockVariants(grab.modifiers)) {
        cookies.push_back(xcb_grab_key_checked(c, 0, m_x->root(), variant, grab.keyCode, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
    }
    int status = 0;
    for (const auto& cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            if (status == 0)
                status = error->error_code;
            free(error);
        }
    }
    // Reply waits may have pulled events in without the socket waking us.
    m_x->flush();
    if (status != 0) {
        // Give back the variants that did succeed: the hot key is all or nothing.
        ungrab(grab);
        m_x->flush();
        return {status, std::nullopt};
    }
    const int ref = ++m_lastRef;
    m_grabs.emplace(ref, grab);
    if (onGrabbedChanged)
        onGrabbedChanged();
    askOthers(ref);
    return {0, ref};
}

void X11HotKeys::unregisterKey(int ref)
{
    const auto it = m_grabs.find(ref);
    if (it == m_grabs.end())
        return;
    ungrab(it->second);
    m_down.reset(it->second.keyCode);
    m_grabs.erase(it);
    if (onGrabbedChanged)
        onGrabbedChanged();
    m_x->flush();
}

// The grab is for every master keyboard, as window managers take theirs, and
// is given up in the request right after it: an ungrab drops only this
// client's own grab, so a set another client holds stays its own. The reply
// names the sets the server refused.
void X11HotKeys::askOthers(int ref)
{
    if (!m_xinput) {
        // Nothing to ask: the verdict follows once the caller holds the ref.
        QMetaObject::invokeMethod(
            m_x.get(),
            [this, ref] {
                if (m_grabs.count(ref))
                    m_verdictHandlers.notify(ref, 0);
            },
            Qt::QueuedConnection);
        return;
    }
    const Grab& grab = m_grabs.at(ref);
    std::vector<uint32_t> sets;
    for (const uint16_t variant : m_modifiers.lockVariants(grab.modifiers))
        sets.push_back(variant);
    const uint32_t mask = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS;
    xcb_connection_t* c = m_x->get();
    const auto cookie = xcb_input_xi_passive_grab_device(
        c, XCB_CURRENT_TIME, m_x->root(), XCB_NONE, grab.keyCode, XCB_INPUT_DEVICE_ALL_MASTER,
        uint16_t(sets.size()), 1, XCB_INPUT_GRAB_TYPE_KEYCODE, XCB_INPUT_GRAB_MODE_22_ASYNC,
        XCB_INPUT_GRAB_MODE_22_ASYNC, 0, &mask, sets.data());
    xcb_input_xi_passive_ungrab_device(c, m_x->root(), grab.keyCode, XCB_INPUT_DEVICE_ALL_MASTER,
                                       uint16_t(sets.size()), XCB_INPUT_GRAB_TYPE_KEYCODE, sets.data());
    m_x->whenReplied(cookie.sequence, [this, ref](const void* reply) { judge(ref, reply); });
}

void X11HotKeys::judge(int ref, const void* reply)
{
    const auto it = m_grabs.find(ref);
    if (it == m_grabs.end())
        return;
    const auto* grab = static_cast<const xcb_input_xi_passive_grab_device_reply_t*>(reply);
    if (!grab || grab->num_modifiers == 0) {
        m_verdictHandlers.notify(ref, 0);
        return;
    }
    unregisterKey(ref);
    m_verdictHandlers.notify(ref, statusTaken);
}

void X11HotKeys::followKeymap()
{
    m_keymapChanged = false;
    xcb_connection_t* c = m_x->get();
    const ModifierMap now = ModifierMap::load(c).value_or(m_modifiers);
    // Each moved grab is given back as it was taken, by the old map.
    std::vector<int> moved;
    for (auto& [ref, grab] : m_grabs) {
        const uint8_t keyCode = KeyCodeMap::xKeyCode(grab.virtualKey).value_or(grab.keyCode);
        if (keyCode == grab.keyCode &&
            now.lockVariants(grab.modifiers) == m_modifiers.lockVariants(grab.modifiers))
            continue;
        ungrab(grab);
        m_down.reset(grab.keyCode);
        grab.keyCode = keyCode;
        moved.push_back(ref);
    }
    m_modifiers = now;
    std::vector<std::pair<int, std::vector<xcb_void_cookie_t>>> taken;
    for (const int ref : moved) {
        const Grab& grab = m_grabs.at(ref);
        std::vector<xcb_void_cookie_t> cookies;
        for (const uint16_t variant : m_modifiers.lockVariants(grab.modifiers)) {
            cookies.push_back(xcb_grab_key_checked(c, 0, m_x->root(), variant, grab.keyCode,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
        taken.emplace_back(ref, std::move(cookies));
    }
    std::vector<int> refused;
    for (const auto& [ref, cookies] : taken) {
        bool ok = true;
        for (const auto& cookie : cookies) {
            if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
                ok = false;
                free(error);
            }
        }
        if (!ok)
            refused.push_back(ref);
    }
    for (const int ref : refused) {
        // All or nothing, as when it was first taken.
        ungrab(m_grabs.at(ref));
        m_grabs.erase(ref);
    }
    m_x->flush();
    if (!moved.empty() && onGrabbedChanged)
        onGrabbedChanged();
    Log::debug([] { return QStringLiteral("Hot keys: the keyboard map changed; the grabs follow it"); });
    for (const int ref : refused)
        m_verdictHandlers.notify(ref, statusTaken);
    m_mappingHandlers.notify();
}

std::set<std::pair<uint8_t, uint16_t>> X11HotKeys::grabbed() const
{
    std::set<std::pair<uint8_t, uint16_t>> combos;
    for (const auto& [ref, grab] : m_grabs) {
        for (const uint16_t variant : m_modifiers.lockVariants(grab.modifiers))
            combos.emplace(grab.keyCode, variant);
    }
    return combos;
}

void X11HotKeys::ungrab(const Grab& grab)
{
    for (const uint16_t variant : m_modifiers.lockVariants(grab.modifiers))
        xcb_ungrab_key(m_x->get(), grab.keyCode, m_x->root(), variant);
}

void X11HotKeys::handle(const xcb_generic_event_t* event)
{
    if (m_keymapWatch.changed(event)) {
        if (!std::exchange(m_keymapChanged, true))
            QMetaObject::invokeMethod(
                m_x.get(), [this] { followKeymap(); }, Qt::QueuedConnection);
        return;
    }
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (type == XCB_KEY_RELEASE) {
        m_down.reset(key->detail);
        return;
    }
    if (m_down.test(key->detail))
        return;
    m_down.set(key->detail);
    const uint16_t held = key->state & ~m_modifiers.lockBits();
    for (const auto& [ref, grab] : m_grabs) {
        if (grab.keyCode == key->detail && grab.modifiers == (held & 0xff)) {
            m_handlers.notify(grab.id);
            return;
        }
    }
}

} // namespace quillon::platform::linux_
