/*
 * Tests the snapping pane both through SnapPane::state and through the built pane. state takes the
 * settings, a screen count and a callable that reports edge tiling. From these it yields the group
 * headers, the tiling-warning flag and the hold-delay choices. The fixture sets fake screens,
 * reads the headers of the sections that have content, and finds a snap row by its accessible
 * name.
 */
#include "PaneFixture.h"

#include "features/snap/SnapFeature.h"
#include "platform/HotKeys.h"
#include "settings/SettingsKeys.h"
#include "ui/controls/SnapNowRow.h"
#include "ui/controls/WarningRow.h"
#include "ui/panes/PaneKit.h"
#include "ui/panes/SnapPane.h"

#include <algorithm>

namespace quillon {
namespace {

// These are the group headers with one display; a second display adds the Other displays group.
const QStringList oneScreenHeaders{"Halves — click a row to snap now", "Quarters", "Thirds", "Two thirds",
                                   "Whole window"};
const QStringList twoScreenHeaders = oneScreenHeaders + QStringList{"Other displays"};

struct SnapPaneTest : testing::PaneFixture<SnapPane> {
    // Lays count screens of 1440 by 900 side by side along x, each named screen followed by its
    // index.
    void setScreenCount(int count)
    {
        std::vector<platform::Screen> screens;
        for (int i = 0; i < count; ++i)
            screens.push_back(fakes::makeScreen(QRectF(1440 * i, 0, 1440, 900), 25.0,
                                                QStringLiteral("screen%1").arg(i)));
        fake.displaysImpl.setScreens(screens);
    }
    QStringList groupHeaders()
    {
        QStringList headers;
        // Only sections with content count, so a group with no rows drops out of the list.
        for (FormSection* section : pane().groupSections()) {
            if (section->hasContent())
                headers << section->headerLabel()->text();
        }
        return headers;
    }
    SnapNowRow* row(const QString& title)
    {
        for (SnapNowRow* each : pane().findChildren<SnapNowRow*>()) {
            if (each->accessibleName() == title)
                return each;
        }
        ADD_FAILURE() << "no row " << title.toStdString();
        return nullptr;
    }
};

TEST_F(SnapPaneTest, StateFollowsScreensDragSnappingTilingAndDelay)
{
    struct Case {
        int screens;
        bool onDrag;
        bool tiling;
        double delay;
        QStringList headers;
        bool warning;
        int tilingCalls;
        int delayShown;
    };
    // The fields are screens, onDrag, tiling and the delay in seconds, then the expected headers,
    // warning, number of tiling checks and delay in ms. Two or more screens add the extra group.
    // The tiling callable runs only while onDrag is on, and the warning needs both onDrag and
    // tiling. The delay shows as seconds times 1000, so 0.35 gives 350 and -1.0 gives -1000.
    const Case cases[] = {
        {0, false, true, 0.2, oneScreenHeaders, false, 0, 200},
        {1, true, true, 0.35, oneScreenHeaders, true, 1, 350},
        {1, true, false, 1.0, oneScreenHeaders, false, 1, 1000},
        {2, false, true, 0.25, twoScreenHeaders, false, 0, 250},
        {2, true, true, 0.0, twoScreenHeaders, true, 1, 0},
        {3, false, false, -1.0, twoScreenHeaders, false, 0, -1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screens);
        SCOPED_TRACE(c.delay);
        settings().setSnapOnDrag(c.onDrag);
        settings().setNotchHintDelay(c.delay);
        int calls = 0;
        const SnapPaneState state = SnapPane::state(settings(), c.screens, [&] {
            ++calls;
            return c.tiling;
        });
        QStringList headers;
        for (const SnapGroupShown& group : state.groups)
            headers << group.header;
        EXPECT_EQ(headers, c.headers);
        EXPECT_EQ(state.showsTilingWarning, c.warning);
        EXPECT_EQ(calls, c.tilingCalls);
        EXPECT_EQ(state.selectedDelayMs, c.delayShown);
        // A stored delay that is not a standard choice, such as 250 or -1000, is added to the
        // choices. In every case the stored value appears exactly once and the list stays sorted.
        EXPECT_EQ(std::count(state.delayChoicesMs.begin(), state.delayChoicesMs.end(), c.delayShown), 1)
            << "the stored delay is an entry, once";
        EXPECT_TRUE(std::is_sorted(state.delayChoicesMs.begin(), state.delayChoicesMs.end()));
        EXPECT_EQ(settings().notchHintDelay(), c.delay) << "reading never rewrites the delay";
    }
}

TEST_F(SnapPaneTest, ADisplayAddedOrRemovedShowsOrHidesItsGroupAtTheNextRedraw)
{
    setTrusted(true);
    setScreenCount(1);
    SnapPane& view = pane();
    EXPECT_EQ(groupHeaders(), oneScreenHeaders);
    // Once setTrusted(true) is set, Snapping comes first, followed by the groups, with no other
    // section ahead of them.
    EXPECT_EQ(shownSections(), QStringList{"Snapping"} + oneScreenHeaders) << "no gate once trusted";

    setScreenCount(2);
    model->refresh();
    settle();
    EXPECT_EQ(groupHeaders(), twoScreenHeaders);
    // With two screens, the last group holds two rows.
    EXPECT_EQ(view.groupSections().back()->findChildren<SnapNowRow*>().size(), 2);

    setScreenCount(1);
    model->refresh();
    settle();
    EXPECT_EQ(groupHeaders(), oneScreenHeaders);

    setTrusted(false);
    model->refresh();
    settle();
    EXPECT_EQ(shownSections().value(0), "Needed to work");
}

TEST_F(SnapPaneTest, TheTilingCheckWaitsForDragSnapping)
{
    settings().setSnapOnDrag(false);
    int calls = 0;
    bool tiling = true;
    SnapPane& view = pane();
    // A counting callable in place of the pane's check shows when the check runs: never while drag
    // snapping is off, however many refreshes happen, and again once the switch turns drag
    // snapping on.
    view.edgeTilingEnabled = [&] {
        ++calls;
        return tiling;
    };
    for (int i = 0; i < 3; ++i) {
        model->refresh();
        settle();
    }
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(view.tilingWarning()->isHidden());

    toggle("Snap on drag to edge")->click();
    settle();
    EXPECT_TRUE(settings().snapOnDrag());
    EXPECT_GT(calls, 0);
    EXPECT_FALSE(view.tilingWarning()->isHidden());

    tiling = false;
    model->refresh();
    settle();
    EXPECT_TRUE(view.tilingWarning()->isHidden());
}

TEST_F(SnapPaneTest, TheWindowManagersAnswerIsTheDefaultCheck)
{
    settings().setSnapOnDrag(true);
    fake.windowManagerPrefsImpl.edgeTiling = true;
    EXPECT_FALSE(pane().tilingWarning()->isHidden());
    // The default check reads the fake window-manager preferences, so this field drives the
    // warning without replacing edgeTilingEnabled.
    fake.windowManagerPrefsImpl.edgeTiling = std::nullopt;
    model->refresh();
    settle();
    EXPECT_TRUE(pane().tilingWarning()->isHidden()) << "an unknown window manager reads as off";
}

TEST_F(SnapPaneTest, HoldDelayKeepsAnUnlistedValueAndStoresAChoice)
{
    settings().setNotchHintDelay(0.25);
    SnapPane& view = pane();
    ChoiceBox* box = view.holdDelayBox();
    // 250 ms is not a standard choice, so it gets an entry of its own between 200 and 350 ms. The
    // box's tag is the delay in ms.
    EXPECT_EQ(box->titles(),
              (QStringList{"Instant", "100 ms", "200 ms", "250 ms", "350 ms", "600 ms", "1 second"}));
    EXPECT_EQ(box->selectedTag(), 250);
    EXPECT_EQ(box->currentText(), "250 ms");
    EXPECT_EQ(settings().notchHintDelay(), 0.25);

    const int index = box->findText("350 ms");
    box->setCurrentIndex(index);
    // Qt emits activated for user choices but not for setCurrentIndex, so the test emits it by
    // hand to reach the handler that stores the choice.
    emit box->activated(index);
    settle();
    EXPECT_EQ(settings().notchHintDelay(), 0.35);
    EXPECT_EQ(box->selectedTag(), 350);
    EXPECT_EQ(box->titles(), (QStringList{"Instant", "100 ms", "200 ms", "350 ms", "600 ms", "1 second"}))
        << "the entry of its own goes with the value";
}

TEST_F(SnapPaneTest, ARowSnapsTheWindowOfTheAppThePersonCameFrom)
{
    SnapPane& view = pane();
    std::vector<std::pair<SnapPosition, std::optional<int32_t>>> snapped;
    view.snapNow = [&](SnapPosition position, std::optional<int32_t> pid) { snapped.emplace_back(position, pid); };

    // targetPID is read at each click: the first click gets no pid, and the later two get 4242.
    model->targetPID = [] { return std::optional<int32_t>(); };
    row("Left")->click();
    model->targetPID = [] { return std::optional<int32_t>(4242); };
    row("Bottom Right")->click();
    row("Restore")->click();
    const std::vector<std::pair<SnapPosition, std::optional<int32_t>>> expected{
        {SnapPosition::leftHalf, std::nullopt},
        {SnapPosition::bottomRight, 4242},
        {SnapPosition::restore, 4242},
    };
    EXPECT_EQ(snapped, expected);
    for (SnapNowRow* each : view.findChildren<SnapNowRow*>())
        EXPECT_TRUE(each->isEnabled()) << each->accessibleName().toStdString();
}

// A shortcut whose keys another program holds says so on its row, and the
// mark goes once the keys are taken back, without reopening the pane.
TEST_F(SnapPaneTest, ARowWhoseKeysAnotherProgramHoldsIsMarkedUntilTheyAreOurs)
{
    using namespace platform::HotKeyModifiers;
    // Re-registering after the pane is built makes the refusal reach its rows, and only the Top
    // row is marked.
    fake.hotKeysImpl.refused = {{126, controlKey | optionKey}};
    SnapPane& view = pane();
    SnapHotKeys& keys = model->features.snap.hotKeys();
    keys.unregisterAll();
    keys.registerAll();
    EXPECT_TRUE(row("Top")->isHeldElsewhere());
    for (SnapNowRow* each : view.findChildren<SnapNowRow*>())
        EXPECT_EQ(each->isHeldElsewhere(), each->accessibleName() == "Top")
            << each->accessibleName().toStdString();
    EXPECT_EQ(row("Top")->accessibleDescription(), "Super + Alt + ↑, used by another program");

    fake.hotKeysImpl.refused.clear();
    // remap on the fake clears the mark while the pane stays open. The keys are unregistered at
    // the end of the test.
    fake.hotKeysImpl.remap();
    EXPECT_FALSE(row("Top")->isHeldElsewhere());
    keys.unregisterAll();
}

TEST_F(SnapPaneTest, TextsReadLinuxKeys)
{
    SnapPane& view = pane();
    QStringList texts;
    // Every label's text is joined into one string, so each phrase can be searched for across all
    // the labels.
    for (QLabel* label : view.findChildren<QLabel*>())
        texts << label->text();
    const QString all = texts.join('\n');
    EXPECT_TRUE(all.contains("Super + Alt plus an arrow or a letter")) << all.toStdString();
    EXPECT_TRUE(all.contains("global Super + Alt window shortcuts")) << all.toStdString();
    EXPECT_TRUE(all.contains("hold Super + Alt, move toward a direction")) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("⌃"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("⌥"))) << all.toStdString();
}

} // namespace
} // namespace quillon
