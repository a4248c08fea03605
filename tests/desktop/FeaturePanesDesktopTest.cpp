/*
 * Drives the settings window of an in-process AppDelegate on the virtual desktop with real pointer
 * and key events, and checks that choices made in the Awake, Breaks, Snippets and Clipboard panes
 * reach the files the application stores. WindowRig owns the platform, the application and the
 * typist, and gives the tests clicking, opening a pane through its sidebar row and picking from a
 * pop-up. Two tests instead start separate quillon processes and compare the images they render.
 * Every effect is awaited with until or waitFor, since the window, the X server and the stores all
 * answer later than the event that caused them.
 */
#include "app/AppDelegate.h"
#include "common/PaneDesktop.h"
#include "common/XKeys.h"
#include "features/awake/AwakeFeature.h"
#include "linux/X11Connection.h"
#include "settings/Settings.h"
#include "support/AppFiles.h"
#include "ui/PaneForm.h"
#include "ui/SettingsPaneView.h"
#include "ui/SettingsWindowController.h"
#include "ui/SnippetBodyEditor.h"
#include "ui/controls/AddPill.h"
#include "ui/controls/FeatureHeader.h"
#include "ui/panes/AwakePane.h"
#include "ui/panes/BreaksPane.h"
#include "ui/panes/ClipboardPane.h"
#include "ui/panes/PaneKit.h"
#include "ui/panes/SnippetEditor.h"
#include "ui/panes/SnippetsPane.h"
#include "widgets/SegmentedControl.h"
#include "widgets/ToggleSwitch.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>
#include <map>

namespace quillon {
namespace {

using testing::waitFor;

using testing::StorePlatform;

/// The application's settings window on the virtual desktop, with settings
/// changes reconciled as the running application does.
struct WindowRig {
    WindowRig()
    {
        // The platform's displays are set to a single 1440 by 900 screen before the window is
        // shown, so the window at (300, 100) lies wholly on it.
        desktop.fake.displaysImpl.setScreens({fakes::makeScreen(QRectF(0, 0, 1440, 900))});
        // Each settings change runs reconcile, so feature state such as awake().isActive() follows
        // what the panes write, as in the running application.
        app->settings().addObserver([this] { app->reconcile(); });
        controller().show();
        controller().window()->move(300, 100);
    }
    // Resetting here destroys the application before any member, so before the typist and the
    // platform it was built on.
    ~WindowRig() { app.reset(); }
    SettingsWindowController& controller() { return app->settingsWindow(); }
    bool until(const std::function<bool()>& condition) { return desktop.until(condition); }
    void click(QWidget* widget, QPoint at = {}) { testing::clickWidget(typist, widget, at); }
    /// Opens the pane through its sidebar row.
    template <typename Pane> Pane* open(SettingsPane pane)
    {
        // The sidebar row is found by its object name, "row-" followed by the pane's raw value.
        click(controller().window()->findChild<QWidget*>("row-" + pane.rawValue()));
        // Gives nullptr when the selection never reaches the pane; below, dynamic_cast also gives
        // nullptr when the shown pane is of another type, which callers check with ASSERT_NE.
        if (!until([&] { return controller().selectedPane() == pane; }))
            return nullptr;
        return dynamic_cast<Pane*>(&controller().paneView()->paneView());
    }
    /// Picks an entry of a pop-up with the pointer.
    bool choose(ChoiceBox* box, const QString& title)
    {
        // Clicking the box opens its pop-up list, which must become visible before anything is
        // pointed at.
        click(box);
        QAbstractItemView* list = box->view();
        if (!until([&] { return list->isVisible(); }))
            return false;
        const QModelIndex index = list->model()->index(box->findText(title), 0);
        // Scrolls the entry into the viewport so its visual rectangle is on screen for the
        // pointer.
        list->scrollTo(index);
        // The pop-up takes a release as a choice only once the pointer has
        // moved over the entry, which it then highlights.
        if (!testing::pointAt(typist, list->viewport(), [&] { return list->visualRect(index).center(); }) ||
            !until([&] { return list->currentIndex() == index; }))
            return false;
        // Press and release of button 1 over the highlighted entry choose it; success is the
        // pop-up closing.
        typist.button(1, true);
        typist.button(1, false);
        return until([&] { return !list->isVisible(); });
    }

