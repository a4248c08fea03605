/*
 * Tests for AppCatalog over a fake platform: installed apps taken from the app directory, the
 * pickable list that merges running apps, query filtering and name resolution. The catalog is then
 * read from real desktop entry files laid out under a temporary XDG tree. The entry and running
 * helpers fill only the fields the catalog reads. XdgFolders forwards to the fake platform except
 * for appDirectory, which it replaces with a real XdgAppDirectory after pointing the XDG variables
 * at the temporary folders.
 */
#include "fakes/ForwardingPlatform.h"
#include "linux/XdgAppDirectory.h"
#include "ui/AppCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillon {
namespace {

platform::AppEntry entry(const QString& id, const QString& name, const QString& path, bool shown = true)
{
    platform::AppEntry e;
    e.appId = id;
    e.name = name;
    e.path = path;
    e.shownInMenus = shown;
    return e;
}

platform::RunningApp running(int32_t pid, const QString& id, const QString& name, bool regular = true)
{
    platform::RunningApp app;
    app.pid = pid;
    app.appId = id;
    app.name = name;
    app.regular = regular;
    return app;
}

QStringList names(const std::vector<AppCatalog::InstalledApp>& apps)
{
    QStringList out;
    for (const auto& app : apps)
        out << app.name;
    return out;
}

class InstalledApps : public ::testing::Test {
protected:
    fakes::FakePlatform fake;
};

TEST_F(InstalledApps, UserCopyWinsAndHiddenEntriesAreSkipped)
{
    // Two entries share the id kiwi. The first, the user's copy, is kept, and the entry not shown
    // in menus is dropped.
    fake.appDirectoryImpl.list = {
        entry("kiwi", "Kiwi (mine)", "/home/u/.local/share/applications/kiwi.desktop"),
        entry("kiwi", "Kiwi", "/usr/share/applications/kiwi.desktop"),
        entry("ghost", "Ghost", "/usr/share/applications/ghost.desktop", false)};
    const auto apps = AppCatalog::installedApps();
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0], (AppCatalog::InstalledApp{"kiwi", "Kiwi (mine)",
                                                 "/home/u/.local/share/applications/kiwi.desktop", false}));
}

TEST_F(InstalledApps, PickableMergesRunningAppsAndExcludes)
{
    fake.appDirectoryImpl.list = {entry("kiwi", "Kiwi", "/a/kiwi.desktop"),
                                  entry("apple", "Apple", "/a/apple.desktop"),
                                  entry("pear", "Pear", "/a/pear.desktop")};
    // Among the running apps, pear duplicates an installed entry, loose has no name, daemon is not
    // regular, and the last is this test process itself.
    fake.workspaceImpl.apps = {running(1, "pear", "Pear"), running(2, "loose", ""),
                               running(3, "daemon", "D", false),
                               running(int32_t(QCoreApplication::applicationPid()), "quillon", "Quillon")};
    // Excluding apple, then dropping the daemon and this process, leaves three. The running ones
    // come ahead of kiwi, and loose is named by its id with an empty url.
    const auto apps = AppCatalog::pickable({"apple"});
    ASSERT_EQ(apps.size(), 3u);
    EXPECT_EQ(apps[0], (AppCatalog::InstalledApp{"loose", "loose", "", true}));
    EXPECT_EQ(apps[1], (AppCatalog::InstalledApp{"pear", "Pear", "/a/pear.desktop", true}));
    EXPECT_EQ(apps[2].appId, "kiwi");
    EXPECT_FALSE(apps[2].isRunning);
}

TEST_F(InstalledApps, FilterByTrimmedQueryOnNameOrIdInNumericOrder)
{
    const std::vector<AppCatalog::InstalledApp> apps = {{"org.x.ten", "App 10", "", false},
                                                        {"org.x.two", "App 2", "", false},
                                                        {"org.fruit.kiwi", "Kiwi", "", false}};
    struct Case {
        QString query;
        QStringList expected;
    };
    // A blank query keeps all three in numeric order, App 2 before App 10. "x.t" matches both
    // org.x ids, "kiwi" matches Kiwi alone, and the trimmed " nothing " matches none.
    for (const Case& c : {Case{"   ", {"App 2", "App 10", "Kiwi"}}, Case{"kiwi", {"Kiwi"}},
                          Case{"x.t", {"App 2", "App 10"}}, Case{" nothing ", {}}})
        EXPECT_EQ(names(AppCatalog::filter(apps, c.query)), c.expected) << c.query.toStdString();
}

