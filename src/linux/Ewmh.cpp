/*
 * Reads window-manager and client properties from the X server over xcb and sends client messages
 * to the window manager. Single reads go through `property`, which waits for its reply; `clients`
 * instead sends every request for every window first and reads the replies afterwards, keeping one
 * batch to roughly one round trip. The constructor interns the window-type atoms once into
 * `m_kindAtoms`, which `kind` uses to map a client's `_NET_WM_WINDOW_TYPE` list to a WindowKind.
 * Process ids come from the X-Resource extension, falling back to `_NET_WM_PID` only when the
 * client declares the local host; `desktops` reads the desktop count, current desktop and RandR's
 * primary monitor.
 */
#include "linux/Ewmh.h"

#include "linux/XProperty.h"

#include <QStringList>
#include <QSysInfo>
#include <xcb/randr.h>
#include <xcb/res.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <tuple>

namespace quillon::platform::linux_ {

namespace {

// `maxWords` is the length in 32-bit units, about 4 MiB by default. An atom that is not interned
// gives no reply without a round trip, and an X error also yields a null reply since the error is
// not kept.
XcbReply<xcb_get_property_reply_t> property(X11Connection& x, xcb_window_t window, xcb_atom_t atom,
                                            xcb_atom_t type, uint32_t maxWords = 1u << 20)
{
    if (atom == XCB_ATOM_NONE)
        return nullptr;
    auto cookie = xcb_get_property(x.get(), 0, window, atom, type, 0, maxWords);
    return XcbReply<xcb_get_property_reply_t>(xcb_get_property_reply(x.get(), cookie, nullptr));
}

using XProperty::firstWord;
using XProperty::text;
using XProperty::words;

using PropertyCookie = std::optional<xcb_get_property_cookie_t>;

// Split from `replyOf` so many requests can be in flight before any reply is awaited.
PropertyCookie request(X11Connection& x, xcb_window_t window, xcb_atom_t atom, xcb_atom_t type,
                       uint32_t maxWords)
{
    if (atom == XCB_ATOM_NONE)
        return std::nullopt;
    return xcb_get_property(x.get(), 0, window, atom, type, 0, maxWords);
}

XcbReply<xcb_get_property_reply_t> replyOf(X11Connection& x, const PropertyCookie& cookie)
{
    if (!cookie)
        return nullptr;
    return XcbReply<xcb_get_property_reply_t>(xcb_get_property_reply(x.get(), *cookie, nullptr));
}

// The cookies of one window's requests, sent before any reply is read.
struct ClientCookies {
    // Each cookie stays empty when its field was not asked for or its atom is not interned, and
    // `replyOf` then gives a null reply.
    PropertyCookie type, transient, state, desktop, opacity, extents, gtkExtents, netName, wmName, wmClass,
        gtkId, kdeFile, pid, machine;
    std::optional<xcb_get_geometry_cookie_t> geometry;
    std::optional<xcb_translate_coordinates_cookie_t> origin;
    std::optional<xcb_get_window_attributes_cookie_t> attributes;
};

// Several types share one kind: toolbars count as utility, and tooltips, combos and drag icons
// count as menus.
const std::pair<const char*, WindowKind> kindTable[] = {
    {"_NET_WM_WINDOW_TYPE_NORMAL", WindowKind::standard},
    {"_NET_WM_WINDOW_TYPE_DIALOG", WindowKind::dialog},
    {"_NET_WM_WINDOW_TYPE_UTILITY", WindowKind::utility},
    {"_NET_WM_WINDOW_TYPE_TOOLBAR", WindowKind::utility},
    {"_NET_WM_WINDOW_TYPE_MENU", WindowKind::menu},
    {"_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", WindowKind::menu},
    {"_NET_WM_WINDOW_TYPE_POPUP_MENU", WindowKind::menu},
    {"_NET_WM_WINDOW_TYPE_TOOLTIP", WindowKind::menu},
    {"_NET_WM_WINDOW_TYPE_COMBO", WindowKind::menu},
    {"_NET_WM_WINDOW_TYPE_DND", WindowKind::menu},
    {"_NET_WM_WINDOW_TYPE_SPLASH", WindowKind::splash},
    {"_NET_WM_WINDOW_TYPE_NOTIFICATION", WindowKind::notification},
    {"_NET_WM_WINDOW_TYPE_DOCK", WindowKind::dock},
    {"_NET_WM_WINDOW_TYPE_DESKTOP", WindowKind::desktop},
};

} // namespace

// Read from several threads: everything it caches is filled here.
Ewmh::Ewmh(X11Connection& connection)
    : m_x(connection)
{
    // All table names are interned in one call before any is looked up below.
    std::vector<const char*> names;
    for (const auto& entry : kindTable)
        names.push_back(entry.first);
    m_x.internAtoms(names);
    for (const auto& [name, kind] : kindTable)
        m_kindAtoms.emplace_back(m_x.atom(name), kind);
}

bool ClientInfo::hasState(xcb_atom_t state) const
{
    // XCB_ATOM_NONE never counts as present, whatever `states` holds.
    return state != XCB_ATOM_NONE && std::find(states.begin(), states.end(), state) != states.end();
}

std::vector<uint32_t> Ewmh::values32(xcb_window_t window, const char* name, xcb_atom_t type)
{
    // An atom that is not interned gives no reply, which `words` turns into an empty list.
    return words(property(m_x, window, m_x.atom(name), type).get());
}

std::optional<uint32_t> Ewmh::cardinal(xcb_window_t window, const char* name)
{
    const auto values = values32(window, name, XCB_ATOM_CARDINAL);
    if (values.empty())
        return std::nullopt;
    return values.front();
}

std::optional<xcb_window_t> Ewmh::windowValue(xcb_window_t window, const char* name)
{
    const auto values = values32(window, name, XCB_ATOM_WINDOW);
    if (values.empty())
        return std::nullopt;
    return values.front();
}

std::vector<xcb_atom_t> Ewmh::atoms(xcb_window_t window, const char* name)
{
    return values32(window, name, XCB_ATOM_ATOM);
}

std::optional<QString> Ewmh::utf8(xcb_window_t window, const char* name)
{
    // Asked for with type UTF8_STRING, so a property stored under another type does not count.
    return text(property(m_x, window, m_x.atom(name), m_x.atom("UTF8_STRING")).get(), true);
}

QImage Ewmh::hintsIcon(xcb_window_t window)
{
    // WM_HINTS: flags, input, initial state, icon pixmap, icon window, icon
    // x and y, icon mask, window group.
    constexpr uint32_t iconPixmapHint = 1u << 2, iconMaskHint = 1u << 5;
    // Needs all eight words, the icon-pixmap flag and a real pixmap; for example flags 4 with
    // hints[3] set passes.
    const auto hints = values32(window, "WM_HINTS", XCB_ATOM_WM_HINTS);
    if (hints.size() < 8 || !(hints[0] & iconPixmapHint) || hints[3] == XCB_PIXMAP_NONE)
        return QImage();
    xcb_connection_t* c = m_x.get();
    const xcb_setup_t* setup = xcb_get_setup(c);
    // Colour pixels are read as little-endian words below.
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return QImage();
    // The mask pixmap is taken only when its flag is set and it names a pixmap.
    std::vector<xcb_pixmap_t> pixmaps{hints[3]};
    if ((hints[0] & iconMaskHint) && hints[7] != XCB_PIXMAP_NONE)
        pixmaps.push_back(hints[7]);
    // The client may free its pixmaps at any moment: each missing reply
    // leaves the icon out.
    std::vector<xcb_get_geometry_cookie_t> geometryCookies;
    // All geometry requests go out before any reply is read.
    for (const xcb_pixmap_t pixmap : pixmaps)
        geometryCookies.push_back(xcb_get_geometry(c, pixmap));
    std::vector<XcbReply<xcb_get_geometry_reply_t>> geometries;
    for (const auto cookie : geometryCookies)
        geometries.emplace_back(xcb_get_geometry_reply(c, cookie, nullptr));
    std::vector<xcb_get_image_cookie_t> imageCookies;
    for (size_t i = 0; i < pixmaps.size(); ++i) {
        // Bounds are checked before asking for any image, so a pixmap over 1024 pixels on either
        // side is never fetched.
        if (!geometries[i] || geometries[i]->width > 1024 || geometries[i]->height > 1024)
            return QImage();
        imageCookies.push_back(xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmaps[i], 0, 0,
                                             geometries[i]->width, geometries[i]->height, ~0u));
    }
    std::vector<XProperty::PixmapData> data;
    for (size_t i = 0; i < pixmaps.size(); ++i) {
        XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(c, imageCookies[i], nullptr));
        // Height 0 is rejected here because it divides the byte length for the stride below.
        if (!image || geometries[i]->height == 0)
            return QImage();
        XProperty::PixmapData d;
        const int length = xcb_get_image_data_length(image.get());
        d.bytes = QByteArray(reinterpret_cast<const char*>(xcb_get_image_data(image.get())), length);
        d.width = geometries[i]->width;
        d.height = geometries[i]->height;
        d.depth = image->depth;
        // Bytes per row, for example 4096 bytes over 32 rows gives 128.
        d.stride = length / geometries[i]->height;
        d.lsbFirst = setup->bitmap_format_bit_order == XCB_IMAGE_ORDER_LSB_FIRST;
        data.push_back(std::move(d));
    }
    // The second pixmap, when there is one, is passed as the mask.
    return XProperty::pixmapIcon(data.front(), data.size() > 1 ? std::optional(data[1]) : std::nullopt);
}

