// The open shelf of a running quillon holding real screenshots: only the
// screenshot folder is watched, also when it is made while quillon runs;
// every PNG layout shows its colour on its card; the wheel reaches the last
// card; the context menu is readable, with a compositor and without.

#include "common/Desktop.h"
#include "common/ShelfDesktop.h"
#include "common/ShelfHarness.h"
#include "common/SolidPng.h"
#include "common/XKeys.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

namespace {

using namespace quillon::testing;
using namespace quillon::testing::xkeys;

bool near(QRgb a, const QColor& b)
{
    return std::abs(qRed(a) - b.red()) <= 2 && std::abs(qGreen(a) - b.green()) <= 2 &&
           std::abs(qBlue(a) - b.blue()) <= 2;
}

/// What a screen grab of `area` shows.
QImage grab(const QRect& area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage();
}

/// The centres of the PNGs' colours that fill at least a card's worth of
/// `grabbed` (half of a 44×54 card), by the PNG's index.
std::map<size_t, QPoint> cardsShown(const QImage& grabbed)
{
    const QImage shot = grabbed.convertToFormat(QImage::Format_RGB32);
    const auto& all = everySolidPng();
    std::vector<qint64> count(all.size()), sumX(all.size()), sumY(all.size());
    for (int y = 0; y < shot.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            for (size_t i = 0; i < all.size(); ++i) {
                if (near(row[x], all[i].color)) {
                    ++count[i];
                    sumX[i] += x;
                    sumY[i] += y;
                }
            }
        }
    }
    std::map<size_t, QPoint> shown;
    for (size_t i = 0; i < all.size(); ++i) {
        if (count[i] >= 44 * 54 / 2)
            shown[i] = QPoint(int(sumX[i] / count[i]), int(sumY[i] / count[i]));
    }
    return shown;
}

/// The lines of text a menu's grab holds: runs of pixel rows with a few
/// pixels far (in grey level) from the menu's background, the colour of
/// most of its pixels.
int textLines(const QImage& menu)
{
    std::map<int, int> levels;
    for (int y = 0; y < menu.height(); ++y)
        for (int x = 0; x < menu.width(); ++x)
            ++levels[qGray(menu.pixel(x, y))];
    int background = 0, most = 0;
    for (const auto& [level, count] : levels) {
        if (count > most) {
            most = count;
            background = level;
        }
    }
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < menu.height(); ++y) {
        int ink = 0;
        for (int x = 0; x < menu.width(); ++x)
            ink += std::abs(qGray(menu.pixel(x, y)) - background) > 90;
        const bool text = ink >= 3 && ink < menu.width() - 4; // a full-width rule is no text
        lines += text && !inLine;
        inLine = text;
    }
    return lines;
}

/// The selection a compositing manager holds on screen 0.
bool compositorRuns(Typist& typist)
{
    xcb_connection_t* c = typist.x().get();
    const char* const selection = "_NET_WM_CM_S0";
    quillon::platform::linux_::XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(std::strlen(selection)), selection), nullptr));
    if (!atom)
        return false;
    quillon::platform::linux_::XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

class ShelfCardsDesktop : public ShelfDesktop, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        ShelfDesktop::SetUp();
        if (HasFailure() || IsSkipped())
            return;
        // Pictures where the user-dirs file says, as xdg-user-dirs writes it.
        QDir().mkpath(home.path() + "/config");
        QDir().mkpath(pictures);
        QFile dirs(home.path() + "/config/user-dirs.dirs");
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_PICTURES_DIR=\"" + QFile::encodeName(pictures) + "\"\n");
        dirs.close();
        writeFile(pictures + "/holiday.jpg", photoBytes());
        if (GetParam()) {
            compositor.start("xcompmgr", {});
            ASSERT_TRUE(compositor.waitForStarted(5000));
            ASSERT_TRUE(waitFor([&] { return compositorRuns(typist); }));
        }
    }
    void TearDown() override
    {
        if (compositor.state() != QProcess::NotRunning) {
            compositor.terminate();
            compositor.waitForFinished(5000);
        }
    }
    static QByteArray photoBytes()
    {
        QImage photo(120, 80, QImage::Format_RGB32);
        photo.fill(QColor(10, 120, 200));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "JPEG");
        return bytes;
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    const QString pictures = home.path() + "/Pictures";
    const QString shots = pictures + "/Screenshots";
    QProcess compositor;
};

