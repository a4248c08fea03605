/*
 * Draws the settings sidebar's rows and exposes them, with their SidebarTabs container, to
 * assistive technology. Both widgets reach Qt through one accessibility factory, which is
 * installed once by whichever widget is built first. A row calls onClick on a mouse press, and
 * also on its clicked signal, which an assistive press raises through click(). Arrow and paging
 * keys reach onMove as a Move. Each setter updates the chip text and the accessible name before it
 * repaints.
 */
#include "ui/SidebarRow.h"

#include "support/DS.h"
#include "support/KeyNames.h"
#include "support/Symbols.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace quillon {

namespace {

/// A row as a page tab: selected while its pane shows, and pressed to show it.
class SidebarRowAccessible final : public QAccessibleWidget {
public:
    explicit SidebarRowAccessible(SidebarRow* row)
        : QAccessibleWidget(row, QAccessible::PageTab)
    {
    }

    SidebarRow* row() const { return static_cast<SidebarRow*>(widget()); }

    // Walks up from the row to the nearest SidebarTabs ancestor; with none found, the inherited
    // parent stands.
    QAccessibleInterface* parent() const override
    {
        // The list of tabs, not the scroll area's viewport the row sits in.
        for (QWidget* up = row()->parentWidget(); up; up = up->parentWidget()) {
            if (auto* tabs = qobject_cast<SidebarTabs*>(up))
                return QAccessible::queryAccessibleInterface(tabs);
        }
        return QAccessibleWidget::parent();
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Every row is selectable, and it is selected exactly while isSelected() holds.
        s.selectable = true;
        s.selected = row()->isSelected();
        return s;
    }

