#include "app/FeatureRegistry.h"

#include "settings/Settings.h"
#include "support/Log.h"

namespace quillon {

void FeatureRegistry::walk(const std::vector<FeatureEntry>& features, const Settings& settings,
                           bool accessibilityGranted)
{
    for (const auto& entry : features) {
        const auto& pane = entry.pane;
        const auto& feature = entry.feature;
        const bool enabled = FeatureFacts::isEnabled(pane, settings);
        const bool wanted = enabled && (!pane.needsAccessibility() || accessibilityGranted);
        if (wanted != feature->isActive()) {
            const QString label = pane.title(); // clang 14 cannot capture a structured binding
            Log::debug([&] {
                if (wanted)
                    return QStringLiteral("Feature %1: ON").arg(label);
                return QStringLiteral("Feature %1: OFF \u2014 %2")
                    .arg(label,
                         enabled ? QStringLiteral("needs Accessibility") : QStringLiteral("switched off"));
            });
        }
        if (wanted)
            feature->activate();
        else
            feature->deactivate();
    }
}

void FeatureRegistry::reportToggles(const std::vector<FeatureEntry>& features, bool notchActive,
                                    const ShowChip& showChip)
{
    for (const auto& [pane, feature] : features) {
        if (pane == SettingsPane::awake || pane == SettingsPane::notch)
            continue;
        const bool now = feature->isActive();
        const QString label = pane.title();
        const auto before = m_featureStates.constFind(label);
        if (before != m_featureStates.constEnd() && *before != now && notchActive)
            showChip(toggleChip(pane, now));
        m_featureStates.insert(label, now);
    }
}

NotchContent FeatureRegistry::toggleChip(SettingsPane pane, bool on)
{
    NotchBarItem icon;
    icon.icon = pane.icon();
    NotchBarItem state;
    state.text = on ? QStringLiteral("On") : QStringLiteral("Off");
    state.value = true;
    state.accentDot = on;
    NotchContent content;
    content.left = {icon};
    content.right = {state};
    content.caption = pane.title();
    return content;
}

} // namespace quillon
