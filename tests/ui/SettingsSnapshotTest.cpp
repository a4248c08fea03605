/*
 * Drives the settings window's debug snapshot mode, which writes one PNG per pane into a folder
 * and reports an exit status when it finishes. runSnapshot starts a capture and pumps Qt events
 * and the fake queue until the completion callback fires. It then returns whether the run finished
 * and with what status. The cases check file sizes against the window, the extra "-bottom" capture
 * of panes taller than the window, and status 1 for repeated identical captures or a folder that
 * cannot be written.
 */
#include "UiFixture.h"

#include "ui/PaneForm.h"
#include "ui/SettingsPaneView.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>

namespace quillon {
namespace {

using testing::UiFixture;

// Outcome of one capture run; status stays -1 and done stays false if the completion callback
// never ran.
struct SnapshotRun {
    bool done = false;
    int status = -1;
};

SnapshotRun runSnapshot(UiFixture& f, const QString& directory, std::vector<SettingsPane> panes)
{
    SnapshotRun run;
    auto& controller = f.app->settingsWindow();
    // The callback reads the controller's exit status at the moment the captures end.
    controller.debugSnapshot(directory, std::move(panes), [&] {
        run.done = true;
        run.status = controller.snapshotExitStatus();
    });
    // The window lays itself out between the waits, as it does in the event loop.
    for (int i = 0; i < 100 && !run.done; ++i) {
        QCoreApplication::processEvents();
        f.fake.queue.advance(0.1);
    }
    // The window is hidden whether or not the run finished.
    controller.window()->hide();
    return run;
}

TEST(SettingsSnapshot, DifferentPanesWriteTheirFilesAndSucceed)
{
    UiFixture f;
    QTemporaryDir dir;
    const SnapshotRun run = runSnapshot(f, dir.path(), {SettingsPane::general, SettingsPane::snap});
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.status, 0) << "two different panes of equal size are not a blank window";
    for (const QString name : {"general.png", "snap.png"}) {
        const QImage image(QDir(dir.path()).filePath(name));
        // Captures are in device pixels: a 934×648 window at ratio 2 must give a 1868×1296 image.
        EXPECT_EQ(image.size(), f.app->settingsWindow().window()->size() * image.devicePixelRatio())
            << name.toStdString();
    }
}

TEST(SettingsSnapshot, EveryPaneAndTheEndOfEachTallOne)
{
    UiFixture f;
    QTemporaryDir dir;
    // An empty pane list captures every pane, as the loop below expects.
    const SnapshotRun run = runSnapshot(f, dir.path(), {});
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.status, 0);
    QStringList bottoms;
    for (const SettingsPane pane : SettingsPane::allCases()) {
        const QString raw = pane.rawValue();
        const QImage top(QDir(dir.path()).filePath(raw + ".png"));
        EXPECT_EQ(top.size(), f.app->settingsWindow().window()->size() * top.devicePixelRatio())
            << raw.toStdString();
        const QImage bottom(QDir(dir.path()).filePath(raw + "-bottom.png"));
        // No bottom file loads as a null image, meaning the pane fit and was not scrolled.
        if (bottom.isNull())
            continue;
        bottoms << raw;
        EXPECT_EQ(bottom.size(), top.size()) << raw.toStdString();
        EXPECT_NE(bottom, top) << raw.toStdString() << ": scrolled, yet the same picture";
    }
    // Exactly one file per pane plus one per tall pane, so no stray or duplicate files were
    // written.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), SettingsPane::allCases().size() + bottoms.size());
    EXPECT_TRUE(bottoms.contains("general")) << bottoms.join(' ').toStdString();
    EXPECT_TRUE(bottoms.contains("snap")) << bottoms.join(' ').toStdString();
    EXPECT_FALSE(bottoms.contains("colorPicker"))
        << "a pane that fits has no second capture: " << bottoms.join(' ').toStdString();
}

TEST(SettingsSnapshot, ScrollsOnlyContentTallerThanTheWindow)
{
    UiFixture f;
    auto& controller = f.app->settingsWindow();
    controller.show();
    controller.select(SettingsPane::general);
    // Delivers the posted layout work so the scroll range is set before it is read.
    QCoreApplication::sendPostedEvents();
    auto* area = controller.paneView()->findChild<PaneForm*>();
    ASSERT_TRUE(area);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(controller.scrollPaneToBottom());
    EXPECT_EQ(area->verticalScrollBar()->value(), area->verticalScrollBar()->maximum());
    // A maximum above 1 shows there was real content below the fold, not a rounding step.
    EXPECT_GT(area->verticalScrollBar()->value(), 1);

    controller.select(SettingsPane::colorPicker);
    QCoreApplication::sendPostedEvents();
    // A pane that fits reports false, since there was nothing to scroll.
    EXPECT_FALSE(controller.scrollPaneToBottom());
    controller.window()->hide();
}

TEST(SettingsSnapshot, OneCaptureIsNeverBlankButRepeatsAre)
{
    UiFixture f;
    QTemporaryDir dir;
    EXPECT_EQ(runSnapshot(f, dir.path(), {SettingsPane::about}).status, 0);
    // The same pane captured twice gives identical bytes, which counts as nothing drawn in
    // between, so the status is 1.
    EXPECT_EQ(runSnapshot(f, dir.path(), {SettingsPane::about, SettingsPane::about}).status, 1)
        << "the same bytes twice: nothing was drawn between them";
}

TEST(SettingsSnapshot, UnwritableFolderEndsWithStatusOne)
{
    UiFixture f;
    QTemporaryDir dir;
    // A regular file where the folder should be: root cannot write into it either.
    const QString blocked = QDir(dir.path()).filePath("shots");
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const SnapshotRun run = runSnapshot(f, blocked, {SettingsPane::general, SettingsPane::snap});
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.status, 1);
}

} // namespace
} // namespace quillon
