// A small X11 client for the desktop tests: opens one window per --title and
// prints "window <id>" for each, then follows commands on standard input:
//   desktop <n> <index>   ask the window manager to move window n (0-based)
//   sticky <n>            ask for window n on every desktop
//   title <n> <text>      rename window n
// A window the window manager asks to close is destroyed; the program ends
// when its last window is gone, unless --stay is given. --tray registers a
// StatusNotifierItem from the program's own session-bus connection (printing
// "tray registered" or "tray failed") and keeps it, and the program, after
// its windows close. --xembed docks an icon window in the XEmbed tray (again
// whenever a tray host announces itself), printing "xembed docked" each time a
// host embeds it, and keeps the program running too. --transient makes every
// window after the first a dialog kept above the first (WM_TRANSIENT_FOR).
//
//   quillon-test-window [--class instance,Class] [--type normal|dialog|dock|utility|none]
//                       [--net-pid N] [--stay] [--tray] [--xembed] [--transient]
//                       --title T [--title T2 …]
#include <systemd/sd-bus.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The connection and first screen shared by the helpers below; main sets both before any helper
// runs, and every helper reads them.
xcb_connection_t* c;
xcb_screen_t* screen;

// Interns the name with only_if_exists set to 0, so the server creates an atom it lacks; each call
// waits for a round trip, and a failed reply gives XCB_ATOM_NONE.
xcb_atom_t atom(const char* name)
{
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// Sets the EWMH UTF-8 name and the older WM_NAME to the same bytes, so a window manager reading
// either one sees the new title.
void setTitle(xcb_window_t w, const std::string& title)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                        uint32_t(title.size()), title.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(title.size()),
                        title.data());
}

