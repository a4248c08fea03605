/*
 * Builds the Jump settings pane and keeps it in step with the stored settings. The constructor
 * creates every widget once. state() gathers all that depends on settings and on the running apps
 * into a JumpPaneState, and reload() writes that onto the widgets. The letter rows are the one
 * part that gets rebuilt. showLetters compares the apps' ids and names with the last build, and
 * replaces the rows only when they differ. Focus moves to the matching new row before the old rows
 * are deleted later. Pinning goes through the replaceable prompt hook and Settings::setJumpForced,
 * and the demo strip goes through the replaceable showHints hook.
 */
#include "ui/panes/JumpPane.h"

#include "features/jump/JumpFeature.h"
#include "input/Leader.h"
#include "notch/NotchFeature.h"
#include "permissions/AccessibilityPermission.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "settings/Settings.h"
#include "support/Config.h"
#include "ui/AppCatalog.h"
#include "ui/FormSection.h"
#include "ui/PaneForm.h"
#include "ui/Prompts.h"
#include "ui/SettingsModel.h"
#include "ui/TimeText.h"
#include "ui/controls/AppChips.h"
#include "ui/controls/AppPickerSheet.h"
#include "ui/controls/FeatureHeader.h"
#include "ui/controls/JumpBindingRow.h"
#include "ui/controls/PermissionRows.h"
#include "ui/controls/RowButton.h"
#include "ui/controls/RowLabel.h"
#include "ui/controls/WarningRow.h"
#include "ui/panes/ChoiceValues.h"
#include "ui/panes/PaneKit.h"
#include "widgets/Keycap.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <set>
#include <utility>

