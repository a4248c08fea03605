/*
 * Paints the tour's progress line along the bottom of the header, inside its margins, and reserves
 * room for it through textMargins so the owner's title row sits above it. setProgress clamps the
 * value and repaints only when it changes; paintEvent draws a faint track and an accent fill for
 * that share.
 */
#include "ui/tour/TourHeader.h"

#include "support/DS.h"

#include <QPainter>
#include <algorithm>

namespace quillon {

TourHeader::TourHeader(const QMargins& margins, QWidget* parent)
    : QWidget(parent)
    , m_margins(margins)
{
}

QMargins TourHeader::textMargins() const
{
    // The bottom margin grows by the line and its gap: a bottom margin of 16 becomes 32 for the
    // title row.
    return m_margins + QMargins(0, 0, 0, lineGap + lineHeight);
}

void TourHeader::setProgress(double progress)
{
    progress = std::clamp(progress, 0.0, 1.0);
    if (progress == m_progress)
        return;
    m_progress = progress;
    update();
}

void TourHeader::paintEvent(QPaintEvent*)
{
    const QRectF line(m_margins.left(), height() - m_margins.bottom() - lineHeight,
                      width() - m_margins.left() - m_margins.right(), lineHeight);
    if (line.width() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(0.1f);
    painter.setBrush(track);
    const double radius = lineHeight / 2.0;
    painter.drawRoundedRect(line, radius, radius);
    if (m_progress > 0) {
        QRectF filled = line;
        // The fill is at least as wide as the line is tall, so a small share still shows as a
        // round dot.
        filled.setWidth(std::max(line.height(), line.width() * m_progress));
        painter.setBrush(DS::accent());
        painter.drawRoundedRect(filled, radius, radius);
    }
}

} // namespace quillon
