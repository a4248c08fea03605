#include "common/Desktop.h"
#include "common/HeldKeys.h"
#include "common/QuillonRun.h"
#include "common/Service.h"
#include "common/TopWindows.h"
#include "common/TrayHost.h"
#include "common/WindowPing.h"
#include "linux/X11Connection.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRgb>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace quillon::platform::linux_;
using quillon::testing::childWindows;
using quillon::testing::selectionOwner;
using quillon::testing::TrayHost;
using quillon::testing::windowClass;

namespace {

/// Whether a window of class `wanted` lies somewhere inside a window of class `host`.
bool nestedInside(X11Connection& x, xcb_window_t window, const QString& host, const QString& wanted,
                  bool inHost)
{
    for (const xcb_window_t child : childWindows(x, window)) {
        const QString cls = windowClass(x, child);
        if (inHost && cls == wanted)
            return true;
        if (nestedInside(x, child, host, wanted, inHost || cls == host))
            return true;
    }
    return false;
}

/// How many windows of class `wanted` lie inside windows of class `host`.
int countInside(X11Connection& x, xcb_window_t window, const QString& host, const QString& wanted,
                bool inHost)
{
    int count = 0;
    for (const xcb_window_t child : childWindows(x, window)) {
        const QString cls = windowClass(x, child);
        if (inHost && cls == wanted)
            ++count;
        else
            count += countInside(x, child, host, wanted, inHost || cls == host);
    }
    return count;
}

/// The first window of class `wanted` inside a window of class `host`.
std::optional<xcb_window_t> findInside(X11Connection& x, xcb_window_t window, const QString& host,
                                       const QString& wanted, bool inHost)
{
    for (const xcb_window_t child : childWindows(x, window)) {
        const QString cls = windowClass(x, child);
        if (inHost && cls == wanted)
            return child;
        if (const auto found = findInside(x, child, host, wanted, inHost || cls == host))
            return found;
    }
    return std::nullopt;
}

// A settings snapshot beside a running Quillon starts nothing of its own: no
// second tray icon, no settings written, and it ends by itself.
TEST(Tray, ASettingsSnapshotBesideARunningQuillonStartsNothing)
{
    QUILLON_REQUIRE_DESKTOP();
    auto x = X11Connection::open();
    ASSERT_TRUE(x);
    TrayHost tray(*x);
    if (!tray.started)
        GTEST_SKIP() << "trayer is missing (run scripts/install-deps) or another tray host runs";

    QTemporaryDir home;
    quillon::testing::QuillonRun quillon(home,
                                         R"({"colorPicker.isEnabled": {"type": "bool", "value": true}})");
    ASSERT_TRUE(quillon.start());
    auto icons = [&] { return countInside(*x, x->root(), "trayer", "Quillon", false); };
    ASSERT_TRUE(quillon::testing::waitFor([&] { return icons() == 1; }));
    // Start-up ran before quillon's event loop took its first event: once it
    // answers a ping on its icon, start-up and what it left queued are done.
    const auto icon = findInside(*x, x->root(), "trayer", "Quillon", false);
    ASSERT_TRUE(icon);
    ASSERT_TRUE(quillon::testing::answersPing(*icon)) << "quillon never answered a ping";

    auto settingsTimes = [&] {
        QStringList times;
        for (const QFileInfo& file : QDir(home.path() + "/config/Quillon").entryInfoList(QDir::Files))
            times << file.fileName() + " " + QString::number(file.lastModified().toMSecsSinceEpoch());
        return times;
    };
    const QStringList before = settingsTimes();
    ASSERT_FALSE(before.isEmpty());

    const QString shots = home.path() + "/shots";
    QProcess snapshot;
    snapshot.setProcessEnvironment(quillon.process.processEnvironment());
    snapshot.start(QUILLON_BINARY, {"--settings-png", shots, "snap"});
    ASSERT_TRUE(snapshot.waitForStarted(5000));
    int mostIcons = 0;
    ASSERT_TRUE(quillon::testing::waitFor(
        [&] {
            mostIcons = std::max(mostIcons, icons());
            return snapshot.state() == QProcess::NotRunning;
        },
        20000))
        << "the snapshot run did not end";
    EXPECT_EQ(snapshot.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(snapshot.exitCode(), 0);
    EXPECT_TRUE(QFileInfo(shots + "/snap.png").size() > 0);
    EXPECT_EQ(mostIcons, 1) << "the snapshot run put its own icon in the tray";
    EXPECT_EQ(icons(), 1);
    EXPECT_EQ(settingsTimes(), before) << "the snapshot run wrote the settings";
    EXPECT_EQ(quillon.process.state(), QProcess::Running);
}

// A tray host that owns the tray selection before Quillon starts: Quillon's
// icon is embedded into it.
TEST(Tray, IconIsEmbeddedInTheTrayHost)
{
    QUILLON_REQUIRE_DESKTOP();
    const QString trayer = QStandardPaths::findExecutable("trayer");
    if (trayer.isEmpty())
        GTEST_SKIP() << "trayer is missing; run scripts/install-deps";
    auto x = X11Connection::open();
    ASSERT_TRUE(x);
    ASSERT_EQ(selectionOwner(*x, "_NET_SYSTEM_TRAY_S0"), XCB_NONE) << "another tray host runs";

    QProcess tray;
    tray.start(trayer, {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200",
                        "--height", "24"});
    ASSERT_TRUE(tray.waitForStarted(5000));
    ASSERT_TRUE(quillon::testing::waitFor(
        [&] { return selectionOwner(*x, "_NET_SYSTEM_TRAY_S0") != XCB_NONE; }));

    QTemporaryDir home;
    // A feature on: no first-run settings window, so the tray is the only way in.
    quillon::testing::QuillonRun quillon(home,
                                         R"({"colorPicker.isEnabled": {"type": "bool", "value": true}})");
    ASSERT_TRUE(quillon.start());
    EXPECT_TRUE(quillon::testing::waitFor(
        [&] { return nestedInside(*x, x->root(), "trayer", "Quillon", false); }))
        << "Quillon's icon did not appear in the tray";

    quillon.process.terminate();
    EXPECT_TRUE(quillon.process.waitForFinished(10000));
    EXPECT_EQ(quillon.process.exitCode(), 0);
    tray.terminate();
    tray.waitForFinished(5000);
}

struct Drawn {
    /// How many pixels differ clearly from the panel.
    int count = 0;
    /// Their bounding box, in the window.
    QRect box;
    QSize slot;
};

/// The window as the screen shows it (the root's pixels under it); null when
/// it cannot be read.
QImage shotOf(X11Connection& x, xcb_window_t window)
{
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), window), nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        x.get(), xcb_translate_coordinates(x.get(), window, x.root(), 0, 0), nullptr));
    if (!geometry || !origin)
        return {};
    XcbReply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(x.get(),
                            xcb_get_image(x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), origin->dst_x,
                                          origin->dst_y, geometry->width, geometry->height, ~0u),
                            nullptr));
    if (!image || xcb_get_image_data_length(image.get()) < geometry->width * geometry->height * 4)
        return {};
    QImage shot(geometry->width, geometry->height, QImage::Format_RGB32);
    const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image.get()));
    for (int y = 0; y < shot.height(); ++y)
        std::copy_n(pixels + y * shot.width(), shot.width(), reinterpret_cast<uint32_t*>(shot.scanLine(y)));
    return shot;
}

