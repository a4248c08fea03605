#include "UiFixture.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <optional>
#include <string>

namespace quillon {
namespace {

using testing::UiFixture;

/// Where the selected row lies in the window, and what of the sidebar's
/// rows shows: the scroll area's viewport and, while the list scrolls, its bar.
struct Sidebar {
    QRect row;
    QRect viewport;
    std::optional<QRect> bar;
};

Sidebar sidebarOf(SettingsWindowController& controller)
{
    QWidget* window = controller.window();
    const auto inWindow = [window](const QWidget* w) { return QRect(w->mapTo(window, QPoint()), w->size()); };
    QWidget* row = window->findChild<QWidget*>(QStringLiteral("row-") + controller.selectedPane().rawValue());
    auto* area = qobject_cast<QScrollArea*>(row->parentWidget()->parentWidget()->parentWidget());
    Sidebar seen{inWindow(row), area ? inWindow(area->viewport()) : QRect(), std::nullopt};
    if (area && area->verticalScrollBar()->isVisible())
        seen.bar = inWindow(area->verticalScrollBar());
    return seen;
}

// At the designed size and down to the smallest window, the selected row,
// first, middle or last of the list, shows whole inside the rows' viewport,
// and the list's scroll bar stands beside the rows, not over them.
TEST(SidebarScroll, TheSelectedRowShowsWholeBesideTheScrollBar)
{
    UiFixture f;
    SettingsWindowController& controller = f.app->settingsWindow();
    controller.show();
    QWidget* window = controller.window();
    for (const SettingsPane pane : {SettingsPane::general, SettingsPane::breaks, SettingsPane::autoQuit}) {
        controller.select(pane);
        for (const QSize size : {QSize(934, 648), window->minimumSize()}) {
            window->resize(size);
            QApplication::processEvents();
            const Sidebar seen = sidebarOf(controller);
            const std::string where = pane.rawValue().toStdString() + " at " +
                                      std::to_string(window->width()) + "x" +
                                      std::to_string(window->height());
            EXPECT_TRUE(seen.viewport.contains(seen.row)) << where << ": the row is cut off";
            if (seen.bar) {
                EXPECT_LT(seen.row.right() + 3, seen.bar->left()) << where << ": the bar covers the row";
            }
        }
    }
    // The smallest window is too short for the whole list.
    EXPECT_TRUE(sidebarOf(controller).bar) << "the list never needed its bar";
}

} // namespace
} // namespace quillon
