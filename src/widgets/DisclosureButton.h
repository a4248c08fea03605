#pragma once

#include <QToolButton>

#include <array>
#include <cstddef>

namespace quillon {

class Announcement;

/// A button that shows or hides what follows it, with an arrow pointing
/// right while closed and down while open. To assistive technology it is an
/// expandable push button that says whether it is expanded, and a press,
/// by mouse or keys, is followed by its new state, said; its "press" action
/// clicks it.
class DisclosureButton final : public QToolButton {
    Q_OBJECT

public:
    explicit DisclosureButton(const QString& title, QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    /// What turned the button.
    enum class Cause {
        /// The owner, showing a stored state: said only to a listener whose
        /// keyboard is on the button.
        shown,
        /// A person's press, by mouse, keys or a screen reader's action: the
        /// new state is said wherever the keyboard is.
        press,
    };
    /// Turns the arrow and tells assistive technology; the owner shows or
    /// hides the content.
    void setExpanded(bool expanded, Cause cause = Cause::shown);
    /// What the button last said of its state; empty once the keyboard left.
    QString said() const;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    /// The state is said by two announcements in turn: a screen reader that
    /// reads one press's words late, after the next press, still finds that
    /// press's words on the one it was told of.
    std::array<Announcement*, 2> m_said;
    std::size_t m_turn = 0;
    bool m_expanded = false;
};

} // namespace quillon