TEST_P(ShelfCardsDesktop, ScreenshotCardsShowTheirColoursScrollAndOfferAReadableMenu)
{
    startQuillon(shelfWithScreenshots);
    ASSERT_TRUE(waitFor([&] {
        return quillon->log().contains("ScreenshotWatcher: watching for captures (folder: " + shots + ")");
    })) << quillon->log().toStdString();

    // Pictures is not the screenshot folder: a photo saved there stays off
    // the shelf. The Screenshots folder, made now, is watched from here on.
    writeFile(pictures + "/beach.jpg", photoBytes());
    ASSERT_TRUE(QDir().mkpath(shots));
    const auto& pngs = everySolidPng();
    for (size_t i = 0; i < pngs.size(); ++i) {
        // Written aside and renamed into place, as capture tools do.
        const QString name = QString("Screenshot %1 %2.png").arg(i, 2, 10, QChar('0')).arg(pngs[i].name);
        writeFile(shots + "/." + name, pngs[i].bytes(641, 481));
        ASSERT_TRUE(QFile::rename(shots + "/." + name, shots + "/" + name));
        ASSERT_TRUE(waitFor([&] { return itemCount() == int(i) + 1; })) << pngs[i].name << "\n"
                                                                        << quillon->log().toStdString();
    }
    EXPECT_EQ(itemCount(), int(pngs.size())) << "only the screenshots were stashed";
    // A card that joins the open shelf is scrolled into sight: the shelf
    // opens once the store holds the last one, not just its folder on disk.
    ASSERT_TRUE(waitFor([&] {
        return quillon->log().contains(QString("Shelf: stashed 1, 0 duplicate(s), %1 held").arg(pngs.size()));
    })) << quillon->log().toStdString();

    // The chip under the notch counts the files; a click opens the shelf.
    std::optional<QRect> chip;
    ASSERT_TRUE(waitFor([&] { return (chip = topWindow(8, 99)).has_value(); }));
    clickAt(typist, chip->center());
    std::optional<QRect> frame;
    ASSERT_TRUE(waitFor([&] { return (frame = shelf()).has_value(); })) << quillon->log().toStdString();

    // Each card shows its PNG's colour; the row scrolls by the wheel until
    // the last one, out of sight at first, shows. Previews come in their own
    // time: a view counts once the cards it shows run on without a gap.
    const auto contiguous = [](const std::map<size_t, QPoint>& shown) {
        return !shown.empty() && shown.rbegin()->first - shown.begin()->first + 1 == shown.size();
    };
    std::map<size_t, QPoint> seen;
    std::map<size_t, QPoint> now;
    ASSERT_TRUE(waitFor([&] {
        now = cardsShown(grab(*frame));
        return contiguous(now) && now.begin()->first == 0 && now.size() >= 4;
    })) << now.size();
    EXPECT_FALSE(now.count(pngs.size() - 1)) << "the row holds more than it shows";
    seen.insert(now.begin(), now.end());
    const QPoint first = frame->topLeft() + now.begin()->second;
    typist.moveTo(first.x(), first.y());
    const xcb_window_t panel = shelfWindow();
    for (int turn = 0; turn < 30 && !now.count(pngs.size() - 1); ++turn) {
        const size_t before = now.rbegin()->first;
        typist.button(5, true);
        typist.button(5, false);
        ASSERT_TRUE(pings.handled(panel));
        // A notch moves the row by a card: the next one comes in at the right.
        ASSERT_TRUE(waitFor([&] {
            now = cardsShown(grab(*frame));
            return contiguous(now) && now.rbegin()->first > before;
        })) << "turn "
            << turn << ": the row did not move on";
        seen.insert(now.begin(), now.end());
    }
    EXPECT_TRUE(now.count(pngs.size() - 1)) << "the wheel did not bring the last card into view";
    for (size_t i = 0; i < pngs.size(); ++i)
        EXPECT_TRUE(seen.count(i)) << pngs[i].name << " shows no card of its colour";

    // The context menu: every entry's text stands out from the menu.
    ASSERT_FALSE(now.empty());
    const QPoint card = frame->topLeft() + now.begin()->second;
    clickAt(typist, card, 3);
    std::optional<TopWindow> menu;
    ASSERT_TRUE(waitFor([&] {
        for (const TopWindow& w : overrideRedirectWindows(typist.x())) {
            if (w.geometry != *frame && w.geometry.contains(card + QPoint(4, 4)))
                menu = w;
        }
        return menu.has_value();
    }));
    ASSERT_TRUE(pings.handled(menu->id));
    int lines = 0;
    // Open, Reveal, Copy Path, Convert, Remove, Clear All.
    EXPECT_TRUE(waitFor([&] { return (lines = textLines(grab(menu->geometry))) >= 6; }))
        << lines << " readable line(s)";
    typist.tap(xEscape);
}

INSTANTIATE_TEST_SUITE_P(Compositing, ShelfCardsDesktop, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithCompositor" : "WithoutCompositor";
                         });

} // namespace
