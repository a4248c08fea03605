/*
 * Drives real settings panes on the test X desktop. Each test shows a pane, clicks or drags its
 * controls through XTest with a Typist, then polls with until until the defaults store's file
 * holds the expected value. stored reads a key back as tagged JSON, and tagged builds the same
 * form from a PlistValue so the two compare directly. SettingsWindowRig opens the whole settings
 * window and selects panes in it, while the Sweep test builds its pane alone over a SettingsModel.
 * Every test first calls QUILLON_REQUIRE_DESKTOP.
 */
#include "app/AppDelegate.h"
#include "common/PaneDesktop.h"
#include "common/Pointer.h"
#include "features/focus/FocusFeature.h"
#include "settings/Settings.h"
#include "ui/FormSection.h"
#include "ui/SettingsModel.h"
#include "ui/SettingsPaneView.h"
#include "ui/SettingsWindowController.h"
#include "ui/controls/FocusDimRow.h"
#include "ui/controls/RowLabel.h"
#include "ui/controls/WarningRow.h"
#include "ui/panes/AutoQuitPane.h"
#include "ui/panes/FocusPane.h"
#include "ui/panes/PaneKit.h"
#include "ui/panes/SweepPane.h"
#include "ui/panes/SwipePane.h"
#include "widgets/SegmentedControl.h"
#include "widgets/ToggleSwitch.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWindow>
#include <gtest/gtest.h>

namespace quillon {
namespace {

using testing::waitFor;

/// Matches the stored form of `value` in a domain's file.
QJsonValue tagged(const platform::PlistValue& value)
{
    return value.toTaggedJson();
}

TEST(SweepPaneDesktop, ClickedChoicesLandInTheStoredFile)
{
    QUILLON_REQUIRE_DESKTOP();
    testing::StorePlatform desktop;
    // One 1440x900 screen, large enough for the pane placed at 300,60 with size 620x760.
    desktop.fake.displaysImpl.setScreens({fakes::makeScreen(QRectF(0, 0, 1440, 900))});
    const auto app = std::make_unique<AppDelegate>();
    SettingsModel model(app->settingsWindow().features());
    SweepPane pane(model);
    pane.reload();
    pane.resize(620, 760);
    pane.move(300, 60);
    pane.show();
    // Clicks go through the X server, so the test waits until the window is exposed before aiming
    // at its widgets.
    ASSERT_TRUE(desktop.until([&] { return pane.windowHandle() && pane.windowHandle()->isExposed(); }));
    ASSERT_EQ(pane.listSection()->headerLabel()->text(), "Excluded apps (never quit)");
    ToggleSwitch* keep = nullptr;
    // Finds the switch by its accessible name; if several children matched, the last one found
    // would be kept.
    for (ToggleSwitch* each : pane.findChildren<ToggleSwitch*>()) {
        if (each->accessibleName() == "Keep self-backgrounding apps")
            keep = each;
    }
    ASSERT_NE(keep, nullptr);
    ASSERT_TRUE(keep->isChecked());

    testing::Typist typist;
    // The second segment, which the store records as "onlyListed". The message after the check
    // prints what was stored if the wait times out.
    testing::clickWidget(typist, pane.modeControl()->buttons()[1]);
    EXPECT_TRUE(desktop.until([&] { return desktop.stored(SettingsKeys::sweepListMode) == tagged("onlyListed"); }))
        << QJsonDocument(desktop.stored(SettingsKeys::sweepListMode).toObject()).toJson().constData();
    testing::clickWidget(typist, keep);
    EXPECT_TRUE(desktop.until([&] { return desktop.stored(SettingsKeys::sweepKeepSelfBackgrounded) == tagged(false); }))
        << QJsonDocument(desktop.stored(SettingsKeys::sweepKeepSelfBackgrounded).toObject()).toJson().constData();
    // The list header follows the mode, so it changes from its excluded-apps text once the click
    // has landed.
    EXPECT_TRUE(desktop.until([&] { return pane.listSection()->headerLabel()->text() == "Apps to quit"; }));
    EXPECT_TRUE(pane.listWarning()->isHidden());
    EXPECT_FALSE(keep->isChecked());
}

/// The settings window over the Linux defaults store, panes chosen in it.
struct SettingsWindowRig {
    // The members are already built when this body runs: desktop, then app, then typist, in
    // declaration order. That order lets the AppDelegate run over the StorePlatform, and it is
    // torn down before the store.
    SettingsWindowRig()
    {
        desktop.fake.displaysImpl.setScreens({fakes::makeScreen(QRectF(0, 0, 1440, 900))});
        controller().show();
        controller().window()->move(300, 100);
    }
    SettingsWindowController& controller() { return app->settingsWindow(); }
    bool until(const std::function<bool()>& condition) { return desktop.until(condition); }
    // Selects the pane and waits for the controller to report it. Returns nullptr on a timeout, or
    // when the shown view is not a Pane, because dynamic_cast fails.
    template <typename Pane> Pane* open(SettingsPane pane)
    {
        controller().select(pane);
        if (!until([&] { return controller().selectedPane() == pane; }))
            return nullptr;
        return dynamic_cast<Pane*>(&controller().paneView()->paneView());
    }
    void click(QWidget* widget) { testing::clickWidget(typist, widget); }

