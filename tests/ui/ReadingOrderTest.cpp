#include "ui/ReadingOrder.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(ReadingOrderTest, LinesTopToBottomEachLeftToRight)
{
    struct Case {
        const char* what;
        std::vector<QRect> boxes;
        std::vector<std::size_t> order;
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"a column given bottom up", {QRect(0, 60, 40, 20), QRect(0, 30, 40, 20), QRect(0, 0, 40, 20)}, {2, 1, 0}},
        {"a line given right to left", {QRect(200, 0, 40, 20), QRect(100, 2, 40, 16), QRect(0, 0, 40, 20)},
         {2, 1, 0}},
        // A switch a little lower than its line's first control stays on the line.
        {"a line of uneven heights", {QRect(300, 6, 30, 18), QRect(0, 0, 100, 28)}, {1, 0}},
        // Chips wrapping onto a second line read after the whole first line.
        {"wrapped chips",
         {QRect(0, 30, 50, 22), QRect(120, 0, 50, 22), QRect(60, 0, 50, 22), QRect(0, 0, 50, 22)},
         {3, 2, 1, 0}},
        // A tall list beside a stack of buttons: the list, then the stack top down.
        {"a list beside its buttons",
         {QRect(300, 40, 80, 20), QRect(300, 0, 80, 20), QRect(0, 0, 280, 100)},
         {2, 1, 0}},
        // A box below a line never joins it, even when touching.
        {"touching lines", {QRect(0, 20, 40, 20), QRect(100, 0, 40, 20)}, {1, 0}},
        {"the card above its buttons",
         {QRect(0, 400, 60, 24), QRect(300, 400, 60, 24), QRect(20, 100, 80, 24), QRect(300, 100, 40, 20)},
         {2, 3, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readingOrder(c.boxes), c.order);
    }
}

} // namespace
} // namespace quillon
