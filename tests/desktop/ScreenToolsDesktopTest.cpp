// Screen text and the colour loupe in a running quillon, driven through
// XTest as a person drives them; results read from the clipboard.
#include "common/Desktop.h"
#include "common/HeldKeys.h"
#include "common/QuillonRun.h"
#include "common/TopWindows.h"
#include "common/Typist.h"
#include "common/XKeys.h"
#include "linux/Ewmh.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace quillon::testing;
using quillon::platform::linux_::Ewmh;
using quillon::platform::linux_::XcbReply;

// X key codes of the physical keys (evdev code + 8).
using namespace quillon::testing::xkeys;

QSize rootSize(Typist& typist)
{
    XcbReply<xcb_get_geometry_reply_t> root(xcb_get_geometry_reply(
        typist.x().get(), xcb_get_geometry(typist.x().get(), typist.x().root()), nullptr));
    return root ? QSize(root->width, root->height) : QSize();
}

// Our full-screen windows: override-redirect, covering the whole root.
// Quillon's only: mutter keeps a screen-sized override-redirect window of
// its own mapped at the bottom of the stack.
int fullScreenOverlays(Typist& typist)
{
    const QSize size = rootSize(typist);
    int count = 0;
    for (const TopWindow& w : overrideRedirectWindows(typist.x())) {
        if (w.geometry == QRect(QPoint(0, 0), size) && windowClass(typist.x(), w.id) == QStringLiteral("Quillon"))
            ++count;
    }
    return count;
}

// One pixel of the screen as it shows: the root's own colour without a
// compositor, whatever the window manager paints there with one.
QColor shownAt(const QPoint& at)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
}

QString clipboardText()
{
    return QApplication::clipboard()->text();
}

// One Esc closes it: the overlay shows only once quillon has taken Esc, and
// the key thread swallows it without waiting on the main thread.
bool escapeCloses(Typist& typist, const std::function<bool()>& closed)
{
    typist.tap(xEscape);
    return waitFor(closed);
}

// The press, the moves and the release reach the overlay window in order.
void drag(Typist& typist, QPoint from, QPoint to)
{
    typist.moveTo(from.x(), from.y());
    typist.button(1, true);
    for (int step = 1; step <= 4; ++step)
        typist.moveTo(from.x() + (to.x() - from.x()) * step / 4, from.y() + (to.y() - from.y()) * step / 4);
    typist.button(1, false);
}

// The feature leader held until quillon has taken its keys, and T typed.
void screenTextChord(Typist& typist, const QuillonRun& quillon)
{
    std::optional<HeldKeys> leader;
    ASSERT_TRUE(quillon.holdLeader("feature", [&] {
        leader.emplace(typist, std::vector{xRightCtrl, xRightAlt});
    })) << quillon.log().toStdString();
    typist.tap(xT);
}

class OCRDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUILLON_REQUIRE_DESKTOP();
        quillon = std::make_unique<QuillonRun>(
            home, QByteArray(R"({"diagnostics.logging": {"type": "bool", "value": true},
                                                   "ocr.isEnabled": {"type": "bool", "value": true}})"));
        ASSERT_TRUE(quillon->start());
        ASSERT_TRUE(waitFor([&] { return quillon->log().contains("OCR: activated"); }))
            << quillon->log().toStdString();
        ASSERT_TRUE(quillon->waitForSettingsWindow());
    }

    void openOverlay()
    {
        screenTextChord(typist, *quillon);
        ASSERT_TRUE(waitFor([&] { return fullScreenOverlays(typist) == 1; })) << quillon->log().toStdString();
    }

    QTemporaryDir home;
    std::unique_ptr<QuillonRun> quillon;
    Typist typist;
};

TEST_F(OCRDesktop, EscapeAndASmallDragCloseTheOverlay)
{
    openOverlay();
    EXPECT_TRUE(escapeCloses(typist, [&] { return fullScreenOverlays(typist) == 0; }))
        << quillon->log().toStdString();

    openOverlay();
    drag(typist, QPoint(300, 300), QPoint(400, 305));
    EXPECT_TRUE(waitFor([&] { return fullScreenOverlays(typist) == 0; }));
}

