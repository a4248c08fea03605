/*
 * Builds the detail area for one settings pane. The constructor sets the small control font, gets
 * the pane's view from makePane, fills itself with that view edge to edge and reloads it. makePane
 * builds the window's own pages itself and offers any other pane to the feature page factory.
 */
#include "ui/SettingsPaneView.h"

#include "ui/PlaceholderPane.h"
#include "ui/SettingsModel.h"
#include "ui/panes/AboutPane.h"
#include "ui/panes/GeneralPane.h"
#include "ui/tour/TourPane.h"

#include <QVBoxLayout>

namespace quillon {

SettingsPaneView::SettingsPaneView(SettingsModel& model, SettingsPane pane, QWidget* parent)
    : QWidget(parent)
    , m_pane(pane)
{
    QFont small = font();
    small.setPixelSize(controlFontPixels);
    setFont(small);
    m_view = makePane(model, pane);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->reload();
}

PaneView* SettingsPaneView::makePane(SettingsModel& model, SettingsPane pane)
{
    // The window's own pages; each feature's comes with the feature.
    switch (pane) {
    case SettingsPane::general:
        return new GeneralPane(model);
    case SettingsPane::tour:
        return new TourPane(model);
    case SettingsPane::about:
        return new AboutPane(model);
    default:
        break;
    }
    // An unset factory, or one that returns null for this pane, leaves the placeholder.
    if (model.features.featurePage) {
        if (PaneView* page = model.features.featurePage(model, pane))
            return page;
    }
    return new PlaceholderPane(model, pane);
}

} // namespace quillon
