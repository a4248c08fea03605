/*
 * Constructing a SmallerMode runs xrandr to define a mode, add it to the output named screen and
 * switch to it. Destroying it switches back, so the smaller screen lasts for the object's scope.
 */
#pragma once

// The virtual screen switched to 1280 × 800, and back to 1920 × 1080 when
// done. Include only from tests/desktop.

#include "common/Desktop.h"

#include <QProcess>

namespace quillon::testing {

class SmallerMode {
public:
    SmallerMode()
    {
        run("xrandr", {"--newmode", "1280x800", "83.50", "1280", "1352", "1480", "1680", "800", "803", "809",
                       "831", "-hsync", "+vsync"});
        run("xrandr", {"--addmode", "screen", "1280x800"});
        // Only this switch sets switched: QProcess::execute returns the exit code, 0 on success.
        // The results of defining and adding the mode are not checked.
        switched = QProcess::execute("xrandr",
                                     {"--output", "screen", "--mode", "1280x800", "--fb", "1280x800"}) == 0;
    }
    ~SmallerMode()
    {
        // The restore runs even when the switch failed.
        QProcess::execute("xrandr", {"--output", "screen", "--mode", "1920x1080", "--fb", "1920x1080"});
    }
    // No copies, so the restore runs once.
    SmallerMode(const SmallerMode&) = delete;
    SmallerMode& operator=(const SmallerMode&) = delete;

    bool switched = false;
};

} // namespace quillon::testing
