#include "common/Desktop.h"
#include "common/DragSource.h"
#include "common/FileManagerService.h"
#include "common/HandDrag.h"
#include "common/Pings.h"
#include "common/Service.h"
#include "common/ShelfHarness.h"
#include "common/TopWindows.h"
#include "common/Typist.h"
#include "common/XKeys.h"
#include "linux/Ewmh.h"
#include "linux/X11Connection.h"
#include "platform/UriList.h"

#include <QDBusConnection>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QScreen>
#include <QSizeF>
#include <QTemporaryDir>
#include <QUrl>
#include <cmath>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace quillon;
using namespace quillon::testing;
using namespace quillon::platform::linux_;

namespace {

using namespace quillon::testing::xkeys;

class ShelfPanelActionsDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUILLON_REQUIRE_DESKTOP();
        ASSERT_TRUE(dir.isValid());
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("shelf text\n");
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(photo));
    }
    QString uri(const QString& path) const { return QUrl::fromLocalFile(path).toString(); }

    // The card menu's rows, by how many Down keys reach each.
    static constexpr int openRow = 1, revealRow = 2, copyPathRow = 3;

    // Opens the first card's menu with the right button and chooses a row
    // with the keys; true once the menu took them and went.
    bool chooseFromMenu(ShelfHarness& shelf, int row)
    {
        const std::optional<QPoint> card = shelf.where("card0");
        if (!card)
            return false;
        const auto menu = [&]() -> std::optional<TopWindow> {
            for (const TopWindow& w : overrideRedirectWindows(typist.x())) {
                if (w.geometry != shelf.frame && w.geometry.contains(*card + QPoint(4, 4)))
                    return w;
            }
            return std::nullopt;
        };
        if (!waitFor([&] { return !menu(); }))
            return false;
        clickAt(typist, *card, 3);
        // The menu opens at the pointer and takes the keys.
        std::optional<TopWindow> shown;
        if (!waitFor([&] { return (shown = menu()).has_value(); }) || !Pings().handled(shown->id))
            return false;
        for (int i = 0; i < row; ++i)
            typist.tap(xDown);
        typist.tap(xReturn);
        return waitFor([&] { return !menu(); });
    }

    QTemporaryDir dir;
    const QString text = dir.filePath("notes.txt");
    const QString photo = dir.filePath("photo.png");
    Typist typist;
};

TEST_F(ShelfPanelActionsDesktop, ACardReleasedOverTheRootIsNotTakenAndReportsNothing)
{
    ShelfHarness shelf({text});
    ASSERT_TRUE(shelf.ready());
    const std::optional<QPoint> card = shelf.where("card0");
    ASSERT_TRUE(card);
    shelf.out.clear();
    ASSERT_TRUE(dragWithButton(typist, *card, QPoint(shelf.frame.left() - 150, shelf.frame.bottom() + 250)));
    // Once its drag-out is over, the panel tells that the pointer is outside
    // it, after anything the drop made it tell.
    ASSERT_TRUE(shelf.said("mouse-exited")) << shelf.out.text().toStdString();
    EXPECT_FALSE(shelf.out.has("dragout-accepted 1")) << shelf.out.text().toStdString();
}

TEST_F(ShelfPanelActionsDesktop, CopiedAndCutCardsArePastedByFileManagersWithTheirMarks)
{
    ShelfHarness shelf({text});
    ASSERT_TRUE(shelf.ready());
    const std::optional<QPoint> copy = shelf.where("copy");
    ASSERT_TRUE(copy);
    clickAt(typist, *copy);
    ASSERT_TRUE(waitFor([&] { return !shelf.out.startingWith("cut-staged 0 ").isEmpty(); }))
        << shelf.out.text().toStdString();
    const QString copied =
        run("xclip", {"-o", "-selection", "clipboard", "-t", "x-special/gnome-copied-files"});
    EXPECT_EQ(copied, "copy\n" + uri(text));
    EXPECT_EQ(run("xclip", {"-o", "-selection", "clipboard", "-t", "text/uri-list"}), uri(text) + "\r\n");

    shelf.send("cut");
    ASSERT_TRUE(waitFor([&] { return !shelf.out.startingWith("cut-staged 1 ").isEmpty(); }));
    EXPECT_EQ(run("xclip", {"-o", "-selection", "clipboard", "-t", "x-special/gnome-copied-files"}),
              "cut\n" + uri(text));
    const QStringList targets =
        run("xclip", {"-o", "-selection", "clipboard", "-t", "TARGETS"}).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(targets.contains("application/x-kde-cutselection")) << targets.join(' ').toStdString();
}

