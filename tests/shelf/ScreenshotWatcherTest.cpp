/*
 * Tests ScreenshotWatcher, which reports new, finished screenshots in batches through
 * onScreenshot. It runs against a real inotify watch (InotifyPlatform) and against the fake
 * platform's scripted watch. The fixture records each batch as a list of local paths. settle()
 * reads the inotify events that are waiting and then advances the fake queue by the batch time, so
 * a pending batch fires at a known moment. Other tests cover folders that do not exist yet, which
 * are waited for from the nearest existing parent with no timer, and the save folder, taken from a
 * tool's setting or falling back to Pictures/Screenshots.
 */
#include "shelf/ScreenshotWatcher.h"

#include "common/Desktop.h"
#include "common/HeardScreenshots.h"
#include "fakes/ForwardingPlatform.h"
#include "linux/InotifyScreenshots.h"
#include "support/AppFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace quillon {
namespace {

using platform::linux_::InotifyScreenshots;

/// The fake platform with a real inotify watch.
class InotifyPlatform : public fakes::ForwardingPlatform {
public:
    // Replaces only the screenshot source, with a real inotify watch; every other service comes
    // from the base class.
    platform::Screenshots& screenshots() override { return inotify; }
    testing::HeardScreenshots inotify;
};

class ScreenshotWatcherTest : public ::testing::Test {
protected:
    // Pictures and home as the platform's paths report them; every test builds its paths from
    // these.
    QString pictures() const { return platform::platform().paths().picturesDir(); }
    QString home() const { return platform::platform().paths().home(); }
    // Creates missing parent folders first, so one write can bring a whole chain of folders into
    // being; the file closes when it leaves scope, so the write is finished.
    static void write(const QString& path, const QByteArray& content = "png")
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Each call of onScreenshot is stored as one entry, so tests can count batches as well as
    // files.
    void watch(ScreenshotWatcher& watcher)
    {
        watcher.onScreenshot = [this](const QList<QUrl>& urls) {
            QStringList names;
            for (const QUrl& url : urls)
                names.push_back(url.toLocalFile());
            reports.push_back(names);
        };
        watcher.start();
    }
    /// Lets inotify's news of the folder in, all of it, then the batch time
    /// pass.
    static void settle(InotifyPlatform& platform, const QString& folder)
    {
        // Fails the test when the events that have arrived for the folder cannot be read;
        // advancing by exactly batchSeconds then lets a waiting batch fire.
        ASSERT_TRUE(platform.inotify.readUpToNow(folder));
        platform.fake.queue.advance(ScreenshotWatcher::batchSeconds);
    }

    // One entry per reported batch, in the order the batches came.
    std::vector<QStringList> reports;
};

TEST_F(ScreenshotWatcherTest, ReportsFinishedCapturesOnceWithRealInotify)
{
    InotifyPlatform platform;
    const QString folder = pictures() + "/Screenshots";
    // Present before start, so it belongs to the baseline and is never reported, even when
    // rewritten later.
    write(folder + "/old.png");
    ScreenshotWatcher watcher;
    watch(watcher);
    ASSERT_TRUE(watcher.isRunning());

    // Written in two halves, the news of the first read before the second:
    // reported after the close, whole.
    QFile half(folder + "/half.png");
    // Kept open across the first settle: a file still being written is not yet a capture.
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    half.write("first half ");
    half.flush();
    settle(platform, folder);
    // No batch after the first half, because the file is still open.
    EXPECT_TRUE(reports.empty());
    half.write("second half");
    half.close();
    settle(platform, folder);
    // One batch after the close, holding the file once.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], QStringList{folder + "/half.png"});
    // Reading the file back checks that the capture's content is left as it was written.
    QFile back(folder + "/half.png");
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), "first half second half");

    // A tool's hidden file renamed into place counts once, by its final name;
    // other kinds of files and the old capture rewritten never count.
    write(folder + "/.grab-1234.png");
    // The rename makes the final name appear; the hidden temporary name is never reported.
    ASSERT_TRUE(QFile::rename(folder + "/.grab-1234.png", folder + "/Screenshot 1.png"));
    write(folder + "/notes.txt");
    write(folder + "/old.png", "again");
    write(folder + "/recording.webm", "webm");
    settle(platform, folder);
    ASSERT_EQ(reports.size(), 2u);
    // Both new files come in one batch; the text file and the rewritten old capture are absent,
    // and the .webm recording counts.
    EXPECT_EQ(reports[1], (QStringList{folder + "/Screenshot 1.png", folder + "/recording.webm"}));
    write(folder + "/Screenshot 1.png", "rewritten");
    settle(platform, folder);
    // Rewriting a capture that was already reported starts no new batch.
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(platform.fake.queue.pendingCount(), 0); // nothing waits, no timer runs
}

