#pragma once

#include <QToolButton>

namespace quillon {

/// A button that shows or hides what follows it, with an arrow pointing
/// right while closed and down while open. To assistive technology it is an
/// expandable push button that says whether it is expanded, and a press
/// made from the keyboard is followed by its new state in words; its
/// "press" action clicks it.
class DisclosureButton final : public QToolButton {
    Q_OBJECT

public:
    explicit DisclosureButton(const QString& title, QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    /// Turns the arrow and tells assistive technology; the owner shows or
    /// hides the content.
    void setExpanded(bool expanded);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_expanded = false;
};

} // namespace quillon
