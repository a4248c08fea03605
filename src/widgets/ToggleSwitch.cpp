/*
 * A painted on/off switch that can show a Binding<bool>. A flip by the user writes through the
 * binding, while reload() sets the switch from the binding with signals blocked, so a reload never
 * writes the value back.
 */
#include "widgets/ToggleSwitch.h"

#include "support/DS.h"

#include <QPainter>
#include <QSignalBlocker>

namespace quillon {

ToggleSwitch::ToggleSwitch(const QString& label, QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Only the toggled signal writes; a switch with no binding just flips.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (m_binding)
            m_binding->set(on);
    });
}

void ToggleSwitch::bind(Binding<bool> binding)
{
    m_binding = std::move(binding);
    reload();
}

void ToggleSwitch::reload()
{
    if (!m_binding)
        return;
    // Without the blocker, setChecked would emit toggled and write the value just read.
    const QSignalBlocker quiet(this);
    setChecked(m_binding->get());
    update();
}

QSize ToggleSwitch::sizeHint() const
{
    return {32, 18};
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    QColor fill = isChecked() ? DS::controlAccent(palette()) : DS::controlEdge(palette());
    if (!isEnabled())
        fill.setAlphaF(0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);

    const qreal knob = track.height() - 4;
    // The knob is inset 2 on every side and rests at the right end when on.
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

} // namespace quillon