// The window that has the focus, by the window manager's account.
std::optional<QString> activeTitle(Ewmh& ewmh, X11Connection& x)
{
    const std::optional<xcb_window_t> active = ewmh.windowValue(x.root(), "_NET_ACTIVE_WINDOW");
    if (!active || *active == XCB_NONE)
        return std::nullopt;
    return ewmh.title(*active);
}

TEST_F(ShelfPanelActionsDesktop, PreviewShowsTheFileInAWindowThatTakesTheFocusUntilPressedAgain)
{
    auto x = X11Connection::open();
    ASSERT_TRUE(x);
    Ewmh ewmh(*x);
    ShelfHarness shelf({photo, text});
    ASSERT_TRUE(shelf.ready());

    shelf.send("preview");
    // Qt adds the program's name to a window's title.
    EXPECT_TRUE(waitFor([&] { return activeTitle(ewmh, *x).value_or("").startsWith("photo.png"); }))
        << activeTitle(ewmh, *x).value_or("none").toStdString();
    const std::optional<xcb_window_t> window = ewmh.windowValue(x->root(), "_NET_ACTIVE_WINDOW");
    ASSERT_TRUE(window);

    shelf.send("preview");
    EXPECT_TRUE(waitFor([&] {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(x->get(), xcb_get_window_attributes(x->get(), *window), nullptr));
        return !attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE;
    }));
}

/// The bounds of the pixels of `grabbed` near `colour`; empty when none are.
QRect boundsOf(const QImage& grabbed, const QColor& colour)
{
    const QImage shot = grabbed.convertToFormat(QImage::Format_RGB32);
    QRect bounds;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            if (std::abs(qRed(row[x]) - colour.red()) <= 8 &&
                std::abs(qGreen(row[x]) - colour.green()) <= 8 &&
                std::abs(qBlue(row[x]) - colour.blue()) <= 8)
                bounds |= QRect(x, y, 1, 1);
    }
    return bounds;
}

TEST_F(ShelfPanelActionsDesktop, PreviewShowsEachPictureWholeInItsOwnShape)
{
    auto x = X11Connection::open();
    ASSERT_TRUE(x);
    const QColor colour(200, 40, 40);
    struct Row {
        QString name;
        QSize size;
    };
    const Row rows[] = {
        {"icon.png", {96, 96}},
        {"panorama.png", {1600, 400}},
        {"tower.png", {300, 1200}},
        {"photo.jpg", {2400, 1800}},
    };
    QStringList paths;
    for (const Row& row : rows) {
        QImage picture(row.size, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(dir.filePath(row.name), nullptr, 100));
        paths << dir.filePath(row.name);
    }
    ShelfHarness shelf(paths);
    ASSERT_TRUE(shelf.ready());
    shelf.send("preview");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        std::optional<TopWindow> window;
        ASSERT_TRUE(waitFor([&] {
            window = activeWindow(*x);
            return window && Ewmh(*x).title(window->id).value_or("").startsWith(row.name);
        }));
        // The picture area leaves 16 points at the sides and top, 40 below for the name.
        const QRectF area = QRectF(QPointF(), window->geometry.size()).adjusted(16, 16, -16, -40);
        QSizeF expected = row.size;
        if (expected.width() > area.width() || expected.height() > area.height())
            expected.scale(area.size(), Qt::KeepAspectRatio);
        QRect shown;
        EXPECT_TRUE(waitFor([&] {
            const QRect& g = window->geometry;
            shown = boundsOf(QGuiApplication::primaryScreen()
                                 ->grabWindow(0, g.x(), g.y(), g.width(), g.height())
                                 .toImage(),
                             colour);
            return std::abs(shown.width() - expected.width()) <= 2 &&
                   std::abs(shown.height() - expected.height()) <= 2;
        })) << "shown "
            << shown.width() << " x " << shown.height() << ", expected " << expected.width() << " x "
            << expected.height();
        EXPECT_LE(std::abs(QRectF(shown).center().x() - area.center().x()), 1.5);
        EXPECT_LE(std::abs(QRectF(shown).center().y() - area.center().y()), 1.5);
        typist.tap(xRight);
    }
}