/// What of the window, as the screen shows it, differs clearly from `panel`.
Drawn drawnOver(X11Connection& x, xcb_window_t window, QRgb panel)
{
    const QImage shot = shotOf(x, window);
    if (shot.isNull())
        return {};
    Drawn drawn;
    drawn.slot = shot.size();
    for (int y = 0; y < shot.height(); ++y) {
        for (int column = 0; column < shot.width(); ++column) {
            const QRgb p = shot.pixel(column, y);
            const int distance = std::abs(qRed(p) - qRed(panel)) + std::abs(qGreen(p) - qGreen(panel)) +
                                 std::abs(qBlue(p) - qBlue(panel));
            if (distance > 150) {
                ++drawn.count;
                drawn.box |= QRect(column, y, 1, 1);
            }
        }
    }
    return drawn;
}

/// How many 2 × 2 squares of the window's pixels (from its top left) are not
/// one colour: none in an image drawn at half the pixels and doubled.
int squaresWithDetail(const QImage& shot)
{
    int detailed = 0;
    for (int y = 0; y + 1 < shot.height(); y += 2) {
        for (int x = 0; x + 1 < shot.width(); x += 2) {
            const QRgb p = shot.pixel(x, y);
            if (shot.pixel(x + 1, y) != p || shot.pixel(x, y + 1) != p || shot.pixel(x + 1, y + 1) != p)
                ++detailed;
        }
    }
    return detailed;
}

int pixelsStandingOut(X11Connection& x, xcb_window_t window, QRgb panel)
{
    return drawnOver(x, window, panel).count;
}

