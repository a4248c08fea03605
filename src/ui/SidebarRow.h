#pragma once

#include "core/SettingsPane.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace quillon {

/// One hand-drawn row of the settings window's sidebar: tint square, label,
/// hot-key chip, on-dot and tour progress. A page tab to assistive
/// technology, selected while its pane shows; a press selects. Only the
/// selected row takes the keyboard focus, and the arrows, Home, End, PgUp
/// and PgDown move it (and the selection) along the rows, the way a list of
/// tabs behaves.
class SidebarRow final : public QAbstractButton {
    Q_OBJECT

public:
    struct Progress {
        int index = 0;
        int total = 0;
    };
    /// Where a key on the focused row moves the selection.
    enum class Move { previous, next, pageUp, pageDown, first, last };

    SidebarRow(SettingsPane pane, QWidget* parent);

    static constexpr int rowWidth = 260;
    static constexpr int rowHeight = 28;

    SettingsPane pane() const { return m_pane; }
    std::function<void()> onClick;
    std::function<void(Move)> onMove;

    void setOn(bool on);
    bool isOn() const { return m_on; }
    /// The tour's progress in place of the hot-key chip; none clears it.
    void setProgress(std::optional<Progress> progress);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    QFont chipFont() const;
    int chipRight() const { return width() - 20; }
    int chipRoom() const;
    void nameForAssistiveTech();

    SettingsPane m_pane;
    std::optional<Progress> m_progress;
    QString m_hotkey;
    QString m_chip;
    bool m_on = false;
    bool m_selected = false;
};

/// The sidebar below its search field: the rows (scrolling when the window
/// is short) with About pinned under them. To assistive technology a page
/// tab list whose tabs are the rows, in the order they show, whatever
/// scroll area and separator stand between them on screen.
class SidebarTabs final : public QWidget {
    Q_OBJECT

public:
    explicit SidebarTabs(QWidget* parent = nullptr);

    /// The rows as the list's tabs, in on-screen order.
    void setTabs(std::vector<SidebarRow*> rows) { m_tabs = std::move(rows); }
    const std::vector<SidebarRow*>& tabs() const { return m_tabs; }

private:
    std::vector<SidebarRow*> m_tabs;
};

} // namespace quillon