TEST_F(OCRDesktop, ADragOverTextPutsItOnTheClipboard)
{
    // A line of 24-pixel text in a window of the test, where the drag goes.
    QLabel text(QStringLiteral("Quillon reads this line"));
    text.setWindowFlags(Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
    text.setStyleSheet(QStringLiteral("QLabel { background: white; color: black; font: 24px 'DejaVu Sans'; "
                                      "padding: 12px; }"));
    text.setGeometry(200, 400, 600, 60);
    text.show();
    // On screen once it is exposed (and so painted) and its white shows.
    ASSERT_TRUE(waitFor([&] {
        if (!text.windowHandle() || !text.windowHandle()->isExposed())
            return false;
        const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0, 204, 404, 1, 1).toImage();
        return shown.pixelColor(0, 0) == QColor(Qt::white);
    }));
    QApplication::clipboard()->setText(QStringLiteral("before"));

    openOverlay();
    drag(typist, QPoint(205, 404), QPoint(795, 456));
    EXPECT_TRUE(waitFor([&] { return fullScreenOverlays(typist) == 0; }));
    // Recognition itself takes a while on a loaded machine.
    EXPECT_TRUE(
        waitFor([&] { return clipboardText() == QStringLiteral("Quillon reads this line"); }, 2 * patientMs))
        << clipboardText().toStdString() << "\n"
        << quillon->log().toStdString();
}

// Two monitors side by side: one window over each, the screen darker under
// them, and the focus where it was.
TEST(OCRDesktopMonitors, OneDimmedWindowPerMonitorAndTheFocusStays)
{
    QUILLON_REQUIRE_DESKTOP();
    Typist typist;
    const QSize size = rootSize(typist);
    const int half = size.width() / 2;
    run("xrandr",
        {"--setmonitor", "left", QStringLiteral("%1/254x%2/286+0+0").arg(half).arg(size.height()), "screen"});
    run("xrandr",
        {"--setmonitor", "right", QStringLiteral("%1/254x%2/286+%1+0").arg(half).arg(size.height()), "none"});
    // Taken down again however the test ends: later tests expect one monitor.
    struct Monitors {
        ~Monitors()
        {
            run("xrandr", {"--delmonitor", "right"});
            run("xrandr", {"--delmonitor", "left"});
            QProcess::execute("xsetroot", {"-solid", "black"});
        }
    } monitors;
    ASSERT_EQ(QProcess::execute("xsetroot", {"-solid", "#808080"}), 0);
    QTemporaryDir home;
    QuillonRun quillon(home, QByteArray(R"({"diagnostics.logging": {"type": "bool", "value": true},
                                            "ocr.isEnabled": {"type": "bool", "value": true}})"));
    ASSERT_TRUE(quillon.start());
    ASSERT_TRUE(waitFor([&] { return quillon.log().contains("OCR: activated"); }));
    ASSERT_TRUE(quillon.waitForSettingsWindow());
    auto activeWindow = [] { return run("xprop", {"-root", "_NET_ACTIVE_WINDOW"}).trimmed(); };
    // A compositing window manager paints a background of its own over the
    // root's, black under KWin and xfwm4: there a white clock (which takes
    // no focus) stands in the corner.
    const bool compositing = Ewmh(typist.x()).compositorRunning();
    const QPoint probe = compositing ? QPoint(40, size.height() - 40) : QPoint(5, size.height() - 5);
    auto corner = [&] { return shownAt(probe); };
    QProcess clock;
    if (compositing) {
        clock.start("xclock", {"-geometry", "200x200+0-0", "-bg", "white"});
        ASSERT_TRUE(waitFor([&] { return corner() == QColor(Qt::white); })) << corner().name().toStdString();
    }
    const QString focused = activeWindow();
    const QColor before = corner();
    if (!compositing) {
        ASSERT_EQ(before, QColor(0x80, 0x80, 0x80));
    }

    auto monitorWindows = [&] {
        int count = 0;
        for (const TopWindow& w : overrideRedirectWindows(typist.x())) {
            if (w.geometry == QRect(0, 0, half, size.height()) ||
                w.geometry == QRect(half, 0, half, size.height()))
                ++count;
        }
        return count;
    };
    screenTextChord(typist, quillon);
    EXPECT_TRUE(waitFor([&] { return monitorWindows() == 2; })) << quillon.log().toStdString();
    EXPECT_TRUE(waitFor([&] { return corner().value() < before.value() && corner().value() > before.value() / 2; }))
        << corner().name().toStdString() << " under " << before.name().toStdString();
    EXPECT_EQ(activeWindow(), focused);
    EXPECT_TRUE(escapeCloses(typist, [&] { return monitorWindows() == 0; }));
}

