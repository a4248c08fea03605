#include "linux/SynthStroke.h"

#include <xcb/xtest.h>
// xkb.h names a structure field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace quillon::platform::linux_ {

void SynthStroke::send(xcb_connection_t* c) const
{
    for (const SynthStep& step : steps) {
        switch (step.kind) {
        case SynthStep::Kind::press:
        case SynthStep::Kind::release:
            xcb_test_fake_input(c, step.kind == SynthStep::Kind::press ? XCB_KEY_PRESS : XCB_KEY_RELEASE,
                                step.value, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            break;
        case SynthStep::Kind::lock:
        case SynthStep::Kind::unlock:
            xcb_xkb_latch_lock_state(c, XCB_XKB_ID_USE_CORE_KBD, step.value,
                                     step.kind == SynthStep::Kind::lock ? step.value : 0, 0, 0, 0, 0, 0);
            break;
        }
    }
}

} // namespace quillon::platform::linux_
