#include "features/snippets/SnippetsFeature.h"

#include "common/ShownWhole.h"
#include "fakes/FakePlatform.h"
#include "input/KeyCodes.h"
#include "settings/Settings.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::Pasteboard;

class SnippetsFeatureTest : public ::testing::Test {
protected:
    SnippetsFeatureTest()
    {
        for (const auto& [trigger, body] : {std::pair{"b", "bee"},
                                            {"a", "ay {clipboard}"},
                                            {"c", "sea"},
                                            {"greet", "Dear {cursor},"},
                                            {"end", "done{cursor}"}})
            feature.store().save({QUuid::createUuid(), trigger, body});
        fake.keyCharactersImpl.text[{0, 0}] = "a";
        fake.keyCharactersImpl.text[{5, 0}] = "g";
        fake.keyCharactersImpl.text[{14, 0}] = "e";
        fake.keyCharactersImpl.text[{45, 0}] = "n";
        feature.activate();
    }

    QStringList rows()
    {
        QStringList titles;
        for (const auto& item : SnippetsFeature::items(feature.visible()))
            titles << item.title;
        return titles;
    }
    // A press and its release, with the main queue run after.
    void tap(uint16_t code)
    {
        fake.interceptorImpl.press(code, 0, false);
        fake.interceptorImpl.release(code, 0);
        fake.queue.advance(0);
    }
    void pick(const QString& query)
    {
        feature.showPicker();
        for (const QChar c : query)
            tap(c == 'g' ? 5 : c == 'e' ? 14 : c == 'n' ? 45 : 0);
        tap(KeyCode::returnKey);
        fake.queue.advance(0);
    }

    fakes::FakePlatform fake;
    Settings settings{fake.defaults, QStringLiteral("app.quillon.Quillon")};
    SnippetsFeature feature{settings};
};

TEST_F(SnippetsFeatureTest, ShowsEverySnippetAndNarrowsAsKeysAreTyped)
{
    feature.showPicker();
    ASSERT_TRUE(feature.isOpen());
    EXPECT_EQ(rows(), (QStringList{":b", ":a", ":c", ":greet", ":end"}));
    EXPECT_EQ(feature.menu().highlightedIndex(), 0);
    tap(KeyCode::downArrow);
    EXPECT_EQ(feature.menu().highlightedIndex(), 1);
    tap(5);
    EXPECT_EQ(feature.query(), "g");
    EXPECT_EQ(rows(), QStringList{":greet"});
    EXPECT_EQ(feature.menu().highlightedIndex(), 0);
    tap(KeyCode::backspace);
    EXPECT_EQ(rows().size(), 5);
    // Typed keys are the picker's, not the window's.
    EXPECT_TRUE(fake.interceptorImpl.press(0, 0, false));
}

TEST_F(SnippetsFeatureTest, KeysAreClaimedBeforeTheSearchAndPickFromWhatWasTyped)
{
    feature.showPicker();
    // Letters are answered at once; the list follows on the next turn.
    EXPECT_TRUE(fake.interceptorImpl.press(14, 0, false));
    fake.interceptorImpl.release(14, 0);
    EXPECT_TRUE(fake.interceptorImpl.press(45, 0, false));
    fake.interceptorImpl.release(45, 0);
    EXPECT_EQ(feature.query(), "en");
    EXPECT_EQ(rows().size(), 5) << "the search ran inside the key handler";
    // Return before the list caught up picks from what was typed.
    EXPECT_TRUE(fake.interceptorImpl.press(KeyCode::returnKey, 0, false));
    fake.interceptorImpl.release(KeyCode::returnKey, 0);
    fake.queue.advance(0);
    EXPECT_FALSE(feature.isOpen());
    EXPECT_EQ(fake.pasteboardImpl.text, "done");
}

TEST_F(SnippetsFeatureTest, NoMatchShowsNoMatches)
{
    feature.showPicker();
    tap(45); // "n": only :end
    EXPECT_EQ(feature.menu().shownEmptyText(), std::nullopt);
    tap(45); // "nn": nothing
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(feature.menu().shownEmptyText(), "No matches");
}

