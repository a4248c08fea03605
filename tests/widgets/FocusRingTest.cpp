#include "widgets/FocusRing.h"

#include "support/DS.h"
#include "widgets/ToggleSwitch.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace quillon {
namespace {

/// A window laid out the way the settings panes are: a scroll area, a row
/// with margins, and inside it a line with no margins whose right edge is
/// the switch's.
struct PaneLike {
    PaneLike()
    {
        window.resize(300, 200);
        // Room above the scroll area, where a ring cut by nothing would show.
        area = new QScrollArea(&window);
        area->setGeometry(0, 50, 300, 150);
        area->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(20, 20, 20, 20);
        auto* line = new QWidget;
        auto* lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        lineLayout->addWidget(new QLabel(QStringLiteral("Launch at Login")), 1);
        toggle = new ToggleSwitch(QStringLiteral("Launch at Login"));
        lineLayout->addWidget(toggle, 0, Qt::AlignRight | Qt::AlignVCenter);
        column->addWidget(line);
        column->addSpacing(400);
        area->setWidget(content);
        ring = new FocusRing(window);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    /// The ring's colour in the window's capture at `at`, window coordinates.
    bool ringDrawnAt(QPoint at)
    {
        const QImage shot = window.grab().toImage();
        const QColor seen = shot.pixelColor(at * shot.devicePixelRatio());
        const QColor want = DS::focusRing(window.palette());
        return std::abs(seen.red() - want.red()) + std::abs(seen.green() - want.green()) +
                   std::abs(seen.blue() - want.blue()) <
               60;
    }

    QWidget window;
    QScrollArea* area = nullptr;
    ToggleSwitch* toggle = nullptr;
    FocusRing* ring = nullptr;
};

// The ring is drawn whole round a switch at its row's right edge, and only
// a scroll area's edge cuts it: the part scrolled out of view is not drawn.
TEST(FocusRing, IsWholeRoundASwitchAndCutOnlyByTheScrollArea)
{
    PaneLike pane;
    pane.toggle->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(pane.ring->target(), pane.toggle);
    ASSERT_TRUE(pane.ring->isVisible());

    const QRect control(pane.toggle->mapTo(&pane.window, QPoint(0, 0)), pane.toggle->size());
    const int o = FocusRing::outset;
    EXPECT_EQ(pane.ring->geometry(), control.adjusted(-o, -o, o, o));
    const int middle = control.center().y();
    EXPECT_TRUE(pane.ringDrawnAt({control.right() + o, middle})) << "the right side is cut off";
    EXPECT_TRUE(pane.ringDrawnAt({control.left() - o, middle})) << "the left side is missing";

    // Scrolled so the switch's top half is above the viewport: the ring
    // shows inside the viewport and nothing of it above.
    const int top = pane.toggle->mapTo(pane.area->widget(), QPoint(0, 0)).y();
    pane.area->verticalScrollBar()->setValue(top + pane.toggle->height() / 2);
    QApplication::processEvents();
    ASSERT_TRUE(pane.ring->isVisible());
    const QRect moved(pane.toggle->mapTo(&pane.window, QPoint(0, 0)), pane.toggle->size());
    const int viewportTop = pane.area->viewport()->mapTo(&pane.window, QPoint(0, 0)).y();
    ASSERT_LT(moved.top(), viewportTop);
    EXPECT_TRUE(pane.ringDrawnAt({moved.right() + o, moved.bottom() - 4})) << "the part in view is missing";
    EXPECT_FALSE(pane.ringDrawnAt({moved.right() + o, viewportTop - 2})) << "drawn over what lies above";
}

} // namespace
} // namespace quillon
