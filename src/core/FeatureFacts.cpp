#include "core/FeatureFacts.h"

#include "settings/Settings.h"

namespace quillon {

bool FeatureFacts::needsAccessibility(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::snap:
    case SettingsPane::jump:
    case SettingsPane::clipboard:
    case SettingsPane::snippets:
    case SettingsPane::swipe:
    case SettingsPane::sweep:
        return true;
    default:
        return false;
    }
}

bool FeatureFacts::isEnabled(SettingsPane pane, const Settings& settings)
{
    const auto path = pane.enabledKeyPath();
    return path ? path->get(settings) : pane == SettingsPane::notch;
}

bool FeatureFacts::needsAccessibilityNow(const Settings& settings)
{
    for (const SettingsPane pane : SettingsPane::features()) {
        const auto path = pane.enabledKeyPath();
        if (!path || !path->get(settings))
            continue;
        if (needsAccessibility(pane) || pane.needsAccessibilityToTrigger())
            return true;
    }
    return false;
}

} // namespace quillon
