/*
 * Tests FlowLayout::arrange, which places sizes left to right with the given spacing and starts a
 * new line when the next size would pass the width. It returns the total size and each top-left
 * position.
 */
#include "widgets/FlowLayout.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

struct FlowCase {
    const char* name;
    int width;
    std::vector<QSize> sizes;
    QSize size;
    std::vector<QPoint> positions;
};

TEST(FlowLayout, ArrangesAsATable)
{
    // With spacing 7, one line gives x = 0, 67 and 154 and a width of 204. At width 160, 154 + 50
    // passes the width, so the third size goes to y = 22 + 7 = 29.
    const FlowCase cases[] = {
        {"three fit on one line",
         300,
         {{60, 22}, {80, 22}, {50, 22}},
         {204, 22},
         {{0, 0}, {67, 0}, {154, 0}}},
        {"narrowed, the last wraps",
         160,
         {{60, 22}, {80, 22}, {50, 22}},
         {147, 51},
         {{0, 0}, {67, 0}, {0, 29}}},
        {"over-wide chip alone at x = 0",
         100,
         {{40, 22}, {150, 30}, {40, 22}},
         {150, 88},
         {{0, 0}, {0, 29}, {0, 66}}},
        {"tallest chip sets the line height", 300, {{40, 22}, {40, 30}}, {87, 30}, {{0, 0}, {47, 0}}},
        {"empty", 100, {}, {0, 0}, {}},
    };
    for (const auto& c : cases) {
        const auto got = FlowLayout::arrange(c.width, c.sizes, 7);
        EXPECT_EQ(got.size, c.size) << c.name;
        EXPECT_EQ(got.positions, c.positions) << c.name;
    }
}

} // namespace
} // namespace quillon
