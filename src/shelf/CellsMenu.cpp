/*
 * Builds the cards view's context menu and carries out its entries by reading the view's selection
 * and calling the view's callbacks. Each call to menuFor deletes any previous menu, creates a
 * fresh parentless one that deletes itself on close, and marks the view's menu open until
 * aboutToHide reaches didClose. Entries are connected with the view as their context, so they stop
 * firing once the view is gone. Removing and clearing both collect item ids and hand them to
 * onRemoveConfirmed; nothing is removed here directly.
 */
#include "shelf/CellsMenu.h"

#include "platform/Platform.h"
#include "shelf/CellsView.h"
#include "shelf/ShelfConvert.h"
#include "shelf/ShelfFiles.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QUuid>

namespace quillon {

namespace {

QList<QUrl> urlsOf(const QList<ShelfItem>& items)
{
    QList<QUrl> urls;
    for (const ShelfItem& item : items)
        urls += item.urls;
    return urls;
}

QString convertTitle(ShelfConvert::Format format)
{
    switch (format) {
    case ShelfConvert::Format::Pdf:
        return QStringLiteral("Save as PDF");
    case ShelfConvert::Format::Strip:
        return QStringLiteral("Strip Metadata");
    case ShelfConvert::Format::Zip:
        return QStringLiteral("Compress (.zip)");
    default:
        // Every format without a title of its own is labelled with its raw value.
        return QStringLiteral("Convert to ") + ShelfConvert::rawValue(format);
    }
}

} // namespace

CellsMenu::~CellsMenu()
{
    if (m_menu) {
        // Its closing must not reach a view half torn down.
        QObject::disconnect(m_menu, nullptr, &m_cells, nullptr);
        delete m_menu;
    }
}

QMenu* CellsMenu::menuFor(const QPointF& point)
{
    // No parent: the row sits in a scroll area whose transparent style sheet
    // would reach a child menu and leave it a black box, text only on the
    // hovered row. Parentless, it draws like the app's other menus; it still
    // goes with the view.
    delete m_menu;
    auto* menu = new QMenu;
    m_menu = menu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    CellsView* cells = &m_cells;
    QObject::connect(menu, &QMenu::aboutToHide, cells, [this] { didClose(); });
    cells->isMenuOpen = true;
    const auto hit = cells->item(point);
    if (!hit) {
        menu->addAction(QStringLiteral("Clear All"), cells, [this] { clearAll(); });
        return menu;
    }
    // The selection is settled first, so every entry below acts on what the menu was opened over.
    cells->select(cells->rules().menuOn({cells->selection, cells->anchorIndex}, hit->index));
    menu->addAction(QStringLiteral("Open"), cells, [this] { open(); });
    menu->addAction(QStringLiteral("Reveal in File Manager"), cells, [this] { reveal(); });
    menu->addAction(QStringLiteral("Copy Path"), cells, [this] { copyPath(); });
    // Conversions are offered for all files of the selection; the Convert submenu appears only
    // when at least one is possible.
    const QList<ShelfConvert::Format> formats = ShelfConvert::options(urlsOf(cells->selectedItems()));
    if (!formats.isEmpty()) {
        QMenu* submenu = menu->addMenu(QStringLiteral("Convert"));
        for (const ShelfConvert::Format format : formats) {
            QAction* action = submenu->addAction(convertTitle(format));
            // The raw value travels in the action's data and is parsed back by convert when the
            // action fires.
            action->setData(ShelfConvert::rawValue(format));
            QObject::connect(action, &QAction::triggered, cells,
                             [this, action] { convert(action->data().toString()); });
        }
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Remove from Shelf"), cells, [this] { removeSelected(); });
    menu->addAction(QStringLiteral("Clear All"), cells, [this] { clearAll(); });
    return menu;
}

void CellsMenu::open()
{
    if (m_cells.onOpenItems)
        m_cells.onOpenItems(m_cells.selectedItems());
}

void CellsMenu::reveal()
{
    const QList<QUrl> files = ShelfFiles::existing(urlsOf(m_cells.selectedItems()), QStringLiteral("reveal"));
    if (!files.isEmpty())
        platform::platform().workspace().reveal(files);
}

void CellsMenu::copyPath()
{
    QStringList paths;
    for (const QUrl& url : urlsOf(m_cells.selectedItems()))
        paths.append(ShelfFiles::pathText(url));
    // Paths of all selected files, one per line; nothing is written if there is no selection other
    // than an empty string.
    platform::platform().pasteboard().writeString(paths.join('\n'));
}

void CellsMenu::convert(const QString& raw)
{
    const std::optional<ShelfConvert::Format> format = ShelfConvert::fromRaw(raw);
    const QList<QUrl> urls = urlsOf(m_cells.selectedItems());
    if (format && !urls.isEmpty() && m_cells.onConvert)
        m_cells.onConvert(urls, *format);
}

void CellsMenu::removeSelected()
{
    // targetItems falls back to every item when nothing is selected.
    remove(m_cells.targetItems());
}

void CellsMenu::clearAll()
{
    remove(m_cells.items());
}

void CellsMenu::remove(const QList<ShelfItem>& items)
{
    QSet<QUuid> ids;
    for (const ShelfItem& item : items)
        ids.insert(item.id);
    // No callback is made when there is nothing to remove.
    if (!ids.isEmpty() && m_cells.onRemoveConfirmed)
        m_cells.onRemoveConfirmed(ids);
}

void CellsMenu::didClose()
{
    m_cells.isMenuOpen = false;
    if (m_cells.onMenuClosed)
        m_cells.onMenuClosed();
}

} // namespace quillon
