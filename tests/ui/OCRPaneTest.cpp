/*
 * Tests the OCR pane's derived state and the rows it shows for every combination of screen capture
 * granted at launch, capture granted now, and accessibility. grants sets the static launch flag,
 * the fake's current capture permission and the trust, then refreshes the model and drains the
 * queue so the pane shows the result. The destructor resets the static flag, which would otherwise
 * outlive the fixture. Two further tests cover the relaunch buttons, including a relaunch that
 * fails to start, and the accessibility row's request.
 */
#include "PaneFixture.h"

#include "permissions/ScreenRecordingPermission.h"
#include "ui/controls/PermissionRows.h"
#include "ui/controls/WarningRow.h"
#include "ui/panes/OCRPane.h"

#include <QPushButton>

namespace quillon {
namespace {

using Capture = OCRPaneState::Capture;

struct OCRPaneTest : testing::PaneFixture<OCRPane> {
    ~OCRPaneTest() override { ScreenRecordingPermission::grantedAtLaunch = false; }
    void grants(bool atLaunch, bool now, bool accessibility)
    {
        ScreenRecordingPermission::grantedAtLaunch = atLaunch;
        fake.permissionsImpl.screenCapture = now;
        setTrusted(accessibility);
        model->refresh();
        settle();
    }
    // isVisibleTo measures against the pane, so the answer holds even while no window is shown.
    bool shows(QWidget* part) { return part->isVisibleTo(&pane()); }
};

TEST_F(OCRPaneTest, NeededToWorkFollowsEveryGrantCombination)
{
    // Inputs first, then the expected section, capture row and accessibility row. Capture needs
    // nothing when granted at launch, a relaunch when granted only now, and the permission row
    // when never granted. Missing accessibility only adds its own row.
    const struct {
        bool atLaunch, now, accessibility;
        bool section;
        Capture capture;
        bool accessibilityRow;
    } cases[] = {
        {true, true, true, false, Capture::none, false},
        {true, false, true, false, Capture::none, false},
        {true, true, false, true, Capture::none, true},
        {true, false, false, true, Capture::none, true},
        {false, true, true, true, Capture::relaunchToFinish, false},
        {false, true, false, true, Capture::relaunchToFinish, true},
        {false, false, true, true, Capture::permissionRow, false},
        {false, false, false, true, Capture::permissionRow, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "launch " << c.atLaunch << ", now " << c.now << ", accessibility "
                                          << c.accessibility);
        // The pure state function is checked first, then the same inputs are pushed through the
        // live pane.
        const OCRPaneState state = OCRPane::state(c.atLaunch, c.now, c.accessibility);
        EXPECT_EQ(state, (OCRPaneState{c.section, c.capture, c.accessibilityRow}));

        grants(c.atLaunch, c.now, c.accessibility);
        OCRPane& view = pane();
        EXPECT_EQ(view.neededSection()->hasContent(), c.section);
        EXPECT_EQ(shows(view.relaunchStepRow()), c.capture == Capture::relaunchToFinish);
        EXPECT_EQ(shows(view.capturePermissionRow()), c.capture == Capture::permissionRow);
        EXPECT_EQ(shows(view.accessibilityRow()), c.accessibilityRow);
        // No relaunch has been tried in this loop, so the warning must never show.
        EXPECT_FALSE(shows(view.relaunchWarning()));
    }
}

TEST_F(OCRPaneTest, ARelaunchThatCannotStartSaysSoAndKeepsRunning)
{
    grants(false, true, true);
    // The fake's relaunch fails to start, so the app must not terminate and the warning must
    // appear.
    fake.appShellImpl.relaunchStarts = false;
    QPushButton* relaunch = pane().relaunchStepRow()->findChild<QPushButton*>();
    ASSERT_NE(relaunch, nullptr);
    EXPECT_EQ(relaunch->text(), "Relaunch Quillon");
    relaunch->click();
    settle();
    EXPECT_EQ(fake.appShellImpl.relaunches, 1);
    EXPECT_EQ(fake.appShellImpl.terminations, 0);
    EXPECT_TRUE(shows(pane().relaunchWarning()));
    EXPECT_EQ(pane().relaunchWarning()->accessibleName(), "Couldn't start a new Quillon — quit it and start it again.");

    // The small one beside the permission row relaunches too.
    grants(false, false, true);
    // The counts carry on from the first half: this relaunch starts, so the app terminates once.
    fake.appShellImpl.relaunchStarts = true;
    const auto buttons = pane().capturePermissionRow()->findChildren<QPushButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    EXPECT_EQ(buttons.last()->text(), "Relaunch Quillon");
    buttons.last()->click();
    EXPECT_EQ(fake.appShellImpl.relaunches, 2);
    EXPECT_EQ(fake.appShellImpl.terminations, 1);
}

TEST_F(OCRPaneTest, AccessibilityRowAsksAndGoesOnceGranted)
{
    grants(true, true, false);
    PermissionRow* row = pane().accessibilityRow();
    EXPECT_EQ(row->content(), (QStringList{"Request Access"}));
    // Trust is granted before the click, so the refresh after the request finds access and the
    // section empties.
    fake.permissionsImpl.trusted = true;
    row->findChild<QPushButton*>()->click();
    settle();
    // At least one request; more than one also passes.
    EXPECT_GE(fake.permissionsImpl.accessibilityRequests, 1);
    EXPECT_FALSE(pane().neededSection()->hasContent());
}

} // namespace
} // namespace quillon