// The icon shows on a light panel as well as on a dark one.
TEST(Tray, IconStandsOutOnLightAndDarkPanels)
{
    QUILLON_REQUIRE_DESKTOP();
    auto x = X11Connection::open();
    ASSERT_TRUE(x);
    for (const QRgb tint : {qRgb(0xEE, 0xEE, 0xEE), qRgb(0x22, 0x22, 0x22)}) {
        const QString colour = QStringLiteral("0x%1").arg(tint & 0xFFFFFF, 6, 16, QLatin1Char('0'));
        TrayHost tray(*x, {"--transparent", "true", "--alpha", "0", "--tint", colour});
        if (!tray.started)
            GTEST_SKIP() << "trayer is missing (run scripts/install-deps) or another tray host runs";
        QTemporaryDir home;
        quillon::testing::QuillonRun quillon(home,
                                             R"({"colorPicker.isEnabled": {"type": "bool", "value": true}})");
        ASSERT_TRUE(quillon.start());
        std::optional<xcb_window_t> icon;
        ASSERT_TRUE(quillon::testing::waitFor(
            [&] { return (icon = findInside(*x, x->root(), "trayer", "Quillon", false)).has_value(); },
            10000));
        int standing = 0;
        EXPECT_TRUE(quillon::testing::waitFor(
            [&] { return (standing = pixelsStandingOut(*x, *icon, tint)) >= 20; }))
            << "on a panel of " << colour.toStdString() << " only " << standing << " pixels differ";
    }
}

/// Quillon at a scale factor of 2 with its icon docked in a dark trayer
/// `height` pixels high.
struct DockedAtScaleTwo {
    DockedAtScaleTwo(X11Connection& x, int height)
        : tray(x, {"--transparent", "true", "--alpha", "0", "--tint", "0x222222", "--height",
                   QString::number(height)})
    {
        if (!tray.started)
            return;
        qputenv("QT_SCALE_FACTOR", "2");
        quillon.emplace(home, R"({"colorPicker.isEnabled": {"type": "bool", "value": true}})");
        qunsetenv("QT_SCALE_FACTOR");
        if (!quillon->start())
            return;
        quillon::testing::waitFor(
            [&] { return (icon = findInside(x, x.root(), "trayer", "Quillon", false)).has_value(); }, 10000);
    }

    static constexpr QRgb panel = qRgb(0x22, 0x22, 0x22);
    TrayHost tray;
    QTemporaryDir home;
    std::optional<quillon::testing::QuillonRun> quillon;
    std::optional<xcb_window_t> icon;
};

// At a scale factor of 2 the icon fills its slot, centred, as at 1.
TEST(Tray, IconIsCentredInItsSlotAtScaleTwo)
{
    QUILLON_REQUIRE_DESKTOP();
    auto x = X11Connection::open();
    ASSERT_TRUE(x);
    DockedAtScaleTwo docked(*x, 32);
    if (!docked.tray.started)
        GTEST_SKIP() << "trayer is missing (run scripts/install-deps) or another tray host runs";
    ASSERT_TRUE(docked.icon) << "the icon did not dock";
    Drawn drawn;
    ASSERT_TRUE(quillon::testing::waitFor(
        [&] { return (drawn = drawnOver(*x, *docked.icon, DockedAtScaleTwo::panel)).count >= 20; }));
    const QPointF slotCentre(drawn.slot.width() / 2.0, drawn.slot.height() / 2.0);
    const QPointF drawnCentre(drawn.box.x() + drawn.box.width() / 2.0,
                              drawn.box.y() + drawn.box.height() / 2.0);
    EXPECT_LE(std::abs(drawnCentre.x() - slotCentre.x()), 1.0)
        << "box " << drawn.box.x() << "," << drawn.box.y() << " " << drawn.box.width() << "x"
        << drawn.box.height() << " in " << drawn.slot.width() << "x" << drawn.slot.height();
    EXPECT_LE(std::abs(drawnCentre.y() - slotCentre.y()), 1.0);
    EXPECT_GT(drawn.box.width(), drawn.slot.width() / 2) << "drawn at full size, not half";
}

