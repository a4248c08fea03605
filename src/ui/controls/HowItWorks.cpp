/*
 * Builds a collapsible help section for one settings pane: a disclosure button above an optional
 * content widget, placed in the form as one row. The open state is read from a per-pane key at
 * construction. Every change, whether from a click or from setExpanded, goes through apply to
 * update the button and the content, and is then written back to the standard store.
 */
#include "ui/controls/HowItWorks.h"

#include "platform/Platform.h"
#include "settings/SettingsKeys.h"
#include "widgets/DisclosureButton.h"

#include <QVBoxLayout>

namespace quillon {

namespace {

// The standard store holds profile one and everything kept outside the
// profiles; this flag is the window's own, so no observer hears of it.
platform::DefaultsStore& rootStore()
{
    return platform::platform().userDefaults().standard();
}

} // namespace

HowItWorks::HowItWorks(SettingsPane pane, QWidget* content, QWidget* parent)
    : FormSection({}, {}, parent)
    , m_pane(pane)
    , m_content(content)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(11);
    m_disclosure = new DisclosureButton(QStringLiteral("How it works"));
    m_disclosure->setAutoRaise(true);
    m_disclosure->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 2px 0; }"));
    layout->addWidget(m_disclosure);
    if (m_content) {
        m_content->setContentsMargins(0, 2, 0, 0);
        layout->addWidget(m_content);
    }
    addRow(box);

    // Uses apply, not setExpanded, so restoring the stored state does not write it back.
    apply(storedExpanded(pane));
    connect(m_disclosure, &QToolButton::clicked, this,
            [this] { setExpanded(!m_expanded, DisclosureButton::Cause::press); });
}

void HowItWorks::apply(bool expanded, DisclosureButton::Cause cause)
{
    m_expanded = expanded;
    m_disclosure->setExpanded(expanded, cause);
    if (m_content)
        m_content->setVisible(expanded);
}

void HowItWorks::setExpanded(bool expanded, DisclosureButton::Cause cause)
{
    apply(expanded, cause);
    // Written after the widgets change and keyed by the pane's raw value. It goes straight to the
    // standard store, so switching profiles never changes it.
    rootStore().set(SettingsKeys::helpExpanded(m_pane.rawValue()), expanded);
}

bool HowItWorks::storedExpanded(SettingsPane pane)
{
    const auto stored = rootStore().storedValue(SettingsKeys::helpExpanded(pane.rawValue()));
    // A missing key, or one holding another kind, counts as open, the same as m_expanded's
    // default.
    if (!stored || stored->kind() != platform::PlistValue::Kind::Bool)
        return true;
    return stored->toBool();
}

} // namespace quillon
