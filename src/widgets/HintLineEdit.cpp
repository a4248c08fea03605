/*
 * Paints its own hint over the line edit after the base paint, in the placeholder colour, elided
 * and aligned like the field's text. Input-method events record whether a preedit string is
 * showing, so the hint gives way while text is composed.
 */
#include "widgets/HintLineEdit.h"

#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace quillon {

namespace {

// The line edit's own inset of its text inside the contents rectangle.
constexpr int textInsetX = 2;

} // namespace

HintLineEdit::HintLineEdit(const QString& text, QWidget* parent)
    : QLineEdit(text, parent)
{
}

void HintLineEdit::setHint(const QString& hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    // The hint only shows on an empty field, so only then is a repaint needed.
    if (text().isEmpty())
        update();
}

void HintLineEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // An empty preedit string ends composition; the base class still handles the event as usual.
    m_composing = !event->preeditString().isEmpty();
    QLineEdit::inputMethodEvent(event);
}

void HintLineEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    // Shown as Qt shows a placeholder: while nothing is typed or composed,
    // and, in a centred field, while it has no focus.
    if (m_hint.isEmpty() || !text().isEmpty() || m_composing ||
        ((alignment() & Qt::AlignHCenter) && hasFocus()))
        return;
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    // Text margins set on the field shrink the hint's area as they shrink the text's.
    r = r.marginsRemoved(textMargins());
    QPainter painter(this);
    painter.setClipRect(r);
    const QFontMetrics metrics = fontMetrics();
    const int height = std::max(metrics.boundingRect(m_hint).height(), metrics.height());
    // Centred with rounding up: a height of 20 in a 25-pixel area starts 3 below the top.
    int top = r.y() + (r.height() - height + 1) / 2;
    if (alignment() & Qt::AlignTop)
        top = r.y() + 1;
    else if (alignment() & Qt::AlignBottom)
        top = r.bottom() + 1 - height - 1;
    const QRect line(r.x() + textInsetX, top, r.width() - 2 * textInsetX, height);
    const Qt::LayoutDirection direction = m_hint.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    painter.setLayoutDirection(direction);
    painter.setPen(palette().placeholderText().color());
    painter.drawText(line, int(QStyle::visualAlignment(direction, alignment())),
                     metrics.elidedText(m_hint, Qt::ElideRight, line.width()));
}

} // namespace quillon
