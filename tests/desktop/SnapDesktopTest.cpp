// Window snapping in a running quillon: a test window under openbox, the
// snapping keys pressed through XTest as a person presses them.
#include "common/Desktop.h"
#include "common/QtPrint.h"
#include "common/QuillonRun.h"
#include "common/SplitScreen.h"
#include "common/TestWindows.h"
#include "common/Typist.h"
#include "common/XKeys.h"
#include "linux/Ewmh.h"
#include "linux/X11WindowControl.h"
#include "linux/XProperty.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <optional>
#include <vector>

namespace {

using namespace quillon::testing;
using quillon::platform::linux_::ClientInfo;
using quillon::platform::linux_::Ewmh;
using quillon::platform::linux_::X11Connection;
using quillon::platform::linux_::X11WindowControl;
using quillon::platform::linux_::XcbReply;
namespace XProperty = quillon::platform::linux_::XProperty;

// X key codes of the physical keys (evdev code + 8).
using namespace quillon::testing::xkeys;

/// The window manager stopped for as long as this lives.
class StoppedWindowManager {
public:
    StoppedWindowManager(Ewmh& ewmh, xcb_window_t root)
    {
        const auto check = ewmh.windowValue(root, "_NET_SUPPORTING_WM_CHECK");
        if (check)
            m_pid = ewmh.client(*check, ClientInfo::Pid).pid.value_or(0);
        if (m_pid > 0 && ::kill(m_pid, SIGSTOP) != 0)
            m_pid = 0;
    }
    ~StoppedWindowManager()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGCONT);
    }
    StoppedWindowManager(const StoppedWindowManager&) = delete;
    StoppedWindowManager& operator=(const StoppedWindowManager&) = delete;
    bool isStopped() const { return m_pid > 0; }

private:
    int32_t m_pid = 0;
};

class SnapDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUILLON_REQUIRE_DESKTOP();
        m_x = X11Connection::open();
        ASSERT_TRUE(m_x);
        m_ewmh = std::make_unique<Ewmh>(*m_x);
        m_window.emplace(QStringList{"--title", "Snap me"});
        ASSERT_EQ(m_window->ids.size(), 1u);
        id = m_window->ids.front();
        m_ewmh->activate(id);
        ASSERT_TRUE(waitFor([&] { return m_ewmh->windowValue(m_x->root(), "_NET_ACTIVE_WINDOW") == id; }));
        ASSERT_TRUE(waitFor([&] { return frame().isValid(); }));
    }
    void TearDown() override
    {
        m_quillon.reset();
        m_window.reset();
    }

    /// `scaleFactor`: Qt's QT_SCALE_FACTOR for quillon alone.
    void startQuillon(const QString& scaleFactor = {})
    {
        m_quillon = std::make_unique<QuillonRun>(
            m_home, QByteArray(R"({"diagnostics.logging": {"type": "bool", "value": true},
                                   "snap.isEnabled": {"type": "bool", "value": true}})"));
        if (!scaleFactor.isEmpty()) {
            QProcessEnvironment env = m_quillon->process.processEnvironment();
            env.insert("QT_SCALE_FACTOR", scaleFactor);
            m_quillon->process.setProcessEnvironment(env);
        }
        ASSERT_TRUE(m_quillon->start());
        ASSERT_TRUE(waitFor([&] { return m_quillon->log().contains("Snap active"); }))
            << m_quillon->log().toStdString();
        // Without a tray the settings window opens at launch and takes the
        // focus; the person then goes back to their window.
        ASSERT_TRUE(m_quillon->waitForSettingsWindow());
        m_ewmh->activate(id);
        ASSERT_TRUE(waitFor([&] { return m_ewmh->windowValue(m_x->root(), "_NET_ACTIVE_WINDOW") == id; }));
    }

    /// The visible frame, root coordinates.
    QRect frame() { return m_ewmh->client(id, ClientInfo::Frame).frame.value_or(QRect()); }
    /// The size of the client window alone, inside the window manager's frame.
    QSize clientSize()
    {
        const quillon::platform::linux_::XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_x->get(), xcb_get_geometry(m_x->get(), id), nullptr));
        return geometry ? QSize(geometry->width, geometry->height) : QSize();
    }
    QRect workArea()
    {
        const auto area = m_ewmh->values32(m_x->root(), "_NET_WORKAREA", XCB_ATOM_CARDINAL);
        return area.size() >= 4 ? QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3])) : QRect();
    }
    /// Super+Alt (+ more) with a key, pressed and let go.
    void press(uint8_t key, std::vector<uint8_t> modifiers = {xSuper, xAlt})
    {
        for (const uint8_t m : modifiers)
            m_typist.key(m, true);
        m_typist.tap(key);
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
            m_typist.key(*it, false);
    }
    bool landsOn(const QRect& expected)
    {
        const bool landed = waitFor([&] { return frame() == expected; });
        if (!landed && m_quillon)
            std::cerr << m_quillon->log().toStdString();
        return landed;
    }
    void setCardinals(const char* property, std::vector<uint32_t> values, xcb_atom_t type = XCB_ATOM_CARDINAL)
    {
        xcb_change_property(m_x->get(), XCB_PROP_MODE_REPLACE, id, m_x->atom(property), type, 32,
                            uint32_t(values.size()), values.data());
        m_x->flush();
    }
    void maximise()
    {
        m_ewmh->sendToRoot(id, "_NET_WM_STATE", 1, m_x->atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                           m_x->atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2);
    }
    bool maximised()
    {
        const auto states = m_ewmh->atoms(id, "_NET_WM_STATE");
        return std::find(states.begin(), states.end(), m_x->atom("_NET_WM_STATE_MAXIMIZED_VERT")) !=
               states.end();
    }

    xcb_window_t id = 0;
    std::unique_ptr<X11Connection> m_x;
    std::unique_ptr<Ewmh> m_ewmh;
    std::optional<quillon::testing::TestWindows> m_window;
    QTemporaryDir m_home;
    std::unique_ptr<QuillonRun> m_quillon;
    Typist m_typist;
};