std::optional<QString> Ewmh::title(xcb_window_t window)
{
    // WM_NAME is asked for only when there is no _NET_WM_NAME.
    if (auto name = utf8(window, "_NET_WM_NAME"))
        return name;
    // With no `_NET_WM_NAME` reply passed, the title comes from WM_NAME alone, read with any type.
    return XProperty::title(nullptr, property(m_x, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY).get(),
                            m_x.atom("UTF8_STRING"));
}

bool Ewmh::supports(std::initializer_list<const char*> names)
{
    // The root's list is read on every call; an empty `names` list returns true.
    const auto supported = atoms(m_x.root(), "_NET_SUPPORTED");
    return std::all_of(names.begin(), names.end(), [&](const char* name) {
        return std::find(supported.begin(), supported.end(), m_x.atom(name)) != supported.end();
    });
}

bool Ewmh::compositorRunning()
{
    // Example: screen 0 gives `_NET_WM_CM_S0`; a compositor counts as running while that selection
    // has an owner.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(m_x.screenNumber());
    const xcb_atom_t selection = m_x.atom(name.constData());
    if (selection == XCB_ATOM_NONE)
        return false;
    auto cookie = xcb_get_selection_owner(m_x.get(), selection);
    XcbReply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(m_x.get(), cookie, nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

bool Ewmh::windowManagerRuns()
{
    const auto check = windowValue(m_x.root(), "_NET_SUPPORTING_WM_CHECK");
    // The root names a check window and that window must name itself; a root property whose window
    // no longer carries the same value fails.
    return check && *check != XCB_WINDOW_NONE && windowValue(*check, "_NET_SUPPORTING_WM_CHECK") == check;
}

std::optional<std::vector<xcb_window_t>> Ewmh::clientList(bool stacking)
{
    auto reply =
        property(m_x, m_x.root(), m_x.atom(stacking ? "_NET_CLIENT_LIST_STACKING" : "_NET_CLIENT_LIST"),
                 XCB_ATOM_WINDOW);
    // A property type of NONE means the property is absent, which is kept apart from a present but
    // empty list.
    if (!reply || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    return words(reply.get());
}

ClientInfo Ewmh::client(xcb_window_t window, unsigned fields)
{
    // A one-window batch; `clients` always returns one entry per window, so `front()` exists.
    return clients({window}, fields).front();
}

std::vector<ClientInfo> Ewmh::clients(const std::vector<xcb_window_t>& windows, unsigned fields)
{
    // Interned together up front, so the lookups below find them.
    m_x.internAtoms({"_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_DESKTOP", "_NET_WM_WINDOW_OPACITY",
                     "_NET_FRAME_EXTENTS", "_NET_WM_NAME", "UTF8_STRING", "_GTK_APPLICATION_ID",
                     "_KDE_NET_WM_DESKTOP_FILE", "_NET_WM_PID", "_GTK_FRAME_EXTENTS"});
    xcb_connection_t* c = m_x.get();
    const xcb_atom_t utf8Type = m_x.atom("UTF8_STRING");
    // The Pid field pulls in both the X-Resource query and the `_NET_WM_PID` fallback.
    const bool pidsFromServer = fields & ClientInfo::Pid;
    std::vector<std::optional<int32_t>> serverPids;
    const QString localHost = pidsFromServer ? QSysInfo::machineHostName() : QString();
    const xcb_atom_t typeAtom = m_x.atom("_NET_WM_WINDOW_TYPE"), stateAtom = m_x.atom("_NET_WM_STATE"),
                     desktopAtom = m_x.atom("_NET_WM_DESKTOP"),
                     opacityAtom = m_x.atom("_NET_WM_WINDOW_OPACITY"),
                     extentsAtom = m_x.atom("_NET_FRAME_EXTENTS"), nameAtom = m_x.atom("_NET_WM_NAME"),
                     gtkAtom = m_x.atom("_GTK_APPLICATION_ID"),
                     kdeAtom = m_x.atom("_KDE_NET_WM_DESKTOP_FILE"), pidAtom = m_x.atom("_NET_WM_PID"),
                     gtkExtentsAtom = m_x.atom("_GTK_FRAME_EXTENTS");
    std::vector<ClientCookies> cookies(windows.size());
    // First pass: only requests are sent, none is waited for.
    for (size_t i = 0; i < windows.size(); ++i) {
        const xcb_window_t w = windows[i];
        auto& k = cookies[i];
        if (fields & ClientInfo::Type) {
            // Type and state lists are capped at 64 atoms, titles at 1024 words, hints at 256.
            k.type = request(m_x, w, typeAtom, XCB_ATOM_ATOM, 64);
            k.transient = request(m_x, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
        }
        if (fields & ClientInfo::State)
            k.state = request(m_x, w, stateAtom, XCB_ATOM_ATOM, 64);
        if (fields & ClientInfo::Desktop)
            k.desktop = request(m_x, w, desktopAtom, XCB_ATOM_CARDINAL, 1);
        if (fields & ClientInfo::Opacity)
            k.opacity = request(m_x, w, opacityAtom, XCB_ATOM_CARDINAL, 1);
        if (fields & ClientInfo::Frame) {
            k.extents = request(m_x, w, extentsAtom, XCB_ATOM_CARDINAL, 4);
            k.gtkExtents = request(m_x, w, gtkExtentsAtom, XCB_ATOM_CARDINAL, 4);
            // Geometry gives the size, translating (0,0) to the root gives the origin, and the
            // attributes tell whether the window exists and is mapped.
            k.geometry = xcb_get_geometry(c, w);
            k.origin = xcb_translate_coordinates(c, w, m_x.root(), 0, 0);
            k.attributes = xcb_get_window_attributes(c, w);
        }
        if (fields & ClientInfo::Title) {
            k.netName = request(m_x, w, nameAtom, utf8Type, 1024);
            k.wmName = request(m_x, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 1024);
        }
        if (fields & ClientInfo::AppHints) {
            k.wmClass = request(m_x, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256);
            k.gtkId = request(m_x, w, gtkAtom, utf8Type, 256);
            k.kdeFile = request(m_x, w, kdeAtom, utf8Type, 256);
        }
        if (pidsFromServer) {
            k.pid = request(m_x, w, pidAtom, XCB_ATOM_CARDINAL, 1);
            k.machine = request(m_x, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 64);
        }
    }
    if (pidsFromServer)
        serverPids = pids(windows); // its request goes out behind the ones above

    std::vector<ClientInfo> result(windows.size());
    // Second pass reads the replies in the order the requests went out.
    for (size_t i = 0; i < windows.size(); ++i) {
        auto& info = result[i];
        auto& k = cookies[i];
        info.window = windows[i];
        if (fields & ClientInfo::Type) {
            info.types = words(replyOf(m_x, k.type).get());
            info.transientFor = firstWord(replyOf(m_x, k.transient).get());
        }
        if (fields & ClientInfo::State)
            info.states = words(replyOf(m_x, k.state).get());
        if (fields & ClientInfo::Desktop)
            info.desktop = firstWord(replyOf(m_x, k.desktop).get());
        if (fields & ClientInfo::Opacity)
            info.opacity = firstWord(replyOf(m_x, k.opacity).get());
        if (fields & ClientInfo::Frame) {
            const auto extents = words(replyOf(m_x, k.extents).get());
            const auto gtkExtents = words(replyOf(m_x, k.gtkExtents).get());
            // These three cookies are always set when Frame was asked for, so dereferencing them
            // is valid here.
            XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, *k.geometry, nullptr));
            XcbReply<xcb_translate_coordinates_reply_t> origin(
                xcb_translate_coordinates_reply(c, *k.origin, nullptr));
            XcbReply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(c, *k.attributes, nullptr));
            // A window that no longer exists answers with an error, which leaves the attributes
            // reply null.
            info.exists = attributes != nullptr;
            info.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            // Without both geometry and origin the frame and extents keep their defaults.
            if (geometry && origin) {
                info.frameExtents = XProperty::extents(extents);
                info.gtkFrameExtents = XProperty::extents(gtkExtents);
                info.frame =
                    XProperty::frame(QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height),
                                     info.frameExtents, info.gtkFrameExtents);
            }
        }
        if (fields & ClientInfo::Title)
            info.title =
                XProperty::title(replyOf(m_x, k.netName).get(), replyOf(m_x, k.wmName).get(), utf8Type);
        if (fields & ClientInfo::AppHints) {
            std::tie(info.wmInstance, info.wmClass) =
                XProperty::instanceAndClass(replyOf(m_x, k.wmClass).get());
            info.gtkApplicationId = text(replyOf(m_x, k.gtkId).get(), true).value_or(QString());
            info.kdeDesktopFile = text(replyOf(m_x, k.kdeFile).get(), true).value_or(QString());
        }
        if (pidsFromServer) {
            const auto declared = firstWord(replyOf(m_x, k.pid).get());
            const auto machine = text(replyOf(m_x, k.machine).get(), false);
            // The server's pid is preferred; the declared one is used only when X-Resource had
            // none.
            info.pid = serverPids[i];
            if (!info.pid)
                info.pid = declaredPid(declared, machine, localHost);
        }
    }
    return result;
}