TEST_F(ShelfPanelActionsDesktop, RevealFromTheMenuReachesTheFileManager)
{
    FileManagerService manager("shelf-file-manager");
    ASSERT_TRUE(manager.registered());
    {
        ShelfHarness shelf({text});
        ASSERT_TRUE(shelf.ready());
        ASSERT_TRUE(chooseFromMenu(shelf, revealRow));
        EXPECT_TRUE(waitFor([&] { return !manager.shown.isEmpty(); }));
        EXPECT_EQ(manager.shown, QStringList{uri(text)});
    }
}

// Stands in for the desktop's opener on PATH, as long as it lives, and
// keeps the arguments it is started with, one a line.
class StandInOpener {
public:
    StandInOpener()
    {
        QFile script(m_dir.filePath("xdg-open"));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >>\"$0.args\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_path);
    }
    ~StandInOpener() { qputenv("PATH", m_path); }
    QByteArray arguments() const
    {
        QFile file(m_dir.filePath("xdg-open.args"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    const QByteArray m_path = qgetenv("PATH");
};

TEST_F(ShelfPanelActionsDesktop, ANameThatIsNotUtf8ReachesTheOpenerFileManagerClipboardAndDevice)
{
    // "café.txt" in Latin-1: no QString holds its name.
    const QByteArray path = QFile::encodeName(dir.path()) + "/caf\xe9.txt";
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // QTemporaryDir cannot name it to remove it.
    const struct Removal {
        QByteArray path;
        ~Removal() { ::unlink(path.constData()); }
    } removal{path};
    const QByteArray url = platform::fileUrl(path).toEncoded();
    ASSERT_TRUE(url.endsWith("/caf%E9.txt")) << url.toStdString();
    const auto reachesTheFile = [&](const QByteArray& told) {
        const QList<QUrl> files = platform::localFilesOfUriList(told);
        return files.size() == 1 && platform::localPath(files[0]) == path;
    };

    FileManagerService manager("shelf-file-manager");
    ASSERT_TRUE(manager.registered());
    Service kdeconnect("quillon-test-kdeconnect");
    ASSERT_TRUE(kdeconnect.started);
    StandInOpener opener;
    // What Copy Path leaves, pasted into a shell, names the file.
    const auto pastedFindsTheFile = [] {
        const QString pasted = run("xclip", {"-o", "-selection", "clipboard"});
        return pasted.contains("caf") && QProcess::execute("bash", {"-c", "test -f " + pasted}) == 0;
    };
    const struct {
        const char* action;
        int row;
        std::function<bool()> reached;
    } rows[] = {
        {"open", openRow, [&] { return reachesTheFile(opener.arguments().trimmed()); }},
        {"reveal", revealRow,
         [&] { return manager.shown.size() == 1 && reachesTheFile(manager.shown[0].toUtf8()); }},
        {"copy path", copyPathRow, pastedFindsTheFile},
    };
    for (const auto& row : rows) {
        // A panel of its own for each, living until the action is heard
        // (the clipboard's owner until it is read).
        ShelfHarness shelf({QString::fromLatin1(url)});
        ASSERT_TRUE(shelf.ready());
        ASSERT_TRUE(chooseFromMenu(shelf, row.row)) << row.action;
        EXPECT_TRUE(waitFor(row.reached)) << row.action << ": " << opener.arguments().toStdString()
                                          << manager.shown.join(' ').toStdString();
    }

    ShelfHarness shelf({QString::fromLatin1(url)});
    ASSERT_TRUE(shelf.ready());
    ASSERT_TRUE(shelf.said("share-available")) << shelf.out.text().toStdString();
    const std::optional<QPoint> send = shelf.where("airdrop");
    ASSERT_TRUE(send);
    clickAt(typist, *send);
    EXPECT_TRUE(kdeconnect.waitForLine("shareUrl " + QString::fromLatin1(url)));
}

TEST_F(ShelfPanelActionsDesktop, SendToDeviceGoesThroughKdeConnectAndIsHiddenWithoutIt)
{
    {
        ShelfHarness shelf({text});
        ASSERT_TRUE(shelf.ready());
        EXPECT_FALSE(shelf.where("airdrop"));
    }
    Service kdeconnect("quillon-test-kdeconnect");
    ASSERT_TRUE(kdeconnect.started);
    ShelfHarness shelf({text});
    ASSERT_TRUE(shelf.ready());
    ASSERT_TRUE(shelf.said("share-available")) << shelf.out.text().toStdString();
    const std::optional<QPoint> send = shelf.where("airdrop");
    ASSERT_TRUE(send);
    clickAt(typist, *send);
    EXPECT_TRUE(kdeconnect.waitForLine("shareUrl " + uri(text)));

    // The device gone: the button goes.
    kdeconnect.post("unpair");
    EXPECT_TRUE(shelf.said("share-unavailable"));
    EXPECT_FALSE(shelf.where("airdrop"));
}

TEST_F(ShelfPanelActionsDesktop, FilesFromAGtkProgramAreAddedOrWaitForAFormatOnTheConvertZone)
{
    ShelfHarness shelf({text});
    ASSERT_TRUE(shelf.ready());
    DragSource source("/usr/bin/python3", {QUILLON_SOURCE_DIR "/tests/tools/gtk-dragsource.py", photo});
    ASSERT_TRUE(source.waitReady());

    const xcb_window_t panel = shelf.window();
    ASSERT_NE(panel, XCB_WINDOW_NONE);
    Pings pings;
    const xcb_window_t sourceWindow = pings.shownAt(source.area.center(), source.processId());
    ASSERT_NE(sourceWindow, XCB_WINDOW_NONE) << "the drag source does not show";
    const QPoint plate = shelf.frame.topLeft() + QPoint(shelf.frame.width() / 3, 24 + 40);
    const auto heardAt = [&](const QPoint& at) {
        return [&shelf, at] { return shelf.out.has(QString("drag-at %1 %2").arg(at.x()).arg(at.y())); };
    };
    shelf.out.clear();
    EXPECT_TRUE(dragWithButton(typist, source.area.center(), plate, heardAt(plate)))
        << shelf.out.text().toStdString();
    EXPECT_TRUE(shelf.said("add " + photo)) << shelf.out.text().toStdString();

    // Again, onto the convert zone that the drag brings up, once the source
    // shows under the pointer again: the first drag's icon can still lie over
    // it, and a drag paced by that window's answers would wait for none.
    ASSERT_TRUE(waitFor([&] { return pings.clientAt(source.area.center()) == sourceWindow; }))
        << "the first drag's icon stays over the source";
    HandDrag drag(typist);
    drag.press(source.area.center());
    ASSERT_TRUE(drag.moveTo(shelf.frame.center(), 30)) << "the drag did not begin";
    std::optional<QPoint> zone;
    // The panel looks at what the drag carries as the pointer moves over it;
    // on a loaded machine the drag's files may be known only after the last
    // step, so the pointer keeps moving, a pixel back and forth, until the
    // zone shows.
    int wiggle = 0;
    waitFor([&] {
        if ((zone = shelf.where("convert")).has_value())
            return true;
        drag.moveTo(shelf.frame.center() + QPoint(++wiggle % 2, 0), 1);
        return false;
    });
    ASSERT_TRUE(zone) << shelf.out.text().toStdString();
    shelf.out.clear();
    drag.moveTo(*zone, 10);
    // The panel has heard that the drag is over the zone, and the source has its answer.
    ASSERT_TRUE(drag.release(panel, heardAt(*zone))) << shelf.out.text().toStdString();

    std::optional<QPoint> first;
    ASSERT_TRUE(waitFor([&] { return (first = shelf.where("format0")).has_value(); }))
        << shelf.out.text().toStdString();
    clickAt(typist, *first);
    EXPECT_TRUE(shelf.said("convert JPG " + photo)) << shelf.out.text().toStdString();
}

} // namespace
