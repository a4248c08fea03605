/*
 * Tests for the focus pane: the state read with and without a compositor, and the live widget's
 * compositor warning, slider drag handling and out-of-range alpha. Both aliases are the same
 * PaneFixture over FocusPane. That fixture supplies the fake platform, the settings, the model,
 * pane() and settle(), and settle() is called after each change and before the checks.
 */
#include "PaneFixture.h"

#include "input/FeatureChords.h"
#include "settings/SettingsKeys.h"
#include "ui/controls/FocusDimRow.h"
#include "ui/controls/WarningRow.h"
#include "ui/panes/FocusPane.h"
#include "widgets/Keycap.h"

#include <QSlider>

namespace quillon {
namespace {

using FocusPaneStateTable = testing::PaneFixture<FocusPane>;
using FocusPaneWidget = testing::PaneFixture<FocusPane>;

TEST_F(FocusPaneStateTable, TheWarningStandsForAMissingCompositor)
{
    // Both compositor states are run so the sections and the chord list are shown not to depend on
    // it; only the warning flag flips.
    for (const bool compositor : {true, false}) {
        SCOPED_TRACE(compositor);
        const FocusPaneState state = FocusPaneState::read(compositor);
        EXPECT_EQ(state.sections, (QStringList{"Dimming", "Shortcut"}));
        EXPECT_EQ(state.showsCompositorWarning, !compositor);
        EXPECT_EQ(state.chords, FeatureChordTable::chords(SettingsPane::focus));
        ASSERT_EQ(state.chords.size(), 1);
        // The focus feature has exactly one chord and its key ends in F, which matches the "F
        // Focus" entry in the general pane's toggle key list.
        EXPECT_TRUE(state.chords[0].endsWith('F')) << state.chords[0].toStdString();
    }
}

TEST_F(FocusPaneWidget, TheWarningFollowsTheCompositorNotice)
{
    fake.overlays.setTranslucent(true);
    FocusPane& view = pane();
    EXPECT_EQ(shownSections(), (QStringList{"Dimming", "Shortcut"}));
    EXPECT_TRUE(view.compositorWarning()->isHidden());

    // Turning translucency off stands for the compositor going away, and settle() lets the pane
    // react before the warning is read.
    fake.overlays.setTranslucent(false);
    settle();
    EXPECT_FALSE(view.compositorWarning()->isHidden());
    EXPECT_EQ(view.compositorWarning()->text(),
              "Focus dimming needs a compositing window manager — none is running, so nothing is dimmed.");

    fake.overlays.setTranslucent(true);
    settle();
    EXPECT_TRUE(view.compositorWarning()->isHidden());
}

TEST_F(FocusPaneWidget, ADragSurvivesARedrawAndIsStoredOnceOnRelease)
{
    settings().set(0.3, SettingsKeys::focusAlpha);
    FocusPane& view = pane();
    FocusDimRow* row = view.dimRow();
    EXPECT_FALSE(row->dragValue()) << "a new pane has no drag under way";
    countNotifications();
    QSlider* slider = row->slider();
    // Holding the slider down puts a drag under way. The refresh and compositor change that follow
    // must not rebuild the row, reset the slider or write the setting.
    slider->setSliderDown(true);
    slider->setSliderPosition(55);
    model->refresh();
    fake.overlays.setTranslucent(false);
    settle();
    // The unchanged row pointer shows the row was kept across the redraw rather than recreated.
    EXPECT_EQ(view.dimRow(), row);
    EXPECT_EQ(slider->value(), 55);
    EXPECT_EQ(notifications, 0);
    // Release commits the drag: one notification, with position 55 stored as alpha 0.55, so the
    // slider counts hundredths of alpha.
    slider->setSliderDown(false);
    settle();
    EXPECT_EQ(notifications, 1);
    EXPECT_DOUBLE_EQ(settings().defaults().doubleForKey(SettingsKeys::focusAlpha), 0.55);
}

TEST_F(FocusPaneWidget, AnAlphaOutsideTheRangeRestsAtTheEndAndStays)
{
    for (const double alpha : {0.95, 0.02}) {
        SCOPED_TRACE(alpha);
        settings().set(alpha, SettingsKeys::focusAlpha);
        FocusPane& view = pane();
        settle();
        QSlider* slider = view.dimRow()->slider();
        // 0.95 lies above the slider's range and 0.02 below it, so the handle rests at the maximum
        // or the minimum. The stored value must stay as written and is not clamped.
        EXPECT_EQ(slider->value(), alpha > 0.5 ? slider->maximum() : slider->minimum());
        EXPECT_DOUBLE_EQ(settings().defaults().doubleForKey(SettingsKeys::focusAlpha), alpha);
    }
    EXPECT_NE(pane().findChild<Hotkeys*>(), nullptr);
}

} // namespace
} // namespace quillon
