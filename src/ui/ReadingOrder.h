#pragma once

#include <QRect>
#include <vector>

namespace quillon {

/// The order a reader takes boxes laid out on screen: lines top to bottom,
/// each left to right. A box whose vertical centre lies inside the first
/// box of a line (the topmost, then leftmost, of those not yet placed)
/// belongs to that line; so a tall box beside a stack of short ones reads
/// first, then the stack top to bottom. Answers indices into `boxes`.
std::vector<std::size_t> readingOrder(const std::vector<QRect>& boxes);

} // namespace quillon
