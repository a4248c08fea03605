/*
 * Tests the pieces a settings pane is built from. These are the feature header and its tile, the
 * collapsible How it works help with its stored state and spoken announcements, key chips and
 * keycaps, hotkey lists, row labels, form sections and bound toggle rows. helpOf takes the first
 * HowItWorks in a pane view. Most tests build one widget over the fixture's model and settings,
 * then read its children, its accessible interface or the stored defaults.
 */
#include "UiFixture.h"

#include "InputEvents.h"

#include "settings/SettingsKeys.h"
#include "ui/FormSection.h"
#include "ui/SettingsPaneView.h"
#include "ui/controls/FeatureHeader.h"
#include "ui/controls/HowItWorks.h"
#include "ui/controls/RowLabel.h"
#include "widgets/DisclosureButton.h"
#include "widgets/Keycap.h"
#include "widgets/ToggleSwitch.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QToolButton>

namespace quillon {
namespace {

struct PaneControls : ::testing::Test, testing::UiFixture {
    HowItWorks& helpOf(SettingsPaneView& view) { return *all<HowItWorks>(view).front(); }
};

TEST_F(PaneControls, NotchHeaderHasBorderAndNoSwitch)
{
    // For every feature pane, only the notch pane lacks a master switch and has a bordered tile;
    // each tile is 44 by 44 and carries the pane's title as its accessible name.
    for (const SettingsPane pane : SettingsPane::features()) {
        SCOPED_TRACE(pane.rawValue().toStdString());
        FeatureHeader header(*model, pane, new QLabel("help"));
        const bool notch = pane == SettingsPane::notch;
        EXPECT_EQ(header.masterSwitch() == nullptr, notch);
        EXPECT_EQ(FeatureHeader::tileHasBorder(pane), notch);
        EXPECT_EQ(header.tile()->size(), QSize(44, 44));
        EXPECT_EQ(header.tile()->accessibleName(), pane.title());
    }
    // The border shows on the black tile: its edge is lighter than its middle.
    FeatureHeader notch(*model, SettingsPane::notch, nullptr);
    const QImage tile = notch.tile()->grab().toImage();
    // (22, 0) is the middle of the tile's top edge and (4, 22) lies inside it on the middle row;
    // the edge must be more than 20 grey levels lighter.
    EXPECT_GT(qGray(tile.pixel(22, 0)), qGray(tile.pixel(4, 22)) + 20);
}

TEST_F(PaneControls, HeaderShowsTheDisplayTitle)
{
    FeatureHeader header(*model, SettingsPane::colorPicker, nullptr);
    QStringList texts;
    for (const QLabel* label : header.findChildren<QLabel*>())
        texts << label->text();
    // The header shows "Color" for the colour picker pane, along with the pane's blurb.
    EXPECT_TRUE(texts.contains("Color"));
    EXPECT_TRUE(texts.contains(SettingsPane(SettingsPane::colorPicker).blurb()));
}

TEST_F(PaneControls, HowItWorksStartsExpandedAndRemembersPerPane)
{
    {
        // These views live only inside this block, so the stored value is checked after they are
        // gone.
        SettingsPaneView snap(*model, SettingsPane::snap);
        EXPECT_TRUE(helpOf(snap).isExpanded());
        // Assistive technology hears an expandable button and which way it stands.
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(helpOf(snap).disclosure());
        ASSERT_NE(told, nullptr);
        EXPECT_EQ(told->role(), QAccessible::Button);
        EXPECT_TRUE(told->state().expandable);
        EXPECT_TRUE(told->state().expanded);
        helpOf(snap).disclosure()->click();
        EXPECT_FALSE(helpOf(snap).isExpanded());
        EXPECT_TRUE(told->state().expandable);
        EXPECT_FALSE(told->state().expanded);
        // Once collapsed, the state says collapsed and still expandable, besides not expanded.
        EXPECT_TRUE(told->state().collapsed);
    }
    // Stored beside the profiles, not in them, and no observer hears of it.
    EXPECT_EQ(fake.defaults.standard().storedValue(SettingsKeys::helpExpanded("snap")),
              platform::PlistValue(false));
    // After a profile switch and a rebuilt model, snap stays collapsed and jump, which was never
    // stored, starts expanded, so the state is kept per pane and not per profile.
    settings().setProfile(Settings::Profile::two);
    model = std::make_unique<SettingsModel>(features());
    SettingsPaneView snap(*model, SettingsPane::snap);
    SettingsPaneView jump(*model, SettingsPane::jump);
    EXPECT_FALSE(helpOf(snap).isExpanded());
    EXPECT_TRUE(helpOf(jump).isExpanded());
    // Puts the profile back to one.
    settings().setProfile(Settings::Profile::one);
}

// The AT-SPI bridge drops the expanded state's changes: a press, from the
// keyboard or the mouse, says the new state as a notification coming into
// view, and arriving on the button says the state once (as a state).
TEST_F(PaneControls, HowItWorksSaysItsNewStateAfterEachPressByKeysOrMouse)
{
    SettingsPaneView snap(*model, SettingsPane::snap);
    snap.show();
    // Shown and made active so the button can take keyboard focus.
    QApplication::setActiveWindow(&snap);
    DisclosureButton* button = helpOf(snap).disclosure();
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(told, nullptr);
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    // Nothing has been said before the first press.
    EXPECT_EQ(button->said(), "");
    // Starting expanded, each Space flips the state and said() holds the new state's word. The
    // name stays "How it works" and the description stays empty.
    for (const char* state : {"collapsed", "expanded", "collapsed"}) {
        testing::keyClick(button, Qt::Key_Space);
        EXPECT_EQ(helpOf(snap).isExpanded(), QString(state) == "expanded");
        EXPECT_EQ(button->said(), state);
        EXPECT_EQ(told->text(QAccessible::Name), "How it works");
        EXPECT_EQ(told->text(QAccessible::Description), "");
    }
    // Two lines take turns, so a reader late with one press's word still
    // finds it: only the line just said is in view.
    ASSERT_EQ(told->childCount(), 2);
    // Collects the names of the lines that aren't invisible; every child must be a notification.
    const auto inView = [told] {
        QStringList lines;
        for (int i = 0; i < told->childCount(); ++i) {
            QAccessibleInterface* line = told->child(i);
            EXPECT_EQ(line->role(), QAccessible::Notification);
            if (!line->state().invisible)
                lines.append(line->text(QAccessible::Name));
        }
        return lines;
    };
    EXPECT_EQ(inView(), QStringList{"collapsed"});
    // Once focus leaves, said() is empty and neither line is in view.
    button->clearFocus();
    EXPECT_EQ(button->said(), "") << "coming back says the state once";
    EXPECT_EQ(inView(), QStringList{});
    // A click leaves the keyboard where it is: the press is said all the
    // same, once per click. Each press says its word on the other line, and
    // the line before still holds the word it said.
    const auto lineInView = [told]() -> QAccessibleInterface* {
        for (int i = 0; i < told->childCount(); ++i)
            if (!told->child(i)->state().invisible)
                return told->child(i);
        return nullptr;
    };
    QAccessibleInterface* before = nullptr;
    for (const char* state : {"expanded", "collapsed"}) {
        // A click flips the state without taking focus, and its word still shows on a line.
        testing::click(button, button->rect().center());
        EXPECT_FALSE(button->hasFocus());
        EXPECT_EQ(helpOf(snap).isExpanded(), QString(state) == "expanded");
        EXPECT_EQ(button->said(), state);
        EXPECT_EQ(inView(), QStringList{state});
        QAccessibleInterface* now = lineInView();
        ASSERT_NE(now, nullptr);
        // From the second click on, the visible line is the other one, and the earlier line still
        // holds the first click's word.
        if (before) {
            EXPECT_NE(now, before);
            EXPECT_EQ(before->text(QAccessible::Name), "expanded");
        }
        before = now;
    }
    // A state shown, not pressed, says nothing to a listener elsewhere.
    helpOf(snap).setExpanded(true);
    // said() keeps the last click's word.
    EXPECT_EQ(button->said(), "collapsed") << "no new line";
}

// Any stored value that isn't a boolean, even a string or zero that looks false, reads as
// expanded.
TEST_F(PaneControls, HowItWorksReadsAnythingButABooleanAsExpanded)
{
    for (const platform::PlistValue& stored :
         {platform::PlistValue("no"), platform::PlistValue(qint64(0)), platform::PlistValue(QStringList{})}) {
        fake.defaults.standard().set(SettingsKeys::helpExpanded("jump"), stored);
        EXPECT_TRUE(HowItWorks::storedExpanded(SettingsPane::jump));
    }
}

TEST_F(PaneControls, HowItWorksHidesItsContentWhenCollapsed)
{
    auto* content = new QLabel("Hold the key");
    HowItWorks help(SettingsPane::focus, content);
    help.setExpanded(false);
    // Collapsing hides the content and expanding shows it again.
    EXPECT_FALSE(content->isVisibleTo(&help));
    help.setExpanded(true);
    EXPECT_TRUE(content->isVisibleTo(&help));
}

TEST_F(PaneControls, KeyChipDrawsLinuxKeyNames)
{
    struct Case {
        const char* spec;
        QStringList parts;
    };
    // "r⌘" reads as Right Ctrl, "⌘" as Ctrl, "⌥" as Alt, "⌃" as Super and "⇧" as Shift. "hold"
    // stays a word, other symbols stay as they are, and a chord written without spaces splits into
    // one part per symbol.
    const Case cases[] = {
        {"r⌘ r⌥ A", {"Right Ctrl", "Right Alt", "A"}},
        {"⌃⌥ ←", {"Super", "Alt", "←"}},
        {"hold ⌘V", {"hold", "Ctrl", "V"}},
        {"r⌘ :", {"Right Ctrl", ":"}},
        {"⌃⌥⇧C", {"Super", "Alt", "Shift", "C"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyChip(QString::fromUtf8(c.spec)).parts(), c.parts) << c.spec;
}

TEST_F(PaneControls, KeycapIsAtLeastFifteenWide)
{
    // Even an empty label gives a width of at least 15, and a longer label is wider.
    for (const char* label : {"", "A", ":", "Space"}) {
        const Keycap cap(label);
        EXPECT_GE(cap.sizeHint().width(), 15) << label;
    }
    EXPECT_GT(Keycap("Shift").sizeHint().width(), Keycap("A").sizeHint().width());
}

TEST_F(PaneControls, HotkeysPutOrBetweenChords)
{
    // Counts the "or" labels and the key chips: n chords give n chips and n − 1 ors, and an empty
    // list gives neither.
    auto ors = [](const QStringList& keys) {
        Hotkeys hotkeys(keys);
        int count = 0;
        for (const QLabel* label : hotkeys.findChildren<QLabel*>())
            count += label->text() == "or";
        return std::pair(count, int(hotkeys.findChildren<KeyChip*>().size()));
    };
    EXPECT_EQ(ors({"r⌘"}), std::pair(0, 1));
    EXPECT_EQ(ors({"⌃⌥", "r⌘ r⌥ S", "r⌘ r⌥ D"}), std::pair(2, 3));
    EXPECT_EQ(ors({}), std::pair(0, 0));
}

TEST_F(PaneControls, RowLabelWithoutSubTextHasOneLine)
{
    EXPECT_EQ(RowLabel("Hide on repeat").findChildren<QLabel*>().size(), 1);
    // Without sub text only the title label exists; with it, subLabel exists at 11 pixels.
    const RowLabel both("Hide on repeat", "Press again to hide");
    ASSERT_TRUE(both.subLabel());
    EXPECT_EQ(both.subLabel()->font().pixelSize(), 11);
}

TEST_F(PaneControls, SectionHidesWithItsHeaderWhenNoRowShows)
{
    QWidget host;
    auto* section = new FormSection("Triggers", "Only while plugged in");
    section->setParent(&host);
    auto* row = new QLabel("row");
    section->addRow(row);
    // The host is shown so isVisible reports real visibility.
    host.show();
    EXPECT_TRUE(section->isVisible());
    // Hiding the only row hides the whole section, and showing the row brings the section back.
    row->hide();
    EXPECT_FALSE(section->isVisible());
    row->show();
    EXPECT_TRUE(section->isVisible());
    // setSectionHidden hides the section and its header even while a row still shows.
    section->setSectionHidden(true);
    EXPECT_FALSE(section->isVisible());
    EXPECT_FALSE(section->headerLabel()->isVisible());
}

TEST_F(PaneControls, ToggleRowIsBoundAndNamed)
{
    FormSection section;
    auto* label = new RowLabel("Cycle windows of the same letter");
    ToggleSwitch* toggle =
        section.addToggleRow(label, model->bind(Settings::BoolKeyPath{&Settings::jumpCycleSameLetter,
                                                                      &Settings::setJumpCycleSameLetter}));
    // The switch takes the row label's text as its accessible name.
    EXPECT_EQ(toggle->accessibleName(), "Cycle windows of the same letter");
    const bool was = settings().jumpCycleSameLetter();
    EXPECT_EQ(toggle->isChecked(), was);
    // A click writes the inverse of the stored value through the binding.
    toggle->click();
    EXPECT_EQ(settings().jumpCycleSameLetter(), !was);
}

} // namespace
} // namespace quillon