// Sends a 32-bit client message about window w to the root with the substructure redirect and
// notify masks, the EWMH way of asking the window manager to act; data words past d1 stay zero
// from the value-initialisation.
void toRoot(xcb_window_t w, const char* message, uint32_t d0, uint32_t d1)
{
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = atom(message);
    e.data.data32[0] = d0;
    e.data.data32[1] = d1;
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> titles;
    // Written as instance,Class; the comma becomes a NUL below.
    std::string wmClass = "quillon-test-window,QuillonTestWindow";
    std::string type = "normal";
    // A --net-pid of 0 or less, or one that is not a number (atol gives 0), leaves _NET_WM_PID
    // unset on every window.
    long netPid = getpid();
    bool stay = false;
    bool tray = false;
    bool xembed = false;
    bool transient = false;
    // A flag that takes a value consumes the next argument, or an empty string when there is none;
    // unknown arguments are ignored.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--title")
            titles.push_back(next), ++i;
        else if (arg == "--class")
            wmClass = next, ++i;
        else if (arg == "--type")
            type = next, ++i;
        else if (arg == "--net-pid")
            netPid = std::atol(next), ++i;
        else if (arg == "--stay")
            stay = true;
        else if (arg == "--tray")
            tray = true;
        else if (arg == "--xembed")
            xembed = true;
        else if (arg == "--transient")
            transient = true;
    }
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 2;
    screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // WM_CLASS holds NUL-terminated strings: "app,App" becomes "app\0App\0", 8 bytes, and each
    // further comma would start another string.
    std::string classValue = wmClass;
    std::replace(classValue.begin(), classValue.end(), ',', '\0');
    classValue.push_back('\0');
    // Listed in WM_PROTOCOLS so that the window manager sends a close request as a client message,
    // handled in the loop, instead of cutting the connection.
    const xcb_atom_t deleteWindow = atom("WM_DELETE_WINDOW");

    std::vector<xcb_window_t> windows;
    for (size_t n = 0; n < titles.size(); ++n) {
        const xcb_window_t w = xcb_generate_id(c);
        // Structure notify alone brings the DestroyNotify and ReparentNotify events the loop
        // counts and reports.
        const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        // Windows cascade by 30 pixels: window n=2 opens at 100,120.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(40 + 30 * n), int16_t(60 + 30 * n), 320,
                          200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        setTitle(w, titles[n]);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            uint32_t(classValue.size()), classValue.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1, &deleteWindow);
        if (netPid > 0) {
            const uint32_t pid = uint32_t(netPid);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        }
        // The first window is never a dialog, since windows is still empty when it is made; each
        // later one names windows.front() as its owner.
        const bool dialog = transient && !windows.empty();
        if (dialog)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                                &windows.front());
        // The atom name is uppercased: "utility" gives _NET_WM_WINDOW_TYPE_UTILITY; "none" sets no
        // type unless the window is a dialog.
        if (type != "none" || dialog) {
            std::string name = "_NET_WM_WINDOW_TYPE_" + (dialog ? std::string("dialog") : type);
            for (auto& ch : name)
                ch = char(std::toupper(ch));
            const xcb_atom_t t = atom(name.c_str());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &t);
        }
        xcb_map_window(c, w);
        windows.push_back(w);
    }
    // Flushed before the ids are printed, so a test that reads an id finds the window on the
    // server.
    xcb_flush(c);
    for (const xcb_window_t w : windows)
        std::printf("window %u\n", w);
    // The icon: a small window the tray host reparents into its panel.
    const xcb_atom_t traySelection = atom("_NET_SYSTEM_TRAY_S0");
    const xcb_atom_t manager = atom("MANAGER");
    xcb_window_t icon = XCB_WINDOW_NONE;
    // Asks the current owner of the screen-0 tray selection to dock the icon; with no owner
    // nothing is sent and a later MANAGER announcement calls this again.
    auto dock = [&] {
        auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, traySelection), nullptr);
        if (owner && owner->owner != XCB_WINDOW_NONE) {
            xcb_client_message_event_t e{};
            e.response_type = XCB_CLIENT_MESSAGE;
            e.format = 32;
            e.window = owner->owner;
            e.type = atom("_NET_SYSTEM_TRAY_OPCODE");
            e.data.data32[0] = XCB_CURRENT_TIME;
            e.data.data32[1] = 0; // SYSTEM_TRAY_REQUEST_DOCK
            e.data.data32[2] = icon;
            xcb_send_event(c, 0, owner->owner, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
        }
        std::free(owner);
        xcb_flush(c);
    };
    if (xembed) {
        stay = true;
        icon = xcb_generate_id(c);
        const uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, icon, screen->root, 0, 0, 22, 22, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        // Flags value 1 asks the embedder to map the icon; this program never maps it itself.
        const uint32_t info[] = {0, 1}; // version 0, XEMBED_MAPPED
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, icon, atom("_XEMBED_INFO"), atom("_XEMBED_INFO"), 32, 2,
                            info);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, icon, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            uint32_t(classValue.size()), classValue.data());
        if (netPid > 0) {
            const uint32_t pid = uint32_t(netPid);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, icon, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                                &pid);
        }
        // A new host says so with MANAGER on the root.
        const uint32_t rootMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        // The MANAGER announcement of a new tray owner is sent to the root with the structure
        // notify mask, so this selection is what lets it reach the loop.
        xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &rootMask);
        dock();
    }
    sd_bus* bus = nullptr;
    // The registration carries only an object path; the watcher takes the service from the
    // sender's connection. A failed open or call prints "tray failed" but still keeps the program
    // running.
    if (tray) {
        stay = true;
        sd_bus_error error = SD_BUS_ERROR_NULL;
        const bool registered =
            sd_bus_open_user(&bus) >= 0 &&
            sd_bus_call_method(bus, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                               "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem", &error, nullptr, "s",
                               "/StatusNotifierItem") >= 0;
        sd_bus_error_free(&error);
        std::printf(registered ? "tray registered\n" : "tray failed\n");
    }
    std::fflush(stdout);

    // Counts the test windows not yet destroyed; the icon is not among them.
    size_t open = windows.size();
    // The stdin slot is dropped after end of input by setting its fd to -1 and polling only the X
    // socket.
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    std::string input;
    while (open > 0 || stay) {
        // Every queued event is drained first, since xcb may already hold events that poll would
        // not report.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const auto kind = event->response_type & 0x7f;
            if (kind == XCB_CLIENT_MESSAGE) {
                auto* e = reinterpret_cast<xcb_client_message_event_t*>(event);
                // A close request carries WM_DELETE_WINDOW in its first data word; destroying the
                // window brings a DestroyNotify that lowers open.
                if (e->data.data32[0] == deleteWindow)
                    xcb_destroy_window(c, e->window);
                else if (icon != XCB_WINDOW_NONE && e->type == manager && e->data.data32[1] == traySelection)
                    dock();
            } else if (kind == XCB_DESTROY_NOTIFY) {
                if (reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window != icon)
                    --open;
            } else if (kind == XCB_REPARENT_NOTIFY) {
                auto* e = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
                // A parent other than the root means a host embedded the icon; each new host that
                // does so prints the line again.
                if (e->window == icon && e->parent != screen->root) {
                    std::printf("xembed docked\n");
                    std::fflush(stdout);
                }
            }
            std::free(event);
        }
        xcb_flush(c);
        if (xcb_connection_has_error(c))
            return 1;
        // Checked after draining, so the last window's destruction ends the program instead of
        // blocking in poll.
        if (open == 0 && !stay)
            break;
        // A failed poll, such as one interrupted by a signal, is simply retried.
        if (poll(fds, fds[1].fd >= 0 ? 2 : 1, -1) < 0)
            continue;
        // POLLHUP is read too, so a closed stdin returns 0 and is dropped while X events keep
        // being served.
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buffer[256];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                fds[1].fd = -1;
                continue;
            }
            input.append(buffer, size_t(n));
            size_t end;
            // A partial line stays in input until its newline arrives.
            while ((end = input.find('\n')) != std::string::npos) {
                std::istringstream line(input.substr(0, end));
                input.erase(0, end + 1);
                std::string command;
                size_t index = 0;
                // A missing index reads as 0, so "sticky" alone targets the first window; an index
                // past the last window, or an unknown command, does nothing.
                line >> command >> index;
                if (index >= windows.size())
                    continue;
                if (command == "desktop") {
                    uint32_t desktop = 0;
                    line >> desktop;
                    // "desktop 1 3" asks for the second window on desktop 3; the 2 marks the
                    // request as coming from a pager in EWMH terms.
                    toRoot(windows[index], "_NET_WM_DESKTOP", desktop, 2);
                } else if (command == "sticky") {
                    // 0xFFFFFFFF is the EWMH value for all desktops.
                    toRoot(windows[index], "_NET_WM_DESKTOP", 0xFFFFFFFFu, 2);
                } else if (command == "title") {
                    std::string title;
                    // The title is the rest of the line after the index, spaces included: "title 0
                    // My Window" gives "My Window".
                    std::getline(line >> std::ws, title);
                    setTitle(windows[index], title);
                }
            }
            // Flushed so the requests reach the server before poll blocks again.
            xcb_flush(c);
        }
    }
    // bus stays null without --tray.
    if (bus)
        sd_bus_flush_close_unref(bus);
    xcb_disconnect(c);
    return 0;
}
