#include "widgets/DisclosureButton.h"

#include "widgets/Announcement.h"
#include "widgets/ButtonAccessible.h"

#include <QAccessible>

namespace quillon {

namespace {

class DisclosureAccessible final : public ButtonAccessible {
public:
    explicit DisclosureAccessible(DisclosureButton* button)
        : ButtonAccessible(button, QAccessible::Button, {QAccessibleActionInterface::pressAction()})
    {
    }

    QAccessible::State state() const override
    {
        const bool expanded = static_cast<DisclosureButton*>(widget())->isExpanded();
        QAccessible::State s = ButtonAccessible::state();
        s.expandable = true;
        s.expanded = expanded;
        s.collapsed = !expanded;
        return s;
    }
};

QAccessibleInterface* disclosureFactory(const QString& key, QObject* object)
{
    if (key == QLatin1String("quillon::DisclosureButton"))
        return new DisclosureAccessible(static_cast<DisclosureButton*>(object));
    return nullptr;
}

} // namespace

DisclosureButton::DisclosureButton(const QString& title, QWidget* parent)
    : QToolButton(parent)
    , m_said{new Announcement(this), new Announcement(this)}
{
    static const bool installed = [] {
        QAccessible::installFactory(disclosureFactory);
        return true;
    }();
    (void)installed;
    setText(title);
    setAccessibleName(title);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setArrowType(Qt::RightArrow);
}

void DisclosureButton::setExpanded(bool expanded, Cause cause)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    // The AT-SPI bridge passes on no change of the expanded state, so a
    // screen reader would stay silent after a press: the new state is said
    // too, once per press. A click leaves the keyboard where it was, so a
    // press is said wherever the keyboard is; a state shown for another
    // reason only to the listener on the button. Arriving on the button
    // says the state once, as a state.
    if (cause == Cause::press || hasFocus()) {
        m_said[m_turn]->quiet();
        m_turn = 1 - m_turn;
        m_said[m_turn]->say(expanded ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
    }
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

QString DisclosureButton::said() const
{
    const Announcement* last = m_said[m_turn];
    return last->isHidden() ? QString() : last->line();
}

void DisclosureButton::focusOutEvent(QFocusEvent* event)
{
    for (Announcement* said : m_said)
        said->quiet();
    QToolButton::focusOutEvent(event);
}

} // namespace quillon
