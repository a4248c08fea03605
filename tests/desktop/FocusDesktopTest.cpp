// Focus dimming in a running quillon, with xcompmgr (or a compositing window
// manager) compositing the virtual desktop: two test windows of two programs, the dimming overlay stacked
// between them, what lands on screen, and the compositor going away.
#include "common/Desktop.h"
#include "common/HeldKeys.h"
#include "common/QuillonRun.h"
#include "common/TestWindows.h"
#include "common/TopWindows.h"
#include "common/Typist.h"
#include "common/XKeys.h"
#include "linux/Ewmh.h"
#include "linux/QtDisplays.h"
#include "linux/X11OverlayWindows.h"
#include "linux/X11ScreenCapture.h"
#include "linux/X11WindowControl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include <xcb/shape.h>

namespace {

using namespace quillon::testing;
using quillon::platform::linux_::ClientInfo;
using quillon::platform::linux_::Ewmh;
using quillon::platform::linux_::X11Connection;
using quillon::platform::linux_::X11OverlayWindows;
using quillon::platform::linux_::XcbReply;

class FocusDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUILLON_REQUIRE_DESKTOP();
        const QString xcompmgr = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
        ASSERT_FALSE(xcompmgr.isEmpty()) << "xcompmgr is missing; run scripts/install-deps";
        m_x = X11Connection::open();
        ASSERT_TRUE(m_x);
        m_ewmh = std::make_unique<Ewmh>(*m_x);
        // A compositing window manager (mutter, KWin, xfwm4) paints the
        // desktop itself; under openbox the test brings xcompmgr.
        if (!m_ewmh->compositorRunning()) {
            m_compositor.start(xcompmgr, {});
            ASSERT_TRUE(waitFor([&] { return m_ewmh->compositorRunning(); }));
        }

        openWindows();
        if (HasFatalFailure())
            return;

