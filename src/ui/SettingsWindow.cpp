#include "ui/SettingsWindow.h"

#include "permissions/AccessibilityPermission.h"
#include "ui/PaneView.h"
#include "ui/QuietPaneSwap.h"
#include "ui/ReadingOrder.h"
#include "ui/SettingsModel.h"
#include "ui/SettingsPaneView.h"
#include "ui/SidebarRow.h"
#include "ui/SidebarScroll.h"
#include "ui/StandardShortcuts.h"
#include "widgets/FocusRing.h"
#include "widgets/HintLineEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

namespace quillon {

namespace {

constexpr int rowWidth = SidebarRow::rowWidth;
constexpr int firstRowY = 4;

/// The controls inside `root` that Tab stops at, in reading order.
/// `root`'s Tab stops in reading order; `placed`, when inside `root`, takes
/// its place among them though Tab never stops on it (a heading the focus
/// was moved to), so Tab goes on from where it stands.
QList<QWidget*> readingTabStops(const QWidget& root, const QWidget* placed = nullptr)
{
    QList<QWidget*> stops;
    std::vector<QRect> boxes;
    const QWidget* window = root.window();
    for (QWidget* w : root.findChildren<QWidget*>()) {
        const bool stop = w->isEnabled() && !w->focusProxy() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
        if (w->window() != window || !w->isVisible() || (!stop && w != placed))
            continue;
        stops << w;
        boxes.emplace_back(w->mapTo(window, QPoint(0, 0)), w->size());
    }
    QList<QWidget*> ordered;
    for (const std::size_t index : readingOrder(boxes))
        ordered << stops[qsizetype(index)];
    return ordered;
}

} // namespace

/// Hands the search field's navigation keys to the window.
class SettingsWindow::SearchKeys final : public QObject {
public:
    using QObject::QObject;
    std::function<bool(int)> onKey;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
                if (onKey && onKey(key->key()))
                    return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

SettingsWindow::SettingsWindow(SettingsModel& model, Hooks hooks)
    : m_model(model)
    , m_hooks(std::move(hooks))
{
    resize(designedWidth, designedHeight);
    setMinimumSize(minimumWindowSize);
    installStandardShortcuts(*this);

    m_sidebar = new QWidget(this);
    m_sidebar->setFixedWidth(sidebarWidth);
    auto* sideColumn = new QVBoxLayout(m_sidebar);
    sideColumn->setContentsMargins(0, 10, 0, 8);
    sideColumn->setSpacing(6);

    auto* search = new HintLineEdit(QString(), m_sidebar);
    search->setHint(QStringLiteral("Search"));
    m_search = search;
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setFixedSize(rowWidth, 26);
    m_search->setAccessibleName(QStringLiteral("Search settings"));
    m_search->setClearButtonEnabled(true);
    m_search->setFocusPolicy(Qt::StrongFocus);
    m_searchKeys = new SearchKeys(this);
    m_search->installEventFilter(m_searchKeys);
    m_searchKeys->onKey = [this](int key) { return searchKey(key); };
    QObject::connect(m_search, &QLineEdit::textChanged, m_search, [this] { searchChanged(); });
    // The search field and About line up with the rows, whose scroll bar
    // may widen the sidebar on the right.
    const auto lineUp = [](QBoxLayout* column, QWidget* widget) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(10, 0, 0, 0);
        line->addWidget(widget);
        line->addStretch(1);
        column->addLayout(line);
    };
    lineUp(sideColumn, m_search);

    auto* tabs = new SidebarTabs(m_sidebar);
    auto* tabColumn = new QVBoxLayout(tabs);
    tabColumn->setContentsMargins(0, 0, 0, 0);
    tabColumn->setSpacing(6);
    sideColumn->addWidget(tabs, 1);

    // The rows scroll when the window is shorter than the list.
    m_rowScroll = new QScrollArea(tabs);
    m_rowScroll->setFrameShape(QFrame::NoFrame);
    m_rowScroll->setFocusPolicy(Qt::NoFocus);
    m_rowScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowScroll->setWidgetResizable(false);
    m_rowArea = new QWidget;
    m_rowArea->setFixedWidth(sidebarWidth);
    m_rowScroll->setWidget(m_rowArea);
    m_sidebarScroll = new SidebarScroll(*m_rowScroll, *m_sidebar, sidebarWidth);
    tabColumn->addWidget(m_rowScroll, 1);

    m_caption = new QLabel(QStringLiteral("FEATURES"), m_rowArea);
    QFont caption = font();
    caption.setPixelSize(11);
    caption.setWeight(QFont::DemiBold);
    m_caption->setFont(caption);
    m_caption->setForegroundRole(QPalette::PlaceholderText);
    m_caption->adjustSize();
    m_noResults = new QLabel(QStringLiteral("No results"), m_rowArea);
    m_noResults->setObjectName(QStringLiteral("noResults"));
    m_noResults->setFixedWidth(rowWidth - 16);
    m_noResults->hide();