TEST_F(ScreenshotWatcherTest, AFolderCreatedLaterIsWatchedFromItsParent)
{
    InotifyPlatform platform;
    QDir().mkpath(pictures());
    // Desktops create the screenshot folder on the first capture.
    ASSERT_TRUE(platform.inotify.watch(pictures() + "/Screenshots",
                                       [&](const QString& path) { reports.push_back({path}); }));
    // This write also creates the Screenshots folder, and the watch set up before the folder
    // existed still hears the file.
    write(pictures() + "/Screenshots/first.png");
    testing::waitFor([&] { return !reports.empty(); });
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], QStringList{pictures() + "/Screenshots/first.png"});
    write(pictures() + "/Screenshots/second.png");
    testing::waitFor([&] { return reports.size() > 1; });
    EXPECT_EQ(reports.size(), 2u);
    platform.inotify.unwatch();
}

TEST_F(ScreenshotWatcherTest, APicturesFolderWithoutScreenshotsIsWaitedOnNotWatched)
{
    InotifyPlatform platform;
    QDir().mkpath(pictures());
    // Cleaned so that the comparison does not depend on a doubled or trailing slash in the
    // Pictures path.
    const QString folder = QDir::cleanPath(pictures() + "/Screenshots");
    ScreenshotWatcher watcher;
    watch(watcher);
    ASSERT_TRUE(watcher.isRunning());
    // A holiday photo in Pictures is none of the watcher's business.
    write(pictures() + "/holiday.jpg", "jpeg");
    // The folder made while the watcher runs: what lands in it counts.
    write(folder + "/Screenshot 1.png");
    // The batch timer runs on the fake queue, so each poll advances it by the batch time until the
    // batch arrives.
    testing::waitFor([&] {
        platform.fake.queue.advance(ScreenshotWatcher::batchSeconds);
        return !reports.empty();
    });
    // One batch holding only the capture; the photo written straight into Pictures is absent.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], QStringList{folder + "/Screenshot 1.png"});
    // The folder now exists and is watched directly, so settle on it delivers the next capture.
    write(folder + "/Screenshot 2.png");
    settle(platform, folder);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], QStringList{folder + "/Screenshot 2.png"});
}

