// A program holding keys by XInput 2 passive grabs on the root window, as
// GNOME's window manager holds its shortcuts (Alt+Esc, Super+arrows): for
// all master devices, each with its Caps Lock and Num Lock variants.
//   quillon-test-xigrab keycode,modifiers...
// Key codes are X key codes, modifiers X modifier masks, in decimal. It
// prints "ready <failed>" once the server has answered every grab (<failed>:
// how many variants another client held), one "press <keycode> <state>" per
// press its grabs take, and holds the grabs until its standard input closes;
// it then lets them go and prints "released" once the server has done so.

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>
#include <utility>
#include <vector>

int main(int argc, char** argv)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
    if (!xi || !xi->present)
        return 1;
    std::free(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    // Num Lock is Mod2 on every layout the tests use.
    const uint32_t locks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
    const uint32_t mask = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE;
    std::vector<xcb_input_xi_passive_grab_device_cookie_t> cookies;
    std::vector<std::pair<unsigned, std::vector<uint32_t>>> grabs;
    for (int i = 1; i < argc; ++i) {
        unsigned keycode = 0, modifiers = 0;
        if (std::sscanf(argv[i], "%u,%u", &keycode, &modifiers) != 2 || keycode < 8 || keycode > 255)
            return 2;
        std::vector<uint32_t> sets;
        for (const uint32_t lock : locks)
            sets.push_back(modifiers | lock);
        grabs.emplace_back(keycode, sets);
        cookies.push_back(xcb_input_xi_passive_grab_device(
            c, XCB_CURRENT_TIME, screen->root, XCB_NONE, keycode, XCB_INPUT_DEVICE_ALL_MASTER,
            uint16_t(sets.size()), 0, XCB_INPUT_GRAB_TYPE_KEYCODE, XCB_INPUT_GRAB_MODE_22_ASYNC,
            XCB_INPUT_GRAB_MODE_22_ASYNC, 0, &mask, sets.data()));
    }
    int failed = 0;
    for (const auto& cookie : cookies) {
        auto* reply = xcb_input_xi_passive_grab_device_reply(c, cookie, nullptr);
        if (!reply)
            return 1;
        failed += xcb_input_xi_passive_grab_device_modifiers_length(reply);
        std::free(reply);
    }
    std::printf("ready %d\n", failed);
    std::fflush(stdout);

    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            if ((event->response_type & 0x7f) == XCB_GE_GENERIC && generic->extension == xi->major_opcode &&
                generic->event_type == XCB_INPUT_KEY_PRESS) {
                const auto* key = reinterpret_cast<const xcb_input_key_press_event_t*>(event);
                std::printf("press %u %u\n", key->detail, key->mods.effective);
                std::fflush(stdout);
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c))
            return 1;
        if (poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents) {
            char buffer[64];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                break;
        }
    }
    for (const auto& [keycode, sets] : grabs)
        xcb_input_xi_passive_ungrab_device(c, screen->root, keycode, XCB_INPUT_DEVICE_ALL_MASTER,
                                           uint16_t(sets.size()), XCB_INPUT_GRAB_TYPE_KEYCODE, sets.data());
    // Its reply comes once the server has acted on the ungrabs before it.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::printf("released\n");
    std::fflush(stdout);
    return 0;
}
