#pragma once

#include <QAbstractButton>

namespace quillon {

/// The one "+ Add" of the panes: an accent pill with white text, the height
/// of an app chip. What it adds is the owner's to say by `accessibleName`;
/// a pill that makes something new says so by its text ("+ New Snippet…").
class AddPill : public QAbstractButton {
    Q_OBJECT

public:
    explicit AddPill(const QString& accessibleName, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quillon
