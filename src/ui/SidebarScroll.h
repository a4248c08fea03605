#pragma once

#include <QObject>
#include <QPointer>

class QScrollArea;
class QWidget;

namespace quillon {

/// Keeps the settings window's scrolling sidebar rows whole. While the rows
/// need their scroll bar, the sidebar is wider by the bar's width, so the
/// bar stands beside the rows instead of covering their right end (and the
/// highlighted row's); and the selected row stays in view whenever the
/// window's height changes, down to the smallest window.
class SidebarScroll final : public QObject {
public:
    /// `sidebar` is `width` wide while the rows in `area` fit.
    SidebarScroll(QScrollArea& area, QWidget& sidebar, int width);

    /// The row kept in view, scrolled to at once.
    void keepInView(QWidget* row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();
    void scrollToRow();

    QScrollArea& m_area;
    QWidget& m_sidebar;
    int m_width;
    QWidget* m_viewport;
    QPointer<QWidget> m_row;
};

} // namespace quillon