        m_quillon = std::make_unique<QuillonRun>(
            m_home, QByteArray(R"({"diagnostics.logging": {"type": "bool", "value": true},)") + moreSettings() +
                        R"("focus.isEnabled": {"type": "bool", "value": true},
                           "focus.alpha": {"type": "double", "value": 0.5}})");
        ASSERT_TRUE(m_quillon->start());
        ASSERT_TRUE(waitFor([&] { return m_quillon->log().contains("Focus activated"); }))
            << m_quillon->log().toStdString();
        ASSERT_TRUE(m_quillon->waitForSettingsWindow());
        // The settings window opens at launch; close it, then work in Left
        // once it is gone and the window manager has given the focus on.
        const auto settings = m_ewmh->windowValue(m_x->root(), "_NET_ACTIVE_WINDOW");
        ASSERT_TRUE(settings);
        m_ewmh->close(*settings);
        ASSERT_TRUE(waitFor([&] {
            const auto clients = m_ewmh->values32(m_x->root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
            return std::find(clients.begin(), clients.end(), *settings) == clients.end();
        }));
        m_ewmh->activate(left);
        ASSERT_TRUE(waitFor([&] { return m_ewmh->windowValue(m_x->root(), "_NET_ACTIVE_WINDOW") == left; }));
    }
    /// The test's windows, before quillon starts; `left` is focused once it has.
    virtual void openWindows()
    {
        m_left.emplace(QStringList{"--title", "Left"});
        m_right.emplace(QStringList{"--title", "Right"});
        ASSERT_EQ(m_left->ids.size(), 1u);
        ASSERT_EQ(m_right->ids.size(), 1u);
        left = m_left->ids.front();
        right = m_right->ids.front();
        place(left, QRectF(100, 150, 500, 400));
        place(right, QRectF(800, 150, 500, 400));
    }
    /// Settings entries beside logging and dimming, each followed by a comma.
    virtual QByteArray moreSettings() const { return {}; }
    void TearDown() override
    {
        m_quillon.reset();
        m_left.reset();
        m_right.reset();
        if (m_compositor.state() != QProcess::NotRunning) {
            m_compositor.terminate();
            m_compositor.waitForFinished(5000);
        }
    }

    void place(xcb_window_t id, const QRectF& frame)
    {
        quillon::platform::linux_::X11WindowControl control(X11Connection::open());
        std::optional<std::optional<QRectF>> done;
        control.setFrame(id, frame, [&](std::optional<QRectF> f) { done = f; });
        ASSERT_TRUE(waitFor([&] { return done.has_value(); }));
    }

    /// The root's children, bottom to top.
    std::vector<xcb_window_t> stacking()
    {
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_x->get(), xcb_query_tree(m_x->get(), m_x->root()), nullptr));
        if (!tree)
            return {};
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        return {children, children + xcb_query_tree_children_length(tree.get())};
    }
    /// The frame of a client: its ancestor that is a child of the root.
    xcb_window_t frameOf(xcb_window_t window)
    {
        for (;;) {
            XcbReply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(m_x->get(), xcb_query_tree(m_x->get(), window), nullptr));
            if (!tree || tree->parent == tree->root)
                return window;
            window = tree->parent;
        }
    }
    /// The dimming overlays mapped now.
    std::vector<xcb_window_t> shownOverlays()
    {
        std::vector<xcb_window_t> shown;
        const auto marked = X11OverlayWindows::captureExcludedWindows(*m_x);
        for (const TopWindow& w : overrideRedirectWindows(*m_x)) {
            if (std::count(marked.begin(), marked.end(), w.id))
                shown.push_back(w.id);
        }
        return shown;
    }
    /// The shown overlays' ids and frames, for a failure message.
    std::string overlaysText()
    {
        const auto marked = X11OverlayWindows::captureExcludedWindows(*m_x);
        QStringList lines;
        for (const TopWindow& w : overrideRedirectWindows(*m_x)) {
            if (std::count(marked.begin(), marked.end(), w.id)) {
                lines << QStringLiteral("overlay %1 at %2,%3 %4x%5, shown")
                             .arg(w.id)
                             .arg(w.geometry.x())
                             .arg(w.geometry.y())
                             .arg(w.geometry.width())
                             .arg(w.geometry.height());
                // Its bounding shape: the parts it leaves out show here.
                XcbReply<xcb_shape_get_rectangles_reply_t> shape(xcb_shape_get_rectangles_reply(
                    m_x->get(), xcb_shape_get_rectangles(m_x->get(), w.id, XCB_SHAPE_SK_BOUNDING), nullptr));
                const int count = shape ? xcb_shape_get_rectangles_rectangles_length(shape.get()) : 0;
                const xcb_rectangle_t* rects =
                    shape ? xcb_shape_get_rectangles_rectangles(shape.get()) : nullptr;
                for (int i = 0; i < count; ++i)
                    lines << QStringLiteral(" %1,%2 %3x%4")
                                 .arg(rects[i].x)
                                 .arg(rects[i].y)
                                 .arg(rects[i].width)
                                 .arg(rects[i].height);
                lines << QStringLiteral("\n");
            }
        }
        return lines.join(QString()).toStdString();
    }
    /// The overlay lies directly above `below`'s frame and under `above`'s.
    bool dimmedBetween(xcb_window_t below, xcb_window_t above)
    {
        const auto overlays = shownOverlays();
        if (overlays.size() != 1)
            return false;
        const auto order = stacking();
        const auto at = [&](xcb_window_t w) {
            return std::find(order.begin(), order.end(), w) - order.begin();
        };
        const auto overlay = at(overlays.front());
        return overlay == at(frameOf(below)) + 1 && at(frameOf(above)) > overlay;
    }
    /// The red of one pixel of the composited screen (the windows are white).
    int redAt(int x, int y)
    {
        XcbReply<xcb_get_image_reply_t> image(
            xcb_get_image_reply(m_x->get(),
                                xcb_get_image(m_x->get(), XCB_IMAGE_FORMAT_Z_PIXMAP, m_x->root(), int16_t(x),
                                              int16_t(y), 1, 1, ~0u),
                                nullptr));
        if (!image || xcb_get_image_data_length(image.get()) < 4)
            return -1;
        const uint8_t* data = xcb_get_image_data(image.get());
        return data[2];
    }

    QTemporaryDir m_home;
    QProcess m_compositor;
    std::unique_ptr<X11Connection> m_x;
    std::unique_ptr<Ewmh> m_ewmh;
    std::optional<TestWindows> m_left;
    std::optional<TestWindows> m_right;
    std::unique_ptr<QuillonRun> m_quillon;
    xcb_window_t left = 0;
    xcb_window_t right = 0;
};

