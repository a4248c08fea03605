#include "linux/X11WindowControl.h"
#include "linux/XProperty.h"

#include <gtest/gtest.h>

namespace quillon::platform::linux_ {
namespace {

// A move is reported the moment the window sits where it was asked. A
// terminal never takes the size asked for exactly: its size steps by its
// character cell, so a snap from one half to the other leaves it a part of a
// cell short, and only the move reaches it. Waiting for the exact size there
// held every later snap up until the wait for a slow window manager ran out.
TEST(FrameAnswer, AWindowSitsWhereAskedWithinItsOwnSizeSteps)
{
    struct Row {
        const char* name;
        QRect now;
        QSize increments;
        bool sits;
    };
    const QRect target(960, 0, 960, 1050);
    const Row table[] = {
        {"exactly there", target, {1, 1}, true},
        {"a pixel off, as scaled sizes round", QRect(961, 0, 959, 1051), {1, 1}, true},
        {"a terminal a part of a cell short", QRect(960, 0, 955, 1041), {6, 13}, true},
        {"a terminal a whole cell short", QRect(960, 0, 954, 1037), {6, 13}, false},
        {"a terminal's corner not there yet", QRect(0, 0, 955, 1041), {6, 13}, false},
        {"the corner moved, the old size kept", QRect(960, 0, 640, 480), {1, 1}, false},
        {"a window that steps by a cell, moved but not yet sized", QRect(960, 0, 640, 1041), {6, 13}, false},
        {"the corner two pixels off", QRect(962, 0, 960, 1050), {6, 13}, false},
    };
    for (const Row& row : table)
        EXPECT_EQ(X11WindowControl::sitsWhereAsked(row.now, target, row.increments), row.sits) << row.name;
}

// WM_NORMAL_HINTS as clients set them: the steps only when PResizeInc says
// so, and never a step of nothing or one no screen could show.
TEST(FrameAnswer, SizeStepsComeFromTheNormalHintsOnlyWhenDeclared)
{
    constexpr uint32_t resizeInc = 1u << 6;
    struct Row {
        std::vector<uint32_t> hints;
        QSize expected;
    };
    const Row table[] = {
        {{}, {1, 1}},
        {{resizeInc, 0, 0, 0, 0, 0, 0, 0, 0, 6, 13, 0, 0, 0, 0, 0, 0, 0}, {6, 13}},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 13, 0, 0, 0, 0, 0, 0, 0}, {1, 1}}, // not declared
        {{resizeInc, 0, 0, 0, 0, 0, 0, 0, 0, 6}, {1, 1}},                  // cut short
        {{resizeInc, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFFu}, {1, 1}},     // nothing, or beyond a screen
    };
    for (const Row& row : table)
        EXPECT_EQ(XProperty::sizeIncrements(row.hints), row.expected) << row.hints.size();
}

} // namespace
} // namespace quillon::platform::linux_
