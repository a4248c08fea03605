#include "ui/panes/ChoiceAccessible.h"

#include "ui/panes/PaneKit.h"
#include "widgets/AccessibleItem.h"
#include "widgets/AccessibleParts.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <optional>

namespace quillon {

namespace {

/// The list's key among the box's accessible parts; the entries use their index.
constexpr int choiceListKey = -1;

bool popupShown(const ChoiceBox* box)
{
    return box && box->view() && box->view()->isVisible();
}

/// Whether entry `index` holds the attention of a focused, closed box: the
/// box's active entry, which a screen reader speaks as the focus.
bool activeEntry(const ChoiceBox* box, int index)
{
    return box->hasFocus() && !popupShown(box) && box->currentIndex() == index;
}

QAccessibleInterface* listOf(ChoiceBox* box);
QAccessibleInterface* itemOf(ChoiceBox* box, int index);

/// One entry of a drop-down's list; Press chooses it, as a click in the
/// open list does, and so stores the setting.
class ChoiceItemAccessible final : public EntryOf<ChoiceBox> {
public:
    using EntryOf::EntryOf;

    QAccessibleInterface* parent() const override { return m_owner ? listOf(m_owner) : nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return {};
        return m_owner->itemText(m_index);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.selected = m_owner->currentIndex() == m_index;
        s.focusable = true;
        s.focused = activeEntry(m_owner, m_index);
        s.invisible = !popupShown(m_owner);
        s.offscreen = s.invisible;
        s.disabled = !m_owner->isEnabled();
        return s;
    }

    // Where the closed box shows its value, never where the open list draws
    // the same entry: Orca takes two objects of one role, name and place for
    // one object, and would read the list opened right after an arrow's
    // change (its locus this entry) only by what changed, "selected".
    QRect rect() const override
    {
        if (!isValid() || !m_owner->isVisible())
            return {};
        return QRect(m_owner->mapToGlobal(QPoint(0, 0)), m_owner->size());
    }

protected:
    void press() override
    {
        if (m_owner->isEnabled())
            m_owner->choose(m_index);
    }
};

/// The closed drop-down's entries, the current one selected. A group
/// rather than a list: a screen reader announces a list around the entry
/// that takes the focus when an arrow first changes the box ("List with 6
/// items"), and passes over a plain group of entries, as it passes over the
/// menu of other toolkits' drop-downs. The open list is the pop-up's own.
class ChoiceListAccessible final : public QAccessibleInterface {
public:
    explicit ChoiceListAccessible(ChoiceBox* box)
        : m_box(box)
    {
    }

    bool isValid() const override { return !m_box.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_box ? m_box->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_box.data()); }
    QAccessibleInterface* child(int index) const override
    {
        if (!m_box || index < 0 || index >= m_box->count())
            return nullptr;
        return itemOf(m_box, index);
    }
    int childCount() const override { return m_box ? m_box->count() : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return indexAmongChildren(*this, child);
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (QAccessibleInterface* item = child(i); item && item->rect().contains(x, y))
                return item;
        }
        return nullptr;
    }
    QAccessible::Role role() const override { return QAccessible::Grouping; }
    QString text(QAccessible::Text t) const override
    {
        return m_box && t == QAccessible::Name ? m_box->accessibleName() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!m_box) {
            s.invalid = true;
            return s;
        }
        s.invisible = !popupShown(m_box);
        s.offscreen = s.invisible;
        return s;
    }
    QRect rect() const override
    {
        if (!popupShown(m_box))
            return {};
        const QWidget* view = m_box->view();
        return QRect(view->mapToGlobal(QPoint(0, 0)), view->size());
    }

private:
    QPointer<ChoiceBox> m_box;
};