TEST_F(FocusDesktop, DimsAllButTheActiveWindowAndFollowsAClick)
{
    ASSERT_TRUE(waitFor([&] { return dimmedBetween(right, left); })) << m_quillon->log().toStdString();
    // White stays white in the active window; the other is darkened by half.
    ASSERT_TRUE(waitFor([&] { return redAt(350, 350) > 240 && std::abs(redAt(1050, 350) - 128) < 16; }))
        << redAt(350, 350) << " " << redAt(1050, 350);

    // A click on the dimmed window goes through the overlay and brightens it.
    Typist typist;
    typist.moveTo(1050, 350);
    typist.button(1, true);
    typist.button(1, false);
    ASSERT_TRUE(waitFor([&] { return dimmedBetween(left, right); })) << m_quillon->log().toStdString();
    EXPECT_TRUE(waitFor([&] { return redAt(1050, 350) > 240 && std::abs(redAt(350, 350) - 128) < 16; }))
        << redAt(350, 350) << " " << redAt(1050, 350);
}

TEST_F(FocusDesktop, TheOverlaysGoWithTheCompositor)
{
    if (m_compositor.state() == QProcess::NotRunning)
        GTEST_SKIP() << "the window manager composites: only a compositor of the test's own can be stopped";
    ASSERT_TRUE(waitFor([&] { return shownOverlays().size() == 1; }));
    m_compositor.terminate();
    ASSERT_TRUE(m_compositor.waitForFinished());
    EXPECT_TRUE(waitFor([&] { return shownOverlays().empty(); }))
        << overlaysText() << m_quillon->log().toStdString();
    // Nothing left dark.
    EXPECT_TRUE(waitFor([&] { return redAt(1050, 350) > 240; })) << redAt(1050, 350);
}

// Our own captures read the desktop beneath the dimming: the screen-text
// selection and the colour loupe see the real colours.
TEST_F(FocusDesktop, OurScreenCaptureLeavesTheDimmingOut)
{
    ASSERT_TRUE(waitFor([&] { return dimmedBetween(right, left); })) << m_quillon->log().toStdString();
    ASSERT_TRUE(waitFor([&] { return std::abs(redAt(1050, 350) - 128) < 16; })) << redAt(1050, 350);
    quillon::platform::linux_::QtDisplays displays;
    const auto screens = displays.screens();
    ASSERT_FALSE(screens.empty());
    quillon::platform::linux_::X11ScreenCapture capture;
    const QImage image = capture.capture(screens.front());
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(qRed(image.pixel(1050, 350)), 240) << "the dimmed window, undimmed";
    EXPECT_GT(qRed(image.pixel(350, 350)), 240);
}

