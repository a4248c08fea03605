/*
 * Tests the guided tour at three levels: the TourState rules that turn a stored index into a card,
 * title, counter, progress, buttons and clamped steps; the TourPane view, driven through the
 * stored onboarding index with injected demos, permission blocks and a draggable shelf sample; and
 * the tour inside a real settings window, where keyboard focus and screen-reader names are checked
 * as the tour opens, steps and ends. The pane fixture stores an index and calls settle() so the
 * pane redraws from it. The window fixtures wait for the window to become active before sending
 * keys, and drain the fake queue after each press.
 */
#include "PaneFixture.h"

#include "InputEvents.h"
#include "permissions/ScreenRecordingPermission.h"
#include "settings/SettingsKeys.h"
#include "support/AppFiles.h"
#include "ui/SettingsPaneView.h"
#include "ui/SettingsWindow.h"
#include "ui/panes/GeneralPane.h"
#include "ui/tour/ShelfDragSample.h"
#include "ui/tour/TourHeader.h"
#include "ui/tour/TourPane.h"
#include "widgets/HeadingLabel.h"

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <limits>

namespace quillon {
namespace {

using CardKind = Tour::Card::Kind;

// Index 0 is the welcome, indexes 1 to 13 are the steps and 14 is the finale; anything outside
// that range clamps to the nearest end. For example, index 7 shows Focus as "8 of 14" with
// progress 8/14, and steps back to 6 and on to 8.
TEST(TourState, EveryPositionShowsItsCardAndMovesWithinTheTour)
{
    using B = TourButton;
    // The buttons on every card before the finale; the finale has only Done.
    const std::vector<B> onward{B::skip, B::next};
    const struct {
        qint64 index;
        Tour::Card card;
        QString title;
        QString counter;
        double progress;
        bool back;
        std::vector<B> buttons;
        // Expected results of stepping one back and one on from the index.
        int back1;
        int next1;
    } cases[] = {
        {-3, Tour::Card::welcome(), "Welcome", "1 of 14", 1.0 / 14, false, onward, 0, 1},
        {0, Tour::Card::welcome(), "Welcome", "1 of 14", 1.0 / 14, false, onward, 0, 1},
        {1, Tour::Card::step(SettingsPane::snap), "Snap", "2 of 14", 2.0 / 14, true, onward, 0, 2},
        {7, Tour::Card::step(SettingsPane::focus), "Focus", "8 of 14", 8.0 / 14, true, onward, 6, 8},
        {13, Tour::Card::step(SettingsPane::autoQuit), "Auto-Quit", "14 of 14", 1.0, true, onward, 12, 14},
        {14, Tour::Card::finale(), "All set", "Done", 1.0, true, {B::done}, 13, 14},
        {99, Tour::Card::finale(), "All set", "Done", 1.0, true, {B::done}, 13, 14},
        {std::numeric_limits<qint64>::max(),
         Tour::Card::finale(),
         "All set",
         "Done",
         1.0,
         true,
         {B::done},
         13,
         14},
        {std::numeric_limits<qint64>::min(), Tour::Card::welcome(), "Welcome", "1 of 14", 1.0 / 14, false,
         onward, 0, 1},
    };
    // Thirteen steps plus the welcome make the 14 counted cards; the finale shows "Done" rather
    // than a count.
    ASSERT_EQ(TourState::steps().size(), 13u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const TourState state = TourState::at(c.index);
        EXPECT_EQ(state.card, c.card);
        EXPECT_EQ(state.title, c.title);
        EXPECT_EQ(state.counter, c.counter);
        EXPECT_DOUBLE_EQ(state.progress, c.progress);
        EXPECT_EQ(state.backEnabled, c.back);
        EXPECT_EQ(state.buttons, c.buttons);
        // The int64 min and max cases check that stepping past either end clamps to 0 or 14
        // instead of wrapping.
        EXPECT_EQ(TourState::stepped(c.index, -1), c.back1);
        EXPECT_EQ(TourState::stepped(c.index, 1), c.next1);
    }
}

// demoRow takes a demo, the feature's title, whether the feature is on and the note left by Show
// me, and yields the row's enabled flag, its text, and a flag for the note's tone.
TEST(TourState, DemoRowAsksForTheFeatureAndShowsTheNoteInItsOwnTone)
{
    // The fields are the action (empty here), the watch-for text and whether the feature must be
    // on.
    const TourDemo opensWindow{{}, "The real picker", true};
    const TourDemo anyTime{{}, "A chip at the notch", false};
    const struct {
        const char* name;
        TourDemo demo;
        bool on;
        std::optional<QString> note;
        TourDemoRow row;
    } cases[] = {
        {"feature off", opensWindow, false, std::nullopt,
         {false, "Turn Clipboard on to try it — this one opens its own window.", false}},
        {"feature on", opensWindow, true, std::nullopt, {true, "The real picker", false}},
        {"after Show me", opensWindow, true, QString("The real picker"), {true, "The real picker", true}},
        {"needs nothing", anyTime, false, std::nullopt, {true, "A chip at the notch", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TourState::demoRow(c.demo, "Clipboard", c.on, c.note), c.row);
    }
}

struct TourPaneTest : testing::PaneFixture<TourPane> {
    // Resets the static launch-time grant, so a test that sets it cannot leak it into the next
    // one.
    ~TourPaneTest() override { ScreenRecordingPermission::grantedAtLaunch = false; }
    // Writes the index the way the app stores it, then settles so the pane redraws from it.
    void goTo(qint64 index)
    {
        settings().set(platform::PlistValue(index), SettingsKeys::onboardingIndex);
        settle();
    }
    qint64 stored() { return settings().defaults().integerForKey(SettingsKeys::onboardingIndex); }
    /// Demonstrations of the test's own; the clipboard, snippets and OCR
    /// ones open windows of their own, so they need their feature on.
    void useDemos()
    {
        // Replaces the real demos: shelf and focus get none, and every other demo only records its
        // pane in ran.
        pane().demoFor = [this](SettingsPane pane) -> std::optional<TourDemo> {
            if (pane == SettingsPane::shelf || pane == SettingsPane::focus)
                return std::nullopt;
            const bool opensWindow = pane == SettingsPane::clipboard || pane == SettingsPane::snippets ||
                                     pane == SettingsPane::ocr;
            return TourDemo{[this, pane](SettingsModel&) { ran.push_back(pane); }, "watch " + pane.title(),
                            opensWindow};
        };
    }
    std::vector<SettingsPane> ran;
};

// Skipping from the welcome stores 14, marks the tour dismissed and calls onTourFinished exactly
// once; those values are checked at once, while the redraw to the finale waits for settle.
TEST_F(TourPaneTest, SkippingOnTheWelcomeStoresTheFinaleAndEndsOnce)
{
    int finished = 0;
    model->onTourFinished = [&finished] { ++finished; };
    TourPane& view = pane();
    EXPECT_EQ(view.titleLabel()->text(), "Welcome");
    EXPECT_EQ(view.counterLabel()->text(), "1 of 14");
    EXPECT_FALSE(view.backButton()->isEnabled());
    view.skipButton()->click();
    EXPECT_EQ(stored(), 14);
    EXPECT_TRUE(settings().defaults().boolForKey(SettingsKeys::onboardingDismissed));
    EXPECT_EQ(finished, 1);
    settle();
    EXPECT_EQ(view.titleLabel()->text(), "All set");
    EXPECT_TRUE(view.skipButton()->isHidden());
    EXPECT_TRUE(view.nextButton()->isHidden());
    EXPECT_FALSE(view.doneButton()->isHidden());
}

// Stored values of the wrong type or out of range must still show a card. A fraction is cut down
// to the step below, so 3.7 shows index 3, Clipboard, and Next from there stores 4.
TEST_F(TourPaneTest, StoredIndexOfAnyValueShowsAnEndAndTheNextStepClampsIt)
{
    const struct {
        const char* name;
        platform::PlistValue value;
        QString title;
        qint64 afterNext;
    } cases[] = {
        {"negative", qint64(-40), "Welcome", 1},
        {"huge", std::numeric_limits<qint64>::max(), "All set", 14},
        {"text", "three", "Welcome", 1},
        {"a list", QStringList{"4"}, "Welcome", 1},
        {"fractional", 3.7, "Clipboard", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings().set(c.value, SettingsKeys::onboardingIndex);
        settle();
        TourPane& view = pane();
        EXPECT_EQ(view.titleLabel()->text(), c.title);
        // On the finale Next is hidden, so Back is pressed instead, which stores 13.
        view.nextButton()->isHidden() ? view.backButton()->click() : view.nextButton()->click();
        if (c.title == "All set") {
            EXPECT_EQ(stored(), 13);
            continue;
        }
        EXPECT_EQ(stored(), c.afterNext);
    }
}

TEST_F(TourPaneTest, CardsAskForTheirFeatureAndShowTheNoteUntilTheNextStep)
{
    useDemos();
    for (const SettingsPane feature : {SettingsPane::clipboard, SettingsPane::snippets, SettingsPane::ocr}) {
        SCOPED_TRACE(feature.rawValue().toStdString());
        const auto& steps = TourState::steps();
        // The step's position in steps() plus one, since index 0 is the welcome card.
        goTo(qint64(std::find(steps.begin(), steps.end(), feature) - steps.begin()) + 1);
        TourPane& view = pane();
        ASSERT_NE(view.showMeButton(), nullptr);
        EXPECT_FALSE(view.showMeButton()->isEnabled());
        EXPECT_EQ(view.demoText()->text(),
                  "Turn " + feature.title() + " on to try it — this one opens its own window.");
        // The card's own switch enables it at once.
        view.cardSwitch()->click();
        // Settling applies the switched-on feature, so the row is redrawn as enabled with the
        // demo's watch-for text.
        settle();
        EXPECT_TRUE(model->master(feature).get());
        EXPECT_TRUE(view.showMeButton()->isEnabled());
        EXPECT_EQ(view.demoText()->text(), "watch " + feature.title());
        // Before Show me the text is tertiary; after it the same text becomes a note in the
        // secondary tone.
        EXPECT_EQ(view.demoText()->property("tone").toString(), "tertiary");

        view.showMeButton()->click();
        EXPECT_EQ(ran.back(), feature);
        EXPECT_EQ(view.demoNote(), "watch " + feature.title());
        EXPECT_EQ(view.demoText()->property("tone").toString(), "secondary");
        // A redraw keeps the note; a step clears it.
        model->refresh();
        // A redraw caused by the model keeps the note; only the Next step below clears it.
        settle();
        EXPECT_EQ(view.demoText()->property("tone").toString(), "secondary");
        view.nextButton()->click();
        settle();
        EXPECT_EQ(view.demoNote(), std::nullopt);
    }
    // Exactly one demo ran per Show me click, one for each of the three features.
    EXPECT_EQ(ran.size(), 3u);
}

// Uses the model's real demos, not injected ones. Each feature is switched on first so that demos
// that open windows are enabled, and every card must offer Show me exactly when the model has a
// demo for it.
TEST_F(TourPaneTest, UnreplacedCardsOfferTheTourDemonstrations)
{
    const auto& steps = TourState::steps();
    int offered = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const SettingsPane feature = steps[i];
        SCOPED_TRACE(feature.rawValue().toStdString());
        model->master(feature).set(true);
        goTo(qint64(i) + 1);
        TourPane& view = pane();
        const auto demo = model->features.tourDemo(feature);
        ASSERT_EQ(view.showMeButton() != nullptr, demo.has_value());
        if (!demo)
            continue;
        ++offered;
        EXPECT_TRUE(view.showMeButton()->isEnabled());
        EXPECT_EQ(view.demoText()->text(), demo->watchFor);
    }
    EXPECT_GT(offered, 0);
}

TEST_F(TourPaneTest, PermissionBlocksNameTheirGrantAndGoOnceGranted)
{
    // Withholds all three grants, the input trust, screen capture and automation consent, so that
    // each kind of block shows on its card.
    setTrusted(false);
    fake.permissionsImpl.screenCapture = false;
    fake.permissionsImpl.consent = platform::AutomationConsent::denied;
    // Maps a pane to its tour index, one past its place in steps().
    const auto indexOf = [](SettingsPane pane) {
        const auto& steps = TourState::steps();
        return qint64(std::find(steps.begin(), steps.end(), pane) - steps.begin()) + 1;
    };
    const struct {
        SettingsPane pane;
        std::optional<QString> title;
    } cases[] = {
        {SettingsPane::shelf, QString("Automation (File Manager) needed")},
        {SettingsPane::ocr, QString("Screen Recording needed")},
        {SettingsPane::snap, QString("Keyboard and pointer access needed")},
        {SettingsPane::breaks, QString("Keyboard and pointer access needed")},
        {SettingsPane::colorPicker, std::nullopt},
        {SettingsPane::autoQuit, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pane.rawValue().toStdString());
        goTo(indexOf(c.pane));
        TourPane& view = pane();
        // Color picker and auto-quit ask for no grant, so their cards build no block at all.
        if (!c.title) {
            EXPECT_EQ(view.permissionBlock(), nullptr);
            continue;
        }
        ASSERT_NE(view.permissionBlock(), nullptr);
        // Checked against the pane itself, since the pane is not shown on screen in this test.
        EXPECT_TRUE(view.permissionBlock()->isVisibleTo(&view));
        EXPECT_EQ(view.permissionTitle()->text(), *c.title);
    }

    // Granted: gone at the next redraw, on every card.
    setTrusted(true);
    fake.permissionsImpl.screenCapture = true;
    fake.permissionsImpl.consent = platform::AutomationConsent::notApplicable;
    // Once granted, the block still exists on these cards but is hidden after the refresh; the
    // check is on visibility, not absence.
    for (const SettingsPane pane : {SettingsPane::shelf, SettingsPane::ocr, SettingsPane::snap}) {
        goTo(indexOf(pane));
        model->refresh();
        settle();
        EXPECT_FALSE(this->pane().permissionBlock()->isVisibleTo(&this->pane())) << pane.rawValue().toStdString();
    }
}

TEST_F(TourPaneTest, ShelfCardOffersTheSampleAndShowsTheNoteOnceDragged)
{
    // Any bytes will do; the tile only needs an existing file to carry.
    const QString sample = fake.pathsImpl.tempDir() + "/sample.png";
    {
        QFile file(sample);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png");
    }
    pane().sampleImage = [sample] { return std::optional<QString>(sample); };
    const auto& steps = TourState::steps();
    goTo(qint64(std::find(steps.begin(), steps.end(), SettingsPane::shelf) - steps.begin()) + 1);
    TourPane& view = pane();
    EXPECT_EQ(view.showMeButton(), nullptr) << "no Show me on the shelf card";
    ShelfDragSample* tile = view.shelfSample();
    ASSERT_NE(tile, nullptr);
    // The tile is not draggable until the pane is shown, and becomes draggable right after show().
    EXPECT_FALSE(tile->isDraggable()) << "dimmed until it comes on screen";
    view.show();
    EXPECT_TRUE(tile->isDraggable());
    EXPECT_TRUE(tile->noteLabel()->isHidden());

    std::optional<QList<QUrl>> ownDuringDrag;
    QList<QUrl> carried;
    // Replaces the real drag loop. It records the drag probe's own URLs while the drag runs, and
    // the URLs the drag's mime data carries.
    tile->execDrag = [&](QDrag& drag) {
        ownDuringDrag = fake.dragProbeImpl.own;
        carried = drag.mimeData()->urls();
    };
    tile->startDrag();
    EXPECT_EQ(carried, QList<QUrl>{QUrl::fromLocalFile(sample)});
    EXPECT_EQ(ownDuringDrag, QList<QUrl>{QUrl::fromLocalFile(sample)});
    // Once startDrag returns, the probe has been told the drag ended and holds nothing.
    EXPECT_FALSE(fake.dragProbeImpl.own.has_value()) << "the probe hears the end";
    EXPECT_EQ(view.demoNote(), "Dropped it? Open the shelf from the notch to see it.");
    EXPECT_FALSE(tile->noteLabel()->isHidden());
    EXPECT_EQ(tile->noteLabel()->text(), "Dropped it? Open the shelf from the notch to see it.");
    view.hide();
}

// A plain file named Onboarding in the data root stops the sample's folder from being made, so no
// sample exists. The tile stays undraggable, startDrag never reaches execDrag, and no note is set.
TEST_F(TourPaneTest, AnUnwritableSampleLeavesTheTileDimmed)
{
    // A regular file where the folder should be.
    QDir().mkpath(AppFiles::root());
    {
        QFile blocker(AppFiles::root() + "/Onboarding");
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const auto& steps = TourState::steps();
    goTo(qint64(std::find(steps.begin(), steps.end(), SettingsPane::shelf) - steps.begin()) + 1);
    TourPane& view = pane();
    view.show();
    EXPECT_FALSE(view.shelfSample()->isDraggable());
    int drags = 0;
    view.shelfSample()->execDrag = [&drags](QDrag&) { ++drags; };
    view.shelfSample()->startDrag();
    EXPECT_EQ(drags, 0);
    EXPECT_EQ(view.demoNote(), std::nullopt);
    view.hide();
}

/// The tour in the settings window, as the General pane opens it.
struct TourWindow : ::testing::Test, testing::UiFixture {
    SettingsWindowController& controller() { return app->settingsWindow(); }
    qint64 stored() { return settings().defaults().integerForKey(SettingsKeys::onboardingIndex); }
    TourPane* tour()
    {
        // Null while the window shows no pane view, or while its view is not the tour.
        return controller().paneView() ? dynamic_cast<TourPane*>(&controller().paneView()->paneView())
                                       : nullptr;
    }
    void pressReturn()
    {
        // Work the last step posted (a repaint, a focus move) runs first.
        QApplication::processEvents();
        // Falls back to the window when nothing has focus, so the key still reaches the window's
        // handling.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : controller().window();
        testing::keyClick(target, Qt::Key_Return);
        fake.queue.drain();
    }
    bool activate()
    {
        controller().window()->activateWindow();
        // The window manager answers in its own time on a busy machine:
        // waits on its events, not for a number of turns.
        QDeadlineTimer deadline(10000);
        while (!controller().window()->isActiveWindow() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        return controller().window()->isActiveWindow();
    }
    /// The window shown and active on General, the tour stored as seen to
    /// a card in the middle; none when the window did not become active.
    GeneralPane* openOnGeneral()
    {
        // A stored 9 lets the test show that Take the Tour starts over at 0 instead of resuming
        // there.
        settings().set(platform::PlistValue(qint64(9)), SettingsKeys::onboardingIndex);
        controller().show();
        if (!activate())
            return nullptr;
        return dynamic_cast<GeneralPane*>(&controller().paneView()->paneView());
    }
};

TEST_F(TourWindow, TakeTheTourOpensTheWelcomeAndReturnWalksToDone)
{
    GeneralPane* general = openOnGeneral();
    ASSERT_NE(general, nullptr) << "the window is not active on General";
    ASSERT_EQ(general->tourButton()->text(), "Take the Tour");
    general->tourButton()->click();
    fake.queue.drain();
    QApplication::processEvents();
    ASSERT_EQ(controller().selectedPane(), SettingsPane::tour);
    ASSERT_NE(tour(), nullptr);
    // The click resets the stored index to the welcome.
    EXPECT_EQ(stored(), 0);
    EXPECT_EQ(tour()->titleLabel()->text(), "Welcome");

    pressReturn();
    EXPECT_EQ(stored(), 1);
    pressReturn();
    EXPECT_EQ(stored(), 2);
    EXPECT_EQ(tour()->titleLabel()->text(), "Jump");

    // The sidebar's search field keeps its Return.
    auto* search = controller().window()->findChild<QLineEdit*>("search");
    search->setFocus();
    QApplication::processEvents();
    testing::keyClick(search, Qt::Key_Return);
    fake.queue.drain();
    EXPECT_EQ(stored(), 2);
    search->clearFocus();

    // Jumps straight to the last step; draining applies the change to the pane before Return is
    // pressed.
    settings().set(platform::PlistValue(qint64(13)), SettingsKeys::onboardingIndex);
    fake.queue.drain();
    pressReturn();
    EXPECT_EQ(stored(), 14);
    EXPECT_EQ(tour()->titleLabel()->text(), "All set");
    pressReturn();
    EXPECT_EQ(controller().selectedPane(), SettingsPane::general);
    // Done returns to General without setting the dismissed flag, unlike Skip.
    EXPECT_FALSE(settings().defaults().boolForKey(SettingsKeys::onboardingDismissed));
    controller().window()->hide();
}

// The tour's end takes its pane away whole before the keyboard lands on
// General's first control: a screen reader then reads that control, with
// no news of the tour's objects still to come, and never the sidebar.
struct TourEnd : TourWindow {
    // Opens the tour, jumps to the index at, focuses the button chosen through the member pointer
    // and presses the key on it. Every focus arrival in between records whether the tour pane was
    // already destroyed. The end must bring exactly one focus move, made after the pane is gone,
    // onto the first tab stop inside General, and that control must have an accessible name.
    void endBy(qint64 at, QPushButton* (TourPane::*pressed)() const, int key)
    {
        GeneralPane* general = openOnGeneral();
        ASSERT_NE(general, nullptr) << "the window is not active on General";
        general->tourButton()->click();
        fake.queue.drain();
        QApplication::processEvents();
        settings().set(platform::PlistValue(at), SettingsKeys::onboardingIndex);
        fake.queue.drain();
        ASSERT_NE(tour(), nullptr);
        // The QPointer turns null when the TourPane is deleted, which is how the checks below tell
        // whether it is gone.
        QPointer<TourPane> ending = tour();
        QPushButton* button = (tour()->*pressed)();
        ASSERT_TRUE(button->isVisible());
        button->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(button->hasFocus());

        std::vector<bool> tourGoneAtFocus;
        const auto watch = QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
            // Only arrivals count; a focus change with no new widget is a loss of focus and is
            // ignored.
            if (now)
                tourGoneAtFocus.push_back(ending.isNull());
        });
        testing::keyClick(button, key);
        fake.queue.drain();
        QApplication::processEvents();
        // Disconnects before the locals the lambda holds by reference go out of scope.
        QObject::disconnect(watch);

        EXPECT_EQ(controller().selectedPane(), SettingsPane::general);
        EXPECT_TRUE(ending.isNull()) << "the tour's pane is still there";
        EXPECT_EQ(tourGoneAtFocus, std::vector<bool>{true}) << "one focus move, after the tour went";
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        auto* window = dynamic_cast<SettingsWindow*>(controller().window());
        ASSERT_NE(window, nullptr);
        const QList<QWidget*> stops = window->tabStops();
        auto* pane = controller().paneView();
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(pane->isAncestorOf(focus)) << focus->metaObject()->className();
        // The first tab stop in window order that lies inside the pane view, which is the control
        // General's first focus must be.
        const auto first =
            std::find_if(stops.begin(), stops.end(), [pane](QWidget* w) { return pane->isAncestorOf(w); });
        ASSERT_NE(first, stops.end());
        EXPECT_EQ(focus, *first) << "General's first control";
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(focus);
        ASSERT_NE(told, nullptr);
        EXPECT_FALSE(told->text(QAccessible::Name).isEmpty());
        controller().window()->hide();
    }
};

TEST_F(TourEnd, SpaceOnSkipTheTourLandsOnGeneralsFirstControlOnceTheTourIsGone)
{
    // Index 0 is the welcome, where Skip the tour is shown.
    endBy(0, &TourPane::skipButton, Qt::Key_Space);
}

TEST_F(TourEnd, ReturnOnDoneLandsOnGeneralsFirstControlOnceTheTourIsGone)
{
    // Index 14 is the finale, where only Done is shown.
    endBy(14, &TourPane::doneButton, Qt::Key_Return);
}

// Next on the last step, pressed on the button itself, hides with the step:
// the keyboard goes on to the finale's heading before it does.
TEST_F(TourWindow, SpaceOnNextOnTheLastStepLandsOnTheFinalesHeading)
{
    GeneralPane* general = openOnGeneral();
    ASSERT_NE(general, nullptr) << "the window is not active on General";
    general->tourButton()->click();
    fake.queue.drain();
    settings().set(platform::PlistValue(qint64(13)), SettingsKeys::onboardingIndex);
    fake.queue.drain();
    QApplication::processEvents();
    ASSERT_NE(tour(), nullptr);
    tour()->nextButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tour()->nextButton()->hasFocus());
    // Space on Next at index 13 stores 14 and moves focus to the finale's heading, whose name
    // combines its title and its counter.
    testing::keyClick(tour()->nextButton(), Qt::Key_Space);
    fake.queue.drain();
    EXPECT_EQ(stored(), 14);
    EXPECT_EQ(QApplication::focusWidget(), tour()->heading());
    EXPECT_EQ(tour()->heading()->accessibleName(), "All set, Done");
    controller().window()->hide();
}

// The heading says where the tour stands; the line under the title is
// painted, so nothing reads the place again as a percentage.
TEST_F(TourPaneTest, TheProgressLineIsPaintedAndNotReadOut)
{
    // Covers the welcome, a middle step and the finale. The header must hold TourState's progress,
    // and a depth-first walk of the accessibility tree, using an explicit stack, must find no node
    // with the ProgressBar role.
    for (const qint64 at : {0, 5, 14}) {
        SCOPED_TRACE(at);
        goTo(at);
        EXPECT_DOUBLE_EQ(pane().header()->progress(), TourState::at(at).progress);
        std::vector<QAccessibleInterface*> left{QAccessible::queryAccessibleInterface(&pane())};
        while (!left.empty()) {
            QAccessibleInterface* node = left.back();
            left.pop_back();
            ASSERT_NE(node, nullptr);
            EXPECT_NE(node->role(), QAccessible::ProgressBar) << node->text(QAccessible::Name).toStdString();
            for (int i = 0; i < node->childCount(); ++i)
                left.push_back(node->child(i));
        }
    }
}

// A Return typed right behind the click that opens the tour comes before
// the event loop turns again: the tour is up and holds the keyboard by then,
// not the search field the General pane's going left it on.
TEST_F(TourWindow, AReturnRightBehindTheClickOnTakeTheTourMovesItOn)
{
    GeneralPane* general = openOnGeneral();
    ASSERT_NE(general, nullptr) << "the window is not active on General";
    // Mouse-reason focus mirrors a real click on the button.
    general->tourButton()->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), general->tourButton());
    general->tourButton()->click();
    // There is no processEvents here, only the drain, so focus must already sit inside the pane
    // view before the event loop turns again.
    fake.queue.drain();
    ASSERT_NE(tour(), nullptr);
    EXPECT_TRUE(tour()->isVisible());
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(controller().paneView()->isAncestorOf(focus) || focus == controller().paneView())
        << focus->metaObject()->className();
    // Return sent to whatever holds focus must step the tour from 0 to 1.
    testing::keyClick(focus, Qt::Key_Return);
    fake.queue.drain();
    EXPECT_EQ(stored(), 1);
    controller().window()->hide();
}

