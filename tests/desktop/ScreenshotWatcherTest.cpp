/*
 * Checks that a screenshot saved into Pictures/Screenshots is reported once, after the batch
 * window, as one URL. InotifyPlatform swaps only screenshots() for the HeardScreenshots watcher.
 * The fake queue's clock controls batching. A file saved before start() must not show up, and a
 * second advance must add nothing.
 */
#include "shelf/ScreenshotWatcher.h"
#include "common/Desktop.h"
#include "common/HeardScreenshots.h"
#include "fakes/ForwardingPlatform.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace quillon {
namespace {

class InotifyPlatform : public fakes::ForwardingPlatform {
public:
    platform::Screenshots& screenshots() override { return inotify; }
    testing::HeardScreenshots inotify;
};

TEST(ScreenshotWatcherDesktop, ACaptureSavedIntoTheFolderIsReportedOnceAndWhole)
{
    QUILLON_REQUIRE_DESKTOP();
    InotifyPlatform platform;
    const QString folder = platform.paths().picturesDir() + "/Screenshots";
    QDir().mkpath(folder);
    const QImage before(8, 8, QImage::Format_RGB32);
    // Written before the watcher starts, so it must not appear in any report.
    ASSERT_TRUE(before.save(folder + "/earlier.png"));

    ScreenshotWatcher watcher;
    std::vector<QList<QUrl>> reports;
    watcher.onScreenshot = [&](const QList<QUrl>& urls) { reports.push_back(urls); };
    watcher.start();
    ASSERT_TRUE(watcher.isRunning());

    const QString capture = folder + "/capture.png";
    ASSERT_EQ(QProcess::execute("import", {"-window", "root", capture}), 0);
    // Waits as long as the news takes, all of it; the batch then goes on the
    // test's clock.
    ASSERT_TRUE(testing::waitFor([&] { return platform.fake.queue.pendingCount() > 0; }));
    ASSERT_TRUE(platform.inotify.readUpToNow(folder));
    // Advancing the fake clock by exactly the batch window releases the batch; before that no
    // report is expected.
    platform.fake.queue.advance(ScreenshotWatcher::batchSeconds);
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_EQ(reports[0], QList<QUrl>{QUrl::fromLocalFile(capture)});
    const QImage shot(capture);
    ASSERT_FALSE(shot.isNull());
    // xdpyinfo prints "dimensions: WxH pixels"; the text after the label, first word, split at
    // 'x', gives width and height.
    const QStringList size =
        testing::run("xdpyinfo", {}).section("dimensions:", 1).simplified().section(' ', 0, 0).split('x');
    EXPECT_EQ(shot.width(), size.value(0).toInt());
    EXPECT_EQ(shot.height(), size.value(1).toInt());
    // One more second on the clock must not report the same capture again.
    platform.fake.queue.advance(1.0);
    EXPECT_EQ(reports.size(), 1u);
}

} // namespace
} // namespace quillon
