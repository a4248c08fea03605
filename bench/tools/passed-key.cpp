// Drives bench/passed-key: a window of its own takes the input focus, then
// COUNT presses of a plain key (X key code 38, `a`) are typed through XTest,
// one at a time, and each is timed from the request to its KeyPress reaching
// the window. Prints one line: the count, the median, the 90th percentile,
// the worst and how many took over 4 ms, in microseconds.
//
//   passed-key --count COUNT
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint8_t keyA = 38;

using Clock = std::chrono::steady_clock;

// Waits for an event of this type (its release too, so the next press starts
// with the key up); false when the connection ends.
bool waitFor(xcb_connection_t* c, uint8_t type)
{
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const uint8_t got = event->response_type & 0x7f;
        std::free(event);
        if (got == type)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    int count = 100;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--count") == 0)
            count = std::max(1, std::atoi(argv[++i]));
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                                        XCB_EVENT_MASK_FOCUS_CHANGE |
                                                        XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 200, 200, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);
    xcb_map_window(c, window);
    xcb_flush(c);
    if (!waitFor(c, XCB_MAP_NOTIFY))
        return 1;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(c);
    if (!waitFor(c, XCB_FOCUS_IN))
        return 1;

    std::vector<double> micros;
    micros.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        xcb_test_fake_input(c, XCB_KEY_PRESS, keyA, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c);
        if (!waitFor(c, XCB_KEY_PRESS))
            return 1;
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        xcb_test_fake_input(c, XCB_KEY_RELEASE, keyA, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c);
        if (!waitFor(c, XCB_KEY_RELEASE))
            return 1;
    }
    const size_t slow = size_t(std::count_if(micros.begin(), micros.end(), [](double us) { return us > 4000; }));
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double share) { return micros[std::min(micros.size() - 1, size_t(share * micros.size()))]; };
    std::printf("count %d median %.0f p90 %.0f max %.0f over4ms %zu\n", count, at(0.5), at(0.9), micros.back(),
                slow);
    xcb_disconnect(c);
    return 0;
}