TEST_F(SnippetsFeatureTest, AKeyWithCtrlHeldJoinsTheQuery)
{
    fake.keyCharactersImpl.text[{5, platform::KeyFlags::command}] = "g";
    feature.showPicker();
    EXPECT_TRUE(fake.interceptorImpl.press(5, platform::KeyFlags::command, false));
    EXPECT_EQ(feature.query(), "g");
}

TEST_F(SnippetsFeatureTest, InsertPastesTheExpansionWithBothMarksAndPlacesTheCaret)
{
    fake.pasteboardImpl.writeString("before");
    pick("a");
    EXPECT_FALSE(feature.isOpen());
    EXPECT_FALSE(fake.interceptorImpl.holds(0, 0)) << "the every-key grab outlived the picker";
    EXPECT_EQ(fake.pasteboardImpl.text, "ay before");
    EXPECT_TRUE(fake.pasteboardImpl.string(Pasteboard::transientType).has_value());
    using Stroke = fakes::FakeKeySynth::Stroke;
    EXPECT_EQ(fake.keySynthImpl.strokes, (std::vector<Stroke>{{9, platform::KeyFlags::command}}));

    // The caret keys wait until the focused program has fetched the text.
    fake.keySynthImpl.strokes.clear();
    pick("g");
    EXPECT_EQ(fake.pasteboardImpl.text, "Dear ,");
    EXPECT_EQ(fake.keySynthImpl.strokes, (std::vector<Stroke>{{9, platform::KeyFlags::command}}));
    fake.queue.advance(0.4);
    fake.pasteboardImpl.fetchText();
    EXPECT_EQ(fake.keySynthImpl.strokes,
              (std::vector<Stroke>{{9, platform::KeyFlags::command}, {KeyCode::leftArrow, 0}}));
    fake.pasteboardImpl.fetchText(); // a second fetch places nothing more
    fake.queue.advance(1);
    EXPECT_EQ(fake.keySynthImpl.strokes.size(), 2u);

    // A program that has not asked within half a second gets no caret keys;
    // the text stays on the clipboard.
    fake.keySynthImpl.strokes.clear();
    pick("g");
    fake.queue.advance(0.5);
    fake.pasteboardImpl.fetchText();
    EXPECT_EQ(fake.keySynthImpl.strokes, (std::vector<Stroke>{{9, platform::KeyFlags::command}}));
    EXPECT_EQ(fake.pasteboardImpl.text, "Dear ,");

    // A paste without a caret that follows one still waiting gets none of its
    // caret keys.
    fake.keySynthImpl.strokes.clear();
    pick("g");
    pick("en");
    fake.pasteboardImpl.fetchText();
    EXPECT_EQ(fake.keySynthImpl.strokes,
              (std::vector<Stroke>{{9, platform::KeyFlags::command}, {9, platform::KeyFlags::command}}));

    fake.keySynthImpl.strokes.clear();
    pick("en");
    EXPECT_EQ(fake.pasteboardImpl.text, "done");
    EXPECT_EQ(fake.keySynthImpl.strokes, (std::vector<Stroke>{{9, platform::KeyFlags::command}}));
}

// In a terminal the paste arrives as typed input: the snippet goes in whole
// with the terminal's own paste key and no caret keys; xterm, which has no
// key for the clipboard, gets nothing, and the person is told.
TEST_F(SnippetsFeatureTest, InATerminalTheSnippetGoesInWholeOrStaysOnTheClipboard)
{
    namespace F = platform::KeyFlags;
    using Stroke = fakes::FakeKeySynth::Stroke;
    QStringList notices;
    feature.onNotice = [&](const QString& text) { notices << text; };
    fake.windowControlImpl.table = {fakes::FakeWindowControl::Window::ofClass(1, 10, {"urxvt", "URxvt"}),
                                    fakes::FakeWindowControl::Window::ofClass(2, 20, {"xterm", "XTerm"})};

    fake.windowControlImpl.focused = 1;
    pick("g");
    fake.pasteboardImpl.fetchText();
    fake.queue.advance(1);
    EXPECT_EQ(fake.pasteboardImpl.text, "Dear ,");
    EXPECT_EQ(fake.keySynthImpl.strokes, (std::vector<Stroke>{{9, F::command | F::option}}));

    fake.keySynthImpl.strokes.clear();
    fake.windowControlImpl.focused = 2;
    pick("g");
    fake.queue.advance(1);
    EXPECT_TRUE(fake.keySynthImpl.strokes.empty());
    EXPECT_EQ(fake.pasteboardImpl.text, "Dear ,");
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains("xterm")) << notices[0].toStdString();
}

