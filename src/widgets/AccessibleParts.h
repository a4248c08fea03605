#pragma once

#include <QAccessible>
#include <QHash>
#include <functional>

namespace quillon {

/// The accessible objects a widget makes for parts that have no widget of
/// their own (a list's entries): made on first use, one per key, and freed
/// with the holder, so a screen reader never holds a dangling part. The
/// widget owns its holder.
class AccessibleParts {
public:
    AccessibleParts() = default;
    ~AccessibleParts();
    AccessibleParts(const AccessibleParts&) = delete;
    AccessibleParts& operator=(const AccessibleParts&) = delete;

    /// The part for `key`, made by `make` the first time it is asked for.
    QAccessibleInterface* part(int key, const std::function<QAccessibleInterface*()>& make);

private:
    QHash<int, QAccessible::Id> m_ids;
};

} // namespace quillon
