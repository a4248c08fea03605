/*
 * Tests for the jump pane. They cover the app rows built from running apps and pinned letters,
 * their accessible text, malformed stored pins, the state derived from settings, how a typed
 * letter answer rewrites the pins, keyboard focus while rows are rebuilt, the show-me preview,
 * ignored app chips and the Linux key wording. The fixture runs Zeta and Mango and installs Alpha
 * and Zeta, so Mango runs without an entry and Alpha is installed but not running. setForced
 * writes the letter-to-app-id pin map straight into settings.
 */
#include "PaneFixture.h"

#include "features/jump/JumpFeature.h"
#include "input/Leader.h"
#include "settings/SettingsKeys.h"
#include "ui/Prompts.h"
#include "ui/controls/AppChips.h"
#include "ui/controls/AppPickerSheet.h"
#include "ui/controls/JumpBindingRow.h"
#include "ui/controls/RowButton.h"
#include "ui/controls/RowLabel.h"
#include "ui/panes/JumpPane.h"
#include "ui/panes/PaneKit.h"

#include <QAbstractButton>
#include <QApplication>

namespace quillon {
namespace {

platform::RunningApp runningApp(int32_t pid, const QString& id, const QString& name)
{
    platform::RunningApp app;
    app.pid = pid;
    app.appId = id;
    app.name = name;
    app.regular = true;
    return app;
}

platform::AppEntry installed(const QString& id, const QString& name)
{
    platform::AppEntry entry;
    entry.appId = id;
    entry.name = name;
    entry.path = "/usr/share/applications/" + id + ".desktop";
    return entry;
}

struct JumpPaneTest : testing::PaneFixture<JumpPane> {
    JumpPaneTest()
    {
        fake.workspaceImpl.apps = {runningApp(11, "org.zeta", "Zeta"), runningApp(12, "org.mango", "Mango")};
        fake.appDirectoryImpl.list = {installed("org.alpha", "Alpha"), installed("org.zeta", "Zeta")};
    }
    // Each app is formatted as id=name, so order and the resolved name are checked together.
    static QStringList ids(const std::vector<JumpBindingApp>& apps)
    {
        QStringList out;
        for (const auto& app : apps)
            out << app.appId + "=" + app.name;
        return out;
    }
    QStringList rowNames()
    {
        QStringList out;
        for (JumpBindingRow* row : pane().letterRows())
            out << row->accessibleName();
        return out;
    }
    void setForced(const QMap<QString, QString>& letters) { settings().setJumpForced(letters); }
};

TEST_F(JumpPaneTest, RunningAppsComeFirstThenPinnedOnesByIdListedOnce)
{
    // org.alpha is pinned by two letters yet yields a single row, and org.gone, with no entry and
    // not running, shows its id as its name.
    setForced({{"a", "org.alpha"}, {"z", "org.zeta"}, {"g", "org.gone"}, {"b", "org.alpha"}});
    // Alpha sorts first by name but is not running; org.gone is no longer installed.
    EXPECT_EQ(ids(JumpPane::bindingApps(settings())),
              (QStringList{"org.mango=Mango", "org.zeta=Zeta", "org.alpha=Alpha", "org.gone=org.gone"}));
    EXPECT_EQ(rowNames(), (QStringList{"Mango", "Zeta", "Alpha", "org.gone"}));

    // An app without an id has no letter to show.
    fake.workspaceImpl.apps.push_back(runningApp(13, QString(), "Nameless"));
    setForced({});
    settle();
    EXPECT_EQ(rowNames(), (QStringList{"Mango", "Zeta"}));
}

TEST_F(JumpPaneTest, EachRowSaysItsLetterThatTheBadgeOnlyDraws)
{
    // Zeta and Mango run (automatic letters); Alpha is pinned but not running.
    app->jump().rebuildAutoBindings();
    setForced({{"q", "org.alpha"}});
    settle();
    QMap<QString, QString> described;
    for (JumpBindingRow* row : pane().letterRows())
        described[row->accessibleName()] = row->accessibleDescription();
    // A pinned letter is described in upper case alone. Automatic ones add ", automatic" and take
    // their letter from the jump feature's own binding.
    EXPECT_EQ(described.value("Alpha"), "letter Q");
    for (const QString& running : {QStringLiteral("Mango"), QStringLiteral("Zeta")}) {
        const auto binding = app->jump().binding(running == "Mango" ? "org.mango" : "org.zeta");
        ASSERT_TRUE(binding && !binding->isPinned) << running.toStdString();
        EXPECT_EQ(described.value(running), "letter " + QString(binding->letter).toUpper() + ", automatic");
    }
}

TEST_F(JumpPaneTest, MalformedPinnedLettersReadAsTheStoreSays)
{
    // Each value is a shape no pin can be read from: a plain string, a number, a list, and a
    // dictionary whose only letter is empty. Only the running apps remain.
    const platform::PlistValue values[] = {
        platform::PlistValue(QStringLiteral("k=org.alpha")),
        platform::PlistValue(qint64(7)),
        platform::PlistValue(QStringList{"org.alpha"}),
        platform::PlistValue(platform::StringDictionary{{"", "org.alpha"}}),
    };
    for (const auto& value : values) {
        settings().set(value, SettingsKeys::jumpForced);
        EXPECT_EQ(ids(JumpPane::bindingApps(settings())), (QStringList{"org.mango=Mango", "org.zeta=Zeta"}));
        model->refresh();
        EXPECT_EQ(rowNames(), (QStringList{"Mango", "Zeta"}));
    }
}

TEST_F(JumpPaneTest, StateFollowsTheStore)
{
    struct Case {
        const char* name;
        bool jump;
        bool swipe;
        bool leaderHints;
        double delay;
        qint64 hints;
        const char* holdPhrase;
        const char* desktop;
        int hintsShown;
    };
    // The delay reads as "as soon as you hold it" at 0, as milliseconds below a second and as "1
    // second" at 1.0. In the second case 30 hints are stored but 20 is selected, and the final
    // check confirms the stored 30 is left alone.
    const Case cases[] = {
        {"at once", true, true, true, 0.0, 8, "as soon as you hold it",
         "instantly, with no slide — that's Swipe", 8},
        {"after a moment", true, false, true, 0.2, 30, "after 200 ms of holding",
         "straight to that desktop; turn Swipe on for instant touchpad swipes too", 20},
        {"jump off", false, false, true, 1.0, 7, "after 1 second of holding",
         "straight to that desktop; turn Swipe on for instant touchpad swipes too", 7},
        {"hints off", true, true, false, 0.35, 2, "after 350 ms of holding",
         "instantly, with no slide — that's Swipe", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings().setJumpEnabled(c.jump);
        settings().setSwipeEnabled(c.swipe);
        settings().setNotchLeaderHints(c.leaderHints);
        settings().setNotchHintDelay(c.delay);
        settings().setNotchMaxHintItems(c.hints);
        // The state is first computed from settings alone, and the same texts are then checked on
        // the built widgets after a refresh.
        const JumpPaneState state = JumpPane::state(settings());
        const QString hold = "that strip appears at the top of the screen " + QString::fromUtf8(c.holdPhrase) +
                             ". Tapping a letter switches; letting go without one does nothing.";
        EXPECT_EQ(state.holdSubtitle, hold);
        EXPECT_EQ(state.showsDemo, c.jump);
        EXPECT_EQ(state.desktopSubtitle, QString::fromUtf8(c.desktop));
        EXPECT_EQ(state.hintCountEnabled, c.leaderHints);
        EXPECT_EQ(state.selectedHintCount, c.hintsShown);

        JumpPane& view = pane();
        model->refresh();
        settle();
        EXPECT_EQ(view.holdRow()->subLabel()->text(), hold);
        EXPECT_EQ(view.showMeRow()->isHidden(), !c.jump);
        EXPECT_EQ(view.turnOnRow()->isHidden(), c.jump);
        EXPECT_EQ(view.desktopRow()->subLabel()->text(), QString::fromUtf8(c.desktop));
        EXPECT_EQ(view.hintCountBox()->isEnabled(), c.leaderHints) << "shown, but disabled";
        EXPECT_FALSE(view.hintCountBox()->isHidden());
        EXPECT_EQ(view.hintCountBox()->selectedTag(), c.hintsShown);
        EXPECT_EQ(settings().defaults().integerForKey(SettingsKeys::notchMaxHintItems), c.hints)
            << "showing a count never rewrites it";
    }
}

TEST_F(JumpPaneTest, LetterAnswersFollowThePromptsRule)
{
    struct Case {
        const char* name;
        QMap<QString, QString> before;
        /// What is typed; none cancels.
        std::optional<QString> typed;
        QMap<QString, QString> after;
        QStringList rows;
    };
    const QStringList runningRows{"Mango", "Zeta"};
    pane();
    countNotifications();
    // Every case answers for org.alpha. Cancel leaves the pins; K takes letter k from Zeta; a new
    // letter drops Alpha's old one; only the first letter of Qx is kept; a blank answer or one
    // without a letter unpins Alpha. Letters are stored in lower case.
    const Case cases[] = {
        {"cancel", {{"k", "org.zeta"}}, std::nullopt, {{"k", "org.zeta"}}, runningRows},
        {"a letter held by another app moves", {{"k", "org.zeta"}}, "K", {{"k", "org.alpha"}},
         runningRows + QStringList{"Alpha"}},
        {"a second letter replaces the first", {{"k", "org.alpha"}, {"z", "org.zeta"}}, "m",
         {{"m", "org.alpha"}, {"z", "org.zeta"}}, runningRows + QStringList{"Alpha"}},
        {"several letters pin the first", {}, "Qx", {{"q", "org.alpha"}}, runningRows + QStringList{"Alpha"}},
        {"blank unpins", {{"m", "org.alpha"}, {"z", "org.zeta"}}, "", {{"z", "org.zeta"}}, runningRows},
        {"no letter unpins", {{"m", "org.alpha"}}, "7 !", {}, runningRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setForced(c.before);
        JumpPane& view = pane();
        settle();
        QStringList asked;
        // A cancel returns nullopt. Any other answer wraps JumpLetterPrompt's letter in an outer
        // optional, so an answer without a letter still differs from a cancel.
        view.prompt = [&](const QString& name) -> std::optional<std::optional<QString>> {
            asked << name;
            if (!c.typed)
                return std::nullopt;
            return std::optional<std::optional<QString>>(std::in_place, JumpLetterPrompt::letter(*c.typed));
        };
        notifications = 0;
        view.applyLetterAnswer("org.alpha");
        settle();
        EXPECT_EQ(asked, QStringList{"Alpha"});
        EXPECT_EQ(settings().jumpForced(), c.after);
        // A cancel writes nothing and notifies no one; every other answer sends exactly one
        // notification.
        EXPECT_EQ(notifications, c.typed ? 1 : 0);
        EXPECT_EQ(rowNames(), c.rows);
    }
}

// The rows are rebuilt when an app joins or leaves them: the keyboard goes
// to the row changed, or the one now in its place, straight from where it
// was, never on to whatever Tab stop follows the rows.
TEST_F(JumpPaneTest, TheKeyboardStaysWithTheRowChangedAsTheRowsAreRebuilt)
{
    JumpPane& view = pane();
    // The pane is shown and made the active window so that focus really moves and focusChanged
    // fires.
    view.resize(600, 1600);
    view.show();
    QApplication::setActiveWindow(&view);
    view.prompt = [](const QString&) -> std::optional<std::optional<QString>> {
        return std::optional<std::optional<QString>>(std::in_place, QStringLiteral("q"));
    };
    const auto rowOf = [&view](const QString& appId) -> QWidget* {
        for (JumpBindingRow* row : view.letterRows()) {
            if (row->appId() == appId)
                return row;
        }
        return nullptr;
    };
    QList<QWidget*> focused;
    // Every focus change is recorded, so a stop on any intermediate widget would appear in the
    // list.
    const auto watch = QObject::connect(qApp, &QApplication::focusChanged,
                                        [&focused](QWidget*, QWidget* now) { focused << now; });

    // "+ Add", an app picked and its letter given: on to the app's new row.
    QWidget* add = nullptr;
    for (auto* button : view.findChildren<AddChipButton*>()) {
        if (button->accessibleName() == "Add an app to the letters")
            add = button;
    }
    ASSERT_NE(add, nullptr);
    add->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(add->hasFocus());
    focused.clear();
    view.applyLetterAnswer("org.alpha");
    settle();
    ASSERT_EQ(rowNames().size(), 3);
    ASSERT_NE(rowOf("org.alpha"), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), rowOf("org.alpha"));
    // Alpha, not running, has a row only through its new pin q, and focus moves from the add chip
    // to that row in one step.
    EXPECT_EQ(focused, QList<QWidget*>{rowOf("org.alpha")}) << "straight there";

    // Its pin cleared, the app, not running, leaves the rows: on to the
    // row before it, now the last.
    focused.clear();
    setForced({});
    settle();
    ASSERT_EQ(rowOf("org.alpha"), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), view.letterRows().last());
    EXPECT_EQ(focused, QList<QWidget*>{view.letterRows().last()}) << "straight there";
    QObject::disconnect(watch);
    view.hide();
}

TEST_F(JumpPaneTest, APinnedLetterShowsOnItsRow)
{
    setForced({{"k", "org.mango"}});
    JumpPane& view = pane();
    ASSERT_EQ(view.letterRows().size(), 2);
    // The badge shows the pinned letter in upper case and follows a change of pin once settled.
    EXPECT_EQ(view.letterRows()[0]->badge(), QStringList{"K"});
    setForced({{"n", "org.mango"}});
    settle();
    EXPECT_EQ(view.letterRows()[0]->badge(), QStringList{"N"});
}

TEST_F(JumpPaneTest, ShowMeDrawsTheCommandLeadersStripForAMoment)
{
    settings().setJumpEnabled(true);
    JumpPane& view = pane();
    int shown = 0;
    QString caption;
    double seconds = 0;
    std::size_t count = 0;
    // showHints is replaced to capture the call: one call with the caption, a 2.5 second hide, and
    // as many items as the command leader's hints.
    view.showHints = [&](const std::vector<NotchBarItem>& items, const QString& text, double hideAfter) {
        ++shown;
        count = items.size();
        caption = text;
        seconds = hideAfter;
    };
    view.showMeRow()->click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(caption, "press a key to jump");
    EXPECT_EQ(seconds, 2.5);
    EXPECT_EQ(count, model->features.jump.hintItems(Leader::command).size());
}

TEST_F(JumpPaneTest, IgnoredAppsAreSortedChipsThatFlipOneId)
{
    // The stored list is unsorted and holds a duplicate. The chips show each id once, sorted, and
    // removing the first chip takes out org.a alone.
    settings().set(platform::PlistValue(QStringList{"org.b", "org.a", "org.b"}), SettingsKeys::jumpIgnored);
    JumpPane& view = pane();
    EXPECT_EQ(view.ignoredChips()->appIds(), (QStringList{"org.a", "org.b"}));
    QList<AppChip*> chips = view.ignoredChips()->chips();
    ASSERT_EQ(chips.size(), 2);
    chips[0]->removeButton()->click();
    settle();
    EXPECT_EQ(settings().jumpIgnored(), QSet<QString>{"org.b"});
    EXPECT_EQ(view.ignoredChips()->appIds(), QStringList{"org.b"});
}

TEST_F(JumpPaneTest, TextsReadLinuxKeys)
{
    JumpPane& view = pane();
    QStringList texts;
    for (QLabel* label : view.findChildren<QLabel*>())
        texts << label->text();
    const QString all = texts.join('\n');
    // No ⌘ or ⌥ glyph may appear in any label; the texts name Right Ctrl and Right Alt instead.
    for (const char* glyph : {"⌘", "⌥"})
        EXPECT_FALSE(all.contains(QString::fromUtf8(glyph))) << all.toStdString();
    EXPECT_TRUE(all.contains("Hold the Ctrl to the RIGHT of the space bar")) << all.toStdString();
    EXPECT_TRUE(all.contains("hold Right Ctrl for app icons with keycaps; Right Alt for window initials"));
    EXPECT_TRUE(all.contains("draws the Right Ctrl hint strip at the top of the screen for a moment"));
}

} // namespace
} // namespace quillon
