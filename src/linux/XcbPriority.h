#pragma once

#include <xcb/xcb.h>

namespace quillon::platform::linux_ {

/// Asks the X server to serve this connection before other clients whenever
/// several have requests waiting (the SYNC extension's client priority).
/// While a grab of ours holds the keyboard frozen, every key typed waits for
/// our answer; on a busy server that answer would otherwise queue behind
/// whole time slices of other clients' drawing. Without the extension,
/// nothing changes. Sends without waiting.
void preferInServer(xcb_connection_t* c);

} // namespace quillon::platform::linux_