// A listener hears where the tour is: "Take the Tour" and every step put
// the keyboard on the new card's heading, named with its title and place,
// while Return still answers Next wherever the keyboard is.
TEST_F(TourWindow, TheKeyboardLandsOnEachCardsHeadingNamedWithItsPlace)
{
    GeneralPane* general = openOnGeneral();
    ASSERT_NE(general, nullptr) << "the window is not active on General";
    general->tourButton()->setFocus(Qt::TabFocusReason);
    general->tourButton()->click();
    fake.queue.drain();
    QApplication::processEvents();
    ASSERT_NE(tour(), nullptr);

    // Checks that focus is on the tour's heading, that its accessible role is Heading and that its
    // name is the title followed by the counter.
    const auto headingHasFocus = [this](const QString& name) {
        QWidget* focus = QApplication::focusWidget();
        EXPECT_NE(focus, nullptr);
        EXPECT_EQ(focus, tour()->heading());
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(focus);
        ASSERT_NE(told, nullptr);
        EXPECT_EQ(told->role(), QAccessible::Heading);
        EXPECT_EQ(told->text(QAccessible::Name), name);
        EXPECT_TRUE(told->state().focused);
    };
    headingHasFocus("Welcome, 1 of 14");
    pressReturn();
    headingHasFocus("Snap, 2 of 14");
    // Return on "Skip the tour" answers Next too, and says where it went.
    tour()->skipButton()->setFocus(Qt::TabFocusReason);
    pressReturn();
    EXPECT_EQ(stored(), 2);
    headingHasFocus("Jump, 3 of 14");
    // A click on Back also moves focus back to the heading.
    tour()->backButton()->click();
    fake.queue.drain();
    headingHasFocus("Snap, 2 of 14");

    // Tab goes on from the heading to the card's first control below it.
    QWidget* heading = tour()->heading();
    // The heading's top in tour coordinates, so the Tab target can be checked to lie below it.
    const int headingTop = heading->mapTo(tour(), QPoint(0, 0)).y();
    testing::keyClick(heading, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(tour()->isAncestorOf(next)) << next->metaObject()->className();
    EXPECT_GT(next->mapTo(tour(), QPoint(0, 0)).y(), headingTop);

    // Jumps to the last step and puts focus back on the heading, so Return from there reaches the
    // finale.
    settings().set(platform::PlistValue(qint64(13)), SettingsKeys::onboardingIndex);
    fake.queue.drain();
    tour()->heading()->setFocus(Qt::OtherFocusReason);
    pressReturn();
    headingHasFocus("All set, Done");
    controller().window()->hide();
}

} // namespace
} // namespace quillon
