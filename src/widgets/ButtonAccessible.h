#pragma once

#include <QAccessibleWidget>
#include <QStringList>

class QAbstractButton;

namespace quillon {

/// A button of our own drawing to assistive technology: named by its
/// accessible name, else its text, and each of `clicks` (Press, Toggle…)
/// clicks it as the mouse does, never flipping its state behind its back.
class ButtonAccessible : public QAccessibleWidget {
public:
    ButtonAccessible(QAbstractButton* button, QAccessible::Role role, QStringList clicks);

    QAbstractButton* button() const;
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& action) override;

private:
    QStringList m_clicks;
};

} // namespace quillon
