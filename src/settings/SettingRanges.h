#pragma once

#include "platform/PlistValue.h"

#include <QString>
#include <optional>
#include <vector>

namespace quillon {

/// The range the settings panes offer for each numeric setting, kept in one
/// place so a value from anywhere (an import, a hand-edited file) is brought
/// into it instead of showing as a blank drop-down or "750%".
struct SettingRange {
    QString key;
    /// The row's label, to say which values an import adjusted.
    QString label;
    double minimum = 0;
    double maximum = 0;
};

class SettingRanges {
public:
    SettingRanges() = delete;

    static const std::vector<SettingRange>& all();
    static const SettingRange* find(const QString& key);
    /// The value brought into the range of `key`, or none when it is in range
    /// already (or the key has no range, or the value is no number). Integer
    /// values stay integers.
    static std::optional<platform::PlistValue> adjusted(const QString& key,
                                                        const platform::PlistValue& value);
};

} // namespace quillon
