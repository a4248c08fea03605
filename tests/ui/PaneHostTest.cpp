/*
 * Tests the pane host: every pane view built over the fixture's model, the header switch bound to
 * the store, reloads that must not write, and the settings window that builds a fresh pane view on
 * each selection and observes only while shown. It also tests the segmented control's signals,
 * accessibility and arrow keys, and the toggle switch's size and Space key. Views are built
 * directly or through the app's settings window. A change made in the store reaches a control only
 * when the fake queue drains.
 */
#include "UiFixture.h"

#include "ui/PaneView.h"
#include "ui/SettingsPaneView.h"
#include "ui/controls/FeatureHeader.h"
#include "ui/controls/HowItWorks.h"
#include "widgets/SegmentedControl.h"
#include "widgets/ToggleSwitch.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

namespace quillon {
namespace {

struct PaneHost : ::testing::Test, testing::UiFixture {};

TEST_F(PaneHost, EveryPaneHasSwitchesOnlyAndTheSmallFont)
{
    // Every pane, not only the feature panes, must have no check boxes and must use
    // controlFontPixels; only feature panes get a header.
    for (const SettingsPane pane : SettingsPane::allCases()) {
        SCOPED_TRACE(pane.rawValue().toStdString());
        SettingsPaneView view(*model, pane);
        EXPECT_TRUE(all<QCheckBox>(view).isEmpty());
        EXPECT_EQ(view.font().pixelSize(), SettingsPaneView::controlFontPixels);
        const auto& features = SettingsPane::features();
        const bool isFeature = std::find(features.begin(), features.end(), pane) != features.end();
        EXPECT_EQ(all<FeatureHeader>(view).size(), isFeature ? 1 : 0);
    }
}

TEST_F(PaneHost, HeaderSwitchWritesAndFollowsTheStore)
{
    SettingsPaneView view(*model, SettingsPane::breaks);
    // Breaks is a feature pane, so its view has one header.
    ToggleSwitch* toggle = all<FeatureHeader>(view).front()->masterSwitch();
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->accessibleName(), "Breaks on");
    EXPECT_FALSE(toggle->isChecked());

    toggle->click();
    // A click writes straight through to the defaults key.
    EXPECT_TRUE(settings().defaults().boolForKey("breaks.isEnabled"));

