// Snapping by pointer in a running quillon: a title-bar drag to the left
// edge and the dial of the held Super+Alt, through XTest, under openbox.
#include "common/Desktop.h"
#include "common/QtPrint.h"
#include "common/QuillonRun.h"
#include "common/TestWindows.h"
#include "common/TopWindows.h"
#include "common/Typist.h"
#include "common/XKeys.h"
#include "linux/Ewmh.h"

#include <QCursor>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace quillon::testing;
using quillon::platform::linux_::ClientInfo;
using quillon::platform::linux_::Ewmh;
using quillon::platform::linux_::X11Connection;

using namespace quillon::testing::xkeys;

class SnapPointerDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUILLON_REQUIRE_DESKTOP();
        m_x = X11Connection::open();
        ASSERT_TRUE(m_x);
        m_ewmh = std::make_unique<Ewmh>(*m_x);
        m_window.emplace(QStringList{"--title", "Drag me"});
        ASSERT_EQ(m_window->ids.size(), 1u);
        id = m_window->ids.front();
        ASSERT_TRUE(waitFor([&] { return frame().isValid(); }));

        m_quillon = std::make_unique<QuillonRun>(
            m_home, QByteArray(R"({"diagnostics.logging": {"type": "bool", "value": true},
                                   "snap.isEnabled": {"type": "bool", "value": true},
                                   "snap.onDrag": {"type": "bool", "value": true},
                                   "snap.mouseSnap": {"type": "bool", "value": true}})"));
        ASSERT_TRUE(m_quillon->start());
        ASSERT_TRUE(waitFor([&] { return m_quillon->log().contains("Snap active"); }));
        // Without a tray the settings window opens and takes the focus first.
        ASSERT_TRUE(m_quillon->waitForSettingsWindow());
        m_ewmh->activate(id);
        ASSERT_TRUE(waitFor([&] { return activeWindow() == id; }));
        area = workArea();
        ASSERT_TRUE(area.isValid());
    }
    void TearDown() override
    {
        m_quillon.reset();
        m_window.reset();
    }

    std::optional<xcb_window_t> activeWindow()
    {
        return m_ewmh->windowValue(m_x->root(), "_NET_ACTIVE_WINDOW");
    }
    QRect frame() { return m_ewmh->client(id, ClientInfo::Frame).frame.value_or(QRect()); }
    QRect workArea()
    {
        const auto a = m_ewmh->values32(m_x->root(), "_NET_WORKAREA", XCB_ATOM_CARDINAL);
        return a.size() >= 4 ? QRect(int(a[0]), int(a[1]), int(a[2]), int(a[3])) : QRect();
    }
    bool overlayAt(const QRect& geometry)
    {
        for (const TopWindow& w : overrideRedirectWindows(m_typist.x())) {
            if (w.geometry == geometry)
                return true;
        }
        return false;
    }

    /// The snap hints at the notch: a bar at the top centre, wider than the notch.
    bool hintRowShown()
    {
        const int middle = area.x() + area.width() / 2;
        for (const TopWindow& w : overrideRedirectWindows(m_typist.x())) {
            if (w.geometry.y() == 0 && w.geometry.left() < middle - 100 && w.geometry.right() > middle + 100)
                return true;
        }
        return false;
    }

    struct Dial {
        bool opened = false;
        bool chosen = false;
        QRect ring;
        QRect top;
    };
    /// Holds Super+Alt at the centre, then moves up until the dial shows the
    /// top half's footprint. The chord stays held.
    Dial holdDialTowardTheTop()
    {
        Dial dial;
        const QPoint centre(area.x() + area.width() / 2, area.y() + area.height() / 2);
        dial.ring = QRect(centre.x() - 52, centre.y() - 52, 104, 104);
        dial.top = QRect(area.x(), area.y(), area.width(), area.height() / 2);
        m_typist.moveTo(centre.x(), centre.y());
        if (!waitFor([&] { return QCursor::pos() == centre; }))
            return dial;
        m_typist.key(xSuper, true);
        m_typist.key(xAlt, true);
        dial.opened = waitFor([&] { return overlayAt(dial.ring); });
        if (!dial.opened)
            return dial;
        for (int dy = 10; dy <= 60; dy += 10)
            m_typist.moveTo(centre.x(), centre.y() - dy);
        int nudge = 0;
        dial.chosen = waitFor([&] {
            m_typist.moveTo(centre.x() + (++nudge % 2), centre.y() - 60);
            return overlayAt(dial.top);
        });
        return dial;
    }
    void releaseChord()
    {
        m_typist.key(xAlt, false);
        m_typist.key(xSuper, false);
    }
    /// One pixel of the screen as it shows now.
    QRgb pixelAt(const QPoint& at)
    {
        quillon::platform::linux_::XcbReply<xcb_get_image_reply_t> image(
            xcb_get_image_reply(m_x->get(),
                                xcb_get_image(m_x->get(), XCB_IMAGE_FORMAT_Z_PIXMAP, m_x->root(),
                                              int16_t(at.x()), int16_t(at.y()), 1, 1, ~0u),
                                nullptr));
        if (!image || xcb_get_image_data_length(image.get()) < 4)
            return 0;
        return *reinterpret_cast<const QRgb*>(xcb_get_image_data(image.get())) | 0xFF000000u;
    }
    static bool isWhite(QRgb pixel) { return qRed(pixel) > 240 && qGreen(pixel) > 240 && qBlue(pixel) > 240; }

    xcb_window_t id = 0;
    QRect area;
    std::unique_ptr<X11Connection> m_x;
    std::unique_ptr<Ewmh> m_ewmh;
    std::optional<quillon::testing::TestWindows> m_window;
    QTemporaryDir m_home;
    std::unique_ptr<QuillonRun> m_quillon;
    Typist m_typist;
};

