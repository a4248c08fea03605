#pragma once

#include "ui/AppCatalog.h"

#include <QDialog>
#include <QHash>
#include <QListWidget>
#include <functional>
#include <memory>
#include <optional>
#include <set>

class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillon {

class AccessibleParts;
class Announcement;

/// The sheet's list of applications. To assistive technology each shown
/// row is a list item whose action picks it, as a click does.
class AppPickerList final : public QListWidget {
    Q_OBJECT

public:
    explicit AppPickerList(QWidget* parent = nullptr);
    ~AppPickerList() override;

    /// An item's data: whether its application is running.
    static constexpr int runningRole = Qt::UserRole + 1;

    /// Picks row `row` (a model row; a hidden one picks nothing).
    std::function<void(int)> onPick;
    /// The rows the search leaves shown, and where a model row stands
    /// among them (-1 for a hidden row), and the other way round.
    int shownCount() const;
    int shownIndexOf(int row) const;
    int rowAtShown(int index) const;
    AccessibleParts& accessibleParts() { return *m_parts; }

private:
    std::unique_ptr<AccessibleParts> m_parts;
};

/// "Add an App": a window-modal sheet over the settings window listing the
/// installed and running applications not yet chosen, narrowed as the person
/// types, with "Browse…" for an entry anywhere on disk. Picking calls `pick`
/// with the application's id and closes the sheet; Return picks the row shown
/// selected (the first match until the arrows move on); Cancel and Escape
/// close it without a pick.
class AppPickerSheet final : public QDialog {
    Q_OBJECT

public:
    AppPickerSheet(std::set<QString> excluding, std::function<void(const QString&)> pick,
                   QWidget* parent = nullptr);

    static constexpr QSize sheetSize{380, 340};

    /// Offers a file chooser for desktop entries, starting in the person's
    /// applications folder; a chosen entry goes to choose(). Answers the
    /// chooser, open and window-modal over the sheet.
    QFileDialog* browse();
    /// A file chosen through "Browse…": an application entry is picked, or,
    /// when it is in the row already, the sheet just closes (picking it would
    /// take it out of the row). Anything else adds nothing and keeps the
    /// sheet open. Answers whether the sheet closed.
    bool choose(const QString& path);

    QLineEdit* searchField() const { return m_search; }
    AppPickerList* list() const { return m_list; }
    /// The applications listed now, top to bottom.
    std::vector<AppCatalog::InstalledApp> shown() const;
    /// The text shown in place of an empty list; empty while rows show.
    QString emptyText() const;
    /// What the sheet last said to a screen reader of an empty list; empty
    /// once rows show again.
    QString said() const;
    QPushButton* browseButton() const { return m_browse; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void applyQuery();
    void pickRow(int row);
    /// The first shown row at or after `from` going `direction` (+1 or -1);
    /// -1 when there is none.
    int shownRow(int from, int direction) const;
    /// Moves the selection by `delta` shown rows, from the search field.
    void moveSelection(int delta);
    /// The row icon, resolved the first time the row is drawn.
    std::optional<QIcon> iconFor(const QString& appId);

    friend class AppPickerRowDelegate;

    std::set<QString> m_excluding;
    std::function<void(const QString&)> m_pick;
    std::vector<AppCatalog::InstalledApp> m_apps;
    QHash<QString, std::optional<QIcon>> m_icons;
    QLineEdit* m_search = nullptr;
    AppPickerList* m_list = nullptr;
    QLabel* m_empty = nullptr;
    Announcement* m_said = nullptr;
    QPushButton* m_browse = nullptr;
};

} // namespace quillon