    for (const SettingsPane pane : SettingsPane::allCases()) {
        auto* row = new SidebarRow(pane, pane == SettingsPane::about ? tabs : m_rowArea);
        row->onClick = [this, pane] { m_hooks.select(pane); };
        row->onMove = [this](SidebarRow::Move move) {
            const int page = rowsPerPage();
            switch (move) {
            case SidebarRow::Move::previous:
                return step(-1, false);
            case SidebarRow::Move::next:
                return step(1, false);
            case SidebarRow::Move::pageUp:
                return step(-page, false);
            case SidebarRow::Move::pageDown:
                return step(page, false);
            case SidebarRow::Move::first:
                return step(-int(m_rows.size()), false);
            case SidebarRow::Move::last:
                return step(int(m_rows.size()), false);
            }
        };
        m_rows.push_back(row);
    }
    // The catalogue's order is the order on screen (the tour's row never shows).
    tabs->setTabs(m_rows);
    auto* separator = new QFrame(tabs);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Plain);
    separator->setForegroundRole(QPalette::Mid);
    tabColumn->addWidget(separator);
    lineUp(tabColumn, row(SettingsPane::about));

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);

    m_detail = new QWidget(this);
    m_layout = new QHBoxLayout(m_detail);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(m_sidebar);
    columns->addWidget(divider);
    columns->addWidget(m_detail, 1);

    const auto shortcut = [this](QKeySequence keys, std::function<void()> action) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        QObject::connect(s, &QShortcut::activated, this, std::move(action));
    };
    shortcut(QKeySequence::Find, [this] {
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
    });
    for (const auto& keys : {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)})
        shortcut(keys, [this] { step(1, true); });
    for (const auto& keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)})
        shortcut(keys, [this] { step(-1, true); });
    new FocusRing(*this);
    layoutSidebar();
}

