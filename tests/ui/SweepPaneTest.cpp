/*
 * Tests the Sweep settings pane in two ways: SweepPaneState::read maps stored settings to what the
 * pane shows, and the widget tests click controls and read stored values back. Values are stored
 * through the fixture, and settle() lets the pane redraw before it is checked. setWorkspaces
 * switches whether the fake workspaces resolve, which decides whether the detection warning shows.
 * Notifications are counted to prove that choosing the value already stored writes nothing, and
 * that values the pane cannot read stay as stored until someone chooses.
 */
#include "AppListPaneFixture.h"

#include "settings/SettingsKeys.h"
#include "ui/controls/RowLabel.h"
#include "ui/controls/WarningRow.h"
#include "ui/panes/PaneKit.h"
#include "ui/panes/SweepPane.h"
#include "widgets/SegmentedControl.h"

#include <QPushButton>

namespace quillon {
namespace {

// Expected strategy subtitles, shared by the state table and the widget tests.
const QString efficientText = "Wakes only when an app's own windows open and close — never on menus, tooltips or "
                              "pop-ups. Lightest; recommended.";
const QString thoroughText = "Wakes on every window an app closes, its menus and pop-ups included, so nothing is "
                             "missed — but busy apps wake it often. Heavier.";
const QString excludedFooter = "Apps here are never quit by Sweep, whether they're running now or not.";

struct SweepPaneFixture : testing::AppListPaneFixture<SweepPane> {
    // Only the first argument varies here: whether workspaces resolve.
    void setWorkspaces(bool resolved) { fake.spacesImpl.set(resolved, 1, 4); }
};

using SweepPaneStateTable = SweepPaneFixture;
using SweepPaneWidget = SweepPaneFixture;

TEST_F(SweepPaneStateTable, StoredValuesReadAsThePaneShowsThem)
{
    using P = platform::PlistValue;
    // Inputs first, then what the pane should show.
    struct Case {
        const char* name;
        std::optional<P> listMode;
        std::optional<P> strategy;
        double delay;
        bool resolved;
        // Expected.
        int mode;
        int strategyIndex;
        int delayIndex;
        QStringList delayTitles;
        QStringList apps;
    };
    const QStringList spared{"org.a", "org.b"};
    const QStringList quit{"org.q"};
    const QStringList choices{"0.5 seconds", "1 second", "2 seconds", "5 seconds"};
    // Matching is case-sensitive: "Thorough" reads as efficient and "ONLYLISTED" as exclude mode.
    // A delay of 3 is not among the choices and is inserted in order, at index 3.
    const Case cases[] = {
        {"missing mode and strategy", std::nullopt, std::nullopt, 2, true, 0, 0, 2, choices, spared},
        {"odd strategy, delay 3: an entry of its own",
         P("onlyListed"),
         P("Thorough"),
         3,
         true,
         1,
         0,
         3,
         {"0.5 seconds", "1 second", "2 seconds", "3 seconds", "5 seconds"},
         quit},
        {"odd mode, thorough, unresolved", P("ONLYLISTED"), P("thorough"), 0.5, false, 0, 1, 0, choices,
         spared},
        {"only listed, efficient", P("onlyListed"), P("efficient"), 5, false, 1, 0, 3, choices, quit},
    };
    // The exclude list is stored unsorted and with a duplicate, and is expected back as {"org.a",
    // "org.b"}.
    store(SettingsKeys::sweepListedApps, P(QStringList{"org.b", "org.a", "org.b"}));
    store(SettingsKeys::sweepOnlyListedApps, P(quit));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store(SettingsKeys::sweepListMode, c.listMode);
        store(SettingsKeys::sweepStrategy, c.strategy);
        store(SettingsKeys::sweepDelay, P(c.delay));
        // Whether workspaces resolve is passed in directly, not read from the fake.
        const SweepPaneState state = SweepPaneState::read(settings(), c.resolved);

        const bool onlyListed = c.mode == 1;
        const QString header = onlyListed ? "Apps to quit" : "Excluded apps (never quit)";
        EXPECT_EQ(state.sections, (QStringList{"Behavior", "Detection", header}));
        EXPECT_EQ(state.showsDetectionWarning, !c.resolved);
        EXPECT_EQ(state.delayTitles, c.delayTitles);
        EXPECT_EQ(state.delayIndex, c.delayIndex);
        EXPECT_EQ(state.modeIndex, c.mode);
        EXPECT_EQ(state.strategyIndex, c.strategyIndex);
        EXPECT_EQ(state.strategySubtitle, c.strategyIndex == 1 ? thoroughText : efficientText);
        EXPECT_EQ(state.listHeader, header);
        EXPECT_EQ(state.listFooter, onlyListed ? QString() : excludedFooter);
        // The list warning shows only in exclude mode.
        EXPECT_EQ(state.showsListWarning, !onlyListed);
        EXPECT_EQ(state.apps, c.apps);

        // Reading never rewrites what it could not read.
        EXPECT_EQ(stored(SettingsKeys::sweepListMode), c.listMode);
        EXPECT_EQ(stored(SettingsKeys::sweepStrategy), c.strategy);
    }
}

TEST_F(SweepPaneWidget, DrawsTheStateInPlace)
{
    // Unresolved workspaces make the detection warning visible.
    setWorkspaces(false);
    store(SettingsKeys::sweepListMode, platform::PlistValue("excludeListed"));
    store(SettingsKeys::sweepListedApps, platform::PlistValue(QStringList{"org.b", "org.a"}));
    SweepPane& view = pane();
    EXPECT_EQ(shownSections(), (QStringList{"Behavior", "Detection", "Excluded apps (never quit)"}));
    EXPECT_FALSE(view.detectionWarning()->isHidden());
    EXPECT_FALSE(view.listWarning()->isHidden());
    EXPECT_EQ(view.listSection()->footerLabel()->text(), excludedFooter);
    // Chips come out sorted.
    EXPECT_EQ(view.appChips()->appIds(), (QStringList{"org.a", "org.b"}));
    EXPECT_EQ(view.strategyLabel()->subLabel()->text(), efficientText);
    EXPECT_EQ(view.delayBox()->accessibleName(), "Quit delay");
    EXPECT_EQ(view.modeControl()->accessibleName(), "Mode");
    EXPECT_EQ(view.strategyControl()->accessibleName(), "Detection");
    EXPECT_NE(findToggle("Keep self-backgrounding apps"), nullptr);
    EXPECT_NE(findToggle("Show quit chips in the notch"), nullptr);

    // Resolved workspaces and the other mode, drawn by the same widgets.
    setWorkspaces(true);
    store(SettingsKeys::sweepListMode, platform::PlistValue("onlyListed"));
    settle();
    EXPECT_EQ(shownSections(), (QStringList{"Behavior", "Detection", "Apps to quit"}));
    EXPECT_TRUE(view.detectionWarning()->isHidden());
    EXPECT_TRUE(view.listWarning()->isHidden());
    EXPECT_TRUE(view.listSection()->footerLabel()->isHidden());
    // Nothing was stored for the only-listed key in this test, so no chips show.
    EXPECT_TRUE(view.appChips()->appIds().isEmpty());
}

TEST_F(SweepPaneWidget, SegmentsWriteTheirExactStringsAndTheSelectedOneWritesNothing)
{
    struct Case {
        const char* key;
        // Member-function pointer that picks each case's control from the pane.
        SegmentedControl* (SweepPane::*control)() const;
        const char* odd;
        QStringList written;
    };
    const Case cases[] = {
        {"sweep.listMode", &SweepPane::modeControl, "onlylisted", {"excludeListed", "onlyListed"}},
        {"sweep.strategy", &SweepPane::strategyControl, "lazy", {"efficient", "thorough"}},
    };
    countNotifications();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        store(c.key, platform::PlistValue(c.odd));
        SegmentedControl* control = (pane().*c.control)();
        settle();
        // An unreadable stored value selects segment 0.
        ASSERT_EQ(control->selectedIndex(), 0) << "an unknown value reads as the first segment";
        const int base = notifications;
        // Segment 0 is already selected, so clicking it neither notifies nor replaces the odd
        // value.
        control->buttons()[0]->click();
        settle();
        EXPECT_EQ(notifications, base);
        EXPECT_EQ(stored(c.key), platform::PlistValue(c.odd)) << "kept until the person chooses";
        // Each of the three clicks changes the selection, so each writes once: base + 3.
        for (const int index : {1, 0, 1}) {
            control->buttons()[index]->click();
            settle();
            EXPECT_EQ(stored(c.key), platform::PlistValue(c.written[index]));
            EXPECT_EQ(control->selectedIndex(), index);
        }
        EXPECT_EQ(notifications, base + 3);
        control->buttons()[1]->click();
        settle();
        EXPECT_EQ(notifications, base + 3) << "choosing the selected segment notifies nobody";
    }
}

