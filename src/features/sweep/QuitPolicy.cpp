/*
 * Turns the stored list-mode strings into a ListMode and applies that mode to an app id. Each
 * settings reader tests for one exact string and falls back to the other mode, so a missing or
 * unknown value gives excludeListed for the sweep and onlyListed for auto-quit. The default file
 * manager is fetched from the platform on every call.
 */
#include "features/sweep/QuitPolicy.h"

#include "platform/Platform.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"

namespace quillon {

QString QuitPolicy::rawValue(ListMode mode)
{
    return mode == ListMode::onlyListed ? QStringLiteral("onlyListed") : QStringLiteral("excludeListed");
}

// Unlike the two readers below, an unknown string gives none rather than a fallback.
std::optional<QuitPolicy::ListMode> QuitPolicy::listModeFromRaw(const QString& raw)
{
    if (raw == QLatin1String("excludeListed"))
        return ListMode::excludeListed;
    if (raw == QLatin1String("onlyListed"))
        return ListMode::onlyListed;
    return std::nullopt;
}

QSet<QString> QuitPolicy::systemCriticalAppIds()
{
    const QString fileManager = platform::platform().appDirectory().defaultFileManager();
    // An empty name gives an empty set rather than a set holding "".
    return fileManager.isEmpty() ? QSet<QString>() : QSet<QString>{fileManager};
}

QuitPolicy::ListMode QuitPolicy::sweepListMode(const Settings& settings)
{
    return settings.defaults().stringForKey(SettingsKeys::sweepListMode) == QLatin1String("onlyListed")
               ? ListMode::onlyListed
               : ListMode::excludeListed;
}

QuitPolicy::ListMode QuitPolicy::autoQuitListMode(const Settings& settings)
{
    return settings.defaults().stringForKey(SettingsKeys::autoQuitListMode) == QLatin1String("excludeListed")
               ? ListMode::excludeListed
               : ListMode::onlyListed;
}

// With an empty list, onlyListed lets no app in, while excludeListed lets every app in.
bool QuitPolicy::passesList(ListMode mode, const QSet<QString>& listed, const QString& appId)
{
    return mode == ListMode::onlyListed ? listed.contains(appId) : !listed.contains(appId);
}

} // namespace quillon
