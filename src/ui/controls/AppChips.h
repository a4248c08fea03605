#pragma once

#include "ui/controls/AddPill.h"

#include <QAbstractButton>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <set>
#include <utility>

class QLabel;

namespace quillon {

class AppPickerSheet;
class FlowLayout;

/// One chosen application: its icon, its name and a small cross that calls
/// `remove`. An id no application answers to shows the id and no icon.
class AppChip final : public QWidget {
    Q_OBJECT

public:
    AppChip(const QString& appId, std::function<void()> remove, QWidget* parent = nullptr);

    static constexpr int chipHeight = 22;
    /// Names longer than this elide.
    static constexpr int maxNameWidth = 180;

    QString appId() const { return m_appId; }
    /// The whole name, before eliding.
    QString name() const { return m_name; }
    bool hasIcon() const { return m_hasIcon; }
    QAbstractButton* removeButton() const { return m_remove; }
    /// What the chip is filled with, over the row behind it.
    static QColor fill(const QPalette& palette);
    /// The cross and the suggestion's plus.
    static QColor markColor(const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_appId;
    QString m_name;
    bool m_hasIcon = false;
    QAbstractButton* m_remove = nullptr;
};

/// An application offered but not chosen: an outlined chip with a plus that
/// calls `add` when clicked.
class SuggestionChip final : public QAbstractButton {
    Q_OBJECT

public:
    SuggestionChip(const QString& appId, std::function<void()> add, QWidget* parent = nullptr);

    QString appId() const { return m_appId; }
    QString name() const { return m_name; }
    bool hasIcon() const { return m_hasIcon; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_appId;
    QString m_name;
    bool m_hasIcon = false;
};

/// "+ Add": opens the picker sheet over the window, offering everything but
/// `excluding`; the picked id goes to `add`.
class AddChipButton final : public AddPill {
    Q_OBJECT

public:
    AddChipButton(std::set<QString> excluding, std::function<void(const QString&)> add,
                  QWidget* parent = nullptr);

    /// The open sheet; none while not picking.
    AppPickerSheet* sheet() const;
    /// What the next sheet leaves out (the apps listed now).
    void setExcluding(std::set<QString> excluding) { m_excluding = std::move(excluding); }

private:
    void openSheet();

    std::set<QString> m_excluding;
    std::function<void(const QString&)> m_add;
    QPointer<AppPickerSheet> m_sheet;
};

/// A list of applications as a wrapping row of chips, with "+ Add" last and
/// an optional title and sub-text above. Removing a chip and adding through
/// the picker both call `change` with the id: the pane flips its membership
/// and shows the new list with setAppIds().
class AppChipsRow final : public QWidget {
    Q_OBJECT

public:
    AppChipsRow(const QString& title, const QString& sub, const QStringList& appIds,
                std::function<void(const QString&)> change, QWidget* parent = nullptr);

    /// Rebuilds the chips: one per id at its first place, empty ids skipped.
    void setAppIds(const QStringList& appIds);
    /// The ids that have a chip, in order.
    QStringList appIds() const { return m_appIds; }
    QList<AppChip*> chips() const;
    AddChipButton* addButton() const { return m_add; }
    /// What "+ Add" says it adds, where a pane has more than one ("Add an
    /// app to ignore"); kept across rebuilds.
    void setAddName(const QString& name);

private:
    std::function<void(const QString&)> m_change;
    QString m_addName;
    /// After a chip's "×" took the keyboard's press, where the focus goes
    /// on the rebuild: the chip now at that place, or "+ Add".
    std::optional<int> m_refocus;
    QStringList m_appIds;
    QWidget* m_flow = nullptr;
    FlowLayout* m_layout = nullptr;
    AddChipButton* m_add = nullptr;
};

} // namespace quillon
