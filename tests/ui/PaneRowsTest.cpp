/*
 * Tests the pane rows for snap shortcuts, jump letter pins and focus dimming, each built on the UI
 * fixture's model and settings. The fixture adds a settings observer that counts writes, so a test
 * zeroes `writes` just before an action and then checks how many stores that action made. A prompt
 * opened by a click is answered through `answerPrompt`, which must be called before the click: it
 * queues its answer on the event loop, and that answer only runs once the modal prompt is up.
 */
#include "UiFixture.h"

#include "features/focus/FocusFeature.h"
#include "features/jump/JumpFeature.h"
#include "settings/SettingsKeys.h"
#include "support/DS.h"
#include "ui/controls/FocusDimRow.h"
#include "ui/controls/JumpBindingRow.h"
#include "ui/controls/SnapNowRow.h"
#include "widgets/Keycap.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include "InputEvents.h"
#include <QTimer>

namespace quillon {
namespace {

struct PaneRows : ::testing::Test, testing::UiFixture {
    PaneRows()
    {
        // The observer fires once per settings write, which lets a test require a single write per
        // user action. Its id is kept so the destructor can remove it, and the lambda that
        // captures `this` is then never called on a dead test object.
        observer = settings().addObserver([this] { ++writes; });
    }
    ~PaneRows() override { settings().removeObserver(observer); }

    /// Answers the next modal prompt with `text`, or cancels it when none.
    void answerPrompt(std::optional<QString> text)
    {
        // A zero-delay single shot runs at the next turn of the event loop, and that turn comes
        // inside the prompt's modal loop. Queuing the answer first is what lets the click that
        // opens the prompt return.
        QTimer::singleShot(0, [text] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // A failed ASSERT inside this void lambda only returns from the lambda, but the test
            // is still marked failed.
            ASSERT_TRUE(dialog);
            if (!text) {
                dialog->reject();
                return;
            }
            // The prompt's field is found by its object name "letter". An empty QString answer
            // leaves the field blank, which the cases below treat as unpinning.
            dialog->findChild<QLineEdit*>("letter")->setText(*text);
            dialog->accept();
        });
    }

    QUuid observer;
    int writes = 0;
};

TEST_F(PaneRows, SnapRowRunsItsActionOnlyWhenEnabled)
{
    // Takes the first shortcut of the first group, so the test does not depend on any particular
    // shortcut.
    const SnapShortcut shortcut = SnapShortcut::groups().front().second.front();
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        int runs = 0;
        SnapNowRow row(shortcut, enabled, [&] { ++runs; });
        // Grows the row to at least 360 by 30 so the click at its centre lands on the row even if
        // its size hint is small.
        row.resize(row.sizeHint().expandedTo(QSize(360, 30)));
        row.show();
        testing::click(&row, row.rect().center());
        EXPECT_EQ(runs, enabled ? 1 : 0);
        EXPECT_EQ(row.titleLabel()->text(), shortcut.title);
        // Dimming is checked through the title's palette: only a disabled row's title uses the
        // tertiary menu text colour.
        const bool dimmed = row.titleLabel()->palette().color(QPalette::WindowText) == DS::menuTextTertiary();
        EXPECT_EQ(dimmed, !enabled);
        // The static wash function is given the row's own enabled state, and a disabled row must
        // get zero opacity.
        EXPECT_EQ(RowButton::washOpacity(false, true, row.isEnabled()) > 0, enabled) << "no wash when disabled";
        const auto chips = row.findChildren<KeyChip*>();
        ASSERT_EQ(chips.size(), 1);
        // The chip's accessible name is compared with a freshly built chip for the same display
        // text, not with a literal.
        EXPECT_EQ(chips[0]->accessibleName(), KeyChip(shortcut.display()).accessibleName());
        EXPECT_TRUE(row.hasIcon());
    }
}

TEST_F(PaneRows, PinningALetterTakesItFromItsHolderAndWritesOnce)
{
    // Three pins: "k" for B, "x" for A and "m" for C. Pinning "K" for A must drop A's old "x" and
    // take "k" from B, which leaves k→A and m→C.
    settings().setJumpForced(QMap<QString, QString>{{"k", "org.b.B"}, {"x", "org.a.A"}, {"m", "org.c.C"}});
    JumpBindingRow row(*model, "org.a.A", "Alpha", std::nullopt);
    EXPECT_EQ(row.toolTip(), "Click to pin a permanent letter for Alpha — a pinned letter also launches the "
                             "app when it's closed");
    // The badge shows A's current pin in upper case.
    EXPECT_EQ(row.badge(), QStringList{"X"});
    writes = 0;
    answerPrompt("K");
    // The removal of "x" and the move of "k" must arrive together as one write.
    row.click();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(settings().jumpForced(), (QMap<QString, QString>{{"k", "org.a.A"}, {"m", "org.c.C"}}));
    // The badge is checked after reload so that it reflects the stored map.
    row.reload();
    EXPECT_EQ(row.badge(), QStringList{"K"});
}

