#pragma once

#include "core/SettingsPane.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace quillon {

class SettingsModel;
class SettingsPaneView;
class SidebarRow;
class SidebarScroll;

/// The settings window: the sidebar (search field, then the rows as a list
/// of tabs) and the selected pane's view. Tab takes the sidebar's stops and
/// then the pane's, each in reading order, however the pane was built up.
class SettingsWindow final : public QWidget {
    Q_OBJECT

public:
    /// What the window asks of its controller.
    struct Hooks {
        std::function<SettingsPane()> selected;
        std::function<void(SettingsPane)> select;
        std::function<void()> hidden;
    };

    SettingsWindow(SettingsModel& model, Hooks hooks);

    static constexpr int sidebarWidth = 280;
    static constexpr int designedWidth = 934;
    static constexpr int designedHeight = 648;
    static constexpr QSize minimumWindowSize{780, 520};

    SettingsPaneView* paneView() const { return m_pane; }
    SidebarRow* row(SettingsPane pane) const { return m_rows[std::size_t(SettingsPane::Case(pane))]; }

    /// Where the keyboard goes when a pane replaces the one that had it.
    enum class Arrival {
        /// To the pane's row where it shows, else to the pane's own arrival.
        row,
        /// To the new pane's first control, once the old pane is deleted.
        firstControl,
    };
    /// A new view for every selection: the pane starts with fresh local state.
    void showPane(SettingsPane pane, Arrival arrival = Arrival::row);
    void syncRowStates();
    void layoutSidebar();
    /// The controls Tab visits, in its order: the sidebar's, then the pane's;
    /// `placed` among them where it stands on screen, though no Tab stop.
    QList<QWidget*> tabStops(const QWidget* placed = nullptr) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class SearchKeys;

    /// The feature rows the search leaves, in order; all of them without a query.
    std::vector<SettingsPane> matches() const;
    void searchChanged();
    bool searchKey(int key);
    /// The next (+1) or previous (-1) shown pane, wrapping round for the
    /// window-wide keys and stopping at the ends for the sidebar's keys.
    void step(int delta, bool wrap);
    /// The rows a page of the sidebar holds.
    int rowsPerPage() const;
    void redrawRows();

    SettingsModel& m_model;
    Hooks m_hooks;
    SearchKeys* m_searchKeys = nullptr;
    QWidget* m_sidebar = nullptr;
    QLineEdit* m_search = nullptr;
    QScrollArea* m_rowScroll = nullptr;
    SidebarScroll* m_sidebarScroll = nullptr;
    QWidget* m_rowArea = nullptr;
    QLabel* m_caption = nullptr;
    QLabel* m_noResults = nullptr;
    std::vector<SidebarRow*> m_rows;
    QWidget* m_detail = nullptr;
    QHBoxLayout* m_layout = nullptr;
    SettingsPaneView* m_pane = nullptr;
};

} // namespace quillon