// At a scale factor of 2 the icon is drawn with the screen's pixels, 44 in a
// slot of 44, not made at 22 and doubled: its edges have detail no doubled
// image has.
TEST(Tray, IconIsDrawnSharpAtScaleTwo)
{
    QUILLON_REQUIRE_DESKTOP();
    auto x = X11Connection::open();
    ASSERT_TRUE(x);
    DockedAtScaleTwo docked(*x, 44);
    if (!docked.tray.started)
        GTEST_SKIP() << "trayer is missing (run scripts/install-deps) or another tray host runs";
    ASSERT_TRUE(docked.icon) << "the icon did not dock";
    ASSERT_TRUE(quillon::testing::waitFor(
        [&] { return drawnOver(*x, *docked.icon, DockedAtScaleTwo::panel).count >= 40; }))
        << "the icon never showed";
    const QImage shot = shotOf(*x, *docked.icon);
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 40) << "a slot of 44 pixels";
    // The glyph's outline and edge give dozens of squares with detail; a
    // doubled image gives none.
    EXPECT_GE(squaresWithDetail(shot), 20) << "the icon is a small image blown up";
}

namespace status_menu {

using quillon::testing::storedInt;
using quillon::testing::waitFor;

/// The icon's rectangle on the root.
QRect rootRect(X11Connection& x, xcb_window_t window)
{
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), window), nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        x.get(), xcb_translate_coordinates(x.get(), window, x.root(), 0, 0), nullptr));
    if (!geometry || !origin)
        return {};
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

/// An override-redirect window (a popup) mapped beside `icon`.
std::optional<QRect> popupBeside(X11Connection& x, const QRect& icon)
{
    for (const auto& top : quillon::testing::overrideRedirectWindows(x)) {
        if (top.geometry.adjusted(-40, -40, 40, 40).contains(icon.center()) && top.geometry.height() > 40)
            return top.geometry;
    }
    return std::nullopt;
}

/// A second popup touching the menu at `menu`: its submenu, open.
bool submenuBeside(X11Connection& x, const QRect& menu)
{
    for (const auto& top : quillon::testing::overrideRedirectWindows(x)) {
        if (top.geometry != menu && top.geometry.height() > 40 &&
            top.geometry.adjusted(-10, -10, 10, 10).intersects(menu))
            return true;
    }
    return false;
}

