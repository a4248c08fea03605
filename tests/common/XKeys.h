#pragma once

// X key codes of the virtual desktop's keyboard (Xvfb with the evdev rules),
// as the desktop tests press them through XTest.

#include <cstdint>

namespace quillon::testing::xkeys {

inline constexpr uint8_t xEscape = 9, x1 = 10, xDigit1 = 10, x2 = 11, xDigit2 = 11, x3 = 12, x5 = 14, x7 = 16,
                         xBackSpace = 22, xTab = 23, xQ = 24, xE = 26, xR = 27, xT = 28, xU = 30, xI = 31,
                         xO = 32, xReturn = 36, xCtrl = 37, xLeftCtrl = 37, xA = 38, xS = 39, xD = 40,
                         xF = 41, xG = 42, xH = 43, xJ = 44, xK = 45, xSemicolon = 47, xLeftShift = 50,
                         xShift = 50, xX = 53, xC = 54, xV = 55, xB = 56, xN = 57, xM = 58, xAlt = 64,
                         xSpace = 65, xRightCtrl = 105, xRightAlt = 108, xLeft = 113, xRight = 114,
                         xEnd = 115, xDown = 116, xSuper = 133;

} // namespace quillon::testing::xkeys
