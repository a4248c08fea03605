#include "common/Desktop.h"
#include "common/QuillonRun.h"
#include "common/TopWindows.h"
#include "linux/Ewmh.h"
#include "linux/X11Connection.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::linux_::Ewmh;
using platform::linux_::X11Connection;
using testing::waitFor;

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");

/// A stand-in for the desktop portal's Settings: answers Read for the
/// colour scheme with `scheme` (1 dark, 2 light), as the portal does, the
/// value wrapped in a variant twice.
class PortalSettings final : public QDBusVirtualObject {
public:
    uint scheme = 1;
    int reads = 0;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != portalSettings || message.member() != QLatin1String("Read"))
            return false;
        ++reads;
        QDBusMessage reply = message.createReply();
        reply << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(scheme))));
        connection.send(reply);
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

/// The frame of the active window on the root, title bar included.
std::optional<QRect> activeFrame(X11Connection& x)
{
    const auto active = testing::activeWindow(x);
    if (!active)
        return std::nullopt;
    const std::vector<uint32_t> extents = Ewmh(x).values32(active->id, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    if (extents.size() != 4)
        return active->geometry;
    return active->geometry.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
}

/// The colour of the settings window's sidebar, a little inside its frame.
QColor sidebarColour(X11Connection& x)
{
    const auto frame = activeFrame(x);
    if (!frame)
        return {};
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return shot.pixelColor(frame->left() + 40, frame->bottom() - 70);
}

TEST(SettingsWindowLookDesktop, FollowsTheDesktopColourSchemeThePortalAnswers)
{
    QUILLON_REQUIRE_DESKTOP();
    QDBusConnection bus = QDBusConnection::sessionBus();
    PortalSettings portal;
    ASSERT_TRUE(bus.registerVirtualObject(portalPath, &portal));
    ASSERT_TRUE(bus.registerService(portalService));
    QTemporaryDir home;
    testing::QuillonRun quillon(home, true);
    ASSERT_TRUE(quillon.start());
    ASSERT_TRUE(quillon.waitForSettingsWindow());
    const auto x = X11Connection::open();
    ASSERT_TRUE(x);
    EXPECT_TRUE(waitFor([&] { return sidebarColour(*x).lightness() < 90; }))
        << "sidebar " << sidebarColour(*x).name().toStdString();
    EXPECT_GE(portal.reads, 1);

    // The desktop turns light while the window is open: the portal says so by a signal.
    portal.scheme = 2;
    QDBusMessage changed = QDBusMessage::createSignal(portalPath, portalSettings, QStringLiteral("SettingChanged"));
    changed << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
            << QVariant::fromValue(QDBusVariant(uint(2)));
    ASSERT_TRUE(bus.send(changed));
    EXPECT_TRUE(waitFor([&] { return sidebarColour(*x).lightness() > 180; }))
        << "sidebar " << sidebarColour(*x).name().toStdString() << quillon.log().toStdString();

    bus.unregisterService(portalService);
    bus.unregisterObject(portalPath);
}

/// A 1024×600 monitor where Qt finds its primary screen, the rest of the
/// X screen a second one, for one test.
struct SmallScreen {
    SmallScreen()
    {
        testing::run("xrandr", {"--setmonitor", "S", "1024/271x600/159+0+0", "screen"});
        testing::run("xrandr", {"--setmonitor", "R", "896/237x1080/286+1024+0", "none"});
    }
    ~SmallScreen()
    {
        testing::run("xrandr", {"--delmonitor", "S"});
        testing::run("xrandr", {"--delmonitor", "R"});
    }
};

TEST(SettingsWindowLookDesktop, OpensWhollyOnA1024By600ScreenAndShrinksToFitIt)
{
    QUILLON_REQUIRE_DESKTOP();
    SmallScreen small;
    QTemporaryDir home;
    testing::QuillonRun quillon(home, false);
    ASSERT_TRUE(quillon.start({QStringLiteral("--appearance"), QStringLiteral("light")}));
    ASSERT_TRUE(quillon.waitForSettingsWindow());
    const auto x = X11Connection::open();
    ASSERT_TRUE(x);
    const QRect screen(0, 0, 1024, 600);
    const auto opened = activeFrame(*x);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(screen.contains(*opened))
        << "frame " << opened->x() << "," << opened->y() << " " << opened->width() << "x" << opened->height();

    // Asked to be tiny, the window stops at its minimum, which still fits.
    const auto active = Ewmh(*x).windowValue(x->root(), "_NET_ACTIVE_WINDOW");
    ASSERT_TRUE(active);
    testing::run("xdotool", {"windowsize", QString::number(*active), "200", "150"});
    EXPECT_TRUE(waitFor([&] {
        const auto frame = activeFrame(*x);
        return frame && frame->height() < opened->height();
    }));
    const auto shrunk = activeFrame(*x);
    ASSERT_TRUE(shrunk);
    EXPECT_GT(shrunk->width(), 200) << "held at its minimum";
    EXPECT_LE(shrunk->width(), screen.width());
    EXPECT_LE(shrunk->height(), screen.height());
}

} // namespace
} // namespace quillon
