#include "widgets/FocusRing.h"

#include "support/DS.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace quillon {

FocusRing::FocusRing(QWidget& window)
    : QWidget(&window)
    , m_window(window)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusRing::follow(QWidget* focused)
{
    watch(false);
    // A widget that only holds the focus for its window (a pane given it
    // while nothing inside is chosen yet) is no control: no ring round it.
    const bool inside = focused && focused != &m_window && m_window.isAncestorOf(focused) &&
                        focused->focusPolicy() != Qt::NoFocus;
    m_target = inside ? focused : nullptr;
    watch(true);
    place();
}

void FocusRing::watch(bool on)
{
    // The control and every parent up to the window: scrolling moves a
    // parent, not the control.
    for (QWidget* w = m_target; w && w != &m_window; w = w->parentWidget()) {
        if (on)
            w->installEventFilter(this);
        else
            w->removeEventFilter(this);
    }
}

void FocusRing::place()
{
    if (!m_target || !m_target->isVisible() || !m_window.isVisible()) {
        hide();
        return;
    }
    const QRect control(m_target->mapTo(&m_window, QPoint(0, 0)), m_target->size());
    const QRect ring = control.adjusted(-outset, -outset, outset, outset);
    // Only a scroll area's viewport hides part of what it holds. The plain
    // boxes a layout puts round a control often end at its edge (a switch
    // at the right of its row), and clipping to them cut the ring off there.
    QRect visible = m_window.rect();
    for (QWidget* w = m_target->parentWidget(); w && w != &m_window; w = w->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
        if (area && area->viewport() == w)
            visible &= QRect(w->mapTo(&m_window, QPoint(0, 0)), w->size());
    }
    if (!visible.intersects(control)) {
        hide();
        return;
    }
    setGeometry(ring);
    m_clip = visible.translated(-ring.topLeft());
    show();
    raise();
    update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        place();
        break;
    case QEvent::Destroy:
        if (watched == m_target) {
            m_target = nullptr;
            hide();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setClipRect(m_clip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(DS::focusRing(palette()), width));
    painter.setBrush(Qt::NoBrush);
    const qreal half = width / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 5, 5);
}

} // namespace quillon
