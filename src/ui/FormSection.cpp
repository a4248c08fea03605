/*
 * Lays out one settings group: a small header note, a rounded box of rows, and a footer note. Each
 * added widget is wrapped in a row that keeps it in a "content" property. The section filters the
 * content's show and hide events to show or hide its row. The section hides itself whenever no row
 * is visible or setSectionHidden asks for it, and Box draws separators by reading the section's
 * row list.
 */
#include "ui/FormSection.h"

#include "ui/controls/RowLabel.h"
#include "widgets/ToggleSwitch.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillon {

namespace {

// An empty note is hidden so it takes no space and adds no spacing in the section's layout.
QLabel* noteLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    if (text.isEmpty())
        label->hide();
    return label;
}

} // namespace

/// The rounded box; draws a hairline between each two visible rows.
class FormSection::Box final : public QWidget {
public:
    explicit Box(const FormSection& section)
        : m_section(section)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Midlight), 1));
        painter.setBrush(palette().color(QPalette::Base));
        // The half-pixel inset keeps the 1px antialiased border inside the widget and sharp on
        // pixel centres.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        QColor hairline = palette().color(QPalette::Text);
        hairline.setAlphaF(0.1);
        painter.setPen(QPen(hairline, 1));
        bool first = true;
        // A hairline is drawn at the top of every visible row except the first, inset by 12 to
        // match the row margins. Hidden rows get none.
        for (QWidget* row : m_section.rows()) {
            if (!row->isVisibleTo(this))
                continue;
            if (!first)
                painter.drawLine(QPointF(12, row->y() + 0.5), QPointF(width() - 12, row->y() + 0.5));
            first = false;
        }
    }

private:
    const FormSection& m_section;
};

FormSection::FormSection(const QString& header, const QString& footer, QWidget* parent)
    : QWidget(parent)
{
    m_header = noteLabel(header);
    m_header->setContentsMargins(10, 0, 10, 0);
    m_footer = noteLabel(footer);
    m_footer->setContentsMargins(10, 0, 10, 0);
    m_box = new Box(*this);
    m_rowLayout = new QVBoxLayout(m_box);
    m_rowLayout->setContentsMargins(0, 2, 0, 2);
    m_rowLayout->setSpacing(0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(m_header);
    layout->addWidget(m_box);
    layout->addWidget(m_footer);
    updateVisibility();
}

QWidget* FormSection::addRow(QWidget* widget)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(widget);
    widget->installEventFilter(this);
    // eventFilter uses this property to find the row that wraps the widget it watched.
    row->setProperty("content", QVariant::fromValue(static_cast<QObject*>(widget)));
    m_rows << row;
    // A widget that has never been shown also counts as hidden, so the attribute check below
    // treats only an explicit hide as hidden.
    m_rowLayout->addWidget(row);
    // A row whose only content was hidden is hidden too.
    if (widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->isHidden())
        row->hide();
    updateVisibility();
    return row;
}

QWidget* FormSection::addLabeledRow(QWidget* label, QWidget* content)
{
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The label takes all spare width, pushing the content to the right edge.
    layout->addWidget(label, 1);
    layout->addWidget(content, 0, Qt::AlignRight | Qt::AlignVCenter);
    return addRow(line);
}

QWidget* FormSection::addLabeledRow(const QString& label, QWidget* content)
{
    return addLabeledRow(new RowLabel(label), content);
}

ToggleSwitch* FormSection::addToggleRow(RowLabel* label, Binding<bool> binding)
{
    auto* toggle = new ToggleSwitch(label->title());
    toggle->bind(std::move(binding));
    addLabeledRow(label, toggle);
    return toggle;
}

void FormSection::setSectionHidden(bool hidden)
{
    m_hidden = hidden;
    updateVisibility();
}

bool FormSection::hasContent() const
{
    if (m_hidden)
        return false;
    for (QWidget* row : m_rows) {
        // isVisibleTo(m_box) asks relative to the box, so the answer is the same before the window
        // is on screen.
        if (row->isVisibleTo(m_box))
            return true;
    }
    return false;
}

void FormSection::changeEvent(QEvent* event)
{
    // A section that gains a parent can now be shown without opening a window of its own.
    if (event->type() == QEvent::ParentChange)
        updateVisibility();
    QWidget::changeEvent(event);
}

bool FormSection::eventFilter(QObject* watched, QEvent* event)
{
    // These events follow the content's own show() or hide() relative to its parent, so only those
    // move the row, not a window being shown or hidden.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        for (QWidget* row : m_rows) {
            if (row->property("content").value<QObject*>() == watched)
                row->setVisible(event->type() == QEvent::ShowToParent);
        }
        updateVisibility();
    }
    return QWidget::eventFilter(watched, event);
}

void FormSection::updateVisibility()
{
    // Shown only inside a parent: a parentless widget told to show would
    // open a window of its own.
    if (!hasContent())
        hide();
    else if (parentWidget())
        show();
    // Repainting the box keeps the hairlines in step with the rows now visible.
    m_box->update();
}

} // namespace quillon
