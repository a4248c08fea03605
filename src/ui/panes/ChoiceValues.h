#pragma once

#include <algorithm>
#include <vector>

namespace quillon {

/// A drop-down's entries: `choices` with `stored` among them, in ascending
/// order. A stored value that is none of the choices (from an imported
/// backup, an older version or a hand-edited file) shows as an entry of its
/// own, so the box never shows blank, and stays stored until a person picks.
template <typename T, typename Choices> std::vector<T> choicesWith(const Choices& choices, T stored)
{
    std::vector<T> result(choices.begin(), choices.end());
    // Not a number has no place in an order.
    if (stored != stored)
        return result;
    if (std::find(result.begin(), result.end(), stored) == result.end()) {
        result.push_back(stored);
        std::sort(result.begin(), result.end());
    }
    return result;
}

} // namespace quillon