void SettingsWindow::showPane(SettingsPane pane, Arrival arrival)
{
    setWindowTitle(pane.title());
    const bool rowHadFocus = dynamic_cast<SidebarRow*>(focusWidget()) != nullptr;
    for (SidebarRow* row : m_rows)
        row->setSelected(row->pane() == pane);
    if (rowHadFocus)
        row(pane)->setFocus(Qt::OtherFocusReason);
    m_sidebarScroll->keepInView(row(pane));
    // Wherever the keyboard lands, a screen reader should hear of that at
    // once, not after news of every widget the swap builds, shows and hides.
    std::optional<QuietPaneSwap> quiet(std::in_place);
    quiet->include(m_pane);
    auto* view = new SettingsPaneView(m_model, pane);
    quiet->include(view);
    const bool paneHadFocus = m_pane && m_pane->isAncestorOf(focusWidget());
    QWidget* const old = std::exchange(m_pane, view);
    if (old) {
        // The layout hands back the old pane's item, which is ours to free.
        delete m_layout->replaceWidget(old, view);
    } else {
        m_layout->addWidget(view, 1);
    }
    // The layout would show the new pane from the event loop, behind any key
    // already queued after the click that chose it: that key would find no
    // pane, and the keyboard on whatever hiding the old pane left it on.
    m_layout->activate();
    view->show();
    if (arrival == Arrival::firstControl) {
        // The old pane goes from the accessibility tree before the keyboard
        // lands: a screen reader then has only the new control to read, not
        // a burst of news about objects already gone. The keyboard is let go
        // first, so hiding the old pane hands it nowhere in between.
        if (paneHadFocus)
            focusWidget()->clearFocus();
        if (old) {
            old->hide();
            delete old;
        }
        quiet.reset();
        if (paneHadFocus) {
            const QList<QWidget*> stops = readingTabStops(*view);
            (stops.isEmpty() ? static_cast<QWidget*>(view) : stops.first())->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    // The keyboard moves on before the old pane hides: hiding it with the
    // keyboard inside would hand it to the next Tab stop, the search field,
    // which keeps Return and the arrows for itself.
    if (paneHadFocus) {
        if (row(pane)->isVisible())
            row(pane)->setFocus(Qt::OtherFocusReason);
        else if (QWidget* arrival = view->paneView().arrivalFocus())
            arrival->setFocus(Qt::OtherFocusReason);
        else
            view->setFocus(Qt::OtherFocusReason);
    }
    if (old) {
        // Later: the selection may come from inside the old pane.
        old->hide();
        old->deleteLater();
    }
}

void SettingsWindow::syncRowStates()
{
    row(SettingsPane::tour)->setProgress(std::nullopt);
    for (SidebarRow* row : m_rows)
        row->setOn(row->pane() == SettingsPane::notch || m_model.master(row->pane()).get());
}

void SettingsWindow::layoutSidebar()
{
    row(SettingsPane::tour)->hide();
    if (m_hooks.selected() == SettingsPane::tour)
        m_hooks.select(SettingsPane::general);
    int y = firstRowY;
    const auto place = [&y](SidebarRow* row) {
        if (row->isHidden())
            return;
        row->move(10, y);
        y += row->height() + 2;
    };
    place(row(SettingsPane::general));
    m_caption->move(18, y + 10);
    y += 30;
    for (const SettingsPane pane : SettingsPane::features())
        place(row(pane));
    m_noResults->setVisible(matches().empty());
    // The label sits among the tabs on screen, outside the list of tabs a
    // screen reader walks: the field it answers says it as well.
    m_search->setAccessibleDescription(matches().empty() ? m_noResults->text() : QString());
    if (m_noResults->isVisibleTo(m_rowArea)) {
        m_noResults->move(18, y + 4);
        y += 30;
    }
    m_rowArea->setFixedHeight(y + 4);
}

std::vector<SettingsPane> SettingsWindow::matches() const
{
    std::vector<SettingsPane> found;
    for (const SettingsPane pane : SettingsPane::features()) {
        if (!row(pane)->isHidden())
            found.push_back(pane);
    }
    return found;
}

void SettingsWindow::searchChanged()
{
    const QString query = m_search->text().trimmed();
    for (const SettingsPane pane : SettingsPane::features())
        row(pane)->setVisible(query.isEmpty() || pane.matches(query));
    layoutSidebar();
}

/// Keys typed in the search field: Escape clears a query, Return opens the
/// selected match (the first unless the arrows moved on), Up and Down move
/// through the matches.
bool SettingsWindow::searchKey(int key)
{
    if (key == Qt::Key_Escape && !m_search->text().isEmpty()) {
        m_search->clear();
        return true;
    }
    // Without a query there is nothing to open or move through.
    if (m_search->text().trimmed().isEmpty())
        return false;
    const std::vector<SettingsPane> found = matches();
    if (found.empty())
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    const auto at = std::find(found.begin(), found.end(), m_hooks.selected());
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        const int count = int(found.size());
        int index = at == found.end() ? (key == Qt::Key_Down ? 0 : count - 1)
                                      : int(at - found.begin()) + (key == Qt::Key_Down ? 1 : -1);
        m_hooks.select(found[std::size_t(std::clamp(index, 0, count - 1))]);
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const SettingsPane open = at == found.end() ? found.front() : *at;
        m_hooks.select(open);
        row(open)->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

void SettingsWindow::step(int delta, bool wrap)
{
    std::vector<SettingsPane> shown;
    for (SidebarRow* r : m_rows) {
        if (!r->isHidden())
            shown.push_back(r->pane());
    }
    if (shown.empty())
        return;
    const int count = int(shown.size());
    const auto at = std::find(shown.begin(), shown.end(), m_hooks.selected());
    int index = at == shown.end() ? (delta > 0 ? -1 : count) : int(at - shown.begin());
    index += delta;
    index = wrap ? ((index % count) + count) % count : std::clamp(index, 0, count - 1);
    m_hooks.select(shown[std::size_t(index)]);
    row(shown[std::size_t(index)])->setFocus(Qt::OtherFocusReason);
}

int SettingsWindow::rowsPerPage() const
{
    return std::max(1, m_rowScroll->viewport()->height() / (SidebarRow::rowHeight + 2) - 1);
}

void SettingsWindow::redrawRows()
{
    for (SidebarRow* row : m_rows)
        row->update();
}

QList<QWidget*> SettingsWindow::tabStops(const QWidget* placed) const
{
    QList<QWidget*> stops = readingTabStops(*m_sidebar, placed);
    if (m_pane)
        stops << readingTabStops(*m_pane, placed);
    return stops;
}

bool SettingsWindow::focusNextPrevChild(bool next)
{
    // Panes add and rebuild controls as they change (a chip row, a new
    // snippet), which leaves Qt's creation-order chain out of reading order.
    const QList<QWidget*> stops = tabStops(focusWidget());
    if (stops.isEmpty())
        return false;
    qsizetype at = -1;
    for (QWidget* focus = focusWidget(); focus && at < 0 && focus != this; focus = focus->parentWidget())
        at = stops.indexOf(focus);
    const qsizetype count = stops.size();
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    QWidget* target = stops[to];
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    for (QWidget* up = target->parentWidget(); up && up != this; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            area->ensureWidgetVisible(target);
            break;
        }
    }
    return true;
}

void SettingsWindow::keyPressEvent(QKeyEvent* event)
{
    // Return presses the focused button, as Space does: the GNOME and KDE
    // habit, where Qt leaves Return to a dialog's default button. A switch
    // or segment keeps Space alone.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget());
            button && !button->isCheckable() && button->isEnabled()) {
            button->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    m_model.resume();
    QWidget::showEvent(event);
    // The keyboard starts on the selected pane's row, not in the search
    // field (where Return and the arrows are the search's).
    if (!focusWidget() || focusWidget() == m_search)
        row(m_hooks.selected())->setFocus(Qt::ActiveWindowFocusReason);
}

void SettingsWindow::hideEvent(QHideEvent* event)
{
    if (m_hooks.hidden)
        m_hooks.hidden();
    m_model.pause();
    QWidget::hideEvent(event);
}

void SettingsWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            m_model.features.permission.refresh();
            m_model.refresh();
        }
        redrawRows();
    }
    QWidget::changeEvent(event);
}

} // namespace quillon
