#include "widgets/SegmentButton.h"

#include "support/DS.h"
#include "widgets/ButtonAccessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace quillon {

namespace {

/// A radio button whose actions click: the stock button's "toggle" flips the
/// checked flag behind the group's back, leaving two segments checked and
/// the setting unchanged.
class SegmentAccessible final : public ButtonAccessible {
public:
    explicit SegmentAccessible(SegmentButton* button)
        : ButtonAccessible(
              button, QAccessible::RadioButton,
              {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()})
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = ButtonAccessible::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }

    /// The row's own name ("Mode") labels each segment: a screen reader
    /// says it as the focus enters the group ("Mode, Timed, selected").
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto found = ButtonAccessible::relations(match);
        QWidget* group = button()->parentWidget();
        if ((match & QAccessible::Label) && group && !group->accessibleName().isEmpty()) {
            if (QAccessibleInterface* label = QAccessible::queryAccessibleInterface(group))
                found.append({label, QAccessible::Label});
        }
        return found;
    }
};

QAccessibleInterface* segmentFactory(const QString& key, QObject* object)
{
    if (key == QLatin1String("quillon::SegmentButton"))
        return new SegmentAccessible(static_cast<SegmentButton*>(object));
    return nullptr;
}

} // namespace

SegmentButton::SegmentButton(const QString& title, QWidget* parent)
    : QPushButton(title, parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(segmentFactory);
        return true;
    }();
    (void)installed;
    setCheckable(true);
    setAccessibleName(title);
}

void SegmentButton::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            if (onArrow)
                onArrow(-1);
            return;
        case Qt::Key_Right:
        case Qt::Key_Down:
            if (onArrow)
                onArrow(1);
            return;
        default:
            break;
        }
    }
    QPushButton::keyPressEvent(event);
}

void SegmentButton::setEnds(bool first, bool last)
{
    m_first = first;
    m_last = last;
    update();
}

QSize SegmentButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 24, std::max(24, metrics.height() + 8)};
}

void SegmentButton::paintEvent(QPaintEvent*)
{
    // Drawn here, not by the style: the chosen segment is the accent with
    // text that keeps 4.5:1 on it, and every edge keeps 3:1, in a light and
    // a dark palette.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    constexpr qreal radius = 6;
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    QPainterPath square;
    if (!m_first)
        square.addRect(QRectF(box.left(), box.top(), box.width() / 2, box.height()));
    if (!m_last)
        square.addRect(QRectF(box.center().x(), box.top(), box.width() / 2, box.height()));
    shape = shape.united(square);
    const QColor accent = DS::controlAccent(palette());
    QColor fill = isChecked() ? accent : palette().color(QPalette::Base);
    if (isDown())
        fill = fill.darker(112);
    painter.setPen(QPen(isChecked() ? accent : DS::controlEdge(palette()), 1));
    painter.setBrush(fill);
    painter.drawPath(shape);
    QColor text = isChecked() ? DS::onAccent(palette()) : palette().color(QPalette::ButtonText);
    if (!isEnabled())
        text = palette().color(QPalette::Disabled, QPalette::ButtonText);
    painter.setPen(text);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, this->text());
}

bool SegmentButton::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

} // namespace quillon
