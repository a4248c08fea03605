/*
 * Tests for the auto-quit pane. A table test reads the stored minutes, list mode and both app
 * lists through AutoQuitPaneState::read, then checks that the refreshed widgets show the same
 * values without writing anything back. The widget tests click the mode segments and the interval
 * pop-up while counting change notifications. A chip test adds and removes ids in whichever list
 * the current mode edits, and checks that the other list stays untouched. Each step settles before
 * its checks, so deferred writes and redraws have already happened.
 */
#include "AppListPaneFixture.h"

#include "settings/SettingsKeys.h"
#include "ui/controls/RowLabel.h"
#include "ui/controls/WarningRow.h"
#include "ui/panes/AutoQuitPane.h"
#include "ui/panes/PaneKit.h"
#include "widgets/SegmentedControl.h"

#include <QPushButton>

namespace quillon {
namespace {

struct AutoQuitPaneFixture : testing::AppListPaneFixture<AutoQuitPane> {
    // Chooses an interval entry the way a person does. setCurrentIndex alone does not emit
    // activated, so the helper emits it itself. A missing title fails the assertion and returns
    // from this helper only, printing the title. settle() then runs the queued work so the stored
    // value and the redrawn widgets can be checked.
    void pick(const QString& title)
    {
        ChoiceBox& box = *pane().intervalBox();
        const int index = box.findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        box.setCurrentIndex(index);
        emit box.activated(index);
        settle();
    }
};

using AutoQuitPaneStateTable = AutoQuitPaneFixture;
using AutoQuitPaneWidget = AutoQuitPaneFixture;

// Builds the warning expected in exclude-listed mode, with the interval's title spliced in, e.g.
// "15 minutes" or "1 hour".
QString warningFor(const char* minutes)
{
    return QStringLiteral("Every app you haven't used for ") + minutes +
           " will be quit — including ones with unsaved work.";
}

TEST_F(AutoQuitPaneStateTable, StoredValuesReadAsThePaneShowsThem)
{
    using P = platform::PlistValue;
    struct Case {
        qint64 minutes;
        std::optional<P> listMode;
        // Expected.
        std::vector<int> choices;
        QStringList titles;
        int selected;
        bool excludeListed;
        std::optional<QString> warning;
    };
    const QStringList presets{"5 minutes", "15 minutes", "30 minutes", "1 hour"};
    // Zero and negative minutes read as 1, which gets an entry of its own ahead of the presets. 7
    // is inserted in order between 5 and 15, and 120 is appended as "2 hours". 15 already matches
    // a preset. Only "excludeListed" selects segment 0 and shows the warning; a missing mode,
    // "exclude" and "onlyListed" all give segment 1.
    const Case cases[] = {
        {0, std::nullopt, {1, 5, 15, 30, 60}, QStringList{"1 minutes"} + presets, 1, false, std::nullopt},
        {-3, P("excludeListed"), {1, 5, 15, 30, 60}, QStringList{"1 minutes"} + presets, 1, true,
         warningFor("1 minutes")},
        {7, P("exclude"), {5, 7, 15, 30, 60}, {"5 minutes", "7 minutes", "15 minutes", "30 minutes", "1 hour"}, 7,
         false, std::nullopt},
        {15, P("excludeListed"), {5, 15, 30, 60}, presets, 15, true, warningFor("15 minutes")},
        {120, P("onlyListed"), {5, 15, 30, 60, 120}, presets + QStringList{"2 hours"}, 120, false, std::nullopt},
    };
    // The included list is stored out of order and with a duplicate; only-listed mode expects
    // {"org.y", "org.z"}, so reading dedups and sorts it.
    store(SettingsKeys::autoQuitApps, P(QStringList{"org.z", "org.y", "org.z"}));
    store(SettingsKeys::autoQuitExcludedApps, P(QStringList{"org.keep"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        store(SettingsKeys::autoQuitMinutes, P(c.minutes));
        // listMode may be an empty optional, and the final check expects stored() to read it back
        // unchanged, empty included.
        store(SettingsKeys::autoQuitListMode, c.listMode);
        const AutoQuitPaneState state = AutoQuitPaneState::read(settings());
        EXPECT_EQ(state.intervalChoices, c.choices);
        EXPECT_EQ(state.intervalTitles, c.titles);
        EXPECT_EQ(state.minutes, c.selected);
        EXPECT_EQ(state.modeIndex, c.excludeListed ? 0 : 1);
        EXPECT_EQ(state.appsTitle, c.excludeListed ? "Never auto-quit these" : "Apps");
        EXPECT_EQ(state.appsSubtitle, c.excludeListed ? "everything else is quit after it sits idle"
                                                      : "only these apps auto-quit; nothing else is touched");
        EXPECT_EQ(state.apps, c.excludeListed ? QStringList{"org.keep"} : (QStringList{"org.y", "org.z"}));
        EXPECT_EQ(state.warning, c.warning);

        // The widgets show the same, and showing it writes nothing.
        AutoQuitPane& view = pane();
        // The model is refreshed and settled so the pane redraws from the values just stored
        // before the widgets are compared with the state.
        model->refresh();
        settle();
        EXPECT_EQ(view.intervalBox()->titles(), c.titles);
        EXPECT_EQ(view.intervalBox()->selectedTag(), c.selected);
        EXPECT_EQ(view.modeControl()->selectedIndex(), state.modeIndex);
        EXPECT_EQ(view.appsLabel()->title(), state.appsTitle);
        EXPECT_EQ(view.appChips()->appIds(), state.apps);
        EXPECT_EQ(view.warning()->isHidden(), !c.warning);
        EXPECT_EQ(view.warning()->text(), c.warning.value_or(QString()));
        // Showing a value must not normalise it: 0 and -3 stay stored even though the box shows 1
        // minute.
        EXPECT_EQ(stored(SettingsKeys::autoQuitMinutes), P(c.minutes));
        EXPECT_EQ(stored(SettingsKeys::autoQuitListMode), c.listMode);
    }
}

TEST_F(AutoQuitPaneWidget, ModeSegmentsWriteTheirExactStringsAndTheSelectedOneWritesNothing)
{
    // "something" is no known mode, so the control shows segment 1 while the odd string stays
    // stored.
    store(SettingsKeys::autoQuitListMode, platform::PlistValue("something"));
    AutoQuitPane& view = pane();
    SegmentedControl* mode = view.modeControl();
    ASSERT_EQ(mode->selectedIndex(), 1);
    EXPECT_EQ(mode->accessibleName(), "Mode");
    EXPECT_EQ(mode->buttons()[0]->accessibleName(), "Quit all except listed");
    countNotifications();
    // Clicking the segment that is already selected writes nothing and sends no notification, so
    // the unknown string survives.
    mode->buttons()[1]->click();
    settle();
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(stored(SettingsKeys::autoQuitListMode), platform::PlistValue("something"));

    // Segment 0 writes "excludeListed", and the warning appears naming 15 minutes, the interval
    // shown when none was stored.
    mode->buttons()[0]->click();
    settle();
    EXPECT_EQ(stored(SettingsKeys::autoQuitListMode), platform::PlistValue("excludeListed"));
    EXPECT_FALSE(view.warning()->isHidden());
    EXPECT_EQ(view.warning()->text(), warningFor("15 minutes"));
    pick("1 hour");
    EXPECT_EQ(stored(SettingsKeys::autoQuitMinutes), platform::PlistValue(qint64(60)));
    EXPECT_EQ(view.warning()->text(), warningFor("1 hour")) << "the warning names the minutes as they change";

    mode->buttons()[1]->click();
    settle();
    EXPECT_EQ(stored(SettingsKeys::autoQuitListMode), platform::PlistValue("onlyListed"));
    EXPECT_TRUE(view.warning()->isHidden());
    // Three notifications so far: mode to "excludeListed", minutes to 60, mode to "onlyListed".
    EXPECT_EQ(notifications, 3);
    pick("1 hour");
    EXPECT_EQ(notifications, 3) << "the stored minutes again notify nobody";
}

TEST_F(AutoQuitPaneWidget, ChipsFlipOneIdInTheCurrentModesListOnly)
{
    store(SettingsKeys::autoQuitApps, platform::PlistValue(QStringList{"org.z"}));
    store(SettingsKeys::autoQuitExcludedApps, platform::PlistValue(QStringList{"org.keep", "org.x"}));
    AutoQuitPane& view = pane();
    view.show();
    // Each tuple gives a mode, the list that mode's chips edit, and the other list, which must
    // stay as it was.
    for (const auto& [mode, key, other] :
         {std::tuple{"onlyListed", SettingsKeys::autoQuitApps, SettingsKeys::autoQuitExcludedApps},
          std::tuple{"excludeListed", SettingsKeys::autoQuitExcludedApps, SettingsKeys::autoQuitApps}}) {
        SCOPED_TRACE(mode);
        // The mode is changed by writing the setting directly; settling lets the chips redraw from
        // the matching list.
        store(SettingsKeys::autoQuitListMode, platform::PlistValue(mode));
        settle();
        const auto otherBefore = stored(other);
        QStringList ids = view.appChips()->appIds();
        const QString first = ids.first();

        // The stored list is expected to gain the new id in sorted place, and the chips to match
        // it.
        testing::addThroughPicker(fake, *view.appChips(), "org.new");
        settle();
        ids << "org.new";
        ids.sort();
        EXPECT_EQ(stored(key), platform::PlistValue(ids));
        EXPECT_EQ(view.appChips()->appIds(), ids);

        // The first chip is removed, so the edited list loses exactly that id.
        testing::removeChip(*view.appChips(), first);
        settle();
        ids.removeOne(first);
        EXPECT_EQ(stored(key), platform::PlistValue(ids));
        EXPECT_EQ(view.appChips()->appIds(), ids);
        EXPECT_EQ(stored(other), otherBefore);
    }
}

} // namespace
} // namespace quillon
