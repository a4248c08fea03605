/*
 * Shows a list of app ids as removable chips in a wrapping row, with an add pill at the end whose
 * menu offers catalog apps not already shown. On each reload the ids come from the `ids` callback.
 * Every add or remove goes through `toggle`, and the widget never edits its own list. So the chips
 * change only when reload runs again and the callback returns a different list. `m_shown` keeps
 * the last list drawn, and makeAddMenu reads it to leave those ids out.
 */
#include "ui/panes/AppIdChips.h"

#include "ui/AppCatalog.h"
#include "ui/controls/AddPill.h"
#include "widgets/FlowLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <set>

namespace quillon {

AppIdChips::AppIdChips(std::function<QStringList()> ids, std::function<void(const QString&)> toggle,
                       QWidget* parent)
    : QWidget(parent)
    , m_ids(std::move(ids))
    , m_toggle(std::move(toggle))
{
    m_layout = new FlowLayout(6, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_add = new AddPill(QStringLiteral("Add an App"));
    // Each click builds a new menu from the ids shown at that moment. WA_DeleteOnClose frees the
    // menu once it closes, so menus do not pile up as children of this widget. The menu opens at
    // the pill's bottom-left corner.
    connect(m_add, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = makeAddMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_add->mapToGlobal(QPoint(0, m_add->height())));
    });
    // Until the first reload, the pill is the only item in the row. Reload takes it out and adds
    // it back after the chips, so it always ends the row.
    m_layout->addWidget(m_add);
}

QMenu* AppIdChips::makeAddMenu()
{
    auto* menu = new QMenu(this);
    std::set<QString> listed;
    for (const QString& id : std::as_const(m_shown))
        listed.insert(id);
    const auto apps = AppCatalog::pickable(listed);
    // An empty result still gets one disabled entry, so the menu never opens blank.
    if (apps.empty())
        menu->addAction(QStringLiteral("No other apps"))->setEnabled(false);
    for (const auto& app : apps) {
        const QString id = app.appId;
        // The id is captured by value, so the action still toggles the right app after `m_shown`
        // changes. An app with an empty name is listed by its id.
        menu->addAction(app.name.isEmpty() ? id : app.name, this, [this, id] { m_toggle(id); });
    }
    return menu;
}

void AppIdChips::reload()
{
    const QStringList ids = m_ids();
    // The rebuild is skipped only when the list is unchanged and there is one chip per id.
    if (ids == m_shown && m_chips.size() == ids.size())
        return;
    m_shown = ids;
    for (QWidget* chip : std::as_const(m_chips)) {
        m_layout->removeWidget(chip);
        chip->hide();
        // deleteLater leaves the deletion to the event loop. A chip whose remove button's click is
        // still being handled is not destroyed during that handler.
        chip->deleteLater();
    }
    m_chips.clear();
    m_layout->removeWidget(m_add);
    for (const QString& id : ids) {
        const AppCatalog::Resolved app = AppCatalog::resolve(id);
        auto* chip = new QFrame;
        chip->setObjectName(QStringLiteral("appChip"));
        // removeButton finds a chip by this property.
        chip->setProperty("appId", id);
        chip->setFrameShape(QFrame::StyledPanel);
        // names() reads the chip's name back from here.
        chip->setAccessibleName(app.name);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(6, 2, 2, 2);
        row->setSpacing(4);
        if (app.icon) {
            auto* icon = new QLabel;
            icon->setObjectName(QStringLiteral("appIcon"));
            icon->setPixmap(app.icon->pixmap(16, 16));
            row->addWidget(icon);
        }
        auto* name = new QLabel(app.name);
        name->setObjectName(QStringLiteral("appName"));
        row->addWidget(name);
        auto* remove = new QToolButton;
        remove->setText(QStringLiteral("×"));
        remove->setAutoRaise(true);
        remove->setAccessibleName(QStringLiteral("Remove ") + app.name);
        // Removing flips the id through the same toggle that adding uses.
        connect(remove, &QToolButton::clicked, this, [this, id] { m_toggle(id); });
        row->addWidget(remove);
        m_layout->addWidget(chip);
        m_chips << chip;
    }
    m_layout->addWidget(m_add);
    // The chip count changed, so the row's preferred height may have changed too.
    updateGeometry();
}

QStringList AppIdChips::names() const
{
    QStringList result;
    for (QWidget* chip : m_chips)
        result << chip->accessibleName();
    return result;
}

QToolButton* AppIdChips::removeButton(const QString& id) const
{
    for (QWidget* chip : m_chips) {
        if (chip->property("appId").toString() == id)
            return chip->findChild<QToolButton*>();
    }
    return nullptr;
}

} // namespace quillon
