#pragma once

#include "core/SettingsPane.h"

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;

namespace quillon {

class AccessibleParts;
class FormSection;
class PaneForm;
class PermissionGate;
class SettingsModel;

/// Puts `sections` into `form`, in order, and `form` alone into `pane`,
/// edge to edge.
void placeForm(QWidget& pane, PaneForm* form, const QList<FormSection*>& sections);

/// A text with its keys named as this desktop's keyboard labels them.
QString paneText(const char* words);

/// The rows of a pane's "How it works": each a title and its explanation.
QWidget* helpRows(const std::vector<std::pair<const char*, const char*>>& rows);

/// "How it works" made of the given rows, in order.
QWidget* helpColumn(const QList<QWidget*>& rows);

/// A "How it works" row with the keys it speaks of on the right.
QWidget* keyedHelpRow(const QString& title, const QString& sub, QWidget* keys);

/// The closing "Shortcut" section: `label` and the pane's feature chords.
FormSection* shortcutSection(SettingsPane pane, QWidget* label);
FormSection* shortcutSection(SettingsPane pane, const QString& label);

/// "Needed to work": the Accessibility row of a feature that needs it. Its
/// request asks for trust and then redraws the pane.
PermissionGate* accessibilityGate(SettingsModel& model, const QString& sub);

/// A wrapping text of `pixelSize` (halves allowed), in the secondary tone
/// when asked.
QLabel* paneLabel(const QString& text, double pixelSize, QFont::Weight weight = QFont::Normal,
                  bool secondary = false);

/// A button in the compact size of buttons inside a row.
QPushButton* compactButton(const QString& title);

/// The button a pane's row or footer leads with: filled with the accent,
/// white text. `small` is the compact size of buttons inside a row.
QPushButton* prominentButton(const QString& title, bool small = false);

/// A one-pixel horizontal rule in the divider colour.
QFrame* hairline();

/// A rounded plate behind a group of rows: filled with `colour` (the text
/// colour when none is given) at `fillOpacity`, edged at `edgeOpacity`.
class Plate final : public QWidget {
    Q_OBJECT

public:
    Plate(double radius, double fillOpacity, double edgeOpacity = 0, std::optional<QColor> colour = {},
          QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
    double m_fill;
    double m_edge;
    std::optional<QColor> m_colour;
};

/// A pop-up of titled integer choices. Only a person's choice is reported,
/// through `activated`; showing a value never stores it. To assistive
/// technology a combo box named by its label whose value is the current
/// title, with its entries as a group a screen reader can choose from.
class ChoiceBox final : public QComboBox {
    Q_OBJECT

public:
    explicit ChoiceBox(const QString& accessibleName, QWidget* parent = nullptr);
    ~ChoiceBox() override;

    /// Replaces the entries, unless they are the same already (an open
    /// pop-up keeps its list while the pane redraws).
    void setChoices(const std::vector<std::pair<QString, int>>& choices);
    /// Selects the entry tagged `tag`; none (a blank box) for no tag or one
    /// outside the list.
    void select(std::optional<int> tag);
    /// Chooses entry `index` as a person does: selects it, closes the
    /// pop-up and reports it through `activated`.
    void choose(int index);
    /// The tag of the selected entry; none when nothing is selected.
    std::optional<int> selectedTag() const;
    /// The entries' titles in order.
    QStringList titles() const;
    /// The tag of entry `index`.
    int tagAt(int index) const { return itemData(index).toInt(); }
    /// Whether entry `index` asks for a value rather than holds one
    /// ("Custom…", tagged below zero): chosen only on purpose, in the open
    /// list or by its action, never by stepping.
    bool asksAt(int index) const { return tagAt(index) < 0; }
    /// The nearest entry holding a value `direction` (+1 down, -1 up) from
    /// entry `from`; none at the end of the list.
    std::optional<int> stepFrom(int from, int direction) const;
    /// Chooses the next (+1) or previous (-1) entry holding a value; nothing
    /// at the end of the list.
    void step(int direction);
    /// The tags are the numbers the titles show ("20 minutes" is 20): the
    /// box offers them as its accessible value too.
    void setNumeric(bool numeric) { m_numeric = numeric; }
    bool isNumeric() const { return m_numeric; }
    AccessibleParts& accessibleParts() { return *m_parts; }
    /// The entry a navigation key on the closed box moves to: Up and Down
    /// the nearest entry holding a value, Home and Page Up the first, End
    /// and Page Down the last ("Custom…" is never one); none for another
    /// key or where the key leads nowhere.
    std::optional<int> keyTarget(int key) const;

    /// Opens the list named after the box, its current entry read out.
    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    /// Runs the closed box's own key or wheel handling, keeping what it
    /// chose only when that entry holds a value: an arrow key on the last
    /// preset stays there instead of opening the "Custom…" prompt.
    template <class Handle> void changeClosed(Handle&& handle);

    /// Tells assistive technology of a new current title, however it came.
    void announce();

    std::unique_ptr<AccessibleParts> m_parts;
    QString m_announced;
    bool m_numeric = false;
};

} // namespace quillon