// xclock takes no focus: a click raises it above the dimming without a
// change of app, and the dimming follows the raise and darkens it.
TEST_F(FocusDesktop, AClockRaisedWithoutTakingTheFocusIsDimmed)
{
    const QString xclock = QStandardPaths::findExecutable(QStringLiteral("xclock"));
    ASSERT_FALSE(xclock.isEmpty()) << "xclock is missing; run scripts/install-deps";
    ASSERT_TRUE(waitFor([&] { return dimmedBetween(right, left); })) << m_quillon->log().toStdString();
    QProcess clockProcess;
    clockProcess.start(xclock, {"-geometry", "200x200+650+600", "-bg", "white"});
    ASSERT_TRUE(clockProcess.waitForStarted(5000));
    std::optional<xcb_window_t> clock;
    ASSERT_TRUE(waitFor([&] {
        const auto clients = m_ewmh->values32(m_x->root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
        for (const auto& info : m_ewmh->clients(clients, ClientInfo::Pid)) {
            if (info.pid == int32_t(clockProcess.processId()))
                clock = info.window;
        }
        return clock.has_value();
    }));
    // Left comes back over the clock, and stays the active window throughout.
    m_ewmh->activate(left);
    ASSERT_TRUE(waitFor([&] { return dimmedBetween(*clock, left); }))
        << overlaysText() << m_quillon->log().toStdString();
    const QRect face = m_ewmh->client(*clock, ClientInfo::Frame).frame.value_or(QRect());
    ASSERT_TRUE(face.isValid());

    Typist typist;
    typist.moveTo(face.center().x(), face.center().y());
    typist.button(1, true);
    typist.button(1, false);
    const auto overlayJustAboveClock = [&] {
        const auto overlays = shownOverlays();
        const auto order = stacking();
        const auto at = [&](xcb_window_t w) {
            return std::find(order.begin(), order.end(), w) - order.begin();
        };
        return overlays.size() == 1 && at(overlays.front()) == at(frameOf(*clock)) + 1 &&
               at(frameOf(*clock)) > at(frameOf(left));
    };
    EXPECT_TRUE(waitFor(overlayJustAboveClock)) << overlaysText() << m_quillon->log().toStdString();
    EXPECT_EQ(m_ewmh->windowValue(m_x->root(), "_NET_ACTIVE_WINDOW"), left) << "the clock took no focus";
    EXPECT_TRUE(waitFor([&] { return std::abs(redAt(face.x() + 10, face.bottom() - 12) - 128) < 16; }))
        << redAt(face.x() + 10, face.bottom() - 12);
    clockProcess.kill();
    clockProcess.waitForFinished(5000);
}

// Programs nobody here wrote, raised without a change of focus: xclock by
// a click on its title bar (it takes no focus), two more xterms by a raise
// request as `xdotool windowraise` makes it, one beside the focused xterm and
// one over it. Each time another application's window lies above the
// focused one, and the whole screen is dimmed, the focused xterm with it,
// until the order changes: the raised window is dimmed, never lit.
TEST_F(FocusDesktop, AWindowRaisedAboveTheFocusedXtermDimsTheWholeScreen)
{
    for (const char* program : {"xterm", "xclock", "xdotool"})
        ASSERT_FALSE(QStandardPaths::findExecutable(program).isEmpty()) << program << " is missing";
    std::vector<std::unique_ptr<QProcess>> programs;
    const auto start = [&](const QString& program, const QStringList& arguments) -> xcb_window_t {
        auto process = std::make_unique<QProcess>();
        process->start(QStandardPaths::findExecutable(program), arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        const auto pid = int32_t(process->processId());
        programs.push_back(std::move(process));
        std::optional<xcb_window_t> window;
        EXPECT_TRUE(waitFor([&] {
            const auto clients = m_ewmh->values32(m_x->root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
            for (const auto& info : m_ewmh->clients(clients, ClientInfo::Pid)) {
                if (info.pid == pid)
                    window = info.window;
            }
            return window.has_value();
        })) << program.toStdString();
        return window.value_or(XCB_WINDOW_NONE);
    };
    const auto xterm = [&](const char* title) {
        return start("xterm", {"-T", title, "-bg", "white", "-fg", "black", "-e", "sleep", "600"});
    };
    const auto focus = [&](xcb_window_t window) {
        m_ewmh->activate(window);
        return waitFor([&] { return m_ewmh->windowValue(m_x->root(), "_NET_ACTIVE_WINDOW") == window; });
    };
    const auto bright = [&](QPoint p) { return redAt(p.x(), p.y()) > 240; };
    const auto dim = [&](QPoint p) { return std::abs(redAt(p.x(), p.y()) - 128) < 16; };
    // The overlay lies directly above the raised window's frame, and that
    // frame above the focused window's: the raise has been seen.
    const auto overlayAboveRaised = [&](xcb_window_t raised, xcb_window_t focused) {
        const auto overlays = shownOverlays();
        const auto order = stacking();
        const auto at = [&](xcb_window_t w) {
            return std::find(order.begin(), order.end(), w) - order.begin();
        };
        return overlays.size() == 1 && at(overlays.front()) == at(frameOf(raised)) + 1 &&
               at(frameOf(raised)) > at(frameOf(focused));
    };

    const xcb_window_t ax = xterm("Ax");
    ASSERT_NE(ax, XCB_WINDOW_NONE);
    place(ax, QRectF(100, 600, 500, 350));
    const QPoint axBody(200, 700);
    const QPoint axClearOfC(550, 650);
    ASSERT_TRUE(focus(ax));
    ASSERT_TRUE(waitFor([&] { return bright(axBody) && dim(QPoint(350, 350)); }))
        << redAt(axBody.x(), axBody.y()) << m_quillon->log().toStdString();

    struct Raise {
        const char* name;
        std::function<xcb_window_t()> open;
        /// Raises it without a change of focus.
        std::function<void(xcb_window_t)> raise;
        /// A point where the raised window lies over Ax, if it does.
        std::optional<QPoint> overAx;
    };
    const auto windowRaise = [](xcb_window_t w) {
        QProcess::execute("xdotool", {"windowraise", QString::number(w)});
    };
    Typist typist;
    const Raise raises[] = {
        {"xclock by its title bar",
         [&] {
             return start("xclock", {"-geometry", "200x200+1500+150", "-bg", "white"});
         },
         [&](xcb_window_t w) {
             const QRect frame = m_ewmh->client(w, ClientInfo::Frame).frame.value_or(QRect());
             typist.moveTo(frame.center().x(), frame.y() + 6);
             typist.button(1, true);
             typist.button(1, false);
         },
         std::nullopt},
        {"an xterm beside it",
         [&] {
             const xcb_window_t w = xterm("Bx");
             place(w, QRectF(1300, 600, 400, 300));
             return w;
         },
         windowRaise, std::nullopt},
        {"an xterm over it",
         [&] {
             const xcb_window_t w = xterm("Cx");
             place(w, QRectF(400, 700, 400, 300));
             return w;
         },
         windowRaise, QPoint(500, 850)},
    };
    for (const Raise& r : raises) {
        SCOPED_TRACE(r.name);
        const xcb_window_t raised = r.open();
        ASSERT_NE(raised, XCB_WINDOW_NONE);
        // Its bottom right corner: plain background, clear of Ax.
        const QRect frame = m_ewmh->client(raised, ClientInfo::Frame).frame.value_or(QRect());
        ASSERT_TRUE(frame.isValid());
        const QPoint inside(frame.right() - 12, frame.bottom() - 12);
        // Ax comes back over it and keeps the focus from here on.
        ASSERT_TRUE(focus(ax));
        ASSERT_TRUE(waitFor([&] {
            return dim(inside) && bright(axBody) && (!r.overAx || bright(*r.overAx));
        })) << redAt(inside.x(), inside.y())
            << m_quillon->log().toStdString();
        r.raise(raised);
        ASSERT_TRUE(waitFor([&] { return overlayAboveRaised(raised, ax); }))
            << overlaysText() << m_quillon->log().toStdString();
        EXPECT_TRUE(waitFor([&] {
            return dim(inside) && dim(axBody) && dim(axClearOfC) && (!r.overAx || dim(*r.overAx));
        })) << overlaysText()
            << "raised " << redAt(inside.x(), inside.y()) << ", Ax " << redAt(axBody.x(), axBody.y()) << " "
            << redAt(axClearOfC.x(), axClearOfC.y()) << "\n"
            << m_quillon->log().toStdString();
        EXPECT_EQ(m_ewmh->windowValue(m_x->root(), "_NET_ACTIVE_WINDOW"), ax) << "the raise took no focus";
        // The other windows stay dimmed.
        EXPECT_TRUE(dim(QPoint(350, 350))) << redAt(350, 350);
    }
    for (auto& process : programs) {
        process->kill();
        process->waitForFinished(5000);
    }
}

// Every way the focus moves, with what a compositor makes of the overlay on
// screen: Kiwi's window Apple with its dialog Banana kept above it, and
// Mango's window. After each change the active window, and Kiwi's dialog
// when it lies above the active Apple, show white; every other window shows
// dimmed. Set QUILLON_DIM_ROUNDS to measure: that many rounds, each change
// read once 1.5 s after the window manager moved the focus, and a count per
// kind printed.
class FocusChanges : public FocusDesktop {
protected:
    void openWindows() override
    {
        QDir().mkpath(m_home.path() + "/data/applications");
        for (const char* name : {"Kiwi", "Mango"}) {
            QFile file(m_home.path() + "/data/applications/" + QString(name).toLower() + "-fixture.desktop");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\nStartupWMClass=%1\n")
                           .arg(name)
                           .toUtf8());
        }
        m_left.emplace(QStringList{"--class", "kiwi,Kiwi", "--transient", "--title", "Apple", "--title", "Banana"});
        m_right.emplace(QStringList{"--class", "mango,Mango", "--title", "Mango notes"});
        ASSERT_EQ(m_left->ids.size(), 2u);
        ASSERT_EQ(m_right->ids.size(), 1u);
        left = m_left->ids[0];
        dialog = m_left->ids[1];
        right = m_right->ids[0];
        place(left, QRectF(100, 150, 500, 400));
        place(dialog, QRectF(400, 300, 400, 300));
        place(right, QRectF(900, 150, 500, 400));
    }
    QByteArray moreSettings() const override
    {
        return R"("jump.isEnabled": {"type": "bool", "value": true},
                  "jump.hideOnRepeat": {"type": "bool", "value": false},)";
    }

    struct Sample {
        const char* name;
        xcb_window_t window;
        QPoint at;
    };
    /// A point of each window that no other one covers.
    std::vector<Sample> samples() const
    {
        return {{"Apple", left, QPoint(150, 500)},
                {"Banana", dialog, QPoint(700, 550)},
                {"Mango", right, QPoint(1300, 500)}};
    }
    /// The screen shows what the active window makes bright, and `why` says
    /// what it shows.
    bool asMeant(std::string& why)
    {
        const auto active = m_ewmh->windowValue(m_x->root(), "_NET_ACTIVE_WINDOW");
        // The frames' order: not every window manager keeps a stacking list.
        const auto order = stacking();
        const auto at = [&](xcb_window_t w) {
            return std::find(order.begin(), order.end(), frameOf(w)) - order.begin();
        };
        const auto kiwi = [&](xcb_window_t w) { return w == left || w == dialog; };
        bool ok = active.has_value();
        why.clear();
        for (const Sample& sample : samples()) {
            const bool bright = active && (sample.window == *active ||
                                           (kiwi(sample.window) && kiwi(*active) && at(sample.window) > at(*active)));
            const int red = redAt(sample.at.x(), sample.at.y());
            const bool shows = bright ? red >= 251 : std::abs(red - 128) < 16;
            ok = ok && shows;
            why += std::string(sample.name) + (bright ? " lit " : " dimmed ") + std::to_string(red) +
                   (shows ? "" : " (wrong)") + "; ";
        }
        return ok;
    }
    void chord(uint8_t leader, uint8_t key)
    {
        std::optional<HeldKeys> held;
        ASSERT_TRUE(m_quillon->holdLeader(leader == xkeys::xRightAlt ? "option" : "command", [&] {
            held.emplace(m_typist, std::vector<uint8_t>{leader});
        })) << m_quillon->log().toStdString();
        m_typist.tap(key);
    }
    void click(QPoint at)
    {
        m_typist.moveTo(at.x(), at.y());
        m_typist.button(1, true);
        m_typist.button(1, false);
    }
    /// Alt held while the window manager answers Tab: some switch at once,
    /// others show their switcher (an override-redirect window) and switch
    /// when Alt comes up. KWin on a bare desktop shows none: its shortcut
    /// daemon hands Tab on to it, which switches at once when it finds Alt
    /// already up, so Alt comes up right after Tab.
    void altTab()
    {
        const auto before = m_ewmh->windowValue(m_x->root(), "_NET_ACTIVE_WINDOW");
        const auto popups = [&] {
            std::vector<xcb_window_t> ids;
            for (const TopWindow& w : overrideRedirectWindows(*m_x))
                ids.push_back(w.id);
            return ids;
        };
        const auto shown = popups();
        const auto check = m_ewmh->windowValue(m_x->root(), "_NET_SUPPORTING_WM_CHECK");
        const bool kwin = check && m_ewmh->title(*check) == QStringLiteral("KWin");
        m_typist.key(xkeys::xAlt, true);
        m_typist.tap(xkeys::xTab);
        if (!kwin) {
            waitFor([&] {
                return popups() != shown || m_ewmh->windowValue(m_x->root(), "_NET_ACTIVE_WINDOW") != before;
            });
        }
        m_typist.key(xkeys::xAlt, false);
    }

    Typist m_typist;
    xcb_window_t dialog = 0;
};

TEST_F(FocusChanges, EachKindLeavesTheFrontWindowLitAndTheOthersDimmed)
{
    using namespace xkeys;
    ASSERT_TRUE(waitFor([&] {
        const QString log = m_quillon->log();
        return log.contains("k: [kiwi-fixture]") && log.contains("m: [mango-fixture]");
    })) << m_quillon->log().toStdString();
    struct Change {
        const char* kind;
        std::function<void()> make;
        /// The window made active, when the change names one.
        std::optional<xcb_window_t> active;
    };
    const std::vector<Change> changes = {
        {"chord", [&] { chord(xRightCtrl, xM); }, right},
        {"chord", [&] { chord(xRightCtrl, xK); }, std::nullopt},
        {"jump", [&] { chord(xRightAlt, xA); }, left},
        {"click", [&] { click(QPoint(1300, 500)); }, right},
        {"click", [&] { click(QPoint(150, 500)); }, left},
        {"Alt+Tab", [&] { altTab(); }, std::nullopt},
    };
    const int measured = qEnvironmentVariableIntValue("QUILLON_DIM_ROUNDS");
    std::map<std::string, std::pair<int, int>> tally;
    std::string why;
    for (int round = 0; round < std::max(measured, 1); ++round) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(change.kind) + " in round " + std::to_string(round));
            const auto before = m_ewmh->windowValue(m_x->root(), "_NET_ACTIVE_WINDOW");
            QElapsedTimer clock;
            clock.start();
            change.make();
            if (HasFatalFailure())
                return;
            // The change is made once the window manager has moved the focus.
            const auto moved = [&] {
                const auto now = m_ewmh->windowValue(m_x->root(), "_NET_ACTIVE_WINDOW");
                return change.active ? now == *change.active : now != before;
            };
            if (measured > 0) {
                // From the moment the window manager has moved the focus: a
                // switcher's first showing can take longer than that itself.
                const bool focusMoved = waitFor(moved);
                const qint64 focusAfter = clock.restart();
                waitFor([&] { return clock.elapsed() >= 1500; });
                const bool ok = focusMoved && asMeant(why);
                auto& [passed, total] = tally[change.kind];
                passed += ok ? 1 : 0;
                ++total;
                if (!ok || focusAfter > 1500)
                    std::cout << change.kind << " in round " << round << ", focus moved after " << focusAfter
                              << " ms, 1.5 s later: " << why << "\n"
                              << (ok ? std::string() : overlaysText() + m_quillon->log().right(3000).toStdString())
                              << std::endl;
                // The next change starts from a settled screen.
                const bool settled = waitFor([&] { return moved() && asMeant(why); });
                if (!ok)
                    std::cout << "  settled " << (settled ? "" : "never, given up ") << clock.elapsed()
                              << " ms after the focus moved" << std::endl;
                continue;
            }
            ASSERT_TRUE(waitFor(moved)) << m_quillon->log().toStdString();
            EXPECT_TRUE(waitFor([&] { return asMeant(why); })) << why << "\n"
                                                              << overlaysText() << m_quillon->log().toStdString();
        }
    }
    for (const auto& [kind, counts] : tally)
        std::cout << "dimming as meant 1.5 s after " << kind << ": " << counts.first << " of " << counts.second
                  << std::endl;
}

} // namespace
