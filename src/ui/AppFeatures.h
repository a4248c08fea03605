#pragma once

#include "core/SettingsPane.h"
#include "ui/tour/Tour.h"

#include <functional>
#include <optional>

namespace quillon {

class AccessibilityPermission;
class AwakeFeature;
class BreaksFeature;
class ClipboardFeature;
class FocusFeature;
class JumpFeature;
class NotchFeature;
class OCRFeature;
class PaneView;
class Settings;
class SettingsModel;
class ShelfFeature;
class SnapFeature;
class SnippetsFeature;

/// What the settings window may reach of the application: the store, the
/// permission and the features its panes configure.
struct AppFeatures {
    Settings& settings;
    AccessibilityPermission& permission;
    SnapFeature& snap;
    JumpFeature& jump;
    FocusFeature& focus;
    SnippetsFeature& snippets;
    ClipboardFeature& clipboard;
    ShelfFeature& shelf;
    NotchFeature& notch;
    AwakeFeature& awake;
    BreaksFeature& breaks;
    OCRFeature& ocr;
    /// The settings page of a feature's pane; none for a pane with no feature.
    std::function<PaneView*(SettingsModel&, SettingsPane)> featurePage;
    /// What the tour's "Show me" does for a feature's pane.
    std::function<std::optional<TourDemos::Demo>(SettingsPane)> tourDemo;
};

} // namespace quillon