TEST_F(InstalledApps, ResolvesRunningThenEntryThenTheIdItself)
{
    fake.appDirectoryImpl.list = {entry("kiwi", "Kiwi", "/a/kiwi.desktop"),
                                  entry("noname", "", "/a/n.desktop")};
    fake.workspaceImpl.apps = {running(1, "pear", "Pear")};
    // A running app's name wins, then the directory entry's name. An entry with an empty name, or
    // an unknown id, falls back to the id itself, and the unknown gets no icon.
    EXPECT_EQ(AppCatalog::resolve("pear").name, "Pear");
    EXPECT_EQ(AppCatalog::resolve("kiwi").name, "Kiwi");
    EXPECT_EQ(AppCatalog::resolve("noname").name, "noname");
    const auto unknown = AppCatalog::resolve("com.unknown.app");
    EXPECT_EQ(unknown.name, "com.unknown.app");
    EXPECT_FALSE(unknown.icon.has_value());
}

/// The directory reader of the desktop over fixture folders, with the fake's
/// running apps.
struct XdgFolders final : fakes::ForwardingPlatform {
    XdgFolders()
    {
        // The previous values are kept so the destructor can put them back for later tests.
        m_saved = {qgetenv("XDG_DATA_HOME"), qgetenv("XDG_DATA_DIRS")};
        qputenv("XDG_DATA_HOME", (root.path() + "/home").toUtf8());
        // The data dirs are colon separated with folder one ahead of two, so one's files take
        // precedence over two's.
        qputenv("XDG_DATA_DIRS", (root.path() + "/one:" + root.path() + "/two").toUtf8());
    }
    ~XdgFolders() override
    {
        qputenv("XDG_DATA_HOME", m_saved.first);
        qputenv("XDG_DATA_DIRS", m_saved.second);
    }
    void write(const QString& relative, const QString& name, const QString& extra = {})
    {
        const QString path = root.path() + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A minimal desktop entry with Type, Name and Exec, plus any extra lines such as
        // NoDisplay.
        file.write(("[Desktop Entry]\nType=Application\nName=" + name + "\nExec=run\n" + extra).toUtf8());
    }
    platform::AppDirectory& appDirectory() override
    {
        // The directory is created on first use. A member built during construction would exist
        // before the constructor body has set the XDG variables.
        if (!directory)
            directory = std::make_unique<platform::linux_::XdgAppDirectory>();
        return *directory;
    }

    QTemporaryDir root;
    std::unique_ptr<platform::linux_::XdgAppDirectory> directory;

private:
    std::pair<QByteArray, QByteArray> m_saved;
};

TEST(InstalledAppsOnDisk, FirstFolderWinsMenusOnlyAndRunningStrangersJoin)
{
    XdgFolders folders;
    folders.write("two/applications/kiwi.desktop", "Kiwi (system)");
    folders.write("one/applications/kiwi.desktop", "Kiwi (one)");
    folders.write("home/applications/kiwi.desktop", "Kiwi (mine)");
    folders.write("one/applications/helper.desktop", "Helper", "NoDisplay=true\n");
    folders.write("two/applications/tools/app 10.desktop", "App 10");
    folders.write("two/applications/app2.desktop", "App 2");
    folders.fake.workspaceImpl.apps = {running(4, "org.loose.Loose", "Loose")};

    const auto installed = AppCatalog::installedApps();
    // The three Kiwi copies collapse to the home one, and with helper hidden, installed holds
    // Kiwi, App 10 and App 2.
    ASSERT_EQ(installed.size(), 3u) << "one Kiwi, no helper";
    EXPECT_EQ(installed[0].name, "Kiwi (mine)") << "the user's folder comes first";
    EXPECT_EQ(installed[0].url, folders.root.path() + "/home/applications/kiwi.desktop");

    const auto pickable = AppCatalog::pickable({});
    // The running stranger comes first, with an empty url. The installed apps follow in numeric
    // name order.
    EXPECT_EQ(names(pickable), (QStringList{"Loose", "App 2", "App 10", "Kiwi (mine)"}));
    EXPECT_TRUE(pickable[0].isRunning);
    EXPECT_EQ(pickable[0].url, "");
    // A file in a subfolder gets an id made from the folder and the file stem joined by a hyphen,
    // so tools/app 10.desktop becomes tools-app 10.
    EXPECT_EQ(pickable[2].appId, "tools-app 10");
}

} // namespace
} // namespace quillon
