#include "ui/SidebarScroll.h"

#include <QEvent>
#include <QPoint>
#include <QScrollArea>
#include <QScrollBar>

namespace quillon {

namespace {

/// The space a row keeps from the viewport's edge when scrolled to: its
/// focus ring's.
constexpr int rowMargin = 4;

} // namespace

SidebarScroll::SidebarScroll(QScrollArea& area, QWidget& sidebar, int width)
    : QObject(&area)
    , m_area(area)
    , m_sidebar(sidebar)
    , m_width(width)
    , m_viewport(area.viewport())
{
    // The range changes when the viewport's height does, after the viewport
    // was resized: then the bar comes or goes, and only then can the row be
    // scrolled to where the new range allows.
    connect(m_area.verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        fit();
        scrollToRow();
    });
    m_viewport->installEventFilter(this);
    fit();
}

void SidebarScroll::keepInView(QWidget* row)
{
    m_row = row;
    scrollToRow();
}

bool SidebarScroll::eventFilter(QObject* watched, QEvent* event)
{
    // The window shrinks from the bottom: a selected row low in the list
    // would be cut in half by the new bottom edge.
    // Compared with the viewport as it was: the filter still hears the
    // viewport while the scroll area is being destroyed around it.
    if (watched == m_viewport && event->type() == QEvent::Resize)
        scrollToRow();
    return QObject::eventFilter(watched, event);
}

void SidebarScroll::fit()
{
    const QScrollBar* bar = m_area.verticalScrollBar();
    const bool scrolls = bar->maximum() > bar->minimum();
    // Widening does not change the height, so the bar's range stays put.
    m_sidebar.setFixedWidth(m_width + (scrolls ? bar->sizeHint().width() : 0));
}

void SidebarScroll::scrollToRow()
{
    // Up and down only: the rows never scroll sideways.
    QWidget* rows = m_area.widget();
    if (!m_row || !rows || !rows->isAncestorOf(m_row))
        return;
    QScrollBar* bar = m_area.verticalScrollBar();
    const int top = m_row->mapTo(rows, QPoint(0, 0)).y() - rowMargin;
    const int bottom = top + m_row->height() + 2 * rowMargin;
    const int shown = m_area.viewport()->height();
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + shown)
        bar->setValue(bottom - shown);
}

} // namespace quillon