    // Declared before app, so the platform exists when the application is constructed.
    StorePlatform desktop;
    std::unique_ptr<AppDelegate> app = std::make_unique<AppDelegate>();
    testing::Typist typist;
};

TEST(FeaturePanesDesktop, ChoicesMadeInThePanesLandInTheStoredFile)
{
    QUILLON_REQUIRE_DESKTOP();
    WindowRig rig;
    // Starting values of 0 and 20 differ from the 60 and 45 expected later, so those can only come
    // from the panes.
    rig.app->settings().set(0, SettingsKeys::awakeDurationMinutes);
    rig.app->settings().setBreaksWorkIntervalMinutes(20);
    // Input is sent only once the window is exposed; clicks sent earlier could miss it.
    ASSERT_TRUE(rig.until([&] { return rig.controller().window()->windowHandle()->isExposed(); }));

    AwakePane* awake = rig.open<AwakePane>(SettingsPane::awake);
    ASSERT_NE(awake, nullptr);
    // The second segment of the mode control is expected to store 60 minutes, as an int written
    // with its value as a string.
    rig.click(awake->modeControl()->buttons()[1]);
    EXPECT_TRUE(rig.until([&] { return rig.desktop.stored(SettingsKeys::awakeDurationMinutes) ==
                                        QJsonObject{{"type", "int"}, {"value", "60"}}; }))
        << QJsonDocument(rig.desktop.stored(SettingsKeys::awakeDurationMinutes).toObject()).toJson().constData();

    // The header's switch starts a timed session, shown after the redraw.
    rig.click(awake->findChild<FeatureHeader*>()->masterSwitch());
    // The first click on the header's switch starts a session; the second, further down, ends it
    // and hides the running row again.
    ASSERT_TRUE(rig.until([&] { return rig.app->awake().isActive(); }));
    EXPECT_TRUE(rig.until([&] { return !awake->runningRow()->isHidden(); }));
    EXPECT_TRUE(awake->runningText().startsWith("until ")) << awake->runningText().toStdString();
    rig.click(awake->findChild<FeatureHeader*>()->masterSwitch());
    EXPECT_TRUE(rig.until([&] { return !rig.app->awake().isActive() && awake->runningRow()->isHidden(); }));

    BreaksPane* breaks = rig.open<BreaksPane>(SettingsPane::breaks);
    ASSERT_NE(breaks, nullptr);
    // Chosen with the pointer through the pop-up, so the whole path from the list to the stored
    // file is exercised.
    ASSERT_TRUE(rig.choose(breaks->workIntervalBox(), "45 minutes"));
    EXPECT_TRUE(rig.until([&] { return rig.desktop.stored(SettingsKeys::breaksWorkIntervalMinutes) ==
                                        QJsonObject{{"type", "int"}, {"value", "45"}}; }))
        << QJsonDocument(rig.desktop.stored(SettingsKeys::breaksWorkIntervalMinutes).toObject()).toJson().constData();
    // The box keeps showing the chosen entry after the value has been stored and reconciled.
    EXPECT_EQ(breaks->workIntervalBox()->currentText(), "45 minutes");
}

TEST(FeaturePanesDesktop, SnapshotsOfTheFourPanesDiffer)
{
    QUILLON_REQUIRE_DESKTOP();
    testing::expectDistinctSnapshots({"awake", "breaks", "notch", "shelf"});
}

// X key codes of the physical keys (evdev code + 8).
using namespace quillon::testing::xkeys;

TEST(FeaturePanesDesktop, SnippetsPaneShowsTheClipboardAndSavesATypedSnippet)
{
    QUILLON_REQUIRE_DESKTOP();
    const auto x = platform::linux_::X11Connection::open();
    ASSERT_TRUE(x);
    // Asks the X server which window owns the CLIPBOARD selection; a failed request counts as no
    // owner.
    const auto clipboardOwner = [&] {
        platform::linux_::XcbReply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
            x->get(), xcb_get_selection_owner(x->get(), x->atom("CLIPBOARD")), nullptr));
        return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
    };
    // The owner before xclip runs is kept, so only a change of owner proves xclip has taken the
    // clipboard.
    const xcb_window_t before = clipboardOwner();
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-i"});
    ASSERT_TRUE(xclip.waitForStarted(5000));
    xclip.write("hello");
    // Closing stdin ends xclip's input; only then does it claim the selection.
    xclip.closeWriteChannel();
    // Copied before the pane opens: xclip owns the clipboard once it has read it all.
    ASSERT_TRUE(waitFor([&] {
        const xcb_window_t owner = clipboardOwner();
        return owner != XCB_WINDOW_NONE && owner != before;
    })) << "xclip never took the clipboard";
    // The rig is built after the clipboard holds "hello", so the pane reads it when it opens.
    WindowRig rig;
    ASSERT_TRUE(rig.until([&] { return rig.controller().window()->windowHandle()->isExposed(); }));