TEST_F(PaneRows, CancelChangesNothingAndABlankAnswerUnpins)
{
    struct Case {
        const char* name;
        std::optional<QString> answer;
        int writes;
        QMap<QString, QString> after;
    };
    const QMap<QString, QString> before{{"a", "org.a.A"}, {"b", "org.b.B"}};
    // Cancel writes nothing and leaves the map as it was. A blank answer and an answer with no
    // letter both drop A's pin "a" in one write and keep B's pin.
    const Case cases[] = {
        {"cancel", std::nullopt, 0, before},
        {"blank", QString(), 1, {{"b", "org.b.B"}}},
        {"not a letter", "7", 1, {{"b", "org.b.B"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same map, because the case before it may have removed "a".
        settings().setJumpForced(before);
        JumpBindingRow row(*model, "org.a.A", "Alpha", std::nullopt);
        writes = 0;
        answerPrompt(c.answer);
        row.click();
        EXPECT_EQ(writes, c.writes);
        EXPECT_EQ(settings().jumpForced(), c.after);
    }
}

TEST_F(PaneRows, BadgeShowsAutomaticAndMissingLetters)
{
    // A running regular app gets an automatic binding once auto bindings are rebuilt, so its badge
    // shows the letter and "auto". An app with neither a pin nor an automatic binding shows "set".
    platform::RunningApp zed;
    zed.pid = 9;
    zed.appId = "org.z.Zed";
    zed.name = "Zed";
    zed.regular = true;
    fake.workspaceImpl.apps = {zed};
    features().jump.rebuildAutoBindings();
    ASSERT_TRUE(features().jump.binding("org.z.Zed"));
    EXPECT_EQ(JumpBindingRow(*model, "org.z.Zed", "Zed", std::nullopt).badge(), (QStringList{"Z", "auto"}));
    EXPECT_EQ(JumpBindingRow(*model, "org.none.None", "None", std::nullopt).badge(), QStringList{"set"});
    // A stored map of the wrong shape (an import) reads as no pins.
    settings().set(QStringLiteral("not a map"), SettingsKeys::jumpForced);
    EXPECT_EQ(JumpBindingRow(*model, "org.none.None", "None", std::nullopt).badge(), QStringList{"set"});
}

TEST_F(PaneRows, DimPercentIsTruncated)
{
    // The expected text truncates rather than rounds: 0.29 shows 28% and 0.999 shows 99%, never
    // 100%.
    const std::pair<double, QString> rows[] = {
        {0.29, "28%"}, {0.5, "50%"}, {0.1, "10%"}, {0.8, "80%"}, {0.999, "99%"}};
    for (const auto& [value, text] : rows)
        EXPECT_EQ(FocusDimRow::percentText(value), text) << value;
}

TEST_F(PaneRows, DimDragPreviewsLiveAndStoresOnceAtRelease)
{
    settings().set(0.3, SettingsKeys::focusAlpha);
    FocusDimRow row(*model);
    QSlider* slider = row.slider();
    EXPECT_EQ(slider->value(), 30) << "the slider's value is the percentage shown";
    EXPECT_EQ(row.percentLabel()->text(), "30%");
    writes = 0;

    // While the slider is held down, each position change updates the focus feature's alpha as a
    // preview but must store nothing.
    slider->setSliderDown(true);
    for (const int position : {35, 42, 51, 60}) {
        slider->setSliderPosition(position);
        EXPECT_DOUBLE_EQ(features().focus.alpha(), position / 100.0) << "the overlay follows the thumb";
        row.reload(); // a redraw mid-drag keeps the dragged value
        EXPECT_EQ(slider->value(), position);
    }
    EXPECT_EQ(row.percentLabel()->text(), "60%");
    EXPECT_EQ(writes, 0) << "nothing stored while dragging";
    // Release stores the last position once, so a position of 60 is stored as 0.6.
    slider->setSliderDown(false);
    EXPECT_EQ(writes, 1);
    EXPECT_DOUBLE_EQ(settings().defaults().doubleForKey(SettingsKeys::focusAlpha), 0.6);
    // After release the row holds no pending drag value.
    EXPECT_FALSE(row.dragValue());
}

TEST_F(PaneRows, DimKeyStepStoresAtOnce)
{
    settings().set(0.3, SettingsKeys::focusAlpha);
    FocusDimRow row(*model);
    writes = 0;
    // A key step moves the slider one percent, from 30 to 31, and stores at once because no drag
    // is in progress.
    testing::keyClick(row.slider(), Qt::Key_Right);
    EXPECT_EQ(writes, 1);
    EXPECT_DOUBLE_EQ(settings().defaults().doubleForKey(SettingsKeys::focusAlpha), 0.31);
    EXPECT_EQ(row.percentLabel()->text(), "31%");
}

TEST_F(PaneRows, DimValueOutsideTheRangeIsShownAndKept)
{
    // 0.95 lies outside the slider's range, so the thumb sits at its maximum while the label still
    // shows 95%. Neither building the row nor reloading it may rewrite the stored value.
    settings().set(0.95, SettingsKeys::focusAlpha);
    writes = 0;
    FocusDimRow row(*model);
    row.reload();
    EXPECT_EQ(row.slider()->value(), row.slider()->maximum());
    EXPECT_EQ(row.percentLabel()->text(), "95%");
    EXPECT_EQ(writes, 0);
    EXPECT_DOUBLE_EQ(settings().defaults().doubleForKey(SettingsKeys::focusAlpha), 0.95);
}

} // namespace
} // namespace quillon
