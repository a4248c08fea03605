/*
 * Gives a list entry one Press action that calls press(), and only while the entry is still valid.
 */
#include "widgets/AccessibleItem.h"

namespace quillon {

void* AccessibleItem::interface_cast(QAccessible::InterfaceType type)
{
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

void AccessibleItem::doAction(const QString& action)
{
    if (action == pressAction() && isValid())
        press();
}

} // namespace quillon
