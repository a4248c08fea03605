#pragma once

#include "notch/NotchContent.h"

#include <QString>

namespace quillon::BreakChip {

/// The break chips: an eye, and a value beside it ("1m" before a break,
/// "Done" after it).
NotchContent content(const QString& value);

} // namespace quillon::BreakChip
