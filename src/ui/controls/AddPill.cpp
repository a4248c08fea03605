/*
 * Draws the accent-coloured "+ Add" pill. The constructor fixes its text, a 12-pixel medium font,
 * its height and its keyboard focus. sizeHint() widens it to fit the text, and paintEvent() fills
 * a rounded rectangle, darker while pressed, with the text centred in white.
 */
#include "ui/controls/AddPill.h"

#include "support/DS.h"

#include <QPainter>

namespace quillon {

namespace {

constexpr int pillHeight = 22;
constexpr int pillRadius = 7;
constexpr int pillPadding = 9;

} // namespace

AddPill::AddPill(const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(QStringLiteral("+ Add"));
    QFont pillFont = font();
    pillFont.setPixelSize(12);
    pillFont.setWeight(QFont::Medium);
    setFont(pillFont);
    setFixedHeight(pillHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(accessibleName);
}

QSize AddPill::sizeHint() const
{
    // Width is the text's advance plus 9 on each side: a 40-pixel text gives 58 by 22.
    return {QFontMetrics(font()).horizontalAdvance(text()) + 2 * pillPadding, pillHeight};
}

void AddPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? DS::accent().darker(115) : DS::accent());
    painter.drawRoundedRect(QRectF(rect()), pillRadius, pillRadius);
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace quillon
