/*
 * Builds the Awake pane and works out what it shows. The static lengthChoices and state turn the
 * stored duration, an optional running session, a clock time, a locale and a zone into an
 * AwakePaneState, so they can be checked without widgets. currentState feeds them the live feature
 * and the platform clock. The constructor wires each control to write into Settings, and reload
 * reads the state back into the widgets. A stored duration of 0 means Indefinite, and any other
 * value means Timed. Choosing "Custom…" goes through askForLength, which posts the modal prompt to
 * the main queue and uses `m_asking` to keep a second prompt from stacking.
 */
#include "ui/panes/AwakePane.h"

#include "features/awake/AwakeFeature.h"
#include "platform/Platform.h"
#include "settings/Settings.h"
#include "support/Config.h"
#include "ui/AwakeMenuText.h"
#include "ui/FormSection.h"
#include "ui/PaneForm.h"
#include "ui/Prompts.h"
#include "ui/SettingsModel.h"
#include "ui/TimeText.h"
#include "ui/controls/AppChips.h"
#include "ui/controls/FeatureHeader.h"
#include "ui/controls/RowLabel.h"
#include "ui/panes/PaneKit.h"
#include "widgets/SegmentedControl.h"

#include <QLabel>
#include <QPointer>
#include <algorithm>
#include <limits>