    SnippetsPane* pane = rig.open<SnippetsPane>(SettingsPane::snippets);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(rig.until([&] { return pane->exampleLabel("{clipboard}")->text() == "hello"; }))
        << pane->exampleLabel("{clipboard}")->text().toStdString();

    rig.click(pane->newButton());
    ASSERT_TRUE(rig.until([&] { return pane->editor() && pane->editor()->isVisible(); }));
    SnippetEditor* editor = pane->editor();
    // Holds Shift around all the given keys when shifted is set, tapping each X key code in turn.
    const auto type = [&](std::initializer_list<uint8_t> keys, bool shifted = false) {
        if (shifted)
            rig.typist.key(xShift, true);
        for (const uint8_t key : keys)
            rig.typist.tap(key);
        if (shifted)
            rig.typist.key(xShift, false);
    };
    rig.click(editor->nameField());
    // Typing waits for focus; keys sent earlier would land in whichever widget had it.
    ASSERT_TRUE(rig.until([&] { return editor->nameField()->hasFocus(); }));
    type({xA, xD, xD, xR});
    ASSERT_TRUE(rig.until([&] { return editor->nameField()->text() == "addr"; }))
        << editor->nameField()->text().toStdString();
    rig.click(editor->bodyEditor());
    ASSERT_TRUE(rig.until([&] { return editor->bodyEditor()->hasFocus(); }));
    // Traced: "12 " then a shifted M, "ain ", a shifted S and "t" build "12 Main St".
    type({x1, x2, xSpace});
    type({xM}, true);
    type({xA, xI, xN, xSpace});
    type({xS}, true);
    type({xT});
    ASSERT_TRUE(rig.until([&] { return editor->bodyEditor()->text() == "12 Main St"; }))
        << editor->bodyEditor()->text().toStdString();
    rig.click(editor->saveButton());

    // Reads Snippets.json under the application's files; a missing file gives an empty array, and
    // so does content that is not a JSON array.
    const auto stored = [] {
        QFile file(AppFiles::root() + "/Snippets.json");
        if (!file.open(QIODevice::ReadOnly))
            return QJsonArray();
        return QJsonDocument::fromJson(file.readAll()).array();
    };
    ASSERT_TRUE(rig.until([&] { return stored().size() == 1; }));
    EXPECT_EQ(stored()[0].toObject().value("trigger").toString(), "addr");
    EXPECT_EQ(stored()[0].toObject().value("body").toString(), "12 Main St");
    // Saving closes the editor and leaves one row for the new snippet.
    EXPECT_TRUE(rig.until([&] { return pane->rows().size() == 1 && pane->editor() == nullptr; }));
    // xclip keeps serving the clipboard until it is killed.
    xclip.kill();
    xclip.waitForFinished(5000);
}

