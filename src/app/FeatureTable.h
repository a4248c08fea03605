#pragma once

#include "core/Feature.h"
#include "core/SettingsPane.h"
#include "ui/tour/Tour.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillon {

class AppDelegate;
class PaneView;
class SettingsModel;

/// One feature of the application: the pane that switches it, how it is
/// made from the services the delegate holds, its page in the settings
/// window and what the tour's "Show me" does for it. What is fixed about
/// the feature (title, glyph, switch, chords, tint) is its pane's.
struct FeatureRow {
    SettingsPane pane;
    std::function<std::unique_ptr<Feature>(AppDelegate&)> make;
    std::function<PaneView*(SettingsModel&)> paneView;
    std::optional<TourDemos::Demo> tourDemo;
};

/// Every feature once, in the order the delegate switches them.
const std::vector<FeatureRow>& featureRows();
/// The row of a feature's pane; none for the panes that are no feature.
const FeatureRow* featureRow(SettingsPane pane);

} // namespace quillon