namespace quillon {

namespace {

// Switching to Timed stores this length. It is also the entry shown selected while the mode is
// Indefinite.
constexpr int timedMinutes = 60;

const char* const lengthHint = "switch Mode to Timed to set this";

// A set has no order. Sorting gives each id once, in ascending order, so the chips keep a stable
// order between reloads.
QStringList sortedApps(const QSet<QString>& apps)
{
    QStringList list(apps.begin(), apps.end());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

std::vector<AwakeLengthChoice> AwakePane::lengthChoices(qint64 storedMinutes)
{
    std::vector<AwakeLengthChoice> choices;
    for (const int preset : Config::awakeDurationPresetsMinutes)
        choices.push_back({TimeText::minutes(preset), preset});
    // The stored value gets its own entry only when it is a whole number of minutes that fits an
    // int and is not a preset. For example, a stored 90 that is not a preset adds "90 minutes"
    // first. A stored 0, a negative value or an existing preset adds nothing.
    const auto& presets = Config::awakeDurationPresetsMinutes;
    // A length of the person's own goes first, always in minutes.
    if (storedMinutes >= 1 && storedMinutes <= std::numeric_limits<int>::max() &&
        std::find(presets.begin(), presets.end(), storedMinutes) == presets.end())
        choices.insert(choices.begin(),
                       {QStringLiteral("%1 minutes").arg(storedMinutes), int(storedMinutes)});
    return choices;
}

AwakePaneState AwakePane::state(const Settings& settings, const std::optional<AwakeSessionFacts>& session,
                                const QDateTime& now, const QLocale& locale, const QTimeZone& zone)
{
    // The raw integer is read directly, so 0, negative and very large values all reach the checks
    // below.
    const qint64 stored = settings.defaults().integerForKey(SettingsKeys::awakeDurationMinutes);
    AwakePaneState state;
    // The "Running" line exists only while a session runs; without one, reload hides the row.
    if (session)
        state.running = AwakeMenuText::detail(session->endsAt, session->trigger, now, locale, zone);
    state.timed = stored != 0;
    state.lengthEnabled = stored != 0;
    // Indefinite disables the pop-up and explains with the hint. Timed clears the subtitle.
    state.lengthSubtitle = stored == 0 ? QString::fromUtf8(lengthHint) : QString();
    state.lengthChoices = lengthChoices(stored);
    // Stored 0 selects 60. A positive value that fits an int selects itself. A negative value, or
    // one above the int range, leaves `selectedMinutes` empty.
    if (stored == 0)
        state.selectedMinutes = timedMinutes;
    else if (stored > 0 && stored <= std::numeric_limits<int>::max())
        state.selectedMinutes = int(stored);
    state.triggerApps = sortedApps(settings.awakeTriggerApps());
    return state;
}

AwakePaneState AwakePane::currentState() const
{
    const AwakeFeature& awake = model().features.awake;
    std::optional<AwakeSessionFacts> session;
    // The trigger reason is passed only for a session a trigger started. A session started by hand
    // carries none.
    if (awake.isActive())
        session = AwakeSessionFacts{awake.endsAt(),
                                    awake.startedByTrigger() ? awake.activeTriggerReason() : std::nullopt};
    // The live state uses the system's locale and time zone.
    return state(model().features.settings, session, platform::platform().clock().now(), QLocale(),
                 QTimeZone::systemTimeZone());
}

AwakePane::AwakePane(SettingsModel& model, QWidget* parent)
    : PaneView(model, parent)
    , prompt([] { return AwakeDurationPrompt::run(); })
{
    using BoolPath = Settings::KeyPath<bool>;
    auto* form = new PaneForm;
    form->addSection(new FeatureHeader(
        model, SettingsPane::awake,
        helpRows({
            {"A session",
             "the switch above starts one right now — the computer stays awake until you end it or the "
             "timer runs out"},
            {"Automatic sessions", "the triggers below start and end one on their own: plug in a display, "
                                   "mount a drive, or open a listed app"},
            {"Battery safety",
             "on battery below 10% a session ends by itself, unless you turn that off below"},
        })));

    auto* session = new FormSection(QStringLiteral("Session"));
    m_runningValue = new QLabel;
    m_runningValue->setForegroundRole(QPalette::PlaceholderText);
    m_runningValue->setAccessibleName(QStringLiteral("Running"));
    m_runningRow = session->addLabeledRow(QStringLiteral("Running"), m_runningValue);

    m_mode = new SegmentedControl({QStringLiteral("Indefinite"), QStringLiteral("Timed")});
    m_mode->setAccessibleName(QStringLiteral("Mode"));
    // The handler reads the stored value and returns when the chosen segment already matches it.
    // Reselecting Timed therefore keeps a custom length instead of resetting it to 60.
    connect(m_mode, &SegmentedControl::chosen, this, [this](int index) {
        Settings& settings = this->model().features.settings;
        const bool timed = settings.defaults().integerForKey(SettingsKeys::awakeDurationMinutes) != 0;
        if ((index == 1) == timed)
            return;
        // "Timed" starts from the hour, not from the last timed length.
        settings.set(index == 1 ? timedMinutes : 0, SettingsKeys::awakeDurationMinutes);
    });
    session->addLabeledRow(
        new RowLabel(QStringLiteral("Mode"),
                     QStringLiteral("changing it while a session runs re-aims the session")),
        m_mode);

    m_length = new ChoiceBox(QStringLiteral("Length"));
    m_length->setNumeric(true);
    // The entry's tag is either its minutes or customTag, and chooseLength tells the two apart.
    connect(m_length, &QComboBox::activated, this,
            [this](int index) { chooseLength(m_length->tagAt(index)); });
    // The subtitle starts as a single space. reload sets the hint or clears it, depending on the
    // mode.
    m_lengthLabel = new RowLabel(QStringLiteral("Length"), QStringLiteral(" "));
    session->addLabeledRow(m_lengthLabel, m_length);
    session->addToggleRow(
        new RowLabel(QStringLiteral("Allow display to sleep"),
                     QStringLiteral("keep the system awake with the screen off")),
        model.bind(BoolPath{&Settings::awakeAllowDisplaySleep, &Settings::setAwakeAllowDisplaySleep}));
    m_sections << session;

    auto* automatic = new FormSection(QStringLiteral("Automatic"));
    automatic->addToggleRow(
        new RowLabel(QStringLiteral("End below 10% battery"),
                     QStringLiteral("when unplugged and low, end the session")),
        model.bind(BoolPath{&Settings::awakeEndOnLowBattery, &Settings::setAwakeEndOnLowBattery}));
    automatic->addToggleRow(
        new RowLabel(QStringLiteral("While an external display is connected"),
                     QStringLiteral("a session runs whenever a non-built-in display is attached")),
        model.bind(BoolPath{&Settings::awakeOnExternalDisplay, &Settings::setAwakeOnExternalDisplay}));
    automatic->addToggleRow(
        new RowLabel(QStringLiteral("While an external drive is mounted"),
                     QStringLiteral("ideal for long backups and transfers")),
        model.bind(BoolPath{&Settings::awakeOnDriveMounted, &Settings::setAwakeOnDriveMounted}));
    Settings& settings = model.features.settings;
    // The chips start from the stored trigger apps, and reload keeps them in step afterwards.
    // Adding or removing an app flips its id through toggleTriggerApp.
    m_triggerApps = new AppChipsRow(
        QStringLiteral("App triggers"),
        QStringLiteral("a session runs while any of these apps is open — add one before you launch it"),
        sortedApps(settings.awakeTriggerApps()),
        [&settings](const QString& id) { settings.toggleTriggerApp(id); });
    automatic->addRow(m_triggerApps);
    m_sections << automatic;

    m_sections << shortcutSection(SettingsPane::awake, QStringLiteral("Toggle session"));
    placeForm(*this, form, m_sections);
}

void AwakePane::chooseLength(int tag)
{
    // A non-negative tag is a length in minutes and is stored as it is. customTag, which is -1,
    // falls through to the prompt.
    if (tag >= 0) {
        model().features.settings.set(tag, SettingsKeys::awakeDurationMinutes);
        return;
    }
    // "Custom…" is never the selection: the stored length stays shown while
    // the prompt is up.
    m_length->select(currentState().selectedMinutes);
    askForLength();
}

void AwakePane::askForLength()
{
    // One Return on "Custom…" in the open list came here twice and stacked
    // two prompts, the second behind the first: while one is asked for or
    // open, no other is.
    if (m_asking)
        return;
    // The flag is set before posting and cleared only inside the posted task, once the prompt has
    // returned. Any call in between returns at once.
    m_asking = true;
    // The prompt is modal: it runs on a later turn, not inside the pop-up's
    // change signal.
    QPointer<AwakePane> self(this);
    platform::platform().mainQueue().post([self] {
        if (!self)
            return;
        // Anything but a whole number of at least 1 stores nothing.
        const int minutes = self->prompt ? self->prompt().value_or(0) : 0;
        // The pane is checked again because a modal prompt runs its own event loop, and the pane
        // can be destroyed while it is open.
        if (!self)
            return;
        self->m_asking = false;
        // For example, a prompt answer of 45 stores 45. A cancelled prompt, or one with no prompt
        // set, becomes 0: nothing is stored and the model is refreshed instead.
        if (minutes >= 1)
            self->model().features.settings.set(minutes, SettingsKeys::awakeDurationMinutes);
        else
            self->model().refresh();
    });
}

QString AwakePane::runningText() const
{
    return m_runningValue->text();
}

void AwakePane::reload()
{
    PaneView::reload();
    const AwakePaneState now = currentState();
    m_runningRow->setVisible(now.running.has_value());
    m_runningValue->setText(now.running.value_or(QString()));
    // The segment follows the store, so a rejected or no-op choice snaps back on the next reload.
    m_mode->setSelectedIndex(now.timed ? 1 : 0);
    std::vector<std::pair<QString, int>> entries;
    for (const AwakeLengthChoice& choice : now.lengthChoices)
        entries.emplace_back(choice.title, choice.minutes);
    // "Custom…" is always the last entry, tagged customTag.
    entries.emplace_back(QStringLiteral("Custom…"), customTag);
    m_length->setChoices(entries);
    m_length->select(now.selectedMinutes);
    // In Indefinite mode the length can be seen but not changed.
    m_length->setEnabled(now.lengthEnabled);
    m_lengthLabel->subLabel()->setText(now.lengthSubtitle);
    m_triggerApps->setAppIds(now.triggerApps);
}

} // namespace quillon