// On a fresh account there is no Pictures either: the watch waits in the
// nearest folder that exists and walks down as the folders come, however
// they come, without a timer while it waits.
TEST_F(ScreenshotWatcherTest, FoldersMissingAboveTheScreenshotFolderAreWaitedForToo)
{
    // How the missing folders come into being, and any capture already inside them when they
    // arrive.
    struct Row {
        const char* how;
        /// Makes `folder` under `home`, from a home without it.
        std::function<void(const QString& home, const QString& folder)> make;
        /// A capture inside the folder as it came, reported as new.
        QString already;
    };
    QTemporaryDir aside;
    const Row rows[] = {
        {"all at once", [](const QString&, const QString& folder) { QDir().mkpath(folder); }, {}},
        {"one at a time",
         [](const QString& home, const QString& folder) {
             // Makes each folder below home in turn and hands events to the loop between steps, so
             // the watch must move down one level at a time.
             QString path = home;
             for (const QString& step : folder.mid(home.size() + 1).split('/')) {
                 path += '/' + step;
                 ASSERT_TRUE(QDir().mkdir(path));
                 QCoreApplication::processEvents();
             }
         },
         {}},
        {"moved in whole, holding a capture",
         [&](const QString& home, const QString& folder) {
             // The first folder below home, for example Pictures for home/Pictures/Screenshots.
             // The tree is built aside with a capture inside and renamed into home in one step, so
             // no creation event comes for the deeper folders or the file.
             const QString top = folder.mid(home.size() + 1).section('/', 0, 0);
             write(aside.path() + '/' + folder.mid(home.size() + 1) + "/Screenshot 0.png");
             ASSERT_TRUE(QDir().rename(aside.path() + '/' + top, home + '/' + top));
         },
         "Screenshot 0.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        // A fresh platform and watch for each row; the previous row's reports are cleared.
        InotifyPlatform platform;
        reports.clear();
        const QString folder = QDir::cleanPath(pictures() + "/Screenshots");
        // Each row starts with no Pictures, so the watch has to wait at home.
        ASSERT_FALSE(QFileInfo::exists(pictures()));
        EXPECT_TRUE(ScreenshotWatcher::isFolderReadable()) << "waited for from the home folder";
        ScreenshotWatcher watcher;
        watch(watcher);
        ASSERT_TRUE(watcher.isRunning());
        EXPECT_EQ(platform.fake.queue.pendingCount(), 0) << "waiting needs no timer";
        // Pictures keeps what is not a capture folder of the tool's.
        row.make(home(), folder);
        write(pictures() + "/holiday.jpg", "jpeg");
        write(folder + "/Screenshot 1.png");
        // The capture that moved in with its folders counts as new, so it is expected alongside
        // the later one.
        QStringList expected{folder + "/Screenshot 1.png"};
        if (!row.already.isEmpty())
            expected.prepend(folder + '/' + row.already);
        QStringList heard;
        // Gathers all batches on each poll, since the files may come in one batch or in several.
        testing::waitFor([&] {
            platform.fake.queue.advance(ScreenshotWatcher::batchSeconds);
            heard.clear();
            for (const QStringList& batch : reports)
                heard += batch;
            return heard.size() >= expected.size();
        });
        // Sorted so that the split and order across batches do not matter.
        heard.sort();
        expected.sort();
        EXPECT_EQ(heard, expected);
        // Stops the watch and removes Pictures, so the next row again starts without it.
        watcher.stop();
        QDir(pictures()).removeRecursively();
    }
}

TEST_F(ScreenshotWatcherTest, BatchesOnTheMainQueueAndSkipsOurOwnFiles)
{
    // The scripted watch: arrive() hands a path to the watcher directly, with no file system
    // events.
    fakes::FakePlatform fake;
    const QString folder = pictures() + "/Screenshots";
    write(folder + "/present.png");
    ScreenshotWatcher watcher;
    watch(watcher);
    // The watcher asked to watch the Screenshots folder.
    EXPECT_EQ(fake.screenshotsImpl.watched, folder);
    // A file under the application's own root is skipped; one in a folder whose name only begins
    // with the root's path is not.
    const QString ours = AppFiles::root() + "/Shelf/ITEM/shot.png";
    const QString sibling = AppFiles::root() + "-old/shot.png";
    for (const QString& path : {folder + "/a.png", sibling, ours, folder + "/gone.png"})
        write(path);

    fake.screenshotsImpl.arrive(folder + "/present.png"); // part of the baseline
    // A baseline file starts no batch, so no timer is queued.
    EXPECT_EQ(fake.queue.pendingCount(), 0);
    fake.screenshotsImpl.arrive(folder + "/a.png");
    // The batch begins with a.png; a.png arriving again later in the same batch is still reported
    // once.
    fake.queue.advance(0.1);
    for (const QString& path : {folder + "/a.png", sibling, ours, folder + "/gone.png"})
        fake.screenshotsImpl.arrive(path);
    QFile::remove(folder + "/gone.png"); // deleted before its batch went
    // One timer for the whole batch, however many paths arrived.
    EXPECT_EQ(fake.queue.pendingCount(), 1);
    // Counting from the first arrival, there is no report at 0.19 seconds and one report at 0.2.
    fake.queue.advance(0.09);
    EXPECT_TRUE(reports.empty());
    fake.queue.advance(0.01);
    ASSERT_EQ(reports.size(), 1u);
    // Only a.png and the sibling: the application's own file and the file deleted before its batch
    // went are dropped.
    EXPECT_EQ(reports[0], (QStringList{folder + "/a.png", sibling}));
    EXPECT_EQ(fake.queue.pendingCount(), 0);

    // After stop, arrivals are ignored and queue nothing.
    watcher.stop();
    fake.screenshotsImpl.arrive(folder + "/late.png");
    EXPECT_EQ(fake.queue.pendingCount(), 0);
    // When the platform cannot watch the folder, start leaves the watcher not running.
    fake.screenshotsImpl.watchable = false;
    watcher.start();
    EXPECT_FALSE(watcher.isRunning());
}

TEST_F(ScreenshotWatcherTest, SaveDirectoryFollowsTheToolOrFallsBack)
{
    fakes::FakePlatform fake;
    QDir().mkpath(pictures());
    // No Screenshots folder yet: it is still the one, never all of Pictures.
    EXPECT_EQ(ScreenshotWatcher::saveDirectory(std::nullopt), QDir::cleanPath(pictures() + "/Screenshots"));
    // Whether the folder exists is reported apart from whether it can be watched for.
    EXPECT_FALSE(ScreenshotWatcher::folderExists());
    EXPECT_TRUE(ScreenshotWatcher::isFolderReadable()); // watched for from Pictures
    QDir().mkpath(pictures() + "/Screenshots");
    EXPECT_TRUE(ScreenshotWatcher::folderExists());
    QDir().mkpath(home() + "/Shots");
    write(home() + "/afile");
    // The expected fallback whenever a location is missing, empty or unusable.
    const QString fallback = pictures() + "/Screenshots";
    struct Row {
        std::optional<QString> location;
        QString folder;
    };
    // None and an empty string both fall back; a tilde or a relative name is taken from home; dot
    // segments and a trailing slash are cleaned away; a missing folder or a plain file falls back.
    const Row rows[] = {
        {std::nullopt, fallback},
        {QString(), fallback},
        {QString("~/Shots"), home() + "/Shots"},
        {QString("~"), home()},
        {QString("Shots"), home() + "/Shots"},
        {home() + "/Shots/../Shots/", home() + "/Shots"},
        {QString("~/Missing"), fallback},
        {home() + "/afile", fallback},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.location.value_or("<none>").toStdString());
        // Expected folders are compared as canonical paths, so the result must be resolved the
        // same way.
        EXPECT_EQ(ScreenshotWatcher::saveDirectory(row.location), QDir(row.folder).canonicalPath());
    }
    // With no argument, the location comes from the platform's screenshot source.
    fake.screenshotsImpl.location = "~/Shots";
    EXPECT_EQ(ScreenshotWatcher::saveDirectory(), QDir(home() + "/Shots").canonicalPath());
    EXPECT_TRUE(ScreenshotWatcher::isFolderReadable());
}

