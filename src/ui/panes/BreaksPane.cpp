/*
 * Builds the Breaks pane: pop-ups for the work interval and the break length, three behaviour
 * switches, a chip row of excluded apps and the shortcut section. The static state reads the
 * stored interval, break length and excluded apps into a BreaksPaneState, with each value clamped
 * to an int and merged into its preset list by choicesWith. The constructor wires each control to
 * its Settings setter, and reload turns the state into titled pop-up entries and selects the
 * stored values. Every edit goes to the store first; the widgets show it only after the next
 * reload.
 */
#include "ui/panes/BreaksPane.h"

#include "settings/Settings.h"
#include "ui/FormSection.h"
#include "ui/PaneForm.h"
#include "ui/SettingsModel.h"
#include "ui/controls/AppChips.h"
#include "ui/controls/FeatureHeader.h"
#include "ui/controls/RowLabel.h"
#include "ui/panes/ChoiceValues.h"
#include "ui/panes/PaneKit.h"

#include <algorithm>
#include <limits>

namespace quillon {

namespace {

// The store keeps 64-bit integers; an entry holds an int.
int shown(qint64 stored)
{
    // Only the int range is enforced; zero and negative values pass unchanged. For example, a
    // stored 5000000000 shows as 2147483647.
    return int(std::clamp<qint64>(stored, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Each entry's title is the number followed by the unit, and its tag is the number itself. For
// example, with the choices {5, 15} and "minutes", the result is ("5 minutes", 5) and ("15
// minutes", 15).
std::vector<std::pair<QString, int>> entries(const std::vector<int>& choices, const QString& unit)
{
    std::vector<std::pair<QString, int>> result;
    for (const int value : choices)
        result.emplace_back(QStringLiteral("%1 %2").arg(value).arg(unit), value);
    return result;
}

// Sorting the set gives each id once, in ascending order, matching what BreaksPaneState declares.
QStringList excluded(const Settings& settings)
{
    const QSet<QString> apps = settings.breaksExcludedApps();
    QStringList list(apps.begin(), apps.end());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

BreaksPaneState BreaksPane::state(const Settings& settings)
{
    BreaksPaneState state;
    state.workInterval = shown(settings.breaksWorkIntervalMinutes());
    // The choices come from the fixed presets and the stored value together, so the value read
    // from the store can be selected.
    state.workChoices = choicesWith(workIntervalChoices, state.workInterval);
    state.breakSeconds = shown(settings.breaksBreakSeconds());
    state.breakChoices = choicesWith(breakLengthChoices, state.breakSeconds);
    state.excludedApps = excluded(settings);
    return state;
}

BreaksPane::BreaksPane(SettingsModel& model, QWidget* parent)
    : PaneView(model, parent)
{
    using BoolPath = Settings::KeyPath<bool>;
    Settings& settings = model.features.settings;
    auto* form = new PaneForm;
    form->addSection(new FeatureHeader(
        model, SettingsPane::breaks,
        helpRows({
            {"20-20-20", "every 20 minutes, look 20 feet away for 20 seconds — that's the schedule below"},
            {"At break time",
             "the screen blurs with a countdown; Skip Break ends it, Snooze 5m pushes it back, "
             "and pressing Esc twice also gets you out"},
            {"It waits for you",
             "a break never lands while you're mid-sentence or watching video, and time away "
             "from the computer already counts as one"},
        })));

    auto* schedule = new FormSection(QStringLiteral("Schedule"));
    m_work = new ChoiceBox(QStringLiteral("Work interval"));
    m_work->setNumeric(true);
    // The setter ignores the value already stored: choosing it again notifies nobody.
    connect(m_work, &QComboBox::activated, this,
            [this, &settings](int index) { settings.setBreaksWorkIntervalMinutes(m_work->tagAt(index)); });
    schedule->addLabeledRow(new RowLabel(QStringLiteral("Work interval"),
                                         QStringLiteral("mid-cycle changes re-aim the running schedule")),
                            m_work);
    m_break = new ChoiceBox(QStringLiteral("Break length"));
    m_break->setNumeric(true);
    // The tag of the chosen entry is the length in seconds and goes straight to the setter.
    connect(m_break, &QComboBox::activated, this,
            [this, &settings](int index) { settings.setBreaksBreakSeconds(m_break->tagAt(index)); });
    schedule->addLabeledRow(QStringLiteral("Break length"), m_break);
    m_sections << schedule;

    auto* behavior = new FormSection(QStringLiteral("Behavior"));
    // Each switch is bound through a getter and setter pair, so toggling it writes through the
    // setter.
    behavior->addToggleRow(
        new RowLabel(QStringLiteral("Pre-break warning"), QStringLiteral("a \"1m\" notch chip a minute out")),
        model.bind(BoolPath{&Settings::breaksPreWarn, &Settings::setBreaksPreWarn}));
    behavior->addToggleRow(
        new RowLabel(QStringLiteral("Smart deferral"),
                     QStringLiteral("away time is credited silently; typing or video pushes a break back")),
        model.bind(BoolPath{&Settings::breaksSmartDefer, &Settings::setBreaksSmartDefer}));
    behavior->addToggleRow(
        new RowLabel(QStringLiteral("Delayed skip"),
                     QStringLiteral("Skip is disabled for the first 5 seconds of a break")),
        model.bind(BoolPath{&Settings::breaksDelayedSkip, &Settings::setBreaksDelayedSkip}));
    m_sections << behavior;

    auto* apps = new FormSection(
        QStringLiteral("Excluded apps (defer while frontmost)"),
        QStringLiteral("A break waits while one of these is the app you're in — including one you switch to "
                       "while the countdown is running. Works whether or not Smart deferral is on."));
    // The chips start from the stored excluded apps, sorted. reload updates them, and adding or
    // removing an app flips its id through toggleBreaksExcludedApp.
    m_excluded = new AppChipsRow({}, {}, excluded(settings),
                                 [&settings](const QString& id) { settings.toggleBreaksExcludedApp(id); });
    apps->addRow(m_excluded);
    m_sections << apps;

    // The last section holds the shortcut that turns Breaks on and off.
    m_sections << shortcutSection(SettingsPane::breaks, QStringLiteral("Toggle Breaks"));
    placeForm(*this, form, m_sections);
}

void BreaksPane::reload()
{
    // The base reload runs first, then one read of the store sets both pop-ups and the chips.
    PaneView::reload();
    const BreaksPaneState now = state(model().features.settings);
    // The entries are rebuilt on every reload, so a stored value that changed outside the presets
    // shows up as an entry.
    m_work->setChoices(entries(now.workChoices, QStringLiteral("minutes")));
    m_work->select(now.workInterval);
    m_break->setChoices(entries(now.breakChoices, QStringLiteral("seconds")));
    // The break length is selected by its seconds, which are also the entry's tag.
    m_break->select(now.breakSeconds);
    m_excluded->setAppIds(now.excludedApps);
}

} // namespace quillon
