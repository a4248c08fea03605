/*
 * Orders boxes by growing each line around its first unplaced box in top-then-left order, then
 * sorting that line left to right. The placed flags keep every box in exactly one line, and empty
 * input gives an empty order.
 */
#include "ui/ReadingOrder.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace quillon {

std::vector<std::size_t> readingOrder(const std::vector<QRect>& boxes)
{
    std::vector<std::size_t> byTop(boxes.size());
    std::iota(byTop.begin(), byTop.end(), std::size_t(0));
    // The sort is stable, so boxes sharing a top-left corner keep their input order.
    std::stable_sort(byTop.begin(), byTop.end(), [&](std::size_t a, std::size_t b) {
        return std::make_tuple(boxes[a].top(), boxes[a].left()) < std::make_tuple(boxes[b].top(), boxes[b].left());
    });
    std::vector<std::size_t> order;
    order.reserve(boxes.size());
    std::vector<bool> placed(boxes.size(), false);
    for (std::size_t i = 0; i < byTop.size(); ++i) {
        const std::size_t first = byTop[i];
        if (placed[first])
            continue;
        // The line's band is its first box's alone: a line never grows
        // down through boxes that merely touch the one before.
        const QRect band = boxes[first];
        std::vector<std::size_t> line;
        for (std::size_t j = i; j < byTop.size(); ++j) {
            const std::size_t candidate = byTop[j];
            const QRect& box = boxes[candidate];
            if (placed[candidate])
                continue;
            // byTop is sorted by top, so once a box starts below the band, no later box can have
            // its centre inside it.
            if (box.top() > band.bottom())
                break;
            // Doubled to stay in whole numbers: 2 × centre against 2 × edges.
            const int centre2 = box.top() + box.bottom();
            // Take a tall box T spanning 0 to 40 at left 0, and boxes A and B at left 100 spanning
            // 0 to 10 and 20 to 30. Their doubled centres, 10 and 50, both fall within 0 to 80, so
            // the line reads T, A, B.
            if (centre2 <= 2 * band.bottom() && centre2 >= 2 * band.top())
                line.push_back(candidate);
        }
        std::stable_sort(line.begin(), line.end(), [&](std::size_t a, std::size_t b) {
            return std::make_tuple(boxes[a].left(), boxes[a].top()) < std::make_tuple(boxes[b].left(), boxes[b].top());
        });
        for (const std::size_t each : line) {
            placed[each] = true;
            order.push_back(each);
        }
    }
    return order;
}

} // namespace quillon