/// Whether another client holds the keyboard, as an open menu does.
bool keyboardGrabbed(X11Connection& x)
{
    XcbReply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(
        x.get(),
        xcb_grab_keyboard(x.get(), 0, x.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_keyboard(x.get(), XCB_CURRENT_TIME);
        xcb_flush(x.get());
        return false;
    }
    return reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

/// Whether another client holds the pointer, as an open menu does.
bool pointerGrabbed(X11Connection& x)
{
    XcbReply<xcb_grab_pointer_reply_t> reply(xcb_grab_pointer_reply(
        x.get(),
        xcb_grab_pointer(x.get(), 0, x.root(), 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                         XCB_NONE, XCB_CURRENT_TIME),
        nullptr));
    if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_pointer(x.get(), XCB_CURRENT_TIME);
        xcb_flush(x.get());
        return false;
    }
    return reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

/// Quillon with its icon in a light tray, keep-awake's inhibitor served by
/// the test logind.
struct TrayRun {
    explicit TrayRun(X11Connection& connection)
        : x(connection)
        , tray(connection, {"--transparent", "true", "--alpha", "0", "--tint", "0xEEEEEE"})
        , quillon(home, R"({"colorPicker.isEnabled": {"type": "bool", "value": true},
                           "diagnostics.logging": {"type": "bool", "value": true}})")
    {
    }
    bool start()
    {
        if (!quillon.start())
            return false;
        // Found in the tray and drawn: embedded and taking clicks.
        return waitFor([&] {
            icon = findInside(x, x.root(), "trayer", "Quillon", false);
            return icon && pixelsStandingOut(x, *icon, qRgb(0xEE, 0xEE, 0xEE)) >= 20;
        });
    }
    void click(int button)
    {
        const QRect r = rootRect(x, *icon);
        quillon::testing::run("xdotool", {"mousemove", QString::number(r.center().x()),
                                          QString::number(r.center().y()), "click", QString::number(button)});
    }
    void keys(const QStringList& names)
    {
        for (const QString& name : names)
            quillon::testing::run("xdotool", {"key", name});
    }
    QString settingsFile() const { return home.path() + "/config/Quillon/" QUILLON_APP_ID ".json"; }

    X11Connection& x;
    quillon::testing::Service logind{QStringLiteral("quillon-test-logind")};
    TrayHost tray;
    QTemporaryDir home;
    quillon::testing::QuillonRun quillon;
    std::optional<xcb_window_t> icon;
};

TEST(StatusMenuDesktop, ARightClickTogglesKeepAwakeAndFillsTheIconWithoutAMenu)
{
    QUILLON_REQUIRE_DESKTOP();
    auto x = X11Connection::open();
    ASSERT_TRUE(x);
    TrayRun run(*x);
    if (!run.tray.started)
        GTEST_SKIP() << "trayer is missing (run scripts/install-deps) or another tray host runs";
    ASSERT_TRUE(run.logind.started);
    ASSERT_TRUE(run.start());
    const QRgb panel = qRgb(0xEE, 0xEE, 0xEE);
    int outline = 0;
    ASSERT_TRUE(waitFor([&] { return (outline = pixelsStandingOut(*x, *run.icon, panel)) >= 20; }));

    run.click(3);
    EXPECT_TRUE(waitFor(
        [&] { return quillon::testing::storedBool(run.settingsFile(), "awake.isEnabled") == true; }))
        << run.quillon.log().toStdString();
    // The session icon: the box filled, where the idle one is a ring.
    int filled = 0;
    EXPECT_TRUE(waitFor([&] { return (filled = pixelsStandingOut(*x, *run.icon, panel)) > outline * 4 / 3; }))
        << "idle " << outline << " pixels, in session " << filled;
    // Once quillon answers a ping, a menu it opened for the click is mapped.
    EXPECT_TRUE(quillon::testing::answersPing(*run.icon));
    quillon::testing::nothingHappensFor(300, "a menu opening for the right click");
    EXPECT_FALSE(popupBeside(*x, rootRect(*x, *run.icon))) << "a right click opened a menu";

    run.click(3);
    EXPECT_TRUE(waitFor(
        [&] { return quillon::testing::storedBool(run.settingsFile(), "awake.isEnabled") == false; }));
}

TEST(StatusMenuDesktop, ALeftClickOpensTheMenuThatTheKeyboardDrives)
{
    QUILLON_REQUIRE_DESKTOP();
    auto x = X11Connection::open();
    ASSERT_TRUE(x);
    TrayRun run(*x);
    if (!run.tray.started)
        GTEST_SKIP() << "trayer is missing (run scripts/install-deps) or another tray host runs";
    ASSERT_TRUE(run.start());
    const QRect icon = rootRect(*x, *run.icon);

    run.click(1);
    // Qt marks its menus as normal windows: the popup is found by being
    // override-redirect and beside the icon.
    std::optional<QRect> menu;
    ASSERT_TRUE(waitFor([&] { return (menu = popupBeside(*x, icon)).has_value(); }))
        << run.quillon.log().toStdString();
    ASSERT_TRUE(waitFor([&] { return keyboardGrabbed(*x); })) << "the menu does not take the keys";
    // Keep Awake → its submenu (on "No time limit") → 15 minutes, 30 minutes, 1 hour.
    run.keys({"Down", "Right"});
    ASSERT_TRUE(waitFor([&] { return submenuBeside(*x, *menu); })) << "Keep Awake opened no submenu";
    run.keys({"Down", "Down", "Down", "Return"});
    EXPECT_TRUE(waitFor([&] { return storedInt(run.settingsFile(), "awake.durationMinutes") == 60; }))
        << run.quillon.log().toStdString();
    EXPECT_TRUE(waitFor([&] { return !popupBeside(*x, icon) && !keyboardGrabbed(*x) && !pointerGrabbed(*x); }))
        << "the menu stayed open";
    menu.reset();

    const bool allowed = quillon::testing::storedBool(run.settingsFile(), "awake.allowDisplaySleep") == true;
    // A click at once after the menu closed can go unseen on this virtual
    // desktop; a person clicks again, and so does the test.
    for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
        run.click(1);
        waitFor([&] { return (menu = popupBeside(*x, icon)).has_value(); }, 3000);
    }
    ASSERT_TRUE(menu) << "a second left click opened no menu";
    ASSERT_TRUE(waitFor([&] { return keyboardGrabbed(*x); }));
    // Past the durations and "Custom…" to "Allow Display to Sleep".
    run.keys({"Down", "Right"});
    ASSERT_TRUE(waitFor([&] { return submenuBeside(*x, *menu); }));
    run.keys({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
    EXPECT_TRUE(waitFor([&] {
        return quillon::testing::storedBool(run.settingsFile(), "awake.allowDisplaySleep") == !allowed;
    }));
    EXPECT_EQ(storedInt(run.settingsFile(), "awake.durationMinutes"), 60);
}

} // namespace status_menu

} // namespace