    // A change made elsewhere shows after one turn of the queue, not before.
    settings().setBreaksEnabled(false);
    EXPECT_TRUE(toggle->isChecked());
    fake.queue.drain();
    EXPECT_FALSE(toggle->isChecked());
}

TEST_F(PaneHost, ShowingValuesStoresNothing)
{
    // Reloading sets every control; none of that may come back as a write.
    settings().setSnapEnabled(true);
    // Drained before counting begins, so nothing queued by the setup write is counted.
    fake.queue.drain();
    int writes = 0;
    settings().addObserver([&writes] { ++writes; });
    for (const SettingsPane pane : SettingsPane::allCases()) {
        SettingsPaneView view(*model, pane);
        // Each view is reloaded explicitly, so every control is set from the store.
        view.paneView().reload();
    }
    EXPECT_EQ(writes, 0);
}

TEST_F(PaneHost, SwitchingPanesStartsWithFreshState)
{
    auto& window = app->settingsWindow();
    window.show();
    // QPointer turns null once the first view is deleted.
    QPointer<SettingsPaneView> first = window.paneView();
    ASSERT_TRUE(first);
    HowItWorks* help = nullptr;
    window.select(SettingsPane::snap);
    help = all<HowItWorks>(*window.paneView()).front();
    // Local state of the pane's own: a search field's text.
    auto* search = new QLineEdit(window.paneView());
    search->setObjectName("search");
    search->setText("chrome");

    // Selecting another pane and coming back must build a new view.
    window.select(SettingsPane::jump);
    window.select(SettingsPane::snap);
    ASSERT_TRUE(window.paneView());
    EXPECT_EQ(window.paneView()->pane(), SettingsPane::snap);
    EXPECT_FALSE(window.paneView()->findChild<QLineEdit*>("search"));
    // The HowItWorks is a new object too, so no widget state is reused.
    EXPECT_NE(all<HowItWorks>(*window.paneView()).front(), help);
    // Old views go through deferred deletion, so those events are flushed before the pointer is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first) << "the old view is gone";

    // The sidebar selects too.
    auto* row = window.window()->findChild<QWidget*>(QStringLiteral("row-about"));
    ASSERT_TRUE(row);
    // The point (20, 14) is inside the row; a press alone, with no release, changes the selection.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 14), row->mapToGlobal(QPointF(20, 14)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(row, &press);
    EXPECT_EQ(window.paneView()->pane(), SettingsPane::about);
    window.window()->hide();
}

TEST_F(PaneHost, WindowObservesOnlyWhileShown)
{
    auto& window = app->settingsWindow();
    window.show();
    // Observing starts with each show and stops with each hide.
    EXPECT_TRUE(window.model().isObserving());
    window.window()->hide();
    EXPECT_FALSE(window.model().isObserving());
    window.show();
    EXPECT_TRUE(window.model().isObserving());
    window.window()->hide();
}

TEST_F(PaneHost, SegmentedControlSignalsOnlyAPersonsChoice)
{
    SegmentedControl control({"Notch", "On screen", "None"});
    std::vector<int> chosen;
    QObject::connect(&control, &SegmentedControl::chosen, [&chosen](int index) { chosen.push_back(index); });

    // Selecting from code checks the button but sends no chosen signal.
    control.setSelectedIndex(1);
    EXPECT_TRUE(control.buttons()[1]->isChecked());
    // A stored value out of range selects none, and nothing is sent.
    for (const int outOfRange : {-1, 3, 99}) {
        control.setSelectedIndex(outOfRange);
        EXPECT_EQ(control.selectedIndex(), -1);
        for (QPushButton* button : control.buttons())
            EXPECT_FALSE(button->isChecked());
    }
    EXPECT_TRUE(chosen.empty());

    // Clicking the segment that is already chosen signals again on each click.
    control.buttons()[2]->click();
    control.buttons()[2]->click();
    EXPECT_EQ(chosen, (std::vector<int>{2, 2}));
    EXPECT_EQ(control.selectedIndex(), 2);
    EXPECT_TRUE(control.buttons()[2]->isChecked()) << "the selected segment stays selected";
    EXPECT_FALSE(control.buttons()[1]->isChecked());
}

TEST_F(PaneHost, SegmentsAreRadioButtonsWhoseAccessibleActionsChooseLikeAClick)
{
    SegmentedControl control({"Indefinite", "Timed"});
    control.setSelectedIndex(0);
    std::vector<int> chosen;
    QObject::connect(&control, &SegmentedControl::chosen, [&chosen](int index) { chosen.push_back(index); });
    // The accessible interface of segment i.
    const auto face = [&](int i) { return QAccessible::queryAccessibleInterface(control.buttons()[i]); };
    ASSERT_EQ(face(1)->role(), QAccessible::RadioButton);
    EXPECT_EQ(face(1)->text(QAccessible::Name), "Timed");
    for (const QString& action :
         {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()}) {
        chosen.clear();
        // Selection is reset to the first segment before each action, so the action has something
        // to change.
        control.setSelectedIndex(0);
        face(1)->actionInterface()->doAction(action);
        EXPECT_EQ(chosen, std::vector<int>{1}) << action.toStdString();
        EXPECT_TRUE(face(1)->state().checked);
        EXPECT_FALSE(face(0)->state().checked) << "one segment checked after " << action.toStdString();
        // Again on the chosen one: it stays chosen, as a click leaves it.
        face(1)->actionInterface()->doAction(action);
        EXPECT_TRUE(control.buttons()[1]->isChecked());
    }
    // One Tab stop for the group; the arrows choose.
    EXPECT_EQ(control.buttons()[1]->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(control.buttons()[0]->focusPolicy(), Qt::NoFocus);
    chosen.clear();
    // Left from the second segment chooses the first and signals it.
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(control.buttons()[1], &left);
    EXPECT_EQ(chosen, std::vector<int>{0});
    EXPECT_EQ(control.selectedIndex(), 0);
}

TEST_F(PaneHost, ToggleSwitchIsSmallAndFlipsWithSpace)
{
    ToggleSwitch toggle("Hide on repeat");
    toggle.bind(
        model->bind(Settings::BoolKeyPath{&Settings::jumpHideOnRepeat, &Settings::setJumpHideOnRepeat}));
    // The switch's size hint is 32 by 18.
    EXPECT_EQ(toggle.sizeHint(), QSize(32, 18));
    EXPECT_EQ(toggle.accessibleName(), "Hide on repeat");
    const bool was = settings().jumpHideOnRepeat();
    toggle.show();
    toggle.setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    // Both press and release are sent, as a real key would send them; the pair flips the switch
    // and the store.
    QCoreApplication::sendEvent(&toggle, &press);
    QCoreApplication::sendEvent(&toggle, &release);
    EXPECT_EQ(toggle.isChecked(), !was);
    EXPECT_EQ(settings().jumpHideOnRepeat(), !was);
}

} // namespace
} // namespace quillon