    testing::StorePlatform desktop;
    std::unique_ptr<AppDelegate> app = std::make_unique<AppDelegate>();
    testing::Typist typist;
};

TEST(AutoQuitPaneDesktop, QuitAllExceptListedWarnsWithTheStoredMinutes)
{
    QUILLON_REQUIRE_DESKTOP();
    SettingsWindowRig rig;
    // Set before the pane opens, so the pane's interval box and warning read 7.
    rig.app->settings().setAutoQuitMinutes(7);
    ASSERT_TRUE(rig.until([&] { return rig.controller().window()->windowHandle()->isExposed(); }));
    AutoQuitPane* pane = rig.open<AutoQuitPane>(SettingsPane::autoQuit);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->warning()->isHidden());
    EXPECT_EQ(pane->intervalBox()->currentText(), "7 minutes");

    // The first segment stores "excludeListed", which shows the warning with the stored minutes.
    rig.click(pane->modeControl()->buttons()[0]);
    EXPECT_TRUE(rig.until([&] { return rig.desktop.stored(SettingsKeys::autoQuitListMode) == tagged("excludeListed"); }));
    EXPECT_TRUE(rig.until([&] { return !pane->warning()->isHidden(); }));
    EXPECT_EQ(pane->warning()->text(),
              "Every app you haven't used for 7 minutes will be quit — including ones with unsaved work.");
    EXPECT_EQ(pane->appsLabel()->title(), "Never auto-quit these");
}

TEST(SwipePaneDesktop, NothingStoresBothFeedbackKeysFalse)
{
    QUILLON_REQUIRE_DESKTOP();
    SettingsWindowRig rig;
    ASSERT_TRUE(rig.until([&] { return rig.controller().window()->windowHandle()->isExposed(); }));
    SwipePane* pane = rig.open<SwipePane>(SettingsPane::swipe);
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->feedbackControl()->selectedIndex(), 0);

    // The third segment stores false for both notchSpaceNumber and swipeShowsOSD; until passes
    // only once both are written.
    rig.click(pane->feedbackControl()->buttons()[2]);
    EXPECT_TRUE(rig.until([&] {
        return rig.desktop.stored(SettingsKeys::notchSpaceNumber) == tagged(false) &&
               rig.desktop.stored(SettingsKeys::swipeShowsOSD) == tagged(false);
    }));
    EXPECT_EQ(pane->feedbackControl()->selectedIndex(), 2);
}

TEST(FocusPaneDesktop, ADraggedSliderPreviewsLiveAndStoresOnceOnRelease)
{
    QUILLON_REQUIRE_DESKTOP();
    SettingsWindowRig rig;
    Settings& settings = rig.app->settings();
    // Stored 0.3 shows as slider value 30, the slider scale being the alpha times 100.
    settings.set(0.3, SettingsKeys::focusAlpha);
    ASSERT_TRUE(rig.until([&] { return rig.controller().window()->windowHandle()->isExposed(); }));
    FocusPane* pane = rig.open<FocusPane>(SettingsPane::focus);
    ASSERT_NE(pane, nullptr);
    QSlider* slider = pane->dimRow()->slider();
    ASSERT_EQ(slider->value(), 30);

    int writes = 0;
    const QUuid watch = settings.addObserver([&] { ++writes; });
    // The handle's centre, wherever the new pane's layout puts the slider.
    const auto handle = [slider] {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.subControls = QStyle::SC_All;
        return slider->style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
            .center();
    };
    ASSERT_TRUE(testing::pointAt(rig.typist, slider, handle)) << "the pointer never came over the handle";
    const QPoint start = slider->mapToGlobal(handle());
    rig.typist.button(1, true);
    EXPECT_TRUE(rig.until([&] { return slider->isSliderDown(); })) << "the press took the handle";
    // Six moves of 15 pixels take the pointer 90 pixels right of the press point, and each move is
    // awaited until the widget has received it.
    for (int step = 1; step <= 6; ++step)
        EXPECT_TRUE(testing::moveHeard(rig.typist, start + QPoint(step * 15, 0))) << "step " << step;
    // The live alpha rises above 0.4 while the file still holds 0.3 and no observer has fired: the
    // drag previews without storing.
    EXPECT_TRUE(rig.until([&] { return rig.app->focus().alpha() > 0.4; })) << "the dimming follows the thumb";
    EXPECT_EQ(writes, 0) << "nothing stored while dragging";
    EXPECT_EQ(rig.desktop.stored(SettingsKeys::focusAlpha), tagged(0.3));
    rig.typist.button(1, false);
    EXPECT_TRUE(rig.until([&] { return writes > 0; }));
    // Waits 300 ms to catch a second, late write of the same value.
    testing::nothingHappensFor(300, "a second store of the released value");
    // Runs any work still queued on the fake platform before the write count is checked.
    rig.desktop.fake.queue.drain();
    EXPECT_EQ(writes, 1);
    // The stored value is the released slider value divided by 100, the reverse of the scale used
    // on load.
    EXPECT_EQ(rig.desktop.stored(SettingsKeys::focusAlpha), tagged(slider->value() / 100.0));
    settings.removeObserver(watch);
}

TEST(AppPanesDesktop, SnapshotsOfSweepAutoQuitSwipeAndFocusDiffer)
{
    QUILLON_REQUIRE_DESKTOP();
    // Swipe and Focus hold a section or two: they fill only the top half.
    testing::expectDistinctSnapshots({"sweep", "autoQuit", "swipe", "focus"}, false);
}

} // namespace
} // namespace quillon