TEST_F(SnapDesktop, LeftCyclesHalfTwoThirdsAndAThirdAndBackSpaceRestores)
{
    startQuillon();
    const QRect before = frame();
    const QRect area = workArea();
    ASSERT_TRUE(area.isValid());
    const int third = area.width() / 3;
    press(xLeft);
    ASSERT_TRUE(landsOn(QRect(area.x(), area.y(), area.width() / 2, area.height()))) << rectText(frame());
    press(xLeft);
    ASSERT_TRUE(landsOn(QRect(area.x(), area.y(), 2 * third, area.height()))) << rectText(frame());
    press(xLeft);
    ASSERT_TRUE(landsOn(QRect(area.x(), area.y(), third, area.height()))) << rectText(frame());
    press(xBackSpace);
    EXPECT_TRUE(landsOn(before)) << rectText(frame());
}

// A terminal's size steps by its character cell, so it never takes the half
// exactly, and from one half to the other it keeps its size: the window
// manager only moves it. Each snap lands within 1.5 s of its key, the next
// key pressed the moment the last one landed: no snap waits on another.
TEST_F(SnapDesktop, AnXtermSnappedLeftAndRightAlternatelyLandsEveryTime)
{
    const QString program = QStandardPaths::findExecutable("xterm");
    ASSERT_FALSE(program.isEmpty()) << "xterm is missing";
    QProcess xterm;
    xterm.start(program, {"-T", "Snap xterm", "-e", "sleep", "600"});
    ASSERT_TRUE(xterm.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] {
        const auto windows = m_ewmh->clientList(false);
        for (const xcb_window_t w : windows.value_or(std::vector<xcb_window_t>{})) {
            if (m_ewmh->client(w, ClientInfo::Pid).pid == int32_t(xterm.processId()))
                id = w;
        }
        return id != m_window->ids.front() && frame().isValid();
    }));
    const QSize cell =
        XProperty::sizeIncrements(m_ewmh->values32(id, "WM_NORMAL_HINTS", XCB_ATOM_WM_SIZE_HINTS));
    EXPECT_GT(cell.width(), 1) << "xterm steps by its character cell";
    startQuillon();
    const QRect area = workArea();
    ASSERT_TRUE(area.isValid());
    const QRect left(area.x(), area.y(), area.width() / 2, area.height());
    const QRect right(area.x() + area.width() / 2, area.y(), area.width() / 2, area.height());
    int landed = 0;
    qint64 slowest = 0;
    QStringList late;
    for (int i = 0; i < 20; ++i) {
        const bool toLeft = i % 2 == 0;
        const QRect half = toLeft ? left : right;
        QElapsedTimer sincePress;
        press(toLeft ? xLeft : xRight);
        sincePress.start();
        const bool there = waitFor([&] { return X11WindowControl::sitsWhereAsked(frame(), half, cell); });
        const qint64 ms = sincePress.elapsed();
        slowest = std::max(slowest, ms);
        if (there && ms <= 1500)
            ++landed;
        else
            late << QStringLiteral("snap %1 %2: %3 ms, at %4")
                        .arg(i + 1)
                        .arg(toLeft ? "left" : "right")
                        .arg(there ? QString::number(ms) : QStringLiteral("never"))
                        .arg(QString::fromStdString(rectText(frame())));
        if (!there)
            break;
    }
    EXPECT_EQ(landed, 20) << late.join('\n').toStdString() << "\n" << m_quillon->log().toStdString();
    std::cout << landed << " of 20 snaps landed within 1.5 s, the slowest in " << slowest << " ms\n";
    xterm.kill();
    xterm.waitForFinished(5000);
}