TEST_F(SnippetsFeatureTest, WithoutPostAccessOrWithSecureInputTheTextIsOnlyCopied)
{
    int copied = 0;
    feature.onCopiedWithoutPaste = [&] { ++copied; };
    fake.permissionsImpl.postEvents = false;
    pick("g");
    fake.permissionsImpl.postEvents = true;
    fake.inputAccessImpl.secure = true;
    pick("g");
    EXPECT_EQ(copied, 2);
    EXPECT_TRUE(fake.keySynthImpl.strokes.empty());
    EXPECT_EQ(fake.pasteboardImpl.text, "Dear ,");
}

TEST_F(SnippetsFeatureTest, EveryWayOfClosingReleasesTheGrab)
{
    struct Row {
        const char* name;
        std::function<void()> close;
    };
    const Row rows[] = {
        {"escape", [&] { tap(KeyCode::escape); }},
        {"second showPicker", [&] { feature.showPicker(); }},
        {"outside click",
         [&] {
             fake.pointerImpl.press({1, false});
         }},
        {"app switch", [&] { fake.workspaceImpl.send(platform::AppNotice::activated, {}); }},
        {"deactivate", [&] { feature.deactivate(); }},
    };
    for (const Row& row : rows) {
        feature.activate();
        feature.showPicker();
        ASSERT_TRUE(feature.isOpen()) << row.name;
        row.close();
        EXPECT_FALSE(feature.isOpen()) << row.name;
        EXPECT_FALSE(fake.interceptorImpl.holds(0, 0)) << row.name;
        EXPECT_TRUE(fake.pasteboardImpl.string(Pasteboard::transientType) == std::nullopt) << row.name;
    }
    // A click on our own window, or of the middle button, keeps it open.
    feature.activate();
    feature.showPicker();
    fake.pointerImpl.press({1, true});
    fake.pointerImpl.press({2, false});
    EXPECT_TRUE(feature.isOpen());
    feature.deactivate();
    feature.showPicker();
    EXPECT_FALSE(feature.isOpen()) << "opened while off";
}

// The server hears of a watch only once its request is through: a watch
// asked for after the picker showed could miss a click that came as soon as
// the picker was on screen, and leave it open.
TEST_F(SnippetsFeatureTest, TheClickAndSwitchWatchesAreInPlaceBeforeThePickerShows)
{
    int clickWatches = -1;
    int switchWatches = -1;
    fake.overlays.onShow = [&](QWidget&) {
        clickWatches = fake.pointerImpl.mouseDownMonitorCount();
        switchWatches = fake.workspaceImpl.handlerCount();
    };
    for (int opening = 0; opening < 2; ++opening) {
        feature.showPicker();
        ASSERT_TRUE(feature.isOpen());
        EXPECT_EQ(clickWatches, 1) << "opening " << opening;
        EXPECT_EQ(switchWatches, 1) << "opening " << opening;
        tap(KeyCode::escape);
        ASSERT_FALSE(feature.isOpen());
    }
    fake.overlays.onShow = {};
}

TEST_F(SnippetsFeatureTest, WithoutSnippetsReturnOnlySwallows)
{
    for (const Snippet& snippet : std::vector<Snippet>(feature.store().all()))
        feature.store().remove(snippet.id);
    feature.showPicker();
    EXPECT_EQ(feature.menu().headerText(), "No snippets yet — add them in Settings › Snippets");
    // Where to add them is the point of the line: it shows whole.
    EXPECT_TRUE(testing::shownWhole(feature.menu().placeholderLayout(),
                                    "No snippets yet — add them in Settings › Snippets"));
    EXPECT_EQ(feature.menu().panel()->width(), 340);
    EXPECT_TRUE(fake.interceptorImpl.press(KeyCode::returnKey, 0, false));
    fake.interceptorImpl.release(KeyCode::returnKey, 0);
    fake.queue.advance(0);
    EXPECT_TRUE(feature.isOpen());
    EXPECT_EQ(fake.pasteboardImpl.writes, 0);
}

} // namespace
} // namespace quillon
