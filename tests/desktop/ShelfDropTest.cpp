/*
 * Runs on a live X desktop and checks that files dragged from another program are seen by the X11
 * drag probe while the drag is still under way, reach a Qt window through ShelfDrop, and are kept
 * by ShelfStore as one shelf item. The parameterised test drives the same drag with the pointer
 * from a GTK source and from the test's own drag source, and each differs in what the probe can
 * name before the drop. Two further tests use the probe on its own: one with the program's own
 * drag-out, and one with a selection owner that answers after the probe has stopped waiting.
 */
#include "shelf/ShelfDrop.h"
#include "common/Desktop.h"
#include "common/DragSource.h"
#include "common/HandDrag.h"
#include "common/Typist.h"
#include "fakes/ForwardingPlatform.h"
#include "linux/X11Connection.h"
#include "linux/X11DragProbe.h"
#include "shelf/ShelfStore.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace quillon {
namespace {

using platform::linux_::X11Connection;
using platform::linux_::X11DragProbe;
using testing::DragSource;

/// The fake platform with the real drag probe.
class ProbePlatform : public fakes::ForwardingPlatform {
public:
    // Returns the probe held below, so whatever asks this platform for its drag probe and the test
    // read one object.
    platform::DragProbe& dragProbe() override { return probe; }
    X11DragProbe probe;
};

/// A window of ours that takes drops as the shelf does.
class DropTarget : public QWidget {
public:
    DropTarget()
    {
        setAcceptDrops(true);
        setWindowTitle(QStringLiteral("shelf drop target"));
        setGeometry(700, 200, 300, 220);
    }
    // Set from what ShelfDrop::receive returns at the drop; the test waits for it together with a
    // non-empty file list.
    bool received = false;
    /// It has taken the drag somewhere over it.
    bool answered = false;
    QList<QUrl> files;

protected:
    // Accepts only data carrying one of the types ShelfDrop drags; left unaccepted, Qt refuses the
    // drag over this window and sends no moves or drop.
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        for (const QString& type : ShelfDrop::draggedTypes())
            if (event->mimeData()->hasFormat(type))
                return event->acceptProposedAction();
    }
    // Answers every move and records it, so the test can see that the source had an answer before
    // the button went up.
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        event->acceptProposedAction();
        answered = true;
    }
    void dropEvent(QDropEvent* event) override
    {
        // The drop's data goes through DragData to ShelfDrop, whose callback keeps the URLs.
        received = ShelfDrop::receive(DragData::fromMimeData(*event->mimeData()),
                                      [this](const QList<QUrl>& urls) { files = urls; });
        event->acceptProposedAction();
    }
};

struct SourceKind {
    const char* name;
    /// Whether the source shows its files before the drop.
    bool showsFiles;
};

// SetUp writes the two files, startSource starts the kind of source the parameter names, and urls
// gives the file URLs expected at the target.
class ShelfDropDesktop : public ::testing::TestWithParam<SourceKind> {
protected:
    void SetUp() override
    {
        QUILLON_REQUIRE_DESKTOP();
        // Each file holds its own name a hundred times, so the two differ and each copy can be
        // compared byte for byte with its original.
        for (const char* name : {"report.txt", "photo.png"}) {
            QFile file(dir.path() + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(name).repeated(100));
            paths.push_back(file.fileName());
        }
    }
    std::unique_ptr<DragSource> startSource()
    {
        // The name "GTK" runs the Python script with the paths; any other name runs the test's own
        // drag-source program.
        if (QString(GetParam().name) == "GTK")
            return std::make_unique<DragSource>(
                "/usr/bin/python3", QStringList{QUILLON_SOURCE_DIR "/tests/tools/gtk-dragsource.py"} + paths);
        return std::make_unique<DragSource>(QUILLON_TEST_BIN_DIR "/quillon-test-dragsource", paths);
    }
    QList<QUrl> urls() const
    {
        QList<QUrl> list;
        for (const QString& path : paths)
            list.push_back(QUrl::fromLocalFile(path));
        return list;
    }

