#pragma once

#include <QAccessible>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace quillon {

/// An entry of a list that has no widget of its own (a drop-down's choice,
/// a picker's row), to assistive technology a list item whose one action,
/// Press, does what a click on it does. Qt's own entries offer Toggle,
/// which selects without choosing. Made and kept by an AccessibleParts.
class AccessibleItem : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& action) override;

protected:
    /// The click: called for Press on a valid item.
    virtual void press() = 0;
};

/// Entry `index` of `Owner`, a widget that counts its entries (`count()`);
/// the entry is gone once its owner is, or holds fewer entries.
template <class Owner>
class EntryOf : public AccessibleItem {
public:
    EntryOf(Owner* owner, int index)
        : m_owner(owner)
        , m_index(index)
    {
    }

    bool isValid() const override { return m_owner && m_index < m_owner->count(); }
    QWindow* window() const override { return m_owner ? m_owner->window()->windowHandle() : nullptr; }

protected:
    QPointer<Owner> m_owner;
    int m_index;
};

/// Where `child` stands among `parent`'s children, for a parent whose
/// children are made and kept by an AccessibleParts (so one entry is always
/// the same interface); -1 where it is not one of them.
inline int indexAmongChildren(const QAccessibleInterface& parent, const QAccessibleInterface* child)
{
    for (int i = 0; i < parent.childCount(); ++i) {
        if (parent.child(i) == child)
            return i;
    }
    return -1;
}

} // namespace quillon
