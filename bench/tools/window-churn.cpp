// Drives bench/window-churn: opens and closes one window RATE times a second
// for SECONDS, and every PROBE_EVERY seconds, instead of one churn window,
// activates one of the given target windows and times how long Quillon's
// focus dimming takes to follow: from the moment the window manager announces
// the new active window (_NET_ACTIVE_WINDOW on the root) to the moment the
// dimming overlay sits directly below the target's frame. Prints one line of
// figures at the end.
//
//   window-churn --quillon PID --seconds S --rate R --probe-every P TARGET...
//
// Before it starts it closes Quillon's own client windows (the settings
// window opens when there is no tray) and waits for the dimming overlay.
#include "linux/Ewmh.h"
#include "linux/X11Connection.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using quillon::platform::linux_::Ewmh;
using quillon::platform::linux_::X11Connection;

// Events are read here, not by the connection: the driver waits on them itself.
std::unique_ptr<X11Connection> x;
// Shared with the helpers below; main fills these four before any helper runs, and every helper
// reads them instead of taking arguments.
std::unique_ptr<Ewmh> ewmh;
xcb_connection_t* c;
xcb_window_t root;

/// The root's children, bottom to top.
std::vector<xcb_window_t> stacking()
{
    // A failed query leaves the list empty, and freeing the null reply does nothing.
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    std::vector<xcb_window_t> children;
    if (tree) {
        const xcb_window_t* ids = xcb_query_tree_children(tree);
        children.assign(ids, ids + xcb_query_tree_children_length(tree));
    }
    std::free(tree);
    return children;
}

// Climbs parent links until the parent is the root, so the answer is the top-level ancestor, which
// is the window manager's frame when it reparents and the window itself when it does not; a failed
// query stops the climb where it is.
xcb_window_t frameOf(xcb_window_t window)
{
    for (;;) {
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree)
            return window;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE)
            return window;
        window = parent;
    }
}

/// The full-screen window marked as kept out of captures: the dimming overlay.
std::optional<xcb_window_t> findOverlay(uint16_t width, uint16_t height)
{
    // The scan runs bottom to top, so the lowest matching window is the one returned.
    for (const xcb_window_t w : stacking()) {
        auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        const bool candidate =
            attributes && attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        // Only windows carrying a non-empty _QUILLON_CAPTURE_EXCLUDED cardinal property count; the
        // geometry check then keeps the one that covers the whole screen.
        if (!candidate || ewmh->values32(w, "_QUILLON_CAPTURE_EXCLUDED", XCB_ATOM_CARDINAL).empty())
            continue;
        auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
        const bool full = geometry && geometry->width == width && geometry->height == height;
        std::free(geometry);
        if (full)
            return w;
    }
    return std::nullopt;
}

/// The overlay lies under the target's frame with nothing managed between.
bool dimmedBelow(xcb_window_t overlay, xcb_window_t frame)
{
    // Both iterators point into the same vector, so o > f means the overlay is stacked above the
    // frame.
    const auto order = stacking();
    const auto o = std::find(order.begin(), order.end(), overlay);
    const auto f = std::find(order.begin(), order.end(), frame);
    if (o == order.end() || f == order.end() || o > f)
        return false;
    // Only windows strictly between them are checked; override-redirect or unmapped ones may sit
    // there. For order [overlay, popup, frame] with an override-redirect popup the answer is true;
    // with a mapped managed window there it is false.
    for (auto it = o + 1; it != f; ++it) {
        auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, *it), nullptr);
        const bool managed =
            attributes && !attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (managed)
            return false;
    }
    return true;
}