TEST_F(SweepPaneWidget, AnOutOfListDelayShowsAsAnEntryOfItsOwnAndIsKept)
{
    // 3.0 is not among the standard delay choices.
    store(SettingsKeys::sweepDelay, platform::PlistValue(3.0));
    SweepPane& view = pane();
    countNotifications();
    model->refresh();
    settle();
    EXPECT_EQ(view.delayBox()->currentText(), "3 seconds");
    EXPECT_EQ(view.delayBox()->titles(),
              (QStringList{"0.5 seconds", "1 second", "2 seconds", "3 seconds", "5 seconds"}));
    EXPECT_EQ(stored(SettingsKeys::sweepDelay), platform::PlistValue(3.0));
    // Showing an out-of-list delay rewrites nothing.
    EXPECT_EQ(notifications, 0);

    const int index = view.delayBox()->findText("0.5 seconds");
    view.delayBox()->setCurrentIndex(index);
    // QComboBox emits activated only on a user choice, not on setCurrentIndex, so the test emits
    // it to imitate one.
    emit view.delayBox()->activated(index);
    settle();
    EXPECT_EQ(stored(SettingsKeys::sweepDelay), platform::PlistValue(0.5));
    EXPECT_EQ(view.delayBox()->currentText(), "0.5 seconds");
    // Choosing the stored 0.5 again writes nothing, so the count stays at 1.
    emit view.delayBox()->activated(index);
    settle();
    EXPECT_EQ(notifications, 1) << "the stored choice again notifies nobody";
}

