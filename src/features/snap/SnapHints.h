#pragma once

#include "features/snap/SnapPosition.h"
#include "notch/NotchBarItem.h"

#include <QString>
#include <map>
#include <utility>
#include <vector>

namespace quillon::SnapHints {

/// The key shown on the snap hint tile of a position; 11 positions have one.
const std::map<SnapPosition, QString>& keys();
/// The snap hint row's tiles: the halves and the whole screen left, the
/// corners, centre and restore right.
std::pair<std::vector<NotchBarItem>, std::vector<NotchBarItem>> items();

} // namespace quillon::SnapHints
