#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QAccessibleEvent;

namespace quillon {

/// While it lives, a pane swapped in and one swapped out come and go without
/// telling a screen reader of every widget shown, hidden or named on the way:
/// hundreds of such events stand in a screen reader's queue before the one
/// that matters, the keyboard's arrival, and each costs it a question back to
/// us. None of them is read out (a screen reader reads a new pane from where
/// the keyboard lands); what a reader keeps of the tree (objects added and
/// removed, the focus) still goes out. Widgets being built, in no window that
/// shows, are kept quiet too.
class QuietPaneSwap final {
public:
    QuietPaneSwap();
    ~QuietPaneSwap();
    QuietPaneSwap(const QuietPaneSwap&) = delete;
    QuietPaneSwap& operator=(const QuietPaneSwap&) = delete;

    /// `root` and everything inside it are kept quiet from now on.
    void include(QWidget* root);

private:
    static void filter(QAccessibleEvent* event);
    bool keepsQuiet(const QAccessibleEvent& event) const;

    QList<QPointer<QWidget>> m_roots;
    using Handler = void (*)(QAccessibleEvent*);
    Handler m_previous = nullptr;
};

} // namespace quillon