TEST_F(SweepPaneWidget, ChipsFlipOneIdInTheCurrentModesListOnly)
{
    store(SettingsKeys::sweepListedApps, platform::PlistValue(QStringList{"org.a", "org.b"}));
    store(SettingsKeys::sweepOnlyListedApps, platform::PlistValue(QStringList{"org.q"}));
    SweepPane& view = pane();
    view.show();
    // Each mode edits only its own key; the other mode's key must stay as it was.
    for (const auto& [mode, key, other] :
         {std::tuple{"excludeListed", SettingsKeys::sweepListedApps, SettingsKeys::sweepOnlyListedApps},
          std::tuple{"onlyListed", SettingsKeys::sweepOnlyListedApps, SettingsKeys::sweepListedApps}}) {
        SCOPED_TRACE(mode);
        store(SettingsKeys::sweepListMode, platform::PlistValue(mode));
        settle();
        const auto otherBefore = stored(other);
        const QStringList before = view.appChips()->appIds();

        testing::addThroughPicker(fake, *view.appChips(), "org.new");
        settle();
        // After an add, the list is stored sorted.
        QStringList added = before + QStringList{"org.new"};
        added.sort();
        EXPECT_EQ(stored(key), platform::PlistValue(added));
        EXPECT_EQ(view.appChips()->appIds(), added);

        // Removes the first chip that was there before the add.
        testing::removeChip(*view.appChips(), before.first());
        settle();
        added.removeOne(before.first());
        EXPECT_EQ(stored(key), platform::PlistValue(added));
        EXPECT_EQ(stored(other), otherBefore);
    }
}

} // namespace
} // namespace quillon