// Qt measures the screen in device-independent pixels and X11 the window in
// device pixels: at scale 2 the left half still covers half the screen's
// pixels, not a quarter, and a second press still cycles from that half.
TEST_F(SnapDesktop, AtScaleTwoTheHalvesAreHalvesOfTheDevicePixels)
{
    startQuillon("2");
    const QRect area = workArea();
    ASSERT_TRUE(area.isValid());
    press(xLeft);
    ASSERT_TRUE(landsOn(QRect(area.x(), area.y(), area.width() / 2, area.height()))) << rectText(frame());
    press(xLeft);
    ASSERT_TRUE(landsOn(QRect(area.x(), area.y(), 2 * (area.width() / 3), area.height())))
        << rectText(frame());
    press(xRight);
    EXPECT_TRUE(landsOn(QRect(area.x() + area.width() / 2, area.y(), area.width() / 2, area.height())))
        << rectText(frame());
}

TEST_F(SnapDesktop, AMaximisedWindowSnapsUnmaximisedAFixedSizeOneStays)
{
    startQuillon();
    const QRect area = workArea();
    maximise();
    ASSERT_TRUE(waitFor([&] { return maximised() && frame() == area; })) << rectText(frame());
    press(xRight);
    ASSERT_TRUE(landsOn(QRect(area.x() + area.width() / 2, area.y(), area.width() / 2, area.height())))
        << rectText(frame());
    EXPECT_FALSE(maximised());

    // WM_SIZE_HINTS with PMinSize and PMaxSize both 320 × 200.
    setCardinals("WM_NORMAL_HINTS",
                 {(1u << 4) | (1u << 5), 0, 0, 0, 0, 320, 200, 320, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                 XCB_ATOM_WM_SIZE_HINTS);
    // Openbox takes the resize handle off a window that cannot be resized
    // before it gives the client the size of its hints: the frame in between
    // is neither the half nor where the window stays.
    ASSERT_TRUE(waitFor([&] { return clientSize() == QSize(320, 200); })) << rectText(frame());
    const QRect fixed = frame();
    press(xLeft);
    ASSERT_TRUE(waitFor([&] {
        return m_quillon->log().contains("Snap leftHalf: the window keeps its size");
    })) << m_quillon->log().toStdString();
    EXPECT_EQ(frame(), fixed) << rectText(frame());
}

// Openbox stopped while a maximised window is snapped: the move is reported
// as the wait for the window manager runs out, and the window, sized for the
// decorations it had while maximised, is still sized again for the ones it
// gets, and lands on its half to the pixel.
TEST_F(SnapDesktop, AMaximisedWindowTheWindowManagerMovesLateStillLandsOnTheHalf)
{
    const QRect area = workArea();
    ASSERT_TRUE(area.isValid());
    maximise();
    ASSERT_TRUE(waitFor([&] { return maximised() && frame() == area; })) << rectText(frame());
    quillon::platform::linux_::X11WindowControl control(X11Connection::open());
    const QRect half(area.x(), area.y(), area.width() / 2, area.height());
    std::optional<std::optional<QRectF>> readBack;
    {
        const StoppedWindowManager stopped(*m_ewmh, m_x->root());
        ASSERT_TRUE(stopped.isStopped());
        control.setFrame(id, half, [&](std::optional<QRectF> frame) { readBack = frame; });
        ASSERT_TRUE(waitFor([&] { return readBack.has_value(); }));
    }
    EXPECT_EQ(*readBack, QRectF(area)) << "reported while openbox could not act";
    EXPECT_TRUE(landsOn(half)) << rectText(frame());
    EXPECT_FALSE(maximised());
}

TEST_F(SnapDesktop, ShadowsOfClientSideDecorationsLieOutsideTheHalf)
{
    setCardinals("_GTK_FRAME_EXTENTS", {12, 12, 8, 16});
    startQuillon();
    const QRect area = workArea();
    press(xLeft);
    ASSERT_TRUE(landsOn(QRect(area.x(), area.y(), area.width() / 2, area.height()))) << rectText(frame());
    // The client area reaches past the half by its shadow.
    const QSize client = clientSize();
    const auto extents = m_ewmh->client(id, ClientInfo::Frame).frameExtents;
    EXPECT_EQ(client.width(), area.width() / 2 + 24 - extents[0] - extents[1]);
    EXPECT_EQ(client.height(), area.height() + 24 - extents[2] - extents[3]);
}

TEST_F(SnapDesktop, SetFrameReportsTheNewFrameOnceTheWindowManagerActs)
{
    quillon::platform::linux_::X11WindowControl control(X11Connection::open());
    std::optional<std::optional<QRectF>> readBack;
    const QRectF wanted(150, 120, 500, 400);
    control.setFrame(id, wanted, [&](std::optional<QRectF> frame) { readBack = frame; });
    EXPECT_FALSE(readBack) << "never reported inside the call";
    ASSERT_TRUE(waitFor([&] { return readBack.has_value(); }));
    EXPECT_EQ(*readBack, wanted);
    EXPECT_EQ(frame(), wanted.toRect());

    // A window that is gone reports none.
    readBack.reset();
    control.setFrame(0x7fffff0, wanted, [&](std::optional<QRectF> frame) { readBack = frame; });
    ASSERT_TRUE(waitFor([&] { return readBack.has_value(); }));
    EXPECT_FALSE(*readBack);
}

TEST_F(SnapDesktop, NextDisplayMovesTheWindowToTheSecondMonitor)
{
    const QRect area = workArea();
    if (area.width() != 1920)
        GTEST_SKIP() << "needs the default 1920-wide virtual screen";
    SplitScreen split;
    startQuillon();
    press(xLeft);
    // The left half of the monitor the window was placed on.
    ASSERT_TRUE(waitFor([&] { return frame().size() == QSize(480, area.height()); })) << rectText(frame());
    const int other = frame().x() == 0 ? 960 : 0;
    press(xRight, {xSuper, xAlt, xCtrl});
    EXPECT_TRUE(landsOn(QRect(other, area.y(), 480, area.height()))) << rectText(frame());
}

/// NumLock made to set Mod3 instead of its own bit, in one change of the
/// modifier map, and turned on; all as it was again when this goes.
class NumLockOnMod3 {
public:
    explicit NumLockOnMod3(X11Connection& x)
        : m_x(x)
    {
        XcbReply<xcb_get_modifier_mapping_reply_t> map(
            xcb_get_modifier_mapping_reply(x.get(), xcb_get_modifier_mapping(x.get()), nullptr));
        if (!map)
            return;
        const int perRow = map->keycodes_per_modifier;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
        m_before.assign(codes, codes + 8 * perRow);
        std::vector<xcb_keycode_t> moved = m_before;
        for (int row = 0; row < 8; ++row)
            std::replace(moved.begin() + row * perRow, moved.begin() + (row + 1) * perRow, xNumLock,
                         xcb_keycode_t(0));
        // Mod3 is the sixth row, empty on the virtual desktop's keyboard.
        moved[5 * perRow] = xNumLock;
        m_perRow = uint8_t(perRow);
        m_moved = waitFor([&] { return set(moved); });
        if (m_moved)
            m_typist.tap(xNumLock);
    }
    ~NumLockOnMod3()
    {
        if (!m_moved)
            return;
        m_typist.tap(xNumLock);
        // The server refuses a new map while a key in it is down: the tap's
        // release comes by another connection.
        waitFor([&] { return set(m_before); });
    }
    NumLockOnMod3(const NumLockOnMod3&) = delete;
    NumLockOnMod3& operator=(const NumLockOnMod3&) = delete;
    bool moved() const { return m_moved; }

private:
    static constexpr xcb_keycode_t xNumLock = 77;
    bool set(std::vector<xcb_keycode_t> codes)
    {
        XcbReply<xcb_set_modifier_mapping_reply_t> reply(xcb_set_modifier_mapping_reply(
            m_x.get(), xcb_set_modifier_mapping(m_x.get(), m_perRow, codes.data()), nullptr));
        return reply && reply->status == XCB_MAPPING_STATUS_SUCCESS;
    }

    X11Connection& m_x;
    Typist m_typist;
    std::vector<xcb_keycode_t> m_before;
    uint8_t m_perRow = 0;
    bool m_moved = false;
};

/// Another keyboard layout for as long as this lives.
class DvorakLayout {
public:
    DvorakLayout() { run("setxkbmap", {"-layout", "us", "-variant", "dvorak"}); }
    ~DvorakLayout() { run("setxkbmap", {"-layout", "us", "-variant", ""}); }
    DvorakLayout(const DvorakLayout&) = delete;
    DvorakLayout& operator=(const DvorakLayout&) = delete;
};

// The keyboard maps change while quillon runs. NumLock moved to another
// modifier bit and turned on: a grab made for the old lock bits no longer
// matches the press, so the snap keys follow the change and still snap. A new
// layout, which the server announces only by the keyboard extension's notices
// to a program that uses it: the snap keys hear it (they are the physical
// keys, so the layout moves none).
TEST_F(SnapDesktop, TheKeysFollowAKeyboardMapChangedAfterStart)
{
    startQuillon();
    const QRect area = workArea();
    ASSERT_TRUE(area.isValid());
    const QRect leftHalf(area.x(), area.y(), area.width() / 2, area.height());
    const QString followed = QStringLiteral("Hot keys: the keyboard map changed; the grabs follow it");
    // The key thread follows too, and a key pressed while it looks anew at
    // others' grabs goes to the window: both must have followed.
    const QString keysFollowed =
        QStringLiteral("Keys: the keyboard map changed; the chords and taps follow it");
    const auto follows = [&](std::pair<qsizetype, qsizetype> before) {
        return waitFor([&] {
            const QString log = m_quillon->log();
            return log.count(followed) > before.first && log.count(keysFollowed) > before.second;
        });
    };
    const auto counts = [&] {
        const QString log = m_quillon->log();
        return std::pair(log.count(followed), log.count(keysFollowed));
    };
    const auto snapsLeftAfterAChange = [&](std::pair<qsizetype, qsizetype> before) {
        EXPECT_TRUE(follows(before)) << m_quillon->log().toStdString();
        press(xRight);
        EXPECT_TRUE(waitFor([&] { return frame().x() > area.x(); }))
            << rectText(frame()) << m_quillon->log().toStdString();
        press(xLeft);
        EXPECT_TRUE(landsOn(leftHalf)) << rectText(frame());
    };
    // The grabs must follow the change the case makes, not an earlier one
    // still on its way: each case starts once the last undoing was followed.
    auto before = counts();
    {
        std::optional<NumLockOnMod3> numLock;
        numLock.emplace(*m_x);
        ASSERT_TRUE(numLock->moved());
        SCOPED_TRACE("NumLock on another modifier bit, and on");
        snapsLeftAfterAChange(before);
        before = counts();
        numLock.reset();
        ASSERT_TRUE(follows(before)) << m_quillon->log().toStdString();
    }
    {
        before = counts();
        DvorakLayout dvorak;
        EXPECT_TRUE(follows(before)) << m_quillon->log().toStdString();
    }
}

/// The snap keys pressed with Super+Alt, by X key code and as the log
/// names them.
struct SnapKey {
    uint8_t xKey;
    const char* name;
};
constexpr uint8_t xUp = 111;
constexpr SnapKey superAltKeys[] = {{xLeft, "Left"},          {xRight, "Right"}, {xUp, "Up"},
                                    {xDown, "Down"},          {xU, "U"},         {xReturn, "Return"},
                                    {xBackSpace, "Backspace"}};
constexpr uint16_t superAlt = XCB_MOD_MASK_4 | XCB_MOD_MASK_1;

/// Whether another client holds the key with Super+Alt, by a core grab or an
/// XInput 2 one, as the test's own grabs of it find (and let go at once).
bool heldElsewhere(X11Connection& x, uint8_t key)
{
    xcb_generic_error_t* error =
        xcb_request_check(x.get(), xcb_grab_key_checked(x.get(), 0, x.root(), superAlt, key,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool core = error != nullptr;
    free(error);
    if (!core)
        xcb_ungrab_key(x.get(), key, x.root(), superAlt);
    XcbReply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(x.get(), xcb_input_xi_query_version(x.get(), 2, 2), nullptr));
    if (!version)
        return core;
    const uint32_t modifiers = superAlt;
    const uint32_t mask = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS;
    XcbReply<xcb_input_xi_passive_grab_device_reply_t> grab(xcb_input_xi_passive_grab_device_reply(
        x.get(),
        xcb_input_xi_passive_grab_device(x.get(), XCB_CURRENT_TIME, x.root(), XCB_NONE, key,
                                         XCB_INPUT_DEVICE_ALL_MASTER, 1, 1, XCB_INPUT_GRAB_TYPE_KEYCODE,
                                         XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_MODE_22_ASYNC, 0, &mask,
                                         &modifiers),
        nullptr));
    const bool xinput = grab && grab->num_modifiers > 0;
    if (grab && !xinput)
        xcb_input_xi_passive_ungrab_device(x.get(), x.root(), key, XCB_INPUT_DEVICE_ALL_MASTER, 1,
                                           XCB_INPUT_GRAB_TYPE_KEYCODE, &modifiers);
    x.flush();
    return core || xinput;
}

QByteArray snapKeysOnSettings()
{
    return R"({"diagnostics.logging": {"type": "bool", "value": true},
              "snap.isEnabled": {"type": "bool", "value": true},
              "snap.keyboardShortcuts": {"type": "bool", "value": true}})";
}

