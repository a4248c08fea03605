/*
 * Switches the settings profile and words a caption for each outcome: already active, switched, or
 * a store that refused to open.
 */
#include "settings/ProfileSwitch.h"

#include "support/Log.h"

namespace quillon::ProfileSwitch {

QString perform(Settings& settings, Settings::Profile target)
{
    const QString name = QStringLiteral("Profile %1").arg(int(target));
    const bool already = settings.profile() == target;
    settings.setProfile(target);
    if (already)
        return name + QStringLiteral(" already active");
    // setProfile reports no failure itself, so reading the profile back is how a refused store is
    // detected.
    if (settings.profile() != target)
        return name + QStringLiteral(" could not be opened");
    Log::debug([&] { return QStringLiteral("Settings profile: switched to ") + name; });
    return QStringLiteral("Switched to ") + name;
}

} // namespace quillon::ProfileSwitch
