#pragma once

namespace quillon::testing::requestThreads {

/// Every request this process sends on any X connection passes through a
/// wrapper of libxcb's request call (tests only), which notes the threads
/// that sent on each connection. Forgets what was noted.
void reset();
/// How many connections took requests from more than one thread since the
/// last `reset`.
int sharedConnections();

} // namespace quillon::testing::requestThreads