std::vector<std::optional<int32_t>> Ewmh::pids(const std::vector<xcb_window_t>& windows)
{
    std::vector<std::optional<int32_t>> result(windows.size());
    // One query for every client's pid; each answer names the client by the
    // base of its resource ids, which every window it creates shares.
    xcb_res_client_id_spec_t all{0, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto cookie = xcb_res_query_client_ids(m_x.get(), 1, &all);
    XcbReply<xcb_res_query_client_ids_reply_t> reply(
        xcb_res_query_client_ids_reply(m_x.get(), cookie, nullptr));
    if (!reply)
        return result;
    // The mask covers the bits a client varies within its own id range, so clearing them leaves
    // its base; with mask 0x1FFFFF, window 0x4A00003 has base 0x4A00000.
    const uint32_t idMask = xcb_get_setup(m_x.get())->resource_id_mask;
    QHash<uint32_t, int32_t> pidOfClient;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem;
         xcb_res_client_id_value_next(&it)) {
        // Entries of another kind, or shorter than one 32-bit value, are skipped.
        if (it.data->spec.mask != XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID || it.data->length < 4)
            continue;
        const uint32_t pid = *xcb_res_client_id_value_value(it.data);
        // A pid of 0 is not recorded, so such windows fall back to the declared pid.
        if (pid > 0)
            pidOfClient.insert(it.data->spec.client & ~idMask, int32_t(pid));
    }
    for (size_t i = 0; i < windows.size(); ++i) {
        auto found = pidOfClient.constFind(windows[i] & ~idMask);
        if (found != pidOfClient.constEnd())
            result[i] = *found;
    }
    return result;
}

