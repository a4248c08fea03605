#pragma once

// A top-level window of the test's own process brought forward on the
// virtual desktop, for desktop tests.

#include "common/Desktop.h"
#include "common/WindowPing.h"
#include "linux/Ewmh.h"
#include "linux/X11Connection.h"

#include <QWidget>

namespace quillon::testing {

/// Waits until the window manager has made `window` the active window and Qt
/// has heard of it, then until the window answers a ping: any request Qt
/// made for it meanwhile (to be activated once it heard of its map) is at
/// the server by then, ahead of what the test sends next.
inline bool inFront(QWidget* window, int timeoutMs = patientMs)
{
    const auto x = platform::linux_::X11Connection::open();
    if (!x)
        return false;
    platform::linux_::Ewmh ewmh(*x);
    const auto id = xcb_window_t(window->winId());
    const auto active = [&] {
        return window->isActiveWindow() && ewmh.windowValue(x->root(), "_NET_ACTIVE_WINDOW") == id;
    };
    return waitFor(active, timeoutMs) && answersPing(id, timeoutMs);
}

} // namespace quillon::testing
