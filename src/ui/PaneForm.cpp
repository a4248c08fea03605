#include "ui/PaneForm.h"

#include <QVBoxLayout>

namespace quillon {

PaneForm::PaneForm(QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Not a Tab stop of its own: it has no name and draws no focus, and a
    // control taking the focus scrolls itself into view.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    // The palette's own window colour, not a copy of it: the form follows a
    // change of scheme made after it was built.
    content->setBackgroundRole(QPalette::Window);
    content->setAutoFillBackground(true);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(20, 18, 20, 20);
    m_column->setSpacing(18);
    m_column->addStretch(1);
    setWidget(content);
}

void PaneForm::append(QWidget* section)
{
    // Before the closing stretch.
    m_column->insertWidget(m_column->count() - 1, section);
}

} // namespace quillon
