#pragma once

#include <QStringList>
#include <QWidget>

class QPushButton;

namespace quillon {

/// A row of exclusive buttons, radio buttons to assistive technology. Index
/// −1 (or any index out of range) selects none; `chosen` is sent for a
/// person's choice (click, Space, arrow key or assistive action), never for
/// setSelectedIndex().
class SegmentedControl final : public QWidget {
    Q_OBJECT

public:
    explicit SegmentedControl(const QStringList& titles, QWidget* parent = nullptr);

    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    QList<QPushButton*> buttons() const { return m_buttons; }

private:
    void choose(int index);

signals:
    void chosen(int index);

private:
    QList<QPushButton*> m_buttons;
    int m_selected = -1;
};

} // namespace quillon