TEST_F(ScreenshotWatcherTest, AFileInPlaceOfTheFolderIsNotReadable)
{
    fakes::FakePlatform fake;
    write(pictures()); // a regular file where Pictures should be
    EXPECT_FALSE(ScreenshotWatcher::isFolderReadable());
}

TEST(ScreenshotWatcher, ReadsTheToolsSettingsFiles)
{
    struct Row {
        const char* what;
        QByteArray spectacle;
        QByteArray flameshot;
        std::optional<QString> location;
        // Only the last three rows set it; by default GNOME Screenshot's setting is empty.
        QString gnome = {};
    };
    // Spectacle comes before Flameshot and Flameshot before GNOME Screenshot; Spectacle's newer
    // and older keys are both read, a KConfig key option suffix is allowed, file URLs become
    // paths, and any other scheme gives nothing. Flameshot's path comes back as written, tilde and
    // all, and a Spectacle file that does not parse gives way to the next tool.
    const Row rows[] = {
        {"Spectacle today", "[ImageSave]\nimageSaveLocation=file:///home/u/Shots/\n", "",
         QString("/home/u/Shots/")},
        {"Spectacle before", "[General]\ndefaultSaveLocation=file:///home/u/Old\n", "",
         QString("/home/u/Old")},
        {"Spectacle first", "[ImageSave]\nimageSaveLocation=file:///a\n", "[General]\nsavePath=/b\n",
         QString("/a")},
        {"Flameshot", "", "[General]\nsavePath=~/Flame\n", QString("~/Flame")},
        {"KConfig key options", "[ImageSave]\nimageSaveLocation[$e]=file:///e\n", "", QString("/e")},
        {"Spectacle not parsing", "\xff\xfe garbage", "[General]\nsavePath=/b\n", QString("/b")},
        {"a line that is no setting", "[General]\njust words\nsavePath=/x\n", "", std::nullopt},
        {"a remote place", "[ImageSave]\nimageSaveLocation=smb://server/share\n", "", std::nullopt},
        {"nothing", "", "", std::nullopt},
        {"GNOME Screenshot", "", "", QString("/home/u/Snaps"), "file:///home/u/Snaps"},
        {"GNOME Screenshot last", "", "[General]\nsavePath=/b\n", QString("/b"), "file:///home/u/Snaps"},
        {"GNOME Screenshot remote", "", "", std::nullopt, "sftp://host/snaps"},
    };
    // Each row gives the three settings files' contents and the location expected from them.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(InotifyScreenshots::locationOfToolSettings(row.spectacle, row.flameshot, row.gnome),
                  row.location);
    }
}

} // namespace
} // namespace quillon
