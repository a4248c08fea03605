#pragma once

#include "shelf/ShelfStore.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>

class QMenu;

namespace quillon {

class CellsView;

/// The cards' context menu and what its entries do: "Clear All" over empty
/// space; over a card (selected alone first unless already selected) open,
/// reveal, copy path, the selection's conversions, remove and clear. The
/// menu has no parent; it goes with this.
class CellsMenu {
public:
    explicit CellsMenu(CellsView& cells)
        : m_cells(cells)
    {
    }
    ~CellsMenu();
    CellsMenu(const CellsMenu&) = delete;
    CellsMenu& operator=(const CellsMenu&) = delete;

    /// The menu for a right click at `point` (view coordinates), not yet
    /// shown; marks the menu open until it hides.
    QMenu* menuFor(const QPointF& point);
    void open();
    /// Shows the selected items' files in the file manager, in one window.
    void reveal();
    /// The selected items' paths as plain text, one a line.
    void copyPath();
    /// A conversion by its format's raw value; an unknown one is ignored.
    void convert(const QString& raw);
    void removeSelected();
    void clearAll();
    void didClose();

private:
    /// Asks for these items to go.
    void remove(const QList<ShelfItem>& items);

    CellsView& m_cells;
    /// The open menu, if any.
    QPointer<QMenu> m_menu;
};

} // namespace quillon