TEST_F(SnapPointerDesktop, DraggingTheTitleBarToTheLeftEdgeShowsTheFootprintAndSnapsThere)
{
    const QRect start = frame();
    const auto extents = m_ewmh->client(id, ClientInfo::Frame).frameExtents;
    const QPoint title(start.x() + start.width() / 2, start.y() + std::max(4, extents[2] / 2));
    const QRect half(area.x(), area.y(), area.width() / 2, area.height());
    m_typist.moveTo(title.x(), title.y());
    m_typist.button(1, true);
    // Openbox starts the move on a motion past its threshold and moves the
    // window with the motions it hears after that: motions that came in
    // together with the first may be gone by then. The pointer goes on
    // moving, a pixel to and fro, until the window follows.
    const int x = title.x() - 20;
    m_typist.moveTo(title.x() - 10, title.y());
    int wiggle = 0;
    ASSERT_TRUE(waitFor([&] {
        m_typist.moveTo(x - (++wiggle % 2), title.y());
        return frame().x() < start.x();
    })) << rectText(frame());
    // Towards the left edge in steps, stopping inside it: openbox flips
    // desktops when a dragged window rests at x = 0. Quillon hears motion
    // only from the moment it has seen the press, so the pointer moves
    // within the edge until it shows the footprint.
    const int steps = 12;
    for (int i = 1; i <= steps; ++i)
        m_typist.moveTo(x + (4 - x) * i / steps, title.y());
    int nudge = 0;
    const bool footprint = waitFor([&] {
        m_typist.moveTo(4 + (++nudge % 2), title.y());
        return overlayAt(half);
    });
    m_typist.button(1, false);
    EXPECT_TRUE(footprint) << "an override-redirect window on the left half during the drag";
    EXPECT_TRUE(waitFor([&] { return frame() == half; })) << rectText(frame()) << m_quillon->log().toStdString();
    EXPECT_EQ(activeWindow(), id);
    EXPECT_TRUE(waitFor([&] { return !overlayAt(half); })) << "no footprint after the mouse-up";
}

TEST_F(SnapPointerDesktop, HoldingSuperAltShowsTheHintsAndTheDialAndAMoveUpSnapsTheTopHalf)
{
    ASSERT_FALSE(hintRowShown());
    const Dial dial = holdDialTowardTheTop();
    const bool hints = waitFor([&] { return hintRowShown(); });
    releaseChord();
    ASSERT_TRUE(dial.opened) << m_quillon->log().toStdString();
    EXPECT_TRUE(hints);
    EXPECT_TRUE(dial.chosen) << "no footprint of the top half";
    EXPECT_TRUE(waitFor([&] { return frame() == dial.top; }))
        << rectText(frame()) << m_quillon->log().toStdString();
    EXPECT_TRUE(waitFor([&] { return !overlayAt(dial.ring); }));
}

// The virtual desktop runs no compositor: the footprint is its border alone,
// and the window it lies over shows through, on screen.
TEST_F(SnapPointerDesktop, WithoutACompositorTheFootprintIsAnOutlineTheWindowBelowShowsThrough)
{
    ASSERT_FALSE(m_ewmh->compositorRunning());
    // A corner of the window's white inside, clear of the dial at the
    // screen's centre, where openbox puts the window.
    const QRect window = frame();
    const QPoint inside(window.x() + 20, window.y() + 40);
    ASSERT_TRUE(waitFor([&] { return isWhite(pixelAt(inside)); })) << "the test window paints white";
    const Dial dial = holdDialTowardTheTop();
    ASSERT_TRUE(dial.chosen) << m_quillon->log().toStdString();
    ASSERT_TRUE(dial.top.contains(inside) && !dial.ring.contains(inside));
    // Read while the chord is held and the footprint is up, once it painted
    // its border (2 pixels of the accent, with black root beside it).
    const QPoint border(dial.top.x() + 1, dial.top.y() + dial.top.height() / 2);
    const QPoint beside(border.x() + 12, border.y());
    const bool bordered = waitFor([&] { return pixelAt(border) != pixelAt(beside); });
    const bool shownThrough = isWhite(pixelAt(inside));
    const bool stillShown = overlayAt(dial.top);
    releaseChord();
    ASSERT_TRUE(stillShown);
    EXPECT_TRUE(bordered) << std::hex << pixelAt(border);
    EXPECT_TRUE(shownThrough) << std::hex << pixelAt(inside) << " inside the footprint";
}

} // namespace
