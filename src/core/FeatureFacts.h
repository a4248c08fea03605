#pragma once

#include "core/SettingsPane.h"

namespace quillon {

class Settings;

/// What a feature needs to run and whether its switch is on, as the
/// settings say; the registry in the app brings the features in line.
class FeatureFacts {
public:
    /// The pane's switch; the notch has none and is always on.
    static bool isEnabled(SettingsPane pane, const Settings& settings);
    /// Some switched-on feature needs Accessibility, for itself or for a
    /// right-hand leader shortcut.
    static bool needsAccessibilityNow(const Settings& settings);
};

} // namespace quillon