// Another program holds a snap key (Super+Alt+Left, or the first one the
// window manager leaves free) as quillon starts: the log names the key. X
// says nothing when that program lets go; a change of the keyboard mapping
// makes quillon try again, and the key is its own once more.
TEST(SnapHotKeysDesktop, AKeyAnotherProgramHeldIsNamedAndTakenBackOnceFree)
{
    QUILLON_REQUIRE_DESKTOP();
    auto other = X11Connection::open();
    ASSERT_TRUE(other);
    const SnapKey* spare = nullptr;
    for (const SnapKey& key : superAltKeys) {
        if (!heldElsewhere(*other, key.xKey)) {
            spare = &key;
            break;
        }
    }
    ASSERT_TRUE(spare) << "the window manager holds every snap key";
    const auto grab = [&] {
        xcb_generic_error_t* error = xcb_request_check(
            other->get(), xcb_grab_key_checked(other->get(), 0, other->root(), superAlt, spare->xKey,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        const bool taken = error == nullptr;
        free(error);
        return taken;
    };
    ASSERT_TRUE(grab());

    QTemporaryDir home;
    QuillonRun quillon(home, snapKeysOnSettings());
    ASSERT_TRUE(quillon.start());
    QString said;
    const auto logSays = [&](const QString& line) {
        return waitFor([&] {
            said += QString::fromUtf8(quillon.process.readAllStandardError());
            return said.contains(line);
        });
    };
    const QString key = QStringLiteral("Super+Alt+") + QLatin1String(spare->name);
    ASSERT_TRUE(logSays("HotKeyWatcher: " + key + " used by another program")) << said.toStdString();

    xcb_ungrab_key(other->get(), spare->xKey, other->root(), superAlt);
    other->flush();
    // Any change of the mapping will do: an unused key code gets a key.
    quillon::testing::run("xmodmap", {"-e", "keycode 250 = F24"});
    EXPECT_TRUE(logSays("HotKeyWatcher: " + key + " is ours again")) << said.toStdString();
    EXPECT_FALSE(grab()) << "quillon holds the key again";
}

// The window manager's own keys: a snap key it holds (KWin's shortcut daemon
// holds Super+Alt and the arrows, mutter some by XInput grabs) is named in
// the log as used by another program, and one it leaves free is never.
TEST(SnapHotKeysDesktop, KeysTheWindowManagerHoldsAreNamed)
{
    QUILLON_REQUIRE_DESKTOP();
    auto x = X11Connection::open();
    ASSERT_TRUE(x);
    std::vector<const SnapKey*> held;
    for (const SnapKey& key : superAltKeys) {
        if (heldElsewhere(*x, key.xKey))
            held.push_back(&key);
    }
    std::cout << "snap keys the window manager holds:";
    for (const SnapKey* key : held)
        std::cout << " Super+Alt+" << key->name;
    std::cout << std::endl;

    QTemporaryDir home;
    QuillonRun quillon(home, snapKeysOnSettings());
    // Refusals go to the system log (standard error), read from a file as it
    // grows.
    const QString errors = home.path() + "/stderr.txt";
    quillon.process.setStandardErrorFile(errors);
    ASSERT_TRUE(quillon.start());
    QString said;
    const auto named = [&](const SnapKey& key) {
        return said.contains(
            QStringLiteral("HotKeyWatcher: Super+Alt+%1 used by another program").arg(key.name));
    };
    // Each snap key is judged once the server has answered a second look for
    // other clients' XInput grabs: the log says it is ours, or names it.
    const auto judged = [&](const SnapKey& key) {
        return named(key) ||
               quillon.log().contains(QStringLiteral("HotKeyWatcher: Super+Alt+%1 is ours\n").arg(key.name));
    };
    QFile file(errors);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(waitFor([&] {
        said += QString::fromUtf8(file.readAll());
        return std::all_of(std::begin(superAltKeys), std::end(superAltKeys), judged);
    })) << said.toStdString()
        << quillon.log().toStdString();
    for (const SnapKey& key : superAltKeys) {
        const bool isHeld = std::count(held.begin(), held.end(), &key) > 0;
        EXPECT_EQ(named(key), isHeld) << "Super+Alt+" << key.name << "\n" << said.toStdString();
    }
}

} // namespace