std::optional<int32_t> Ewmh::declaredPid(std::optional<uint32_t> netWmPid,
                                         const std::optional<QString>& clientMachine,
                                         const QString& localHost)
{
    // Zero and values beyond INT32_MAX are rejected, since they cannot be a valid pid.
    if (!netWmPid || *netWmPid == 0 || *netWmPid > uint32_t(INT32_MAX))
        return std::nullopt;
    if (!clientMachine || localHost.isEmpty())
        return std::nullopt;
    QString machine = *clientMachine;
    // Trailing NUL characters are dropped, so "host" followed by a NUL still matches "host"; the
    // comparison ignores case.
    while (machine.endsWith(QChar(0)))
        machine.chop(1);
    if (machine.compare(localHost, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return int32_t(*netWmPid);
}

std::optional<WindowKind> Ewmh::kind(const ClientInfo& info)
{
    // Transient only when WM_TRANSIENT_FOR names an actual window.
    const bool transient = info.transientFor && *info.transientFor != XCB_WINDOW_NONE;
    // The client's own type order decides: its first type found in the table wins.
    for (const xcb_atom_t type : info.types) {
        for (const auto& [atom, kind] : m_kindAtoms) {
            if (atom == type)
                return kind == WindowKind::standard && transient ? WindowKind::dialog : kind;
        }
    }
    // Without a known type, a transient window is a dialog and any other window has no kind.
    if (transient)
        return WindowKind::dialog;
    return std::nullopt;
}

namespace {

// The primary monitor when RandR marks one, else the first monitor, else the whole screen; a
// missing reply also gives the whole screen.
QRect primaryOf(const xcb_randr_get_monitors_reply_t* reply, const QRect& screen)
{
    if (!reply)
        return screen;
    std::optional<QRect> first;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        const QRect rect(it.data->x, it.data->y, it.data->width, it.data->height);
        if (it.data->primary)
            return rect;
        if (!first)
            first = rect;
    }
    return first.value_or(screen);
}

} // namespace

Ewmh::Desktops Ewmh::desktops()
{
    const QRect screen(0, 0, m_x.screen()->width_in_pixels, m_x.screen()->height_in_pixels);
    const auto count = request(m_x, m_x.root(), m_x.atom("_NET_NUMBER_OF_DESKTOPS"), XCB_ATOM_CARDINAL, 1);
    const auto current = request(m_x, m_x.root(), m_x.atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 1);
    // All three requests are sent before any reply is read; the last argument asks for active
    // monitors only.
    const auto monitors = xcb_randr_get_monitors(m_x.get(), m_x.root(), 1);
    Desktops result;
    // A missing count reads as 0, while a missing current desktop stays empty.
    result.count = firstWord(replyOf(m_x, count).get()).value_or(0);
    result.current = firstWord(replyOf(m_x, current).get());
    XcbReply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(m_x.get(), monitors, nullptr));
    result.primaryMonitor = primaryOf(reply.get(), screen);
    return result;
}

