/*
 * Builds the settings pane for app sweep: quit delay, list mode, detection strategy, two toggles
 * and the list of apps. The constructor lays out the widgets and wires each control to write
 * straight into Settings, while reload() reads a SweepPaneState and sets every widget from it. The
 * mode and strategy handlers compare the chosen segment with the current state, so picking the
 * segment already shown writes nothing. The delay entries are rebuilt on every reload and kept in
 * m_delays, so an entry's tag can be mapped back to its delay value.
 */
#include "ui/panes/SweepPane.h"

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
#include "windows/SweepStrategy.h"
#include "windows/WindowSpaces.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quillon {

SweepPaneState SweepPane::currentState() const
{
    // False when the window manager's workspace symbols did not resolve, which makes the state
    // show the limited-detection warning.
    return SweepPaneState::read(model().features.settings, WindowSpaces::shared().symbolsResolved());
}

SweepPane::SweepPane(SettingsModel& model, QWidget* parent)
    : PaneView(model, parent)
{
    using BoolPath = Settings::KeyPath<bool>;
    // Every handler below captures this reference to the model's settings.
    Settings& settings = model.features.settings;
    auto* form = new PaneForm;
    form->addSection(new FeatureHeader(
        model, SettingsPane::sweep,
        helpRows({
            {"The list",
             "“Quit all except listed” is the safe start — add anything you want left running; “Quit "
             "only listed” touches nothing else"},
            {"It never guesses",
             "an app is quit only after a re-count confirms it has no windows left on any "
             "workspace, and it's an ordinary quit, so unsaved work still prompts you"},
        })));

    auto* behavior = new FormSection(QStringLiteral("Behavior"));
    m_detectionWarning = new WarningRow(
        QStringLiteral("Limited window detection (the window manager does not report workspaces) — an app "
                       "fullscreen on another workspace may be quit when its last visible window closes."));
    behavior->addRow(m_detectionWarning);
    m_delay = new ChoiceBox(QStringLiteral("Quit delay"));
    // The setter ignores the value already stored: choosing it again notifies nobody.
    connect(m_delay, &QComboBox::activated, this, [this, &settings](int index) {
        // The tag is the entry's place in m_delays; the bound check ignores any tag beyond the
        // list last loaded.
        const auto entry = std::size_t(m_delay->tagAt(index));
        if (entry < m_delays.size())
            settings.setQuitDelay(m_delays[entry]);
    });
    behavior->addLabeledRow(
        new RowLabel(QStringLiteral("Quit delay"), QStringLiteral("after an app's last window closes")),
        m_delay);
    m_mode =
        new SegmentedControl({QStringLiteral("Quit all except listed"), QStringLiteral("Quit only listed")});
    m_mode->setAccessibleName(QStringLiteral("Mode"));
    connect(m_mode, &SegmentedControl::chosen, this, [this, &settings](int index) {
        if (index == currentState().modeIndex)
            return;
        // Segment 1 writes "onlyListed" and segment 0 "excludeListed"; SweepPaneState reads only
        // the exact "onlyListed" value as segment 1.
        settings.set(index == 1 ? QStringLiteral("onlyListed") : QStringLiteral("excludeListed"),
                     SettingsKeys::sweepListMode);
    });
    behavior->addLabeledRow(QStringLiteral("Mode"), m_mode);
    behavior->addToggleRow(
        new RowLabel(
            QStringLiteral("Keep self-backgrounding apps"),
            QStringLiteral("don't quit an app that keeps running in the tray when its window closes")),
        model.bind(BoolPath{&Settings::keepSelfBackgroundedApps, &Settings::setKeepSelfBackgroundedApps}));
    behavior->addToggleRow(new RowLabel(QStringLiteral("Show quit chips in the notch"),
                                        QStringLiteral("a brief chip naming each app Sweep quits")),
                           model.bind(BoolPath{&Settings::sweepQuitChips, &Settings::setSweepQuitChips}));
    m_sections << behavior;

    auto* detection = new FormSection(
        QStringLiteral("Detection"),
        QStringLiteral(
            "Both are equally safe — an app is quit only after a window re-count confirms it has none. "
            "They differ only in how often Quillon is woken to check."));
    m_strategy = new SegmentedControl({QStringLiteral("Efficient"), QStringLiteral("Thorough")});
    m_strategy->setAccessibleName(QStringLiteral("Detection"));
    connect(m_strategy, &SegmentedControl::chosen, this, [this, &settings](int index) {
        if (index == currentState().strategyIndex)
            return;
        // Segment 1 stores the raw value of the thorough strategy and segment 0 that of the
        // efficient one, the same raw values SweepPaneState compares against.
        settings.set(rawValue(index == 1 ? SweepStrategy::thorough : SweepStrategy::efficient),
                     SettingsKeys::sweepStrategy);
    });
    // The sub-label is left as a space until reload() fills it with the description of the chosen
    // strategy.
    m_strategyLabel = new RowLabel(QStringLiteral("Detection"), QStringLiteral(" "));
    detection->addLabeledRow(m_strategyLabel, m_strategy);
    m_sections << detection;

    // Header and footer are blank until reload() sets them to match the mode.
    m_list = new FormSection(QStringLiteral(" "), QStringLiteral(" "));
    // Clicking a chip toggles that app's id in the settings list.
    m_apps = new AppChipsRow({}, {}, {}, [&settings](const QString& id) { settings.toggleListedApp(id); });
    m_list->addRow(m_apps);
    m_listWarning =
        new WarningRow(QStringLiteral("Any app not listed here quits the moment you close its last "
                                      "window — an ordinary quit, so unsaved work still prompts you."));
    m_list->addRow(m_listWarning);
    m_sections << m_list;

    placeForm(*this, form, m_sections);
}

void SweepPane::reload()
{
    PaneView::reload();
    const SweepPaneState now = currentState();
    m_detectionWarning->setVisible(now.showsDetectionWarning);
    // Tagged by place: the delays are fractions of seconds.
    m_delays = now.delays;
    std::vector<std::pair<QString, int>> entries;
    // Entry i is tagged i, so with three delays the tags are 0, 1 and 2 and each indexes m_delays.
    for (int i = 0; i < now.delayTitles.size(); ++i)
        entries.emplace_back(now.delayTitles[i], i);
    m_delay->setChoices(entries);
    m_delay->select(now.delayIndex);
    m_mode->setSelectedIndex(now.modeIndex);
    m_strategy->setSelectedIndex(now.strategyIndex);
    m_strategyLabel->subLabel()->setText(now.strategySubtitle);
    m_list->headerLabel()->setText(now.listHeader);
    m_list->footerLabel()->setText(now.listFooter);
    // The footer is hidden in "Quit only listed" mode, where the state leaves it empty.
    m_list->footerLabel()->setVisible(!now.listFooter.isEmpty());
    m_listWarning->setVisible(now.showsListWarning);
    // The ids arrive already sorted from the state.
    m_apps->setAppIds(now.apps);
}

} // namespace quillon
