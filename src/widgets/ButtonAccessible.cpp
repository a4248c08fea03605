/*
 * Adapts a button for assistive technology. The name falls back from the accessible name to the
 * button's text. The listed click actions come before Qt's own, and each of them clicks the
 * button.
 */
#include "widgets/ButtonAccessible.h"

#include <QAbstractButton>
#include <utility>

namespace quillon {

ButtonAccessible::ButtonAccessible(QAbstractButton* button, QAccessible::Role role, QStringList clicks)
    : QAccessibleWidget(button, role)
    , m_clicks(std::move(clicks))
{
}

QAbstractButton* ButtonAccessible::button() const
{
    return static_cast<QAbstractButton*>(widget());
}

QString ButtonAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name) {
        const QString name = button()->accessibleName();
        return name.isEmpty() ? button()->text() : name;
    }
    return QAccessibleWidget::text(t);
}

QStringList ButtonAccessible::actionNames() const
{
    return m_clicks + QAccessibleWidget::actionNames();
}

void ButtonAccessible::doAction(const QString& action)
{
    if (m_clicks.contains(action)) {
        // A click action on a disabled button does nothing, and it is not passed on to Qt's
        // handling.
        if (button()->isEnabled())
            button()->click();
        return;
    }
    QAccessibleWidget::doAction(action);
}

} // namespace quillon
