/*
 * Builds the Auto-quit pane: an idle-time pop-up, a mode switch between excluding and only
 * quitting listed apps, a chip row of listed apps and a warning row. The constructor builds the
 * widgets and wires each edit straight into Settings. reload reads an AutoQuitPaneState from the
 * store and pushes every value back into the widgets, so what is shown always comes from the
 * store, not from the widgets' own state. The sections collected in `m_sections` are laid out by
 * placeForm.
 */
#include "ui/panes/AutoQuitPane.h"

#include "settings/Settings.h"
#include "ui/FormSection.h"
#include "ui/PaneForm.h"
#include "ui/SettingsModel.h"
#include "ui/controls/AppChips.h"
#include "ui/controls/AppPickerSheet.h"
#include "ui/controls/FeatureHeader.h"
#include "ui/controls/RowLabel.h"
#include "ui/controls/WarningRow.h"
#include "ui/panes/PaneKit.h"
#include "widgets/SegmentedControl.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quillon {

AutoQuitPane::AutoQuitPane(SettingsModel& model, QWidget* parent)
    : PaneView(model, parent)
{
    Settings& settings = model.features.settings;
    auto* form = new PaneForm;
    form->addSection(new FeatureHeader(
        model, SettingsPane::autoQuit,
        helpRows({
            {"Idle quit", "a listed app is quit gracefully once it has sat in the background this long — switching "
                          "back to it cancels the countdown"},
            {"Not the same as Sweep",
             "Sweep quits an app when you close its last window; this quits one you simply stopped using"},
        })));

    auto* behavior = new FormSection(QStringLiteral("Behavior"));
    m_interval = new ChoiceBox(QStringLiteral("After"));
    m_interval->setNumeric(true);
    // The setter ignores the value already stored: choosing it again notifies nobody.
    connect(m_interval, &QComboBox::activated, this,
            [this, &settings](int index) { settings.setAutoQuitMinutes(m_interval->tagAt(index)); });
    behavior->addLabeledRow(new RowLabel(QStringLiteral("After"), QStringLiteral("idle time before quitting")),
                            m_interval);
    m_mode = new SegmentedControl({QStringLiteral("Quit all except listed"), QStringLiteral("Quit only listed")});
    m_mode->setAccessibleName(QStringLiteral("Mode"));
    // The handler compares the choice against the stored mode read through AutoQuitPaneState and
    // returns when they match. Picking the current segment again therefore writes nothing. Index 0
    // stores "excludeListed" and index 1 stores "onlyListed".
    connect(m_mode, &SegmentedControl::chosen, this, [&settings](int index) {
        if (index == AutoQuitPaneState::read(settings).modeIndex)
            return;
        settings.set(index == 0 ? QStringLiteral("excludeListed") : QStringLiteral("onlyListed"),
                     SettingsKeys::autoQuitListMode);
    });
    behavior->addLabeledRow(QStringLiteral("Mode"), m_mode);
    m_sections << behavior;

    auto* list = new FormSection;
    // The title follows the mode, so it sits above a chip row of its own
    // rather than inside it.
    auto* apps = new QWidget;
    auto* appsLayout = new QVBoxLayout(apps);
    appsLayout->setContentsMargins(0, 2, 0, 2);
    appsLayout->setSpacing(8);
    // Both texts start as a single space. reload sets the real title and subtitle, which depend on
    // the mode.
    m_appsLabel = new RowLabel(QStringLiteral(" "), QStringLiteral(" "));
    appsLayout->addWidget(m_appsLabel);
    // The row starts without a title, subtitle or ids, and reload fills in the ids. Both adding
    // and removing call toggleAutoQuitApp with the one id.
    m_apps = new AppChipsRow({}, {}, {}, [&settings](const QString& id) { settings.toggleAutoQuitApp(id); });
    appsLayout->addWidget(m_apps);
    list->addRow(apps);
    // The warning starts empty. reload sets its text and shows the row only when the state carries
    // a warning.
    m_warning = new WarningRow(QString());
    list->addRow(m_warning);
    m_sections << list;

    placeForm(*this, form, m_sections);
}

void AutoQuitPane::reload()
{
    // The base reload runs first; then every widget is set from one fresh read of the store.
    PaneView::reload();
    const AutoQuitPaneState now = AutoQuitPaneState::read(model().features.settings);
    std::vector<std::pair<QString, int>> entries;
    // Titles and minutes are paired by index. In AutoQuitPaneState::read, both lists are built
    // from the same choices, so their lengths match.
    for (std::size_t i = 0; i < now.intervalChoices.size(); ++i)
        entries.emplace_back(now.intervalTitles[qsizetype(i)], now.intervalChoices[i]);
    m_interval->setChoices(entries);
    // The selection follows the stored minutes, already clamped to at least 1 by the state.
    m_interval->select(now.minutes);
    m_mode->setSelectedIndex(now.modeIndex);
    m_appsLabel->setTitle(now.appsTitle);
    m_appsLabel->subLabel()->setText(now.appsSubtitle);
    m_apps->setAppIds(now.apps);
    m_warning->setText(now.warning.value_or(QString()));
    // A state without a warning hides the row rather than showing an empty one.
    m_warning->setVisible(now.warning.has_value());
}

} // namespace quillon
