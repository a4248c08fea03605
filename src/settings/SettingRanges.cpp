/*
 * Holds the table of numeric setting ranges and brings a stored or imported value into its key's
 * range. all() builds the table once, and find() scans it for a key. adjusted() relies on find()
 * and answers only when a value really has to change, so callers can log or report each fix.
 */
#include "settings/SettingRanges.h"

#include "settings/SettingsKeys.h"
#include "support/Config.h"

#include <algorithm>
#include <cmath>

namespace quillon {

const std::vector<SettingRange>& SettingRanges::all()
{
    // The ends of the panes' own choices (a test holds them equal), but for
    // the work interval's floor: the schedule serves intervals down to one
    // minute, which a hand-edited file may ask for.
    static const std::vector<SettingRange> ranges{
        {SettingsKeys::breaksWorkIntervalMinutes, QStringLiteral("Work interval"), 1, 60},
        {SettingsKeys::breaksBreakSeconds, QStringLiteral("Break length"), 20, 60},
        {SettingsKeys::focusAlpha, QStringLiteral("Dim strength"), 0.1, 0.8},
        {SettingsKeys::sweepDelay, QStringLiteral("Quit delay"), 0.5, 5},
        {SettingsKeys::notchHintDelay, QStringLiteral("Hold delay"), 0, 1},
        {SettingsKeys::notchMaxHintItems, QStringLiteral("Hints shown"),
         double(Config::notchHintCountChoices.front()), double(Config::notchHintCountChoices.back())},
    };
    return ranges;
}

const SettingRange* SettingRanges::find(const QString& key)
{
    const auto& ranges = all();
    const auto it =
        std::find_if(ranges.begin(), ranges.end(), [&](const SettingRange& r) { return r.key == key; });
    // The pointer refers into the static table, so it stays valid for the rest of the program.
    return it == ranges.end() ? nullptr : &*it;
}

std::optional<platform::PlistValue> SettingRanges::adjusted(const QString& key,
                                                            const platform::PlistValue& value)
{
    const SettingRange* range = find(key);
    const bool integer = value.kind() == platform::PlistValue::Kind::Int;
    if (!range || !(integer || value.kind() == platform::PlistValue::Kind::Double))
        return std::nullopt;
    const double stored = value.toDouble();
    // A NaN or infinite number takes the minimum. For example, a Dim strength of 7.5 clamps to
    // 0.8.
    const double wanted =
        std::isfinite(stored) ? std::clamp(stored, range->minimum, range->maximum) : range->minimum;
    // The tolerance keeps a value that equals an end, up to rounding, from being counted as
    // adjusted.
    if (std::abs(wanted - stored) < 1e-9)
        return std::nullopt;
    // Integers are rounded back, so an Int 0 for Work interval comes out as Int 1.
    if (integer)
        return platform::PlistValue(qint64(std::llround(wanted)));
    return platform::PlistValue(wanted);
}

} // namespace quillon
