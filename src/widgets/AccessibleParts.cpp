/*
 * Registers each part with Qt's accessibility registry once per key, and deletes every registered
 * part with the holder.
 */
#include "widgets/AccessibleParts.h"

namespace quillon {

AccessibleParts::~AccessibleParts()
{
    for (const QAccessible::Id id : std::as_const(m_ids))
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* AccessibleParts::part(int key, const std::function<QAccessibleInterface*()>& make)
{
    auto it = m_ids.find(key);
    // make runs only on a key's first lookup.
    if (it == m_ids.end())
        it = m_ids.insert(key, QAccessible::registerAccessibleInterface(make()));
    return QAccessible::accessibleInterface(*it);
}

} // namespace quillon