/// CPU time of a process so far, in clock ticks (utime + stime).
long long ticksOf(long pid)
{
    // A process that has exited has no stat file, so this answers -1.
    FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!file)
        return -1;
    char buffer[1024] = {};
    // At most 1023 bytes are read into a zeroed buffer, so the text stays NUL-terminated for
    // strrchr and strtok.
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    // The command name may hold spaces: fields are counted after its ')'.
    const char* p = std::strrchr(buffer, ')');
    if (!p || n == 0)
        return -1;
    long long utime = 0, stime = 0;
    // Field 1 is the pid and field 2 the command name, so the first token after ')' is field 3;
    // utime is field 14 and stime field 15.
    int field = 2;
    for (const char* token = std::strtok(const_cast<char*>(p + 1), " "); token;
         token = std::strtok(nullptr, " ")) {
        ++field;
        if (field == 14)
            utime = std::atoll(token);
        else if (field == 15) {
            stime = std::atoll(token);
            break;
        }
    }
    return utime + stime;
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    // Defaults: 60 seconds, six churn windows a second, a probe every two seconds.
    long quillon = 0;
    double seconds = 60, rate = 6, probeEvery = 2;
    std::vector<xcb_window_t> targets;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A flag given last with no value reads "0"; a trailing --rate thus gives rate 0, which
        // the usage check rejects.
        const char* next = i + 1 < argc ? argv[i + 1] : "0";
        if (arg == "--quillon")
            quillon = std::atol(next), ++i;
        else if (arg == "--seconds")
            seconds = std::atof(next), ++i;
        else if (arg == "--rate")
            rate = std::atof(next), ++i;
        else if (arg == "--probe-every")
            probeEvery = std::atof(next), ++i;
        else
            targets.push_back(xcb_window_t(std::strtoul(argv[i], nullptr, 0)));
    }
    if (quillon <= 0 || targets.size() < 2 || rate <= 0) {
        std::fprintf(stderr, "usage: window-churn --quillon PID [--seconds S] [--rate R] [--probe-every P] "
                             "TARGET TARGET...\n");
        return 2;
    }
    x = X11Connection::open(false);
    if (!x)
        return 2;
    ewmh = std::make_unique<Ewmh>(*x);
    c = x->get();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    root = x->root();
    const xcb_atom_t activeWindow = x->atom("_NET_ACTIVE_WINDOW"), netPid = x->atom("_NET_WM_PID"),
                     netName = x->atom("_NET_WM_NAME"), utf8 = x->atom("UTF8_STRING");

    // Quillon's own windows out of the way, so the targets are what is dimmed.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // Every 100 ms, asks the window manager to close each listed client whose _NET_WM_PID is
    // Quillon's, until none is listed or ten seconds pass.
    for (;;) {
        bool any = false;
        for (const uint32_t w : ewmh->values32(root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
            const auto pid = ewmh->cardinal(w, "_NET_WM_PID");
            if (pid && long(*pid) == quillon) {
                ewmh->sendToRoot(w, "_NET_CLOSE_WINDOW", 0, 2);
                x->flush();
                any = true;
            }
        }
        if (!any || Clock::now() > deadline)
            break;
        usleep(100000);
    }
    // The overlay search shares the same ten-second deadline as the closing loop.
    std::optional<xcb_window_t> overlay;
    while (!(overlay = findOverlay(screen->width_in_pixels, screen->height_in_pixels)) &&
           Clock::now() < deadline)
        usleep(100000);
    if (!overlay) {
        std::fprintf(stderr, "window-churn: no dimming overlay (is focus on and a compositor running?)\n");
        return 1;
    }
    // PROPERTY_CHANGE brings the _NET_ACTIVE_WINDOW announcements; SUBSTRUCTURE_NOTIFY brings
    // ConfigureNotify for the root's children, which is how a restack of the overlay is seen.
    const uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootMask);
    xcb_flush(c);

    // One slot per churn window: at rate 6 a slot lasts about 167 ms, so 60 seconds give 360
    // slots, and with probes every 2 seconds roughly every twelfth slot is a probe instead.
    const double period = 1.0 / rate;
    const long long ticksBefore = ticksOf(quillon);
    const auto start = Clock::now();
    // Slot times are fixed offsets from start, so a slot that runs late does not shift the ones
    // after it.
    const auto at = [&](double s) {
        return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    };
    std::vector<double> delays;
    int timeouts = 0, churned = 0;
    size_t nextTarget = 0;
    double nextProbe = probeEvery;
    xcb_window_t churn = XCB_WINDOW_NONE;
    // The focus change being timed, while `pending`.
    struct Probe {
        bool pending = false;
        xcb_window_t target = XCB_WINDOW_NONE;
        xcb_window_t frame = XCB_WINDOW_NONE;
        Clock::time_point sent{};
        bool activeSeen = false;
        Clock::time_point active{};
    } probe;
    const std::string title = "churn";
    // WM_CLASS holds the instance and the class, each NUL-terminated; appending '\0' as a char
    // keeps the embedded NULs in the string.
    const std::string wmClass = std::string("churn") + '\0' + "Churn" + '\0';
    const uint32_t ownPid = uint32_t(getpid());

    for (int slot = 0; slot * period < seconds; ++slot) {
        const double slotStart = slot * period;
        // While an earlier probe is still pending, the slot churns a window instead and the probe
        // waits for a later slot.
        const bool probing = slotStart >= nextProbe && !probe.pending;
        if (probing) {
            nextProbe += probeEvery;
            // A target that is active already would announce no change.
            const auto active = ewmh->values32(root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
            // When the next target is already active, the one after it is taken, which is why at
            // least two targets are required.
            if (!active.empty() && active.front() == targets[nextTarget % targets.size()])
                ++nextTarget;
            // Resets every field, including activeSeen, from the previous probe.
            probe = Probe{};
            probe.pending = true;
            probe.target = targets[nextTarget % targets.size()];
            // The frame is looked up now, since the stacking check compares the overlay with the
            // frame rather than the client window.
            probe.frame = frameOf(probe.target);
            probe.sent = Clock::now();
            ++nextTarget;
            ewmh->sendToRoot(probe.target, "_NET_ACTIVE_WINDOW", 2, XCB_CURRENT_TIME);
            x->flush();
        } else {
            churn = xcb_generate_id(c);
            const uint32_t values[] = {screen->white_pixel};
            // The x position cycles through 30 places, from 100 to 680 in steps of 20.
            xcb_create_window(c, XCB_COPY_FROM_PARENT, churn, root, int16_t(100 + 20 * (slot % 30)), 100, 200,
                              150, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                              values);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, churn, netName, utf8, 8, uint32_t(title.size()),
                                title.data());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, churn, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                                uint32_t(wmClass.size()), wmClass.data());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, churn, netPid, XCB_ATOM_CARDINAL, 32, 1, &ownPid);
            xcb_map_window(c, churn);
            xcb_flush(c);
            ++churned;
        }
        // Half the slot with the window open, half without.
        const auto half = at(slotStart + period / 2), end = at(slotStart + period);
        // Probe slots create no window, so there is nothing to destroy at the half.
        bool destroyed = probing;
        for (;;) {
            const auto now = Clock::now();
            if (!destroyed && now >= half) {
                xcb_destroy_window(c, churn);
                xcb_flush(c);
                destroyed = true;
            }
            // The slot may run past its end while a probe is pending, up to one second after the
            // request; the next slot then finds its half already passed and destroys its window at
            // once.
            if (now >= end && !(probe.pending && msSince(probe.sent) < 1000))
                break;
            // Sleeps until the half when a window is still open, else until the slot's end, else
            // in 20 ms steps while a probe is still outstanding; incoming events wake the poll
            // early.
            const auto wake = destroyed ? (now < end ? end : now + std::chrono::milliseconds(20)) : half;
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();
            poll(&fd, 1, int(std::max<long long>(0, wait)));
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                const auto kind = event->response_type & 0x7f;
                bool justActive = false;
                if (probe.pending && kind == XCB_PROPERTY_NOTIFY) {
                    const auto* e = reinterpret_cast<xcb_property_notify_event_t*>(event);
                    // Only the first announcement naming the target counts, and the delay is
                    // measured from it, not from when the request was sent.
                    if (e->window == root && e->atom == activeWindow && !probe.activeSeen) {
                        const auto value = ewmh->values32(root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
                        if (!value.empty() && value.front() == probe.target) {
                            probe.active = Clock::now();
                            probe.activeSeen = justActive = true;
                        }
                    }
                }
                const bool overlayMoved =
                    kind == XCB_CONFIGURE_NOTIFY &&
                    reinterpret_cast<xcb_configure_notify_event_t*>(event)->window == *overlay;
                std::free(event);
                // Checked on an overlay restack and also on the announcement itself, since the
                // overlay may already sit below the target's frame.
                if (probe.pending && probe.activeSeen && (overlayMoved || justActive) &&
                    dimmedBelow(*overlay, probe.frame)) {
                    delays.push_back(msSince(probe.active));
                    probe.pending = false;
                }
            }
            // A probe gets one second from its request; past that it counts as missed and the next
            // one may start.
            if (probe.pending && msSince(probe.sent) >= 1000) {
                ++timeouts;
                probe.pending = false;
            }
            if (xcb_connection_has_error(c))
                return 1;
        }
    }
    // If either reading failed, ticksOf answered -1 and this difference is off by that much.
    const long long ticks = ticksOf(quillon) - ticksBefore;
    const double elapsed = msSince(start) / 1000;
    std::sort(delays.begin(), delays.end());
    const auto pick = [&](double q) {
        // Index q·(n−1) rounded down: with 10 delays the median is index 4 and p90 index 8.
        return delays.empty() ? 0.0 : delays[size_t(q * double(delays.size() - 1))];
    };
    // CPU share is ticks over ticks-per-second times elapsed seconds: 600 ticks at 100 per second
    // over 60 s gives 10 %.
    std::printf("cpu %.2f %% of a core (%lld ticks in %.0f s, %d windows churned); dimming after a focus "
                "change: median %.1f ms, p90 %.1f ms, max %.1f ms over %zu changes, %d missed (> 1 s)\n",
                100.0 * double(ticks) / (double(sysconf(_SC_CLK_TCK)) * elapsed), ticks, elapsed, churned,
                pick(0.5), pick(0.9), delays.empty() ? 0.0 : delays.back(), delays.size(), timeouts);
    return 0;
}