TEST(ColorPickerDesktop, AClickCopiesTheColourAndEscapeLeavesTheClipboard)
{
    QUILLON_REQUIRE_DESKTOP();
    ASSERT_EQ(QProcess::execute("xsetroot", {"-solid", "#1E90FF"}), 0);
    QTemporaryDir home;
    QuillonRun quillon(home, QByteArray(R"({"diagnostics.logging": {"type": "bool", "value": true},
                                            "colorPicker.isEnabled": {"type": "bool", "value": true}})"));
    ASSERT_TRUE(quillon.start());
    ASSERT_TRUE(waitFor([&] { return quillon.log().contains("Feature Color: ON"); }))
        << quillon.log().toStdString();
    ASSERT_TRUE(quillon.waitForSettingsWindow());
    Typist typist;
    const QSize size = rootSize(typist);
    // The bottom-left corner shows the root, clear of the notch and windows
    // (a compositing window manager paints its own background there).
    const QPoint corner(10, size.height() - 10);
    const QString shown = shownAt(corner).name(QColor::HexRgb).toUpper();
    if (!Ewmh(typist.x()).compositorRunning()) {
        ASSERT_EQ(shown, QStringLiteral("#1E90FF"));
    }
    auto openLoupe = [&] {
        HeldKeys chord(typist, {xSuper, xAlt, xShift});
        typist.tap(xC);
        return waitFor([&] { return fullScreenOverlays(typist) == 1; });
    };

    QApplication::clipboard()->setText(QStringLiteral("before"));
    ASSERT_TRUE(openLoupe()) << quillon.log().toStdString();
    EXPECT_TRUE(escapeCloses(typist, [&] { return fullScreenOverlays(typist) == 0; }));
    nothingHappensFor(300, "a colour written after Escape");
    EXPECT_EQ(clipboardText(), QStringLiteral("before"));

    ASSERT_TRUE(openLoupe()) << quillon.log().toStdString();
    typist.moveTo(corner.x(), corner.y());
    typist.button(1, true);
    typist.button(1, false);
    EXPECT_TRUE(waitFor([&] { return clipboardText() == shown; }))
        << clipboardText().toStdString();
    EXPECT_TRUE(waitFor([&] { return fullScreenOverlays(typist) == 0; })) << quillon.log().toStdString();
    QProcess::execute("xsetroot", {"-solid", "black"});
}

} // namespace

#include "fakes/ForwardingPlatform.h"
#include "features/colorpicker/ColorPickerFeature.h"
#include "input/HotKeyWatcher.h"
#include "linux/X11HotKeys.h"

namespace {

// After deactivate, Super+Alt+Shift+C belongs to whoever asks for it next.
TEST(ColorPickerDesktop, DeactivateHandsTheKeysBack)
{
    QUILLON_REQUIRE_DESKTOP();
    struct HotKeyPlatform final : quillon::fakes::ForwardingPlatform {
        quillon::platform::HotKeys& hotKeys() override { return hot; }
        quillon::platform::linux_::X11HotKeys hot;
    } platform;
    quillon::HotKeyWatcher watcher;
    quillon::ColorPickerFeature feature(watcher);
    Typist other;
    xcb_connection_t* conn = other.x().get();
    const uint16_t mods = XCB_MOD_MASK_4 | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT;
    auto othersCanGrab = [&] {
        XcbReply<xcb_generic_error_t> error(
            xcb_request_check(conn, xcb_grab_key_checked(conn, 0, other.x().root(), mods, xC,
                                                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        if (error)
            return false;
        xcb_ungrab_key(conn, xC, other.x().root(), mods);
        xcb_flush(conn);
        return true;
    };
    ASSERT_TRUE(othersCanGrab());
    feature.activate();
    ASSERT_TRUE(feature.hotKeyId());
    EXPECT_TRUE(waitFor([&] { return !othersCanGrab(); }));
    feature.deactivate();
    EXPECT_TRUE(waitFor([&] { return othersCanGrab(); }));
}

} // namespace