    QTemporaryDir dir;
    QStringList paths;
};

TEST_P(ShelfDropDesktop, DraggedFilesAreSeenMidDragAndLandAsOneItem)
{
    ProbePlatform platform;
    X11DragProbe& probe = platform.probe;
    DropTarget target;
    target.show();
    // The target must be shown and exposed before the drag starts, so that it can answer when the
    // pointer reaches it.
    ASSERT_TRUE(testing::waitFor([&] { return target.isVisible() && target.windowHandle()->isExposed(); }));
    auto source = startSource();
    ASSERT_TRUE(source->waitReady());
    const QPoint from = source->area.center();
    const QPoint to = target.mapToGlobal(target.rect().center());

    testing::Typist typist;
    testing::HandDrag drag(typist);
    // The source's window must be the one shown at the press point and belong to the source
    // process, or the press would start no drag.
    ASSERT_TRUE(drag.pings().shownAt(from, source->processId())) << "the drag source does not show";
    // Taken before the press; the probe must change exactly once for the whole drag (checked after
    // the drop).
    const int before = probe.changeCount();
    drag.press(from);
    // The drag begins on the first moves; the probe sees it before any drop.
    ASSERT_TRUE(drag.moveTo(from + (to - from) / 10, 3)) << "the drag did not begin";
    ASSERT_TRUE(testing::waitFor([&] { return probe.changeCount() > before; }));
    // These three readings are taken here, mid-drag, and only checked after the drop.
    const bool carries = probe.carriesFiles();
    const QList<QUrl> seenFiles = probe.fileURLs();
    const QStringList seenTypes = probe.types();
    drag.moveTo(to, 27);
    // The target has taken the drag, and the source has its answer.
    EXPECT_TRUE(drag.answered(xcb_window_t(target.winId()), [&] { return target.answered; }));
    EXPECT_FALSE(target.received) << "dropped before the button went up";
    drag.release();
    ASSERT_TRUE(testing::waitFor([&] { return target.received && !target.files.isEmpty(); }));

    // One change only: the drop itself must not count as a second drag.
    EXPECT_EQ(probe.changeCount(), before + 1);
    EXPECT_TRUE(carries);
    // The GTK source offers the file list alone, so the probe names both files mid-drag.
    if (GetParam().showsFiles) {
        EXPECT_EQ(seenFiles, urls());
        EXPECT_EQ(seenTypes, QStringList{"text/uri-list"});
    } else {
        EXPECT_TRUE(seenFiles.isEmpty()); // files of unknown types
    }
    EXPECT_EQ(target.files, urls());

    // A fresh store in a temporary root, so the item added is the only one.
    QTemporaryDir shelfRoot;
    ShelfStore store(shelfRoot.path() + "/Shelf");
    const ShelfStore::AddResult result = store.add(target.files);
    // Both dropped URLs together become a single item holding two copies.
    ASSERT_EQ(result.added.size(), 1);
    const ShelfItem& item = result.added.first();
    ASSERT_EQ(item.urls.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QFile copy(item.urls[i].toLocalFile()), original(paths[i]);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), original.readAll());
    }
    // The copies' folder holds an .origins file; a second store loading the same directory reads
    // back the original paths, compared as sets so their order does not matter.
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(item.urls[0].toLocalFile()).path() + "/.origins"));
    ShelfStore reloaded(store.directory());
    reloaded.load();
    EXPECT_EQ(reloaded.items().size(), 1);
    EXPECT_EQ(QSet<QString>(reloaded.items().first().origins.begin(), reloaded.items().first().origins.end()),
              QSet<QString>(paths.begin(), paths.end()));
}