    QStringList actionNames() const override
    {
        // The press action comes first, ahead of the inherited ones.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction()) {
            // click() emits clicked, which the constructor's connection turns into onClick.
            row()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

/// The rows as one list of tabs: the scroll area, caption and separator
/// between them on screen are left out.
class SidebarTabsAccessible final : public QAccessibleWidget {
public:
    explicit SidebarTabsAccessible(SidebarTabs* tabs)
        : QAccessibleWidget(tabs, QAccessible::PageTabList, QStringLiteral("Settings panes"))
    {
    }

    // Children follow setTabs() order; before setTabs() the list has none.
    const std::vector<SidebarRow*>& rows() const { return static_cast<SidebarTabs*>(widget())->tabs(); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QStringLiteral("Settings panes");
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return int(rows().size()); }
    QAccessibleInterface* child(int index) const override
    {
        // Out-of-range indexes, negative ones included, yield null.
        if (index < 0 || std::size_t(index) >= rows().size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(rows()[std::size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        // Matched by object pointer; an interface for a row not in the list gives -1.
        const auto at = std::find(rows().begin(), rows().end(), child->object());
        return at == rows().end() ? -1 : int(at - rows().begin());
    }
};

QAccessibleInterface* sidebarFactory(const QString& key, QObject* object)
{
    // The keys are the namespaced class names; any other object gets null, so Qt falls back to its
    // own interfaces.
    if (key == QLatin1String("quillon::SidebarRow"))
        return new SidebarRowAccessible(static_cast<SidebarRow*>(object));
    if (key == QLatin1String("quillon::SidebarTabs"))
        return new SidebarTabsAccessible(static_cast<SidebarTabs*>(object));
    return nullptr;
}

void installSidebarFactory()
{
    // A function-local static runs the lambda once, however many rows and tab lists are built.
    static const bool installed = [] {
        QAccessible::installFactory(sidebarFactory);
        return true;
    }();
    (void)installed;
}

} // namespace

SidebarTabs::SidebarTabs(QWidget* parent)
    : QWidget(parent)
{
    installSidebarFactory();
}

SidebarRow::SidebarRow(SettingsPane pane, QWidget* parent)
    : QAbstractButton(parent)
    , m_pane(pane)
{
    installSidebarFactory();
    setObjectName(QStringLiteral("row-") + pane.rawValue());
    setFixedSize(rowWidth, rowHeight);
    // Only the selected row takes focus; setSelected switches this to StrongFocus.
    setFocusPolicy(Qt::NoFocus);
    setText(pane.title());
    const QStringList keys = pane.hotkeys();
    if (!keys.isEmpty())
        m_hotkey = KeyNames::label(keys.first());
    m_chip = m_hotkey;
    nameForAssistiveTech();
    // An assistive press arrives as a click; the mouse selects on press.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // onClick may be unset; a press then does nothing.
        if (onClick)
            onClick();
    });
}

void SidebarRow::setOn(bool on)
{
    // An unchanged value skips the renaming and the repaint.
    if (on == m_on)
        return;
    m_on = on;
    nameForAssistiveTech();
    update();
}

void SidebarRow::setProgress(std::optional<Progress> progress)
{
    if (!progress && !m_progress)
        return;
    m_progress = progress;
    // For example, index 3 of total 17 shows "3/17"; clearing the progress brings back the hot-key
    // label.
    m_chip = progress ? QStringLiteral("%1/%2").arg(progress->index).arg(progress->total) : m_hotkey;
    nameForAssistiveTech();
    update();
}

void SidebarRow::setSelected(bool selected)
{
    const bool changed = selected != m_selected;
    m_selected = selected;
    setFocusPolicy(selected ? Qt::StrongFocus : Qt::NoFocus);
    update();
    // Notified only on a real change and only while accessibility is active; the state marks the
    // selected flag as the one that changed.
    if (changed && QAccessible::isActive()) {
        QAccessible::State state;
        state.selected = true;
        QAccessibleStateChangeEvent event(this, state);
        QAccessible::updateAccessibility(&event);
    }
}

// The row selects on press without waiting for the release.
void SidebarRow::mousePressEvent(QMouseEvent*)
{
    if (onClick)
        onClick();
}

// Empty, so a mouse release never emits clicked and onClick runs once per press.
void SidebarRow::mouseReleaseEvent(QMouseEvent*) {}

void SidebarRow::keyPressEvent(QKeyEvent* event)
{
    // Only unmodified or keypad keys move; modified keys go on to the base class.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        std::optional<Move> move;
        switch (event->key()) {
        case Qt::Key_Up:
            move = Move::previous;
            break;
        case Qt::Key_Down:
            move = Move::next;
            break;
        case Qt::Key_PageUp:
            move = Move::pageUp;
            break;
        case Qt::Key_PageDown:
            move = Move::pageDown;
            break;
        case Qt::Key_Home:
            move = Move::first;
            break;
        case Qt::Key_End:
            move = Move::last;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The row's pane shows already: Return is no press here, and it
            // goes no further, where the window would press the row again.
            return;
        default:
            break;
        }
        // A move key is consumed even when onMove is unset.
        if (move) {
            if (onMove)
                onMove(*move);
            return;
        }
    }
    QAbstractButton::keyPressEvent(event);
}

void SidebarRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A row without a window draws as if that window were active.
    const bool active = !window() || window()->isActiveWindow();
    // Emphasis needs selection in an active window; it whitens the dot and the progress bar.
    const bool emphasised = m_selected && active;
    if (m_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(active ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
        p.drawRoundedRect(rect(), 5, 5);
    }
    // With rowHeight 28, the 20-point square at y 4 sits centred (4 + 20 + 4).
    const QRectF square(8, 4, 20, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(m_pane.tint());
    p.drawRoundedRect(square, 5, 5);
    if (m_pane == SettingsPane::notch) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 64), 1));
        p.drawRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), 4.5, 4.5);
    }
    if (const auto icon = m_pane.icon()) {
        // The glyph is rendered at 24×24 and drawn into 12×12 at (12, 8), centred in the square.
        const QImage glyph = Symbols::render(*icon, QSize(24, 24), Qt::white);
        p.drawImage(QRectF(12, 8, 12, 12), glyph);
    }
    const QColor text =
        m_selected ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::WindowText);
    p.setFont(labelFont());
    p.setPen(text);
    p.drawText(QRect(36, 0, width() - 36, height()), Qt::AlignVCenter | Qt::AlignLeft, m_pane.title());
    if (!m_chip.isEmpty()) {
        p.setFont(chipFont());
        p.setPen(m_selected ? palette().color(QPalette::HighlightedText) : DS::secondaryText(palette()));
        const int room = chipRoom();
        // Elided from the left and right-aligned to chipRight; at width 260 with a label 60 wide,
        // room is 240 − (36 + 60 + 8) = 136.
        const QString chip = QFontMetrics(chipFont()).elidedText(m_chip, Qt::ElideLeft, room);
        p.drawText(QRect(chipRight() - room, 0, room, height()), Qt::AlignVCenter | Qt::AlignRight, chip);
    }
    if (m_on) {
        p.setPen(Qt::NoPen);
        p.setBrush(emphasised ? palette().color(QPalette::HighlightedText) : DS::accent());
        // The dot spans x 246–252 and y 11–17, centred in the 28-point row.
        p.drawEllipse(QRectF(width() - 14, 11, 6, 6));
    }
    // A total below 1 draws no bar, so the division below never sees zero.
    if (m_progress && m_progress->total >= 1) {
        const QRectF track(8, height() - 12, width() - 16, 4);
        QColor trackColour = emphasised ? QColor(Qt::white) : palette().color(QPalette::PlaceholderText);
        trackColour.setAlphaF(0.35f);
        p.setPen(Qt::NoPen);
        p.setBrush(trackColour);
        p.drawRoundedRect(track, 2, 2);
        const double fraction =
            m_progress->index > 0 ? std::clamp(double(m_progress->index) / m_progress->total, 0.0, 1.0) : 0;
        p.setBrush(emphasised ? QColor(Qt::white) : DS::accent());
        p.drawRoundedRect(QRectF(track.topLeft(), QSizeF(std::max(4.0, fraction * track.width()), 4)), 2, 2);
    }
}

QFont SidebarRow::labelFont() const
{
    QFont f = font();
    f.setPixelSize(13);
    return f;
}

QFont SidebarRow::chipFont() const
{
    QFont f = font();
    f.setPixelSize(11);
    return f;
}

int SidebarRow::chipRoom() const
{
    const int labelWidth = QFontMetrics(labelFont()).horizontalAdvance(m_pane.title());
    // Never negative: a long label leaves the chip no room instead of a negative width.
    return std::max(0, chipRight() - (36 + labelWidth + 8));
}

void SidebarRow::nameForAssistiveTech()
{
    QString name = m_pane.title();
    // Progress takes precedence over the on state, as in "<title>, 3 of 17 done".
    if (m_progress)
        name += QStringLiteral(", %1 of %2 done").arg(m_progress->index).arg(m_progress->total);
    else if (m_on)
        name += QStringLiteral(", on");
    setAccessibleName(name);
    // The hot-key label is the description only while no progress shows.
    setAccessibleDescription(m_progress ? QString() : m_hotkey);
}

} // namespace quillon