namespace quillon {

namespace {

// Builds the second help row's sub-text around TimeText's phrase for the stored hold delay; reload
// writes it into m_holdRow each time.
QString holdSubtitle(double delay)
{
    return QStringLiteral("that strip appears at the top of the screen ") + TimeText::holdDelayPhrase(delay) +
           QStringLiteral(". Tapping a letter switches; letting go without one does nothing.");
}

// Gives the ids in ascending order with every empty id dropped; the source is a set, so each id
// appears once.
QStringList sorted(const QSet<QString>& ids)
{
    QStringList list(ids.begin(), ids.end());
    list.removeAll(QString());
    std::sort(list.begin(), list.end());
    return list;
}

// The store keeps 64-bit integers; an entry holds an int.
int shownCount(qint64 count)
{
    // Clamps rather than truncating. A stored 5000000000 becomes 2147483647 instead of wrapping to
    // an unrelated int.
    return int(std::clamp<qint64>(count, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

// Lists running regular apps in AppCatalog's order, then the pinned apps that are not running. The
// `listed` set ensures no id appears twice across both parts.
std::vector<JumpBindingApp> JumpPane::bindingApps(const Settings& settings)
{
    auto& workspace = platform::platform().workspace();
    const std::vector<platform::RunningApp> running = workspace.runningApps();
    std::vector<JumpBindingApp> apps;
    std::set<QString> listed;
    for (const auto& app : AppCatalog::runningRegularApps()) {
        // Empty ids and ids already listed are skipped; insert().second is false for a repeat.
        if (app.appId.isEmpty() || !listed.insert(app.appId).second)
            continue;
        std::optional<QIcon> icon;
        // The icon comes from the workspace process with the same id; it stays empty when no
        // process matches or the workspace returns a null icon.
        const auto process =
            std::find_if(running.begin(), running.end(),
                         [&](const platform::RunningApp& each) { return each.appId == app.appId; });
        if (process != running.end()) {
            const QIcon found = workspace.icon(*process);
            if (!found.isNull())
                icon = found;
        }
        // A nameless app is shown under its id.
        apps.push_back({app.appId, app.name.isEmpty() ? app.appId : app.name, icon});
    }
    // Pinned apps that are not running come after every running one, by id.
    std::set<QString> pinned;
    // Only the map's values, the pinned app ids, are read. A std::set drops running ones and ids
    // pinned under several keys, and it orders the rest.
    const QMap<QString, QString> forced = settings.jumpForced();
    for (const QString& id : forced) {
        if (!id.isEmpty() && !listed.count(id))
            pinned.insert(id);
    }
    for (const QString& id : pinned) {
        // These apps are not running, so their name and icon come from AppCatalog::resolve rather
        // than the workspace.
        const AppCatalog::Resolved app = AppCatalog::resolve(id);
        apps.push_back({id, app.name, app.icon});
    }
    return apps;
}

// Derives everything reload shows beyond the switches from the settings and the current running
// apps; tests can call it without a pane.
JumpPaneState JumpPane::state(const Settings& settings)
{
    JumpPaneState state;
    state.holdSubtitle = holdSubtitle(settings.notchHintDelay());
    state.showsDemo = settings.isJumpEnabled();
    // The desktop row's sub-text depends on whether Swipe is on.
    state.desktopSubtitle = settings.isSwipeEnabled()
                                ? QStringLiteral("instantly, with no slide — that's Swipe")
                                : QStringLiteral("straight to that desktop; turn Swipe on for instant touchpad "
                                                 "swipes too");
    state.hintCountEnabled = settings.notchLeaderHints();
    // The clamped stored count is handed to choicesWith, so the box can offer it even when
    // Config's list lacks it.
    state.selectedHintCount = shownCount(settings.notchMaxHintItems());
    state.hintCountChoices = choicesWith(Config::notchHintCountChoices, state.selectedHintCount);
    state.bindingApps = bindingApps(settings);
    state.ignoredApps = sorted(settings.jumpIgnored());
    return state;
}

// The default prompt runs the JumpLetterPrompt dialog; tests assign their own.
JumpPane::JumpPane(SettingsModel& model, QWidget* parent)
    : PaneView(model, parent)
    , prompt([](const QString& name) { return JumpLetterPrompt::run(name); })
{
    using BoolPath = Settings::KeyPath<bool>;
    NotchFeature& notch = model.features.notch;
    // Captures the model's NotchFeature by reference, so the demo depends on that feature still
    // existing when the row is clicked.
    showHints = [&notch](const std::vector<NotchBarItem>& items, const QString& caption, double seconds) {
        notch.showLeaderHints(items, caption, seconds);
    };
    Settings& settings = model.features.settings;

    // The second row's sub-text follows the stored hold delay: set at each redraw.
    QWidget* help = helpRows({
        {"1 · Hold the ⌘ to the RIGHT of the space bar",
         "Jump listens to the right-hand Ctrl and Alt only — written “Right Ctrl” and “Right Alt” here. The left "
         "ones stay ordinary Ctrl and Alt, so Ctrl + C and Ctrl + V never change."},
        {"2 · Keep holding, then tap the letter shown on an app", " "},
        {"Every app you have open already has a letter",
         "its own first letter, claimed while the app runs and freed when it quits. Apps sharing a first letter "
         "share the key: press it again to step to the next one. Pin a permanent letter — which also launches a "
         "closed app — under Letters below."},
        {"Needs a ⌘ key right of the space bar", "most full-size keyboards have one; many laptop and compact "
                                                 "keyboards don't, and Jump can't be triggered without it."},
    });
    // Takes the second RowLabel under the help box as the hold row; its blank sub-text is filled
    // in by reload.
    m_holdRow = help->findChildren<RowLabel*>().value(1);
    QLayout* helpLayout = help->layout();
    helpLayout->addWidget(new WarningRow(
        QStringLiteral("While Right Ctrl is held it is no longer Ctrl: Right Ctrl + C switches to an app instead of "
                       "copying. Use the Ctrl left of the space bar for normal shortcuts.")));
    m_showMe = new ShowMeRow(QStringLiteral("Show me the hints"),
                             paneText("draws the r⌘ hint strip at the top of the screen for a moment"),
                             [this] { showMeTheHints(); });
    helpLayout->addWidget(m_showMe);
    m_turnOn = new RowLabel(QStringLiteral("Turn Jump on to try it"),
                            QStringLiteral("the hint strip only has letters to show while Jump is running"));
    helpLayout->addWidget(m_turnOn);
    auto* form = new PaneForm;
    form->addSection(new FeatureHeader(model, SettingsPane::jump, help));

    // The gate's granted state is set on every reload from the model's permission.
    m_gate = accessibilityGate(model, paneText("telling the ⌘ right of the space bar from the left one means "
                                               "reading the key event — without this Jump can't see the chord at "
                                               "all"));
    m_sections << m_gate;

    auto* keys = new FormSection(
        QStringLiteral("Keys"),
        paneText("These three are Jump. The r⌘ r⌥ feature keys and the snippet picker are app-wide and keep "
                 "working with Jump off — they're listed in General."));
    keys->addLabeledRow(new RowLabel(QStringLiteral("Switch to an app"),
                                     QStringLiteral("the letter shown on its icon in the hint strip")),
                        new KeyChip(QStringLiteral("r⌘ letter")));
    keys->addLabeledRow(
        new RowLabel(QStringLiteral("Switch window inside the app you're in"),
                     QStringLiteral("by the first letter of the window's name — for a title like “index.ts — "
                                    "my-project” that's the project, not the file. Press again to walk windows "
                                    "sharing a letter.")),
        new KeyChip(QStringLiteral("r⌥ letter")));
    m_desktopRow = new RowLabel(QStringLiteral("Go to desktop 1–9"), QStringLiteral(" "));
    keys->addLabeledRow(m_desktopRow, new KeyChip(QStringLiteral("r⌘ digit")));
    m_sections << keys;

    auto* behavior = new FormSection(QStringLiteral("Behavior"));
    behavior->addToggleRow(
        new RowLabel(QStringLiteral("Hide on second press"),
                     QStringLiteral("when a letter belongs to just one app, pressing it while you're already in "
                                    "that app hides it. Letters shared by several apps cycle instead.")),
        model.bind(BoolPath{&Settings::jumpHideOnRepeat, &Settings::setJumpHideOnRepeat}));
    behavior->addToggleRow(
        new RowLabel(QStringLiteral("Cycle same letter"),
                     QStringLiteral("same-letter apps share the key and cycle on repeat-press (off: each app gets a "
                                    "unique letter)")),
        model.bind(BoolPath{&Settings::jumpCycleSameLetter, &Settings::setJumpCycleSameLetter}));
    behavior->addToggleRow(
        new RowLabel(QStringLiteral("Leader key hints"),
                     paneText("hold r⌘ for app icons with keycaps; r⌥ for window initials")),
        model.bind(BoolPath{&Settings::notchLeaderHints, &Settings::setNotchLeaderHints}));
    m_hintCount = new ChoiceBox(QStringLiteral("Hints shown"));
    m_hintCount->setNumeric(true);
    // activated fires only on a user's choice, not on select() from reload, so a reload does not
    // write back. The tag of an entry is its count, as reload builds the choices.
    connect(m_hintCount, &QComboBox::activated, this,
            [this, &settings](int index) { settings.setNotchMaxHintItems(m_hintCount->tagAt(index)); });
    behavior->addLabeledRow(
        new RowLabel(QStringLiteral("Hints shown"),
                     QStringLiteral("most-recently-used apps first; the row splits evenly across both sides of "
                                    "the notch")),
        m_hintCount);
    m_sections << behavior;

    auto* letters = new FormSection(QStringLiteral("Letters — click an app to pin a permanent one"));
    // The rows follow the running and pinned apps: they are rebuilt inside
    // this box when that list changes, and only then.
    m_letters = new QWidget;
    m_lettersLayout = new QVBoxLayout(m_letters);
    m_lettersLayout->setContentsMargins(0, 0, 0, 0);
    m_lettersLayout->setSpacing(4);
    letters->addRow(m_letters);
    m_sections << letters;

    auto* ignored = new FormSection(QStringLiteral("Ignore apps — no automatic letter"));
    // Toggles membership. remove() returns false when the id was absent, in which case it is
    // inserted. The whole set is then written back.
    m_ignored = new AppChipsRow(QString(), QString(), sorted(settings.jumpIgnored()), [&settings](const QString& id) {
        QSet<QString> ids = settings.jumpIgnored();
        if (!ids.remove(id))
            ids.insert(id);
        settings.setJumpIgnored(ids);
    });
    m_ignored->setAddName(QStringLiteral("Add an app to ignore"));
    ignored->addRow(m_ignored);
    m_sections << ignored;

    placeForm(*this, form, m_sections);
}

// The prompt's outer optional is empty when cancelled, and nothing changes. Otherwise the inner
// value, a letter or empty to unpin, is stored for appId.
void JumpPane::applyLetterAnswer(const QString& appId)
{
    if (!prompt)
        return;
    // The prompt runs its own loop, in which this pane may go away.
    Settings& settings = model().features.settings;
    const auto answer = prompt(AppCatalog::resolve(appId).name);
    if (!answer)
        return;
    // Added from "+ Add": the keyboard goes on to the app's new row.
    m_keyboardTo = appId;
    // m_keyboardTo is read and cleared by showLetters on its next rebuild, which sends focus to
    // this app's row.
    settings.setJumpForced(*answer, appId);
}

// Does nothing when the hook is cleared. Otherwise it shows the command leader's hint items with
// the fixed caption for demoSeconds, 2.5 s.
void JumpPane::showMeTheHints()
{
    if (showHints)
        showHints(model().features.jump.hintItems(Leader::command), QString::fromUtf8(demoCaption), demoSeconds);
}

// The fingerprint is the flat list of id and name pairs. An unchanged list skips the rebuild, but
// only once the add button exists, so the first call builds.
void JumpPane::showLetters(const std::vector<JumpBindingApp>& apps)
{
    QStringList shown;
    std::set<QString> ids;
    for (const JumpBindingApp& app : apps) {
        shown << app.appId << app.name;
        ids.insert(app.appId);
    }
    if (shown == m_lettersShown && m_addLetter)
        return;
    m_lettersShown = shown;
    // Where the keyboard was among the rows (the window keeps it there while
    // a prompt of the rows is up): the row of the same app, else the one in
    // its place, takes it once they are rebuilt.
    QWidget* const focus = window()->focusWidget();
    // Focus is restored afterwards only if it was inside the letters box.
    const bool keyboardHere = focus && m_letters->isAncestorOf(focus);
    QString keyboardTo = std::exchange(m_keyboardTo, QString());
    // place starts past the end and becomes the focused row's index. When no "+ Add" target is
    // pending, that row's app becomes the target. Example: focus on row 2 of 4 whose app left;
    // place is 2, so the new row at index 2, or the last if fewer remain, gets focus.
    qsizetype place = m_letterRows.size();
    for (qsizetype i = 0; i < m_letterRows.size(); ++i) {
        if (m_letterRows[i] == focus) {
            place = i;
            if (keyboardTo.isEmpty())
                keyboardTo = m_letterRows[i]->appId();
        }
    }
    // Clears the members so the rebuild starts empty, while the old widgets stay alive in these
    // locals until their deletion below.
    const QList<JumpBindingRow*> oldRows = std::exchange(m_letterRows, {});
    QWidget* const oldAdd = std::exchange(m_addLetter, nullptr);
    // removeWidget only takes them out of the layout; they are still shown and owned until
    // deleteLater.
    for (JumpBindingRow* row : oldRows)
        m_lettersLayout->removeWidget(row);
    if (oldAdd)
        m_lettersLayout->removeWidget(oldAdd);
    for (const JumpBindingApp& app : apps) {
        auto* row = new JumpBindingRow(model(), app.appId, app.name, app.icon);
        m_lettersLayout->addWidget(row);
        m_letterRows << row;
    }
    // The posted callback may run after the pane is gone; the QPointer turns it into a no-op then.
    QPointer<JumpPane> self(this);
    auto* add = new AddChipButton(ids, [self](const QString& id) {
        // The picker closes first; the letter is asked on a later turn.
        platform::platform().mainQueue().post([self, id] {
            if (self)
                self->applyLetterAnswer(id);
        });
    });
    add->setAccessibleName(QStringLiteral("Add an app to the letters"));
    m_lettersLayout->addWidget(add, 0, Qt::AlignLeft);
    m_addLetter = add;

    // The keyboard moves to the new rows before the old ones hide: hiding
    // it with them would hand it to whatever Tab stop follows, and a
    // listener would hear the search field instead of the row changed.
    if (keyboardHere) {
        // Applies the layout at once so the new rows are placed before one of them takes focus.
        m_lettersLayout->activate();
        QWidget* target = nullptr;
        for (JumpBindingRow* row : std::as_const(m_letterRows)) {
            if (row->appId() == keyboardTo)
                target = row;
        }
        // The changed row is gone (its pin cleared, the app not running):
        // its neighbour, the one now in its place or the last one.
        if (!target && place < oldRows.size() && !m_letterRows.isEmpty())
            target = m_letterRows[std::min(place, m_letterRows.size() - 1)];
        // With no rows left, focus falls to the add button.
        if (!target)
            target = add;
        target->show();
        target->setFocus(Qt::OtherFocusReason);
    }
    // A row may be the one whose prompt is up: rows go later, not now.
    for (JumpBindingRow* row : oldRows) {
        row->hide();
        // deleteLater, not delete: an old row may still be inside its own prompt's loop.
        row->deleteLater();
    }
    if (oldAdd) {
        oldAdd->hide();
        oldAdd->deleteLater();
    }
}

void JumpPane::reload()
{
    // Writes the state onto the widgets. The hint-count entries are rebuilt each time with the
    // number as both text and tag, the stored count is selected, and the box is enabled only while
    // leader hints are on.
    PaneView::reload();
    const JumpPaneState now = state(model().features.settings);
    if (QLabel* sub = m_holdRow->subLabel())
        sub->setText(now.holdSubtitle);
    m_showMe->setVisible(now.showsDemo);
    m_turnOn->setVisible(!now.showsDemo);
    m_gate->setGranted(model().features.permission.isGranted());
    if (QLabel* sub = m_desktopRow->subLabel())
        sub->setText(now.desktopSubtitle);
    std::vector<std::pair<QString, int>> counts;
    for (const int count : now.hintCountChoices)
        counts.emplace_back(QString::number(count), count);
    m_hintCount->setChoices(counts);
    m_hintCount->select(now.selectedHintCount);
    m_hintCount->setEnabled(now.hintCountEnabled);
    showLetters(now.bindingApps);
    // The chips are reset only when the sorted ids differ.
    if (m_ignored->appIds() != now.ignoredApps)
        m_ignored->setAppIds(now.ignoredApps);
}

} // namespace quillon