// The parameter names become the test names' suffixes.
INSTANTIATE_TEST_SUITE_P(Sources, ShelfDropDesktop,
                         ::testing::Values(SourceKind{"GTK", true}, SourceKind{"Qt", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DragProbe, AnswersFromOurOwnDragOut)
{
    QUILLON_REQUIRE_DESKTOP();
    X11DragProbe probe;
    const int count = probe.changeCount();
    // Reading the count does not change it.
    EXPECT_EQ(probe.changeCount(), count);
    EXPECT_FALSE(probe.carriesFiles()); // no drag yet
    const QList<QUrl> own{QUrl::fromLocalFile("/tmp/ours.txt")};
    // The probe reports the noted files as the drag's until endOwnDrag.
    probe.noteOwnDrag(own);
    EXPECT_TRUE(probe.carriesFiles());
    EXPECT_EQ(probe.fileURLs(), own);
    probe.endOwnDrag();
    EXPECT_TRUE(probe.fileURLs().isEmpty());
}

// A drag source slow to name its files, as a busy program is: its first
// answer for the files comes after the probe has stopped waiting. The probe
// asks again when it is next asked, instead of taking the drag for one
// without files to its end.
TEST(DragProbe, AsksAgainAfterASourceAnsweredTooLate)
{
    QUILLON_REQUIRE_DESKTOP();
    X11DragProbe probe;
    const int before = probe.changeCount();

    // A second connection plays the drag source by owning XdndSelection, without any drag being
    // started with the pointer.
    auto source = X11Connection::open(false);
    ASSERT_TRUE(source);
    xcb_connection_t* c = source->get();
    source->internAtoms({"XdndSelection", "TARGETS", "text/uri-list"});
    const xcb_atom_t selection = source->atom("XdndSelection");
    const xcb_atom_t targets = source->atom("TARGETS");
    const xcb_atom_t uriList = source->atom("text/uri-list");
    const xcb_window_t window = xcb_generate_id(c);
    // A one-pixel input-only window placed off the screen, there only to own the selection.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, source->root(), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(c, window, selection, XCB_CURRENT_TIME);
    xcb_flush(c);

    const QByteArray files = "file:///tmp/photo.jpg\r\n";
    std::atomic<bool> serving{true};
    std::atomic<int> fileRequests{0};
    // Polls without blocking so the loop can stop once serving is false.
    std::thread server([&] {
        while (serving) {
            xcb_generic_event_t* event = xcb_poll_for_event(c);
            if (!event) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            // The mask drops the bit X sets on events sent by another client.
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
                // Only the first request for the file list is delayed; the post-increment reads 0
                // just once, so later requests are answered at once.
                if (request->target == uriList && fileRequests++ == 0) {
                    // Three times the probe's wait: it has given up by then.
                    std::this_thread::sleep_for(std::chrono::milliseconds(3 * X11DragProbe::answerWaitMs));
                }
                // TARGETS is answered with two atoms in format 32; any other target gets the URI
                // list's bytes in format 8.
                if (request->target == targets) {
                    const xcb_atom_t offered[] = {targets, uriList};
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                                        XCB_ATOM_ATOM, 32, 2, offered);
                } else {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property, uriList, 8,
                                        uint32_t(files.size()), files.constData());
                }
                // SelectionNotify, carrying the request's own fields, tells the requestor that the
                // property is set.
                xcb_selection_notify_event_t notify{};
                notify.response_type = XCB_SELECTION_NOTIFY;
                notify.time = request->time;
                notify.requestor = request->requestor;
                notify.selection = request->selection;
                notify.target = request->target;
                notify.property = request->property;
                xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char*>(&notify));
                xcb_flush(c);
            }
            std::free(event);
        }
    });

    ASSERT_TRUE(testing::waitFor([&] { return probe.changeCount() != before; }))
        << "the probe did not see the drag";
    // The first reading gave up before the late answer came, so it carries no files.
    EXPECT_TRUE(probe.fileURLs().isEmpty()) << "the first answer came in time";
    const QList<QUrl> photo{QUrl::fromLocalFile("/tmp/photo.jpg")};
    // Later readings must ask again and get the photo.
    EXPECT_TRUE(testing::waitFor([&] { return probe.fileURLs() == photo; }))
        << fileRequests.load() << " requests for the files";
    // The thread stops and is joined before the connection it uses goes away.
    serving = false;
    server.join();
}

} // namespace
} // namespace quillon
