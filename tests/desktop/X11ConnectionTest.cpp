// A connection of ours to the real X server hands its handlers every event,
// also one that a wait for a reply read in along with the reply: the socket
// never becomes readable for that event again.
#include "linux/X11Connection.h"
#include "common/Desktop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quillon::platform::linux_;

namespace {

TEST(X11ConnectionDesktop, AnEventReadInWithAReplyIsStillHandled)
{
    QUILLON_REQUIRE_DESKTOP();
    auto x = X11Connection::open();
    auto other = X11Connection::open(false);
    ASSERT_TRUE(x && other);
    const xcb_window_t window = xcb_generate_id(x->get());
    xcb_create_window(x->get(), XCB_COPY_FROM_PARENT, window, x->root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    QEventLoop loop;
    bool told = false;
    x->addEventHandler([&](const xcb_generic_event_t* event) {
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY ||
            reinterpret_cast<const xcb_property_notify_event_t*>(event)->window != window)
            return;
        told = true;
        loop.quit();
    });
    x->selectEvents(window, XCB_EVENT_MASK_PROPERTY_CHANGE);
    std::free(xcb_get_input_focus_reply(x->get(), xcb_get_input_focus(x->get()), nullptr));
    // Whatever the connection had to handle is handled: from here on only a
    // readable socket, or what the connection does itself, brings events.
    QCoreApplication::processEvents();

    // Another client changes the property; once it has its reply, the
    // server has sent the notice on. Our reply wait then reads it in.
    const char value = 'x';
    xcb_change_property(other->get(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 1,
                        &value);
    std::free(xcb_get_input_focus_reply(other->get(), xcb_get_input_focus(other->get()), nullptr));
    std::free(xcb_get_input_focus_reply(x->get(), xcb_get_input_focus(x->get()), nullptr));

    // The event loop sleeps until something wakes it.
    QTimer::singleShot(quillon::testing::patientMs, &loop, &QEventLoop::quit);
    if (!told)
        loop.exec();
    EXPECT_TRUE(told);
    xcb_destroy_window(x->get(), window);
    x->flush();
}

} // namespace
