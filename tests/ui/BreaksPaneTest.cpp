/*
 * Tests for the breaks pane. BreaksPane::state and the two choice boxes must show the stored work
 * minutes and break seconds; values outside the lists are inserted in sorted place and never
 * rewritten. Choosing writes one integer and one notification, and repeating the same choice
 * writes nothing. The excluded-app chips dedupe and sort their ids. The behaviour switches stay
 * enabled and bound while breaks are off.
 */
#include "AppListPaneFixture.h"
#include "PaneFixture.h"

#include "settings/SettingsKeys.h"
#include "ui/controls/AddPill.h"
#include "ui/controls/AppChips.h"
#include "ui/panes/BreaksPane.h"
#include "ui/panes/PaneKit.h"

namespace quillon {
namespace {

struct BreaksPaneTest : testing::PaneFixture<BreaksPane> {
    // The box is a parameter because the pane has two. The helper does not settle, so a test can
    // check whether a write happened at once.
    void pick(ChoiceBox& box, const QString& title)
    {
        const int index = box.findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        box.setCurrentIndex(index);
        emit box.activated(index);
    }
};

// A stored value outside the lists (33 s from an imported backup) shows as
// an entry of its own, in its place, and stays as it is.
TEST_F(BreaksPaneTest, StoredValuesOutsideTheListsShowAsEntriesOfTheirOwnAndStay)
{
    const QStringList work{"5 minutes", "15 minutes", "20 minutes", "30 minutes", "45 minutes", "60 minutes"};
    const QStringList lengths{"20 seconds", "30 seconds", "60 seconds"};
    struct Case {
        qint64 work;
        qint64 seconds;
        QStringList workTitles;
        QStringList lengthTitles;
    };
    // 7 is inserted between 5 and 15, and 33 between 30 and 60. -20 goes first as the lowest
    // value. 45 and 20 already appear in their lists, and 30 in the lengths, so no entry is added
    // for them.
    const Case cases[] = {
        {45, 30, work, lengths},
        {7,
         33,
         {"5 minutes", "7 minutes", "15 minutes", "20 minutes", "30 minutes", "45 minutes", "60 minutes"},
         {"20 seconds", "30 seconds", "33 seconds", "60 seconds"}},
        {60, -20, work, {"-20 seconds", "20 seconds", "30 seconds", "60 seconds"}},
        {20, 30, work, lengths},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.work);
        SCOPED_TRACE(c.seconds);
        // Both setters run before state() reads them, so each case sees its own pair.
        settings().setBreaksWorkIntervalMinutes(c.work);
        settings().setBreaksBreakSeconds(c.seconds);
        const BreaksPaneState state = BreaksPane::state(settings());
        EXPECT_EQ(state.workInterval, c.work);
        EXPECT_EQ(state.breakSeconds, c.seconds);

        BreaksPane& view = pane();
        model->refresh();
        settle();
        EXPECT_EQ(view.workIntervalBox()->selectedTag(), c.work);
        EXPECT_EQ(view.breakLengthBox()->selectedTag(), c.seconds);
        EXPECT_EQ(view.workIntervalBox()->currentText(), QString("%1 minutes").arg(c.work));
        EXPECT_EQ(view.breakLengthBox()->currentText(), QString("%1 seconds").arg(c.seconds));
        EXPECT_EQ(view.workIntervalBox()->titles(), c.workTitles);
        EXPECT_EQ(view.breakLengthBox()->titles(), c.lengthTitles);
        // Showing a value never rewrites it.
        EXPECT_EQ(settings().breaksWorkIntervalMinutes(), c.work);
        EXPECT_EQ(settings().breaksBreakSeconds(), c.seconds);
    }
}

TEST_F(BreaksPaneTest, ChoosingWritesTheIntegerOnce)
{
    settings().setBreaksWorkIntervalMinutes(20);
    BreaksPane& view = pane();
    countNotifications();
    pick(*view.workIntervalBox(), "45 minutes");
    settle();
    // The raw stored value is read so the check also proves the type written is a 64-bit integer.
    const platform::PlistValue stored = *settings().defaults().storedValue(SettingsKeys::breaksWorkIntervalMinutes);
    EXPECT_EQ(stored, platform::PlistValue(qint64(45)));
    EXPECT_EQ(notifications, 1);
    pick(*view.workIntervalBox(), "45 minutes");
    settle();
    EXPECT_EQ(notifications, 1) << "the same choice again notifies nobody";

    pick(*view.breakLengthBox(), "60 seconds");
    // No settle here: the break length is expected in the settings as soon as activated is
    // handled.
    EXPECT_EQ(settings().breaksBreakSeconds(), 60);
}

TEST_F(BreaksPaneTest, ExcludedAppsShowEachIdOnceAndToggle)
{
    // With the key removed, the list reads as empty, and the add button stays visible so apps can
    // still be added.
    settings().defaults().remove(SettingsKeys::breaksExcludedApps);
    BreaksPane& view = pane();
    EXPECT_TRUE(BreaksPane::state(settings()).excludedApps.isEmpty());
    EXPECT_TRUE(view.excludedChips()->appIds().isEmpty());
    EXPECT_FALSE(view.excludedChips()->addButton()->isHidden());

    // Duplicated and out of order, the ids show once each, sorted; removing a chip leaves the
    // other id stored as a set.
    settings().set(platform::PlistValue(QStringList{"org.b", "org.a", "org.b"}), SettingsKeys::breaksExcludedApps);
    settle();
    EXPECT_EQ(BreaksPane::state(settings()).excludedApps, (QStringList{"org.a", "org.b"}));
    EXPECT_EQ(view.excludedChips()->appIds(), (QStringList{"org.a", "org.b"}));
    testing::removeChip(*view.excludedChips(), "org.a");
    settle();
    EXPECT_EQ(settings().breaksExcludedApps(), QSet<QString>{"org.b"});
}

TEST_F(BreaksPaneTest, BehaviourSwitchesAreBoundAndStayEditableWithBreaksOff)
{
    // Breaks are switched off first, to show that the switches and the work box stay enabled
    // anyway.
    settings().setBreaksEnabled(false);
    struct Case {
        const char* title;
        bool (Settings::*read)() const;
    };
    const Case cases[] = {
        {"Pre-break warning", &Settings::breaksPreWarn},
        {"Smart deferral", &Settings::breaksSmartDefer},
        {"Delayed skip", &Settings::breaksDelayedSkip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ToggleSwitch* each = toggle(c.title);
        ASSERT_NE(each, nullptr);
        EXPECT_TRUE(each->isEnabled());
        const bool before = (settings().*c.read)();
        each->click();
        EXPECT_EQ((settings().*c.read)(), !before);
    }
    EXPECT_TRUE(pane().workIntervalBox()->isEnabled());
    // All four sections stay shown while breaks are off.
    EXPECT_EQ(shownSections(),
              (QStringList{"Schedule", "Behavior", "Excluded apps (defer while frontmost)", "Shortcut"}));
}

} // namespace
} // namespace quillon
