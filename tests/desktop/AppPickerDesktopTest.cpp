// The application picker on the virtual desktop: the installed entries read
// from the XDG folders, the running test window recognised as one of them,
// typing and clicking through XTest.
#include "common/Desktop.h"
#include "common/OwnWindow.h"
#include "common/Pointer.h"
#include "common/TestWindows.h"
#include "common/Typist.h"
#include "common/XKeys.h"
#include "linux/LinuxPlatform.h"
#include "ui/controls/AppChips.h"
#include "ui/controls/AppPickerSheet.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <gtest/gtest.h>

namespace quillon {
namespace {

using testing::waitFor;

using namespace quillon::testing::xkeys;

// Collects each entry's appId in order, so a test can search or compare the listed ids as a
// QStringList; an empty vector gives an empty list.
QStringList ids(const std::vector<AppCatalog::InstalledApp>& apps)
{
    QStringList out;
    for (const auto& app : apps)
        out << app.appId;
    return out;
}

class AppPickerDesktop : public ::testing::Test {
protected:
    // QUILLON_REQUIRE_DESKTOP comes first, so a skipped test returns before the environment is
    // touched and m_set stays false. Both XDG variables point into the temporary dir, "home" for
    // XDG_DATA_HOME and "system" for XDG_DATA_DIRS, and the entries written below land there.
    void SetUp() override
    {
        QUILLON_REQUIRE_DESKTOP();
        m_savedHome = qgetenv("XDG_DATA_HOME");
        m_savedDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_HOME", (m_data.path() + "/home").toUtf8());
        qputenv("XDG_DATA_DIRS", (m_data.path() + "/system").toUtf8());
        // The test window program is the one the "Quince Picker" entry runs.
        write("home/applications/quillon-fixture-quince.desktop",
              "[Desktop Entry]\nType=Application\nName=Quince Picker\nExec=quillon-test-window --title Quince\n");
        write("system/applications/quillon-fixture-quartz.desktop",
              "[Desktop Entry]\nType=Application\nName=Quartz Tool\nExec=quillon-fixture-quartz\n");
        // NoDisplay=true marks an entry the picker leaves out; the first test checks that
        // "quillon-fixture-hidden" is not listed.
        write("system/applications/quillon-fixture-hidden.desktop",
              "[Desktop Entry]\nType=Application\nName=Quiet Helper\nExec=helper\nNoDisplay=true\n");
        // The fixture owns the platform and registers it through setPlatform. It is created after
        // the XDG variables are set, and TearDown resets it before putting them back.
        m_platform = std::make_unique<platform::linux_::LinuxPlatform>();
        platform::setPlatform(m_platform.get());
        // The typist is built only after the desktop check has passed, so a skipped test never
        // builds one.
        typist.emplace();
        m_set = true;
    }
    void TearDown() override
    {
        // A SetUp that was skipped before its end leaves m_set false, so nothing is reset or
        // restored.
        if (!m_set)
            return;
        m_platform.reset();
        qputenv("XDG_DATA_HOME", m_savedHome);
        qputenv("XDG_DATA_DIRS", m_savedDirs);
    }
    void write(const QString& relative, const QByteArray& text)
    {
        // The relative path may name folders that do not exist yet, so mkpath makes them first.
        // ASSERT_TRUE in this void helper leaves only the helper, not SetUp.
        const QString path = m_data.path() + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    /// A click at `at` of `widget` (its centre unless told), once its window
    /// has heard of the pointer there.
    void click(QWidget* widget, const std::function<QPoint()>& at)
    {
        // pointAt waits until the widget's window has registered the pointer at the point. A miss
        // is only an EXPECT, so the press and release below still go out.
        EXPECT_TRUE(testing::pointAt(*typist, widget, at))
            << "the pointer never came over " << testing::describe(widget);
        // Button 1 pressed and released gives one left click wherever the pointer now is.
        typist->button(1, true);
        typist->button(1, false);
    }
    // The point is computed in a lambda, so it is read when pointAt asks, from the widget's
    // geometry at that moment.
    void click(QWidget* widget) { click(widget, [widget] { return widget->rect().center(); }); }
    /// Opens the picker with a real click on "+ Add"; it is in front, the
    /// search field taking the keys.
    AppPickerSheet* openPicker(AppChipsRow& row)
    {
        // The sheet is reached through the add button and may not exist right after the click, so
        // the wait checks it for null before the other conditions.
        AddChipButton* add = row.addButton();
        click(add);
        // Returns nullptr on a timeout, or when the sheet is not in front, so the caller's
        // ASSERT_TRUE fails before anything dereferences it.
        if (!waitFor([&] {
                return add->sheet() && add->sheet()->isVisible() && add->sheet()->windowHandle()->isExposed() &&
                       add->sheet()->searchField()->hasFocus();
            }))
            return nullptr;
        if (!testing::inFront(add->sheet()))
            return nullptr;
        return add->sheet();
    }

    // Held in an optional so SetUp can build it after the desktop check instead of the fixture
    // building it.
    std::optional<testing::Typist> typist;

private:
    // QTemporaryDir removes the fixture folders when the fixture is destroyed.
    QTemporaryDir m_data;
    QByteArray m_savedHome, m_savedDirs;
    std::unique_ptr<platform::linux_::LinuxPlatform> m_platform;
    bool m_set = false;
};

TEST_F(AppPickerDesktop, ListsTheRunningWindowFiltersAsYouTypeAndAddsOnAClick)
{
    // Starts one test window titled Quince. The workspace must map its pid to
    // "quillon-fixture-quince", whose Exec line runs that same program.
    testing::TestWindows windows({"--title", "Quince"});
    ASSERT_EQ(windows.ids.size(), 1u);
    auto& workspace = platform::platform().workspace();
    ASSERT_TRUE(waitFor([&] {
        const auto app = workspace.app(windows.pid());
        return app && app->appId == "quillon-fixture-quince";
    }));

    QStringList changes;
    // The row starts with no apps; each pick calls the callback with the chosen id, and the id is
    // collected in changes.
    AppChipsRow row("Apps", {}, {}, [&](const QString& id) { changes << id; });
    row.setWindowTitle("picker rig");
    row.setGeometry(420, 120, 420, 120);
    row.show();
    ASSERT_TRUE(waitFor([&] { return row.windowHandle()->isExposed(); }));

    AppPickerSheet* sheet = openPicker(row);
    ASSERT_TRUE(sheet);
    // shown() is read right after the sheet opens, before any typing filters it.
    const auto listed = sheet->shown();
    const auto quince = std::find_if(listed.begin(), listed.end(),
                                     [](const auto& app) { return app.appId == "quillon-fixture-quince"; });
    ASSERT_NE(quince, listed.end());
    EXPECT_EQ(quince->name, "Quince Picker");
    EXPECT_TRUE(quince->isRunning) << "the test window is the fixture entry, running";
    // Quince is running and Quartz is not, so with running apps first, the last entry must be one
    // that is not running.
    EXPECT_FALSE(listed.back().isRunning) << "running apps come first";
    EXPECT_FALSE(ids(listed).contains("quillon-fixture-hidden"));
    EXPECT_TRUE(ids(listed).contains("quillon-fixture-quartz"));

    // The keys go through XTest to the focused search field. The wait for the text "quin" comes
    // before the list is read again.
    for (const uint8_t key : {xQ, xU, xI, xN})
        typist->tap(key);
    ASSERT_TRUE(waitFor([&] { return sheet->searchField()->text() == "quin"; }));
    // "quin" matches Quince Picker and not Quartz Tool.
    EXPECT_EQ(ids(sheet->shown()), QStringList{"quillon-fixture-quince"});

    QListWidget* list = sheet->list();
    // The click lands at the centre of the first row's rect, in viewport coordinates, because the
    // viewport is the widget that takes the list's mouse events.
    click(list->viewport(), [list] { return list->visualItemRect(list->item(0)).center(); });
    ASSERT_TRUE(waitFor([&] { return !changes.isEmpty(); }));
    EXPECT_EQ(changes, QStringList{"quillon-fixture-quince"});
    // After a pick the sheet may be gone or only hidden; either counts as closed.
    EXPECT_TRUE(waitFor([&] { return !row.addButton()->sheet() || !row.addButton()->sheet()->isVisible(); }));
}

TEST_F(AppPickerDesktop, EscapeClosesThePickerAddingNothing)
{
    QStringList changes;
    // The row starts holding quartz, shown as one chip named from its desktop entry.
    AppChipsRow row("Apps", {}, {"quillon-fixture-quartz"}, [&](const QString& id) { changes << id; });
    row.setWindowTitle("picker rig");
    row.setGeometry(420, 120, 420, 120);
    row.show();
    ASSERT_TRUE(waitFor([&] { return row.windowHandle()->isExposed(); }));
    ASSERT_EQ(row.chips().size(), 1);
    EXPECT_EQ(row.chips()[0]->name(), "Quartz Tool");

    AppPickerSheet* sheet = openPicker(row);
    ASSERT_TRUE(sheet);
    // An app already in the row is not offered again.
    EXPECT_FALSE(ids(sheet->shown()).contains("quillon-fixture-quartz")) << "already in the row";
    typist->tap(xEscape);
    EXPECT_TRUE(waitFor([&] { return !row.addButton()->sheet() || !row.addButton()->sheet()->isVisible(); }));
    // Leaves 300 ms for a late pick from the closed sheet before checking that none arrived.
    testing::nothingHappensFor(300, "a pick from the closed picker");
    EXPECT_TRUE(changes.isEmpty());
}

} // namespace
} // namespace quillon
