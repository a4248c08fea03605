/*
 * Turns one snapshot of Answers into the tray menu's entries as plain data, with no widgets.
 * build() lays out the top level and calls awakeSubmenu() for the children of the Keep Awake
 * entry. Both depend only on their argument, so equal answers give equal entry lists, comparable
 * with Entry's defaulted ==.
 */
#include "ui/StatusMenuModel.h"

#include "support/Config.h"
#include "ui/AwakeMenuText.h"
#include "ui/TimeText.h"
#include "ui/tour/Tour.h"

#include <algorithm>

namespace quillon {

namespace {

using Entry = StatusMenuModel::Entry;
using Action = StatusMenuModel::Action;

// Fields not set here keep Entry's defaults: enabled, with no shortcut, progress or submenu;
// checked stays empty unless given.
Entry item(const QString& title, Action action, std::optional<bool> checked = std::nullopt, int tag = 0)
{
    Entry entry;
    entry.title = title;
    entry.action = action;
    entry.checked = checked;
    entry.tag = tag;
    return entry;
}

} // namespace

Entry StatusMenuModel::Entry::line()
{
    Entry entry;
    entry.separator = true;
    return entry;
}

std::vector<Entry> StatusMenuModel::awakeSubmenu(const Answers& answers)
{
    const int duration = answers.duration;
    const auto& presets = Config::awakeDurationPresetsMinutes;
    std::vector<Entry> entries;
    // Duration 0 stands for no time limit, so this row carries the check mark when duration is 0.
    entries.push_back(item(QStringLiteral("No time limit"), Action::setIndefinite, duration == 0));
    entries.push_back(Entry::line());
    // Each preset row keeps its minutes in tag, which setDuration hands on, and is checked when it
    // equals the current duration.
    for (const int preset : presets)
        entries.push_back(item(TimeText::minutes(preset), Action::setDuration, duration == preset, preset));
    // A duration of the person's own shows, checked, below the presets.
    if (duration >= 1 && std::find(presets.begin(), presets.end(), duration) == presets.end())
        entries.push_back(item(TimeText::minutes(duration), Action::setDuration, true, duration));
    // It opens the prompt rather than storing a value, and it has no checked value of its own.
    entries.push_back(item(QStringLiteral("Custom\u2026"), Action::pickCustomDuration));
    entries.push_back(Entry::line());
    entries.push_back(
        item(QStringLiteral("Allow Display to Sleep"), Action::toggleDisplaySleep, answers.allowsDisplaySleep));
    entries.push_back(Entry::line());
    // The same toggleAwake action starts or ends a session; only the title follows whether one
    // runs.
    entries.push_back(item(answers.session ? QStringLiteral("End Session Now") : QStringLiteral("Start Session"),
                           Action::toggleAwake));
    return entries;
}

std::vector<Entry> StatusMenuModel::build(const Answers& answers)
{
    std::vector<Entry> entries;
    // While a tour is under way, its label and progress fraction lead the menu, followed by a
    // separator; with no tour, Keep Awake comes first.
    if (const auto& tour = answers.tour) {
        Entry line = item(Tour::menuLabel(tour->index, tour->total), Action::resumeTour);
        line.progress = Tour::fraction(tour->index, tour->total);
        entries.push_back(line);
        entries.push_back(Entry::line());
    }
    const bool running = answers.session.has_value();
    // Checked while a session runs; because it opens a submenu, the controller connects no click
    // handler to it.
    Entry awake = item(QStringLiteral("Keep Awake"), Action::toggleAwake, running);
    awake.submenu = awakeSubmenu(answers);
    entries.push_back(awake);
    if (running) {
        // Indented one level, as a detail of the entry above.
        Entry detail;
        // The session is known to be present here, since running was true.
        detail.title = QStringLiteral("\u2003\u2003") +
                       AwakeMenuText::detail(answers.session->endsAt, answers.session->trigger, answers.now,
                                             answers.locale, answers.timeZone);
        // Disabled: it reports the session's end and trigger and chooses nothing.
        detail.enabled = false;
        entries.push_back(detail);
    }
    entries.push_back(Entry::line());
    Entry settings = item(QStringLiteral("Settings\u2026"), Action::openSettings);
    // The controller adds its chord text after a tab in the title.
    settings.shortcut = QKeySequence(Qt::CTRL | Qt::Key_Comma);
    entries.push_back(settings);
    // Listed only when the controller has an update callback to run.
    if (answers.canCheckForUpdates)
        entries.push_back(item(QStringLiteral("Check for Updates\u2026"), Action::checkForUpdates));
    entries.push_back(Entry::line());
    Entry quit = item(QStringLiteral("Quit Quillon"), Action::quit);
    quit.shortcut = QKeySequence(Qt::CTRL | Qt::Key_Q);
    entries.push_back(quit);
    return entries;
}

} // namespace quillon
