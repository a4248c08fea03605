// A failure is seen, whatever holds the notch: at the notch over the shelf's
// count chip, and through the desktop's notification server while the open
// shelf holds the notch. The disk is a small tmpfs filled to the brim, which
// only root can mount.
//
// A chord whose change cannot be kept: the chord's chip shows when the keys
// are let go, and after it the notice that says why, never one instead of
// the other. The settings folder is unwritable as a person meets it: read-only
// to the account quillon runs as (nobody, through setpriv: modes deny root
// nothing), or a full disk (a small tmpfs filled to the brim, mounted in a
// mount namespace of quillon's own, which only root can make). A damaged
// second profile is moved aside by the chord that switches to it.
// On a narrow screen a long notice is shortened to lie within it.
#include "BuildInfoValues.h"
#include "common/ClipboardOwner.h"
#include "common/Desktop.h"
#include "common/HeldKeys.h"
#include "common/QtPrint.h"
#include "common/QuillonRun.h"
#include "common/Service.h"
#include "common/ShelfDesktop.h"
#include "common/SmallerMode.h"
#include "common/TopWindows.h"
#include "common/Typist.h"
#include "common/XKeys.h"
#include "linux/X11Connection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace quillon::testing;
using namespace quillon::testing::xkeys;
namespace fs = std::filesystem;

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
        ASSERT_TRUE(waitFor([&] { return quillon->log().count(armed) > before; }))
            << quillon->log().toStdString();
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

class ChordNoticesDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUILLON_REQUIRE_DESKTOP();
        width = screenWidth(typist.x());
    }
    QString configFolder() const { return home.path() + "/config/Quillon"; }
    std::optional<QRect> notchBar() { return quillon::testing::notchBar(typist.x()); }
    /// Quillon up, its settings window (opened at launch, with no tray here)
    /// up, and `notices` notices told at the notch and gone again.
    void startAndSettle(QuillonRun& quillon, int notices)
    {
        ASSERT_TRUE(quillon.start());
        ASSERT_TRUE(waitFor([&] { return quillon.log().contains("Feature Notch: ON"); }))
            << quillon.log().toStdString();
        ASSERT_TRUE(quillon.waitForSettingsWindow());
        ASSERT_TRUE(waitFor([&] { return quillon.log().count("Notice at the notch: ") == notices; }))
            << quillon.log().toStdString();
        ASSERT_TRUE(waitFor([&] { return !notchBar(); })) << "something stays at the notch";
    }
    /// Right Ctrl + Right Alt + `key`, the key pressed once the hints show;
    /// then the bars at the notch after the keys are let go, one per change
    /// of width, the hints left out, until two have shown and gone.
    std::vector<QRect> chordAndWatch(QuillonRun& quillon, uint8_t key, const QString& notice)
    {
        std::vector<QRect> bars;
        const qsizetype told = quillon.log().count("Notice at the notch: " + notice);
        std::optional<QRect> hints;
        {
            std::optional<HeldKeys> leader;
            EXPECT_TRUE(quillon.holdLeader("feature", [&] {
                leader.emplace(typist, std::vector<uint8_t>{xRightCtrl, xRightAlt});
            })) << quillon.log().toStdString();
            EXPECT_TRUE(waitFor([&] { return (hints = notchBar()).has_value(); })) << "no hints";
            typist.tap(key);
            EXPECT_TRUE(waitFor([&] { return quillon.log().count("Notice at the notch: " + notice) > told; }))
                << quillon.log().toStdString();
        }
        const auto watch = [&] {
            const std::optional<QRect> bar = notchBar();
            if (bar && (!hints || bar->width() != hints->width()) &&
                (bars.empty() || bars.back().width() != bar->width()))
                bars.push_back(*bar);
            return bars.size() >= 2 && !bar;
        };
        EXPECT_TRUE(waitFor(watch, 3 * patientMs)) << bars.size() << " bars";
        return bars;
    }
    /// The chord's chip, then the notice: wider, for its caption, and all of
    /// it on the screen.
    void expectChipThenNotice(const std::vector<QRect>& bars)
    {
        ASSERT_EQ(bars.size(), 2u) << "the chip and the notice, one after the other";
        EXPECT_LT(bars[0].width(), bars[1].width()) << "the chip first, then the notice";
        EXPECT_GE(bars[1].left(), 24);
        EXPECT_LE(bars[1].right(), width - 1 - 24);
    }

    QTemporaryDir home;
    Typist typist;
    int width = 0;
};

