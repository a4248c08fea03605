// A failure is seen, whatever holds the notch: at the notch over the shelf's
// count chip, and through the desktop's notification server while the open
// shelf holds the notch. The disk is a small tmpfs filled to the brim, which
// only root can mount.
#include "common/ClipboardOwner.h"
#include "common/Desktop.h"
#include "common/HeldKeys.h"
#include "common/Service.h"
#include "common/ShelfDesktop.h"
#include "common/XKeys.h"
#include "linux/X11Connection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace quillon::testing;
using namespace quillon::testing::xkeys;

const QByteArray shelfAndClipboardOn = R"({"diagnostics.logging": {"type": "bool", "value": true},
                                           "shelf.isEnabled": {"type": "bool", "value": true},
                                           "clipboard.isEnabled": {"type": "bool", "value": true}})";

class NoticesDesktop : public ShelfDesktop {
protected:
    void TearDown() override
    {
        m_clipboardOwner.stop();
        quillon.reset();
        if (m_mounted)
            QProcess::execute("umount", {"-l", dataFolder()});
    }
    QString dataFolder() const { return home.path() + "/data"; }
    /// Quillon's data folder on a 20 MB tmpfs, one item on the shelf, and
    /// the rest of the disk filled.
    bool mountFullDisk()
    {
        QDir().mkpath(dataFolder());
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=20m,mode=0700", "tmpfs", dataFolder()}) !=
            0)
            return false;
        m_mounted = true;
        const QString item =
            shelfFolder() + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        QDir().mkpath(item);
        QFile note(item + "/note.txt");
        if (!note.open(QIODevice::WriteOnly) || note.write("on the shelf\n") < 0)
            return false;
        note.close();
        QFile filler(dataFolder() + "/filler");
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(1 << 16, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        return true;
    }
    /// xclip holds the text; Ctrl+C by XTest has quillon read it.
    void copy(const QByteArray& text)
    {
        ASSERT_TRUE(m_clipboardOwner.holdText(text));
        // The C counts once quillon has taken the keys under a held Ctrl.
        const QString armed = "Clipboard: paste tap armed";
        const qsizetype before = quillon->log().count(armed);
        HeldKeys ctrl(typist, {xCtrl});
        ASSERT_TRUE(waitFor([&] { return quillon->log().count(armed) > before; })) << quillon->log().toStdString();
        typist.tap(xC);
    }
    /// Light pixels (text) in a part of the screen.
    int lightPixels(const QRect& strip) { return quillon::testing::lightPixels(typist.x(), strip); }
    /// The bars at the notch: the notch's height and the 14-point strip
    /// below it, where a notice's caption is drawn.
    std::optional<QRect> notchBar() { return topWindow(20, 60); }
    /// The strip under the notch across the bar's width.
    static QRect captionStrip(const QRect& bar) { return QRect(bar.x(), bar.bottom() - 12, bar.width(), 12); }

    QTemporaryDir files;
    ClipboardOwner m_clipboardOwner;
    bool m_mounted = false;
};

TEST_F(NoticesDesktop, OnAFullDiskEachFailureReachesThePerson)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting the small tmpfs this test fills needs root";
    ASSERT_TRUE(mountFullDisk());
    Service server("quillon-test-notifications");
    ASSERT_TRUE(server.started);
    startQuillon(shelfAndClipboardOn);
    ASSERT_TRUE(waitFor([&] { return quillon->log().contains("Clipboard activated"); }))
        << quillon->log().toStdString();
    std::optional<QRect> chip;
    ASSERT_TRUE(waitFor([&] { return (chip = notchBar()).has_value(); })) << "the count chip does not show";

    // The open shelf holds the notch: the stash's failure goes to the
    // desktop's notifications.
    QFile big(files.filePath("photo.raw"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_EQ(big.write(QByteArray(4 << 20, 'p')), 4 << 20);
    big.close();
    dropOnShelf({big.fileName()});
    ASSERT_TRUE(server.waitForLine("notify")) << quillon->log().toStdString();
    EXPECT_TRUE(server.lines.last().contains("summary=Quillon body=Couldn't stash photo.raw:"))
        << server.lines.join('\n').toStdString();
    ASSERT_TRUE(shelf().has_value()) << "the shelf was still open";

    // Closed, only the count chip shows, and a failure shows at the notch
    // over it, its text under the notch on the screen.
    closeShelf();
    ASSERT_TRUE(waitFor([&] { return notchBar() == chip; })) << "the count chip is not back";
    const QRect under = captionStrip(*chip).adjusted(-200, 0, 200, 0);
    EXPECT_LT(lightPixels(under), 10) << "the count chip has no caption";
    const int linesBefore = int(server.lines.size());
    copy("a copy the full disk cannot keep");
    ASSERT_TRUE(waitFor([&] {
        return quillon->log().contains("Notice at the notch: Clipboard history can't be saved");
    })) << quillon->log().toStdString();
    std::optional<QRect> bar;
    ASSERT_TRUE(waitFor([&] { return (bar = notchBar()).has_value() && bar->width() > chip->width(); }))
        << "no notice at the notch";
    EXPECT_TRUE(waitFor([&] { return lightPixels(under) > 20; })) << "the notice's text is not on screen";
    EXPECT_EQ(int(server.lines.size()), linesBefore) << "told twice";
}

} // namespace