/// A drop-down named by its label and valued by its choice. Qt's own names a
/// drop-down by its current text on Linux ("200 ms"), leaving the label to a
/// relation that no label of ours sets. The value is the text of the choice
/// (and its number where the choices are numbers), and its entries (or,
/// while it is open, the pop-up's list) are the box's one child.
class ChoiceAccessible final : public QAccessibleWidget,
                               public QAccessibleTextInterface,
                               public QAccessibleValueInterface {
public:
    explicit ChoiceAccessible(ChoiceBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    ChoiceBox* box() const { return static_cast<ChoiceBox*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::ValueInterface)
            return box()->isNumeric() ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return box()->accessibleName();
        case QAccessible::Value:
            return box()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = popupShown(box());
        return s;
    }

    // The one child: the pop-up's list while it shows (Qt gives the pop-up's
    // view the box as its parent, and a screen reader passes over a list
    // missing from its parent's children), else the entries.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override { return index == 0 ? shownList() : nullptr; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && (child == shownList() || child == listOf(box())) ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override
    {
        QStringList names{pressAction(), showMenuAction()};
        if (box()->isNumeric())
            names << increaseAction() << decreaseAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction() || action == showMenuAction()) {
            if (box()->isEnabled())
                box()->showPopup();
            return;
        }
        if (box()->isNumeric() && (action == increaseAction() || action == decreaseAction())) {
            box()->step(action == increaseAction() ? 1 : -1);
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    // The text: the current choice's title, read only.
    QString value() const { return box()->currentText(); }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = value();
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset = endOffset < 0 ? int(all.size()) : std::clamp(endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(value().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // The value: the choice's number.
    QVariant currentValue() const override
    {
        const auto tag = box()->selectedTag();
        return tag ? QVariant(*tag) : QVariant();
    }
    void setCurrentValue(const QVariant& value) override
    {
        bool ok = false;
        const double wanted = value.toDouble(&ok);
        if (!ok || !box()->isEnabled())
            return;
        if (const auto index = choiceFor(wanted))
            box()->choose(*index);
    }
    QVariant maximumValue() const override { return bound(true); }
    QVariant minimumValue() const override { return bound(false); }
    QVariant minimumStepSize() const override { return 0; }

private:
    QAccessibleInterface* shownList() const
    {
        return popupShown(box()) ? QAccessible::queryAccessibleInterface(box()->view()) : listOf(box());
    }

    /// The entry a value set from outside chooses: the entry holding it, or
    /// else the farthest entry toward it no further than it, or at least the
    /// next one that way. A client stepping by any amount (the minimum
    /// increment is 0: the choices are not evenly spaced) moves one choice.
    std::optional<int> choiceFor(double wanted) const
    {
        const ChoiceBox* b = box();
        const auto current = b->selectedTag();
        std::optional<int> exact;
        for (int i = 0; i < b->count() && !exact; ++i) {
            if (!b->asksAt(i) && std::abs(b->tagAt(i) - wanted) < 1e-6)
                exact = i;
        }
        if (exact || !current)
            return exact;
        const int direction = wanted > *current ? 1 : -1;
        std::optional<int> found = b->stepFrom(b->currentIndex(), direction);
        if (!found)
            return std::nullopt;
        for (auto next = b->stepFrom(*found, direction); next; next = b->stepFrom(*next, direction)) {
            const int tag = b->tagAt(*next);
            if (direction > 0 ? tag > wanted : tag < wanted)
                break;
            found = next;
        }
        return found;
    }

    QVariant bound(bool highest) const
    {
        // A negative tag is an entry that asks rather than holds a value ("Custom…").
        std::optional<int> found;
        for (int i = 0; i < box()->count(); ++i) {
            const int tag = box()->tagAt(i);
            if (tag >= 0)
                found = !found ? tag : highest ? std::max(*found, tag) : std::min(*found, tag);
        }
        return found ? QVariant(*found) : QVariant();
    }
};

QAccessibleInterface* listOf(ChoiceBox* box)
{
    return box->accessibleParts().part(choiceListKey, [box] { return new ChoiceListAccessible(box); });
}

QAccessibleInterface* itemOf(ChoiceBox* box, int index)
{
    return box->accessibleParts().part(index, [box, index] { return new ChoiceItemAccessible(box, index); });
}

QAccessibleInterface* choiceFactory(const QString& key, QObject* object)
{
    if (key == QLatin1String("quillon::ChoiceBox"))
        return new ChoiceAccessible(static_cast<ChoiceBox*>(object));
    return nullptr;
}

} // namespace

void announceCurrentEntry(ChoiceBox& box)
{
    if (!QAccessible::isActive() || !activeEntry(&box, box.currentIndex()))
        return;
    // Qt's bridge reports a focus event as the focus leaving the object that
    // had it last (the box, or the entry current until now) for this one.
    QAccessibleEvent focus(itemOf(&box, box.currentIndex()), QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void announceOpenEntry(ChoiceBox& box)
{
    if (!QAccessible::isActive() || !popupShown(&box) || box.currentIndex() < 0)
        return;
    // The pop-up's view reports the entry by its row, as its own focus moves do.
    QAccessibleEvent focus(box.view(), QAccessible::Focus);
    focus.setChild(box.currentIndex());
    QAccessible::updateAccessibility(&focus);
}

void installChoiceAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory(choiceFactory);
        return true;
    }();
    (void)installed;
}

} // namespace quillon
