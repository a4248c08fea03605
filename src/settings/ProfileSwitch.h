#pragma once

#include "settings/Settings.h"

#include <QString>

namespace quillon::ProfileSwitch {

/// Makes `target` the active settings profile and answers the caption that
/// says what happened. A profile whose store cannot be opened leaves the
/// active one in place; the caption then says so rather than confirming a
/// switch that did not happen.
QString perform(Settings& settings, Settings::Profile target);

} // namespace quillon::ProfileSwitch
