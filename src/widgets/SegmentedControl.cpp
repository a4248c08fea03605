#include "widgets/SegmentedControl.h"

#include "widgets/SegmentButton.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

namespace quillon {

SegmentedControl::SegmentedControl(const QStringList& titles, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = new SegmentButton(titles[i]);
        // Every way a segment becomes checked (a click, Space, an assistive
        // action) chooses it; the checked one stays checked when clicked.
        connect(button, &QPushButton::clicked, this, [this, i] { choose(i); });
        button->onArrow = [this, i](int delta) {
            const int next = i + delta;
            if (next < 0 || next >= m_buttons.size() || !m_buttons[next]->isEnabled())
                return;
            choose(next);
            m_buttons[next]->setFocus(Qt::TabFocusReason);
        };
        button->setEnds(i == 0, i == titles.size() - 1);
        m_buttons << button;
        layout->addWidget(button);
    }
    setSelectedIndex(-1);
}

void SegmentedControl::choose(int index)
{
    setSelectedIndex(index);
    emit chosen(index);
}

void SegmentedControl::setSelectedIndex(int index)
{
    m_selected = index >= 0 && index < m_buttons.size() ? index : -1;
    for (int i = 0; i < m_buttons.size(); ++i) {
        const QSignalBlocker quiet(m_buttons[i]);
        m_buttons[i]->setChecked(i == m_selected);
        // One Tab stop for the group, as for radio buttons: the chosen
        // segment, or the first while none is.
        m_buttons[i]->setFocusPolicy(i == std::max(0, m_selected) ? Qt::StrongFocus : Qt::NoFocus);
    }
}

} // namespace quillon
