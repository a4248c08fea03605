// The key thread's sleep on its X connection: what xcb already read never
// waits for a socket that no longer tells of it.
#include "common/Desktop.h"
#include "linux/X11Connection.h"
#include "linux/XcbIdle.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace quillon::platform::linux_ {
namespace {

using quillon::testing::patientMs;

class XcbIdleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_reader = xcb_connect(nullptr, nullptr);
        m_other = xcb_connect(nullptr, nullptr);
        m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        ASSERT_FALSE(xcb_connection_has_error(m_reader));
        ASSERT_FALSE(xcb_connection_has_error(m_other));
        // A window whose property changes the reader hears of.
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_reader)).data;
        m_window = xcb_generate_id(m_reader);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_reader, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        sync(m_reader);
    }
    void TearDown() override
    {
        xcb_disconnect(m_reader);
        xcb_disconnect(m_other);
        close(m_wakeFd);
    }
    static void sync(xcb_connection_t* c)
    {
        XcbReply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    /// An event for the reader, sent by the server and waiting in its socket,
    /// unread.
    void eventOnTheWire()
    {
        const char value = 'x';
        xcb_change_property(m_other, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 1,
                            &value);
        sync(m_other);
        pollfd fd{xcb_get_file_descriptor(m_reader), POLLIN, 0};
        ASSERT_EQ(poll(&fd, 1, patientMs), 1);
    }
    /// The reader's sleep, on a thread of its own, with no deadline; true
    /// when it came back of itself. A sleep that does not is woken, so the
    /// test ends either way.
    bool sleepComesBack(const std::function<bool()>& replyRead, std::vector<XcbIdle::Event>* events,
                        bool* replied)
    {
        XcbIdle idle(m_reader, m_wakeFd);
        auto sleeping = std::async(std::launch::async, [&] { return idle.flushAndSleep(-1, replyRead, replied); });
        const bool back = sleeping.wait_for(std::chrono::milliseconds(patientMs)) == std::future_status::ready;
        if (!back) {
            const uint64_t one = 1;
            [[maybe_unused]] const auto written = write(m_wakeFd, &one, sizeof one);
        }
        *events = sleeping.get();
        return back;
    }

    xcb_connection_t* m_reader = nullptr;
    xcb_connection_t* m_other = nullptr;
    xcb_window_t m_window = 0;
    int m_wakeFd = -1;
};

// The flush of a request left unflushed (the key thread's ungrabs) reads the
// event that arrived meanwhile: it is handed back at once, not slept on.
TEST_F(XcbIdleTest, AnEventTheFlushReadIsHandedBackInsteadOfSleptOn)
{
    QUILLON_REQUIRE_DESKTOP();
    ASSERT_NO_FATAL_FAILURE(eventOnTheWire());
    xcb_no_operation(m_reader);
    std::vector<XcbIdle::Event> events;
    bool replied = false;
    ASSERT_TRUE(sleepComesBack(nullptr, &events, &replied)) << "slept with an event in xcb's queue";
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->response_type & 0x7f, XCB_PROPERTY_NOTIFY);
    EXPECT_FALSE(replied);
}

// A reply the flush read (the key thread's fence, sent earlier) is found
// before the sleep: it is not slept on either.
TEST_F(XcbIdleTest, AReplyTheFlushReadIsFoundInsteadOfSleptOn)
{
    QUILLON_REQUIRE_DESKTOP();
    const unsigned fence = xcb_get_input_focus(m_reader).sequence;
    xcb_flush(m_reader);
    pollfd fd{xcb_get_file_descriptor(m_reader), POLLIN, 0};
    ASSERT_EQ(poll(&fd, 1, patientMs), 1);
    xcb_no_operation(m_reader);
    const auto fenceBack = [&] {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (!xcb_poll_for_reply(m_reader, fence, &reply, &error))
            return false;
        std::free(reply);
        std::free(error);
        return true;
    };
    std::vector<XcbIdle::Event> events;
    bool replied = false;
    ASSERT_TRUE(sleepComesBack(fenceBack, &events, &replied)) << "slept with the reply read";
    EXPECT_TRUE(replied);
    EXPECT_TRUE(events.empty());
}

// With nothing held, the sleep lasts until another thread wakes it.
TEST_F(XcbIdleTest, NothingHeldSleepsUntilWoken)
{
    QUILLON_REQUIRE_DESKTOP();
    XcbIdle idle(m_reader, m_wakeFd);
    bool replied = false;
    auto sleeping = std::async(std::launch::async, [&] { return idle.flushAndSleep(-1, nullptr, &replied); });
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = write(m_wakeFd, &one, sizeof one);
    ASSERT_EQ(sleeping.wait_for(std::chrono::milliseconds(patientMs)), std::future_status::ready);
    EXPECT_TRUE(sleeping.get().empty());
    EXPECT_FALSE(replied);
}

} // namespace
} // namespace quillon::platform::linux_