TEST(FeaturePanesDesktop, SnapshotsOfTheClipboardAndSnippetsPanesShowTheStores)
{
    QUILLON_REQUIRE_DESKTOP();
    const auto snapshot = [](bool fixtures) {
        // Each call works in a fresh temporary home, removed when the lambda returns; the images
        // are read into memory before that.
        QTemporaryDir home;
        if (fixtures) {
            const QString data = home.path() + "/data/Quillon";
            QDir().mkpath(data);
            const auto write = [&](const QString& name, const QByteArray& bytes) {
                QFile file(data + "/" + name);
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(bytes);
            };
            write("Clipboard.json", R"([{"text":"Meeting notes for Tuesday","firstCopiedAt":786000000},)"
                                    R"({"text":"https:\/\/example.org\/a\/b","firstCopiedAt":786000100},)"
                                    R"({"text":"ssh deploy@build-07","firstCopiedAt":786000200}])");
            // The pinned entry repeats the third history entry's text and firstCopiedAt.
            write("ClipboardPins.json",
                  R"({"pins":[{"text":"ssh deploy@build-07","firstCopiedAt":786000200}],)"
                  R"("manualOrder":false})");
            write("Snippets.json", R"([{"id":"00000000-0000-0000-0000-000000000001","trigger":"addr",)"
                                   R"("body":"12 Main St\nSpringfield"},)"
                                   R"({"id":"00000000-0000-0000-0000-000000000002","trigger":"sig",)"
                                   R"("body":"Best, Ann"}])");
        }
        testing::QuillonRun quillon(home, false);
        const QString out = home.path() + "/png";
        // The process is asked to write PNGs of the clipboard and snippets panes into out, then is
        // expected to exit with code 0 within 60 s.
        EXPECT_TRUE(quillon.start({"--settings-png", out, "clipboard,snippets"}));
        EXPECT_TRUE(quillon.process.waitForFinished(60000));
        EXPECT_EQ(quillon.process.exitCode(), 0) << quillon.process.readAllStandardError().toStdString();
        std::map<QString, QByteArray> images;
        for (const QString name : {"clipboard", "snippets"}) {
            QFile file(out + "/" + name + ".png");
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            images[name] = file.readAll();
            // Kept for a person to look at.
            const QString keep = qEnvironmentVariable("QUILLON_KEEP_PNG");
            // QUILLON_KEEP_PNG names a folder; each image is copied there with a "-stored" or
            // "-empty" suffix.
            if (!keep.isEmpty())
                QFile::copy(out + "/" + name + ".png",
                            keep + "/" + name + (fixtures ? "-stored" : "-empty") + ".png");
        }
        return images;
    };
    const auto stored = snapshot(true);
    const auto empty = snapshot(false);
    for (const QString name : {"clipboard", "snippets"}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_FALSE(stored.at(name).isEmpty());
        ASSERT_FALSE(empty.at(name).isEmpty());
        EXPECT_FALSE(QImage::fromData(stored.at(name), "PNG").isNull());
        // The lists lie below the header, whose folder path differs anyway.
        const QImage full = QImage::fromData(stored.at(name), "PNG");
        // The lower half of the image: for a height of 900 it starts at 450 and is 450 high; for
        // 901 it starts at 450 and is 451 high, so the odd row is kept.
        const QRect lists(0, full.height() / 2, full.width(), full.height() - full.height() / 2);
        EXPECT_NE(full.copy(lists), QImage::fromData(empty.at(name), "PNG").copy(lists));
    }
}

TEST(FeaturePanesDesktop, ClipboardPanePinsClearsAndSavesAnEntryAsASnippet)
{
    QUILLON_REQUIRE_DESKTOP();
    WindowRig rig;
    // The folder is created so the history can be written before the pane is opened and reads it.
    QDir().mkpath(AppFiles::root());
    {
        QFile history(AppFiles::root() + "/Clipboard.json");
        ASSERT_TRUE(history.open(QIODevice::WriteOnly));
        history.write(
            ClipboardStore::encode({{"first copy", QDateTime::currentDateTimeUtc()},
                                    {"second copy\nwith a second line", QDateTime::currentDateTimeUtc()}}));
    }
    ASSERT_TRUE(rig.until([&] { return rig.controller().window()->windowHandle()->isExposed(); }));
    ClipboardPane* pane = rig.open<ClipboardPane>(SettingsPane::clipboard);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(rig.until([&] { return pane->rows().size() == 2; }));

    const auto pinsFile = [] {
        QFile file(AppFiles::root() + "/ClipboardPins.json");
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    };
    // Pins the second row; the pinned entry is then expected first in the list.
    rig.click(pane->rows()[1]->pinButton());
    ASSERT_TRUE(rig.until([&] { return pinsFile().value("pins").toArray().size() == 1; }));
    EXPECT_TRUE(rig.until(
        [&] { return pane->rows()[0]->pinned() && pane->rows()[0]->entry().text.startsWith("second"); }));

    // Clearing empties the history file to "[]" but keeps the pin, so one row remains.
    rig.click(pane->clearButton());
    const auto historyFile = [] {
        QFile file(AppFiles::root() + "/Clipboard.json");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    ASSERT_TRUE(rig.until([&] { return historyFile() == "[]"; })) << historyFile().constData();
    EXPECT_EQ(pinsFile().value("pins").toArray().size(), 1) << "the pins stay";
    EXPECT_TRUE(rig.until([&] { return pane->rows().size() == 1; }));

    // Saving a row as a snippet opens the editor with the entry's full text, line break included;
    // cancelling it must write no Snippets.json.
    rig.click(pane->rows()[0]->saveButton());
    ASSERT_TRUE(rig.until([&] { return pane->editor() != nullptr; }));
    EXPECT_EQ(pane->editor()->bodyEditor()->text(), "second copy\nwith a second line");
    rig.click(pane->editor()->cancelButton());
    EXPECT_TRUE(rig.until([&] { return pane->editor() == nullptr; }));
    EXPECT_FALSE(QFile::exists(AppFiles::root() + "/Snippets.json"));
}

} // namespace
} // namespace quillon
