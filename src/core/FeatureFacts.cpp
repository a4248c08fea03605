/*
 * Answers from the settings alone whether a pane's feature is on and whether any switched-on
 * feature needs Accessibility now, by reading each pane's enabled key path.
 */
#include "core/FeatureFacts.h"

#include "settings/Settings.h"

namespace quillon {

bool FeatureFacts::isEnabled(SettingsPane pane, const Settings& settings)
{
    const auto path = pane.enabledKeyPath();
    // A pane without a switch counts as on only for the notch.
    return path ? path->get(settings) : pane == SettingsPane::notch;
}

bool FeatureFacts::needsAccessibilityNow(const Settings& settings)
{
    // The notch has no key path, so it is skipped here and never adds to the answer.
    for (const SettingsPane pane : SettingsPane::features()) {
        const auto path = pane.enabledKeyPath();
        if (!path || !path->get(settings))
            continue;
        if (pane.needsAccessibility() || pane.needsAccessibilityToTrigger())
            return true;
    }
    return false;
}

} // namespace quillon
