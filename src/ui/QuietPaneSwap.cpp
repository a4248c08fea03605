#include "ui/QuietPaneSwap.h"

#include <QAccessible>

namespace quillon {

namespace {

/// The one swap under way; swaps never nest, as one pane replaces another.
QuietPaneSwap* active = nullptr;

} // namespace

QuietPaneSwap::QuietPaneSwap()
{
    if (active)
        return;
    active = this;
    m_previous = QAccessible::installUpdateHandler(&QuietPaneSwap::filter);
}

QuietPaneSwap::~QuietPaneSwap()
{
    if (active != this)
        return;
    QAccessible::installUpdateHandler(m_previous);
    active = nullptr;
}

void QuietPaneSwap::include(QWidget* root)
{
    if (active == this && root)
        m_roots.append(root);
}

bool QuietPaneSwap::keepsQuiet(const QAccessibleEvent& event) const
{
    switch (event.type()) {
    case QAccessible::ObjectShow:
    case QAccessible::ObjectHide:
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
        break;
    default:
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(event.object());
    if (!widget)
        return false;
    if (!widget->window()->isVisible())
        return true;
    for (const QPointer<QWidget>& root : m_roots)
        if (root && (root == widget || root->isAncestorOf(widget)))
            return true;
    return false;
}

void QuietPaneSwap::filter(QAccessibleEvent* event)
{
    if (active->keepsQuiet(*event))
        return;
    // Passed on as if no handler were installed: the platform's bridge, or
    // the handler that stood before.
    const auto handler = active->m_previous;
    if (handler) {
        handler(event);
        return;
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&QuietPaneSwap::filter);
}

} // namespace quillon
