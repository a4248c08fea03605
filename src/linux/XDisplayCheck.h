#pragma once

#include <QString>

namespace quillon::platform::linux_ {

/// Why no X server answers at $DISPLAY, in words for a person; empty when one
/// does. Qt's xcb platform aborts the process when it cannot connect, so
/// this is asked before the application object exists.
QString xDisplayProblem();

} // namespace quillon::platform::linux_