std::vector<uint64_t> Ewmh::spaceIds(uint32_t desktop, uint32_t count)
{
    // Space ids start at 1: desktop 2 of 4 gives {3}, all desktops with a count of 3 give {1,2,3},
    // and desktop 5 of 4 gives none.
    if (desktop == allDesktops) {
        std::vector<uint64_t> all;
        for (uint32_t i = 0; i < count; ++i)
            all.push_back(i + 1);
        return all;
    }
    if (desktop >= count)
        return {};
    return {uint64_t(desktop) + 1};
}

void Ewmh::activate(xcb_window_t window)
{
    // Data is source 2, which EWMH defines as a pager, the current time, and no currently active
    // window.
    sendToRoot(window, "_NET_ACTIVE_WINDOW", 2, XCB_CURRENT_TIME, 0);
}

void Ewmh::close(xcb_window_t window)
{
    // Data is the current time and source 2, in the order `_NET_CLOSE_WINDOW` expects.
    sendToRoot(window, "_NET_CLOSE_WINDOW", XCB_CURRENT_TIME, 2);
}

void Ewmh::sendToRoot(xcb_window_t window, const char* message, uint32_t d0, uint32_t d1, uint32_t d2,
                      uint32_t d3, uint32_t d4)
{
    xcb_client_message_event_t event;
    // Zeroing first clears padding and any data words the caller leaves at 0.
    std::memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = m_x.atom(message);
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = d3;
    event.data.data32[4] = d4;
    // Sent to the root with substructure redirect and notify masks, which is how EWMH client
    // messages reach the window manager.
    xcb_send_event(m_x.get(), 0, m_x.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // Flushed so the message leaves now instead of waiting for the next request.
    m_x.flush();
}

} // namespace quillon::platform::linux_