// Keep-awake's chord, its setting unsaved: the chip, then the notice, at each
// change (the second notice comes after the first has left the notch).
TEST_F(ChordNoticesDesktop, AReadOnlySettingsFolderIsToldAfterTheChordsChip)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "running quillon as nobody beside a folder it cannot write needs root";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_TRUE(nobody);
    QuillonRun quillon(home, shelfOn);
    ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
    QDir().mkpath(home.path() + "/state");
    QDir().mkpath(home.path() + "/data");
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home.path().toStdString()))
        ASSERT_EQ(::lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0) << entry.path();
    ASSERT_EQ(::chown(QFile::encodeName(home.path()).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(configFolder()).constData(), 0500), 0);
    QProcessEnvironment env = quillon.process.processEnvironment();
    env.insert("HOME", home.path());
    quillon.process.setProcessEnvironment(env);
    quillon.launcher = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};

    // Told once at start already: the folder cannot be written.
    startAndSettle(quillon, 1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        expectChipThenNotice(chordAndWatch(quillon, xA, "Settings can't be saved"));
    }
}

TEST_F(ChordNoticesDesktop, AFullDiskIsToldAfterTheChordsChip)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting the small tmpfs this test fills needs root";
    QuillonRun quillon(home, shelfOn);
    // The settings as written, on a 1 MB tmpfs over the settings folder,
    // the rest of it filled; in quillon's own mount namespace, so nothing is
    // left mounted whatever becomes of the test.
    const QString fill = QStringLiteral(R"(set -e
        folder="$XDG_CONFIG_HOME/Quillon"
        kept=$(mktemp -d)
        cp -a "$folder/." "$kept/"
        mount -t tmpfs -o size=1m,mode=0700 tmpfs "$folder"
        cp -a "$kept/." "$folder/"
        rm -rf "$kept"
        dd if=/dev/zero of="$folder/filler" bs=4k 2>/dev/null || true
        exec "$@")");
    quillon.launcher = {"unshare", "--mount", "--propagation", "private", "sh", "-c", fill, "sh"};

    startAndSettle(quillon, 0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        expectChipThenNotice(chordAndWatch(quillon, xA, "Settings can't be saved"));
    }
}

// Profile 2's file is damaged: the chord that switches to it moves it aside,
// shows the chip of the shelf it switched off, and then says so.
TEST_F(ChordNoticesDesktop, ADamagedSecondProfileIsToldAfterTheChordsChip)
{
    QuillonRun quillon(home, shelfOn);
    {
        QFile damaged(configFolder() + "/" QUILLON_APP_ID ".profile2.json");
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(R"({"diagnostics.logging": {"type": "bool", "value": true}, "shelf.isEn)");
    }
    startAndSettle(quillon, 0);
    expectChipThenNotice(chordAndWatch(quillon, xDigit2, "Settings start from their defaults"));
    EXPECT_EQ(QDir(configFolder()).entryList({QUILLON_APP_ID ".profile2.json.corrupt-*"}).size(), 1);
}

// On a 1280-point screen, the notice for a refused data folder with a long
// path lies within the screen, 24 points clear of each side; the log keeps
// the whole text.
TEST_F(ChordNoticesDesktop, ALongNoticeFitsANarrowScreen)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making another account's data folder needs root";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_TRUE(nobody);
    SmallerMode mode;
    ASSERT_TRUE(mode.switched);
    QuillonRun quillon(home, shelfOn);
    const QString deep =
        home.path() + "/" + QString("a-folder-with-a-rather-long-name/").repeated(8) + "data";
    const QString data = deep + "/Quillon";
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_EQ(::chown(QFile::encodeName(data).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    QProcessEnvironment env = quillon.process.processEnvironment();
    env.insert("XDG_DATA_HOME", deep);
    quillon.process.setProcessEnvironment(env);
    ASSERT_TRUE(quillon.start());

    const QString notice = "Notice at the notch: " + data + " belongs to another account";
    ASSERT_TRUE(waitFor([&] { return quillon.log().contains(notice); })) << quillon.log().toStdString();
    int widest = 0;
    ASSERT_TRUE(waitFor([&] {
        if (const std::optional<QRect> bar = notchBar()) {
            EXPECT_GE(bar->left(), 24) << rectText(*bar);
            EXPECT_LE(bar->right(), 1280 - 1 - 24) << rectText(*bar);
            widest = std::max(widest, bar->width());
        }
        return widest > 1280 / 2;
    })) << "no notice wider than half the screen";
}

} // namespace
