/*
 * Loads the pickable applications from AppCatalog on every opening that is not spontaneous, adding
 * one list item per app and keeping `m_apps` row for row in step with the list. Searching does not
 * rebuild the list: it hides the rows the filter leaves out, and the row delegate, the
 * accessibility entries and pickRow all read `m_apps` by model row. Keyboard focus stays in the
 * search field, where an event filter turns Up and Down into selection moves and Return picks the
 * selected row or else the first shown row. An accessibility factory presents only the shown rows
 * to assistive technology and maps between positions among the shown rows and model rows. Picking
 * runs through pickRow, or through choose for a file from Browse…, and both accept the dialog
 * before calling the pick callback.
 */
#include "ui/controls/AppPickerSheet.h"

#include "platform/AppDirectory.h"
#include "platform/Platform.h"
#include "support/DS.h"
#include "support/Symbols.h"
#include "ui/controls/Glyph.h"
#include "widgets/AccessibleItem.h"
#include "widgets/AccessibleParts.h"
#include "widgets/Announcement.h"
#include "widgets/HintLineEdit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace quillon {

namespace {

// Row geometry in pixels: a 26 px row holds an 18 px icon, centred vertically, with 6 px padding
// at both ends and 8 px between the icon, the name and the "running" word.
constexpr int iconSide = 18;
constexpr int rowHeight = 26;
constexpr int rowPadding = 6;
constexpr int rowSpacing = 8;

/// One application of the list: its name, its id, and Press to pick it.
class AppPickerItemAccessible final : public EntryOf<AppPickerList> {
public:
    using EntryOf::EntryOf;

    // The model row the entry was built for, because child() passes the model row and not the
    // shown position; indexOfChild turns it back into a shown position.
    int row() const { return m_index; }
    // indexOfChild compares this parent with itself, so an entry that belongs to another list gets
    // no index.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_owner.data()); }
    QString text(QAccessible::Text t) const override
    {
        // Answers nothing once isValid() fails, so m_owner->item is never called for a row that is
        // gone.
        if (!isValid())
            return {};
        const QListWidgetItem* row = m_owner->item(m_index);
        // The "running" drawn at the row's end is heard with its name.
        if (t == QAccessible::Name)
            return row->data(AppPickerList::runningRole).toBool() ? row->text() + QStringLiteral(", running")
                                                                  : row->text();
        // The description is the tooltip, which load() sets to the app id.
        if (t == QAccessible::Description)
            return row->toolTip();
        return {};
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        // A row hidden by the search, or a row whose list is hidden, reports both invisible and
        // offscreen.
        const bool shown = m_owner->isVisible() && !m_owner->isRowHidden(m_index);
        s.invisible = !shown;
        s.offscreen = !shown;
        s.selectable = true;
        s.selected = m_owner->item(m_index)->isSelected();
        s.focusable = true;
        // While the person types, focus is in the search field, so no row reports focused even
        // though one is selected.
        s.focused = m_owner->hasFocus() && m_owner->currentRow() == m_index;
        return s;
    }
    QRect rect() const override
    {
        // Hidden rows have no rectangle on screen.
        if (!isValid() || !m_owner->isVisible() || m_owner->isRowHidden(m_index))
            return {};
        const QRect local = m_owner->visualItemRect(m_owner->item(m_index));
        // visualItemRect is in viewport coordinates, so it is mapped to global coordinates through
        // the viewport and not through the list.
        return QRect(m_owner->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

protected:
    // Press goes to onPick with the model row; the sheet routes it to pickRow, which ignores
    // hidden rows.
    void press() override
    {
        if (m_owner->onPick)
            m_owner->onPick(m_index);
    }
};

/// The list with the applications shown now as its items, in the order
/// shown. Qt names a list's rows in its selection and focus events by their
/// place among the shown rows, so the list counts those alone: counting the
/// rows narrowed away too would have a screen reader speak another app than
/// the one selected.
class AppPickerListAccessible final : public QAccessibleWidget {
public:
    explicit AppPickerListAccessible(AppPickerList* list)
        : QAccessibleWidget(list, QAccessible::List)
    {
    }

    AppPickerList* list() const { return static_cast<AppPickerList*>(widget()); }

    // Counts only shown rows, so childCount and the indexes of child() and indexOfChild all use
    // the same numbering.
    int childCount() const override { return list()->shownCount(); }
    QAccessibleInterface* child(int index) const override
    {
        AppPickerList* owner = list();
        // Converts a shown position to a model row: with rows 0–3 and row 1 hidden, shown index 1
        // is model row 2. A position past the end gives -1, and child() returns nullptr.
        const int row = owner->rowAtShown(index);
        if (row < 0)
            return nullptr;
        // The lambda builds the entry for model row `row` when the list's AccessibleParts needs
        // one.
        return owner->accessibleParts().part(row, [owner, row] { return new AppPickerItemAccessible(owner, row); });
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Only entries of this class whose parent is this interface get an index; any other entry
        // answers -1.
        const auto* item = dynamic_cast<const AppPickerItemAccessible*>(child);
        if (!item || child->parent() != this)
            return -1;
        return list()->shownIndexOf(item->row());
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = list()->viewport()->mapFromGlobal(QPoint(x, y));
        // A point over no item gives row -1, which both shownIndexOf and rowAtShown turn into -1,
        // so child() returns nullptr.
        return child(list()->shownIndexOf(list()->row(list()->itemAt(local))));
    }
};

// Answers only for the AppPickerList class key; every other object gets nullptr, so Qt uses its
// other factories or its default interfaces for them.
QAccessibleInterface* pickerFactory(const QString& key, QObject* object)
{
    if (key == QLatin1String("quillon::AppPickerList"))
        return new AppPickerListAccessible(static_cast<AppPickerList*>(object));
    return nullptr;
}

} // namespace

AppPickerList::AppPickerList(QWidget* parent)
    : QListWidget(parent)
    , m_parts(std::make_unique<AccessibleParts>())
{
    // A function-local static, so the factory is installed once per process however many lists are
    // built.
    static const bool installed = [] {
        QAccessible::installFactory(pickerFactory);
        return true;
    }();
    (void)installed;
}

AppPickerList::~AppPickerList() = default;

// A linear scan over every row, repeated on each call.
int AppPickerList::shownCount() const
{
    int shown = 0;
    for (int row = 0; row < count(); ++row)
        shown += isRowHidden(row) ? 0 : 1;
    return shown;
}

int AppPickerList::rowAtShown(int index) const
{
    if (index < 0)
        return -1;
    for (int row = 0; row < count(); ++row) {
        // Counts `index` down over shown rows only: with index 1 and rows 0, 2 and 3 shown, row 0
        // takes it to 0 and row 2 matches.
        if (!isRowHidden(row) && index-- == 0)
            return row;
    }
    return -1;
}

int AppPickerList::shownIndexOf(int row) const
{
    // A row out of range or a hidden row has no shown position; otherwise the answer is the number
    // of shown rows above it.
    if (row < 0 || row >= count() || isRowHidden(row))
        return -1;
    int index = 0;
    for (int before = 0; before < row; ++before)
        index += isRowHidden(before) ? 0 : 1;
    return index;
}

/// Draws a row of the list: the icon (or its empty place, so names line
/// up), the name elided to fit, and "running" at the trailing edge.
class AppPickerRowDelegate final : public QStyledItemDelegate {
public:
    // Parented to the sheet so it is deleted with it. It keeps a reference to the sheet to read
    // `m_apps` and the icon cache.
    explicit AppPickerRowDelegate(AppPickerSheet& sheet)
        : QStyledItemDelegate(&sheet)
        , m_sheet(sheet)
    {
    }

    // A fixed height; the width of 0 leaves the width to the view, which matches
    // setUniformItemSizes on the list.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, rowHeight}; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A row beyond `m_apps` draws nothing, so a list out of step with the apps never indexes
        // past the vector.
        const auto row = size_t(index.row());
        if (row >= m_sheet.m_apps.size())
            return;
        const AppCatalog::InstalledApp& app = m_sheet.m_apps[row];
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor primary = option.palette.color(QPalette::WindowText);
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
            QColor wash = primary;
            // The selected row gets the stronger wash (10% of the text colour) and a hovered row a
            // lighter one (5.5%), both inset 1 px.
            wash.setAlphaF(option.state & QStyle::State_Selected ? 0.10 : 0.055);
            painter->setPen(Qt::NoPen);
            painter->setBrush(wash);
            painter->drawRoundedRect(QRectF(option.rect).adjusted(1, 1, -1, -1), 5, 5);
        }
        QRect area = option.rect.adjusted(rowPadding, 0, -rowPadding, 0);
        // Centred on the row, nudged 1 px down. When there is no icon the place stays empty and
        // the name still starts after it.
        const QRect iconRect(area.left(), area.center().y() - iconSide / 2 + 1, iconSide, iconSide);
        if (const auto icon = m_sheet.iconFor(app.appId))
            Symbols::paint(*painter, *icon, iconRect, primary);
        area.setLeft(iconRect.right() + 1 + rowSpacing);

        if (app.isRunning) {
            const QFont small = pixelFont(option.font, 10);
            const QString word = QStringLiteral("running");
            // Measured in the 10 px font it is drawn in, so the right-aligned word ends exactly at
            // the area's right edge.
            const int width = QFontMetrics(small).horizontalAdvance(word);
            painter->setFont(small);
            // On the washed selected row the secondary tone would fall under 4.5:1.
            painter->setPen(option.state & QStyle::State_Selected ? primary
                                                                  : DS::secondaryText(option.palette));
            painter->drawText(QRect(area.right() - width, area.top(), width, area.height()),
                              Qt::AlignVCenter | Qt::AlignRight, word);
            // Takes the word's width and the spacing off the name area, so a long name is elided
            // before the word instead of overlapping it.
            area.setRight(area.right() - width - rowSpacing);
        }
        painter->setFont(option.font);
        painter->setPen(primary);
        // Elided to whatever width remains after the icon and the optional "running" word.
        const QString name = QFontMetrics(option.font).elidedText(app.name, Qt::ElideRight, area.width());
        painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft, name);
        painter->restore();
    }

private:
    AppPickerSheet& m_sheet;
};

// `excluding` goes both to AppCatalog::pickable when loading and to choose() to recognise apps
// that are already chosen.
AppPickerSheet::AppPickerSheet(std::set<QString> excluding, std::function<void(const QString&)> pick,
                               QWidget* parent)
    : QDialog(parent)
    , m_excluding(std::move(excluding))
    , m_pick(std::move(pick))
{
    setWindowTitle(QStringLiteral("Add an App"));
    // Window-modal: it blocks only its parent window, not the whole application.
    setWindowModality(Qt::WindowModal);
    setFixedSize(sheetSize);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(12);

    auto* title = new QLabel(QStringLiteral("Add an App"));
    title->setFont(pixelFont(title->font(), 15, QFont::DemiBold));
    layout->addWidget(title);

    auto* search = new HintLineEdit;
    search->setHint(QStringLiteral("Search installed apps"));
    m_search = search;
    m_search->setAccessibleName(QStringLiteral("Search installed apps"));
    m_search->setClearButtonEnabled(true);
    // The filter receives the field's key presses before the field does, so Up and Down move
    // through the list.
    m_search->installEventFilter(this);
    layout->addWidget(m_search);

    m_list = new AppPickerList;
    m_list->setAccessibleName(QStringLiteral("Apps"));
    // Routes the accessibility Press action through the same guard as clicks and Return.
    m_list->onPick = [this](int row) { pickRow(row); };
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    // Without hover on the viewport the delegate never sees State_MouseOver, and the hover wash
    // would not be drawn.
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setItemDelegate(new AppPickerRowDelegate(*this));
    m_list->viewport()->setAutoFillBackground(false);
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_list, 1);

    // Takes the list's place, with the same stretch, when nothing matches; applyQuery switches
    // between the two.
    m_empty = new QLabel;
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setForegroundRole(QPalette::PlaceholderText);
    m_empty->hide();
    layout->addWidget(m_empty, 1);
    m_said = new Announcement(this);

    auto* buttons = new QHBoxLayout;
    m_browse = new QPushButton(QStringLiteral("Browse…"));
    // Neither button is an auto default, so neither becomes the dialog's default button for
    // Return.
    m_browse->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setAutoDefault(false);
    buttons->addWidget(m_browse);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(m_search, &QLineEdit::textChanged, this, &AppPickerSheet::applyQuery);
    // Return in the search field picks the row shown selected.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        // Nothing to pick: the listener hears why Return did nothing.
        if (m_list->isHidden()) {
            m_said->say(m_empty->text());
            return;
        }
        const int row = m_list->currentRow();
        // Picks the current row only when it is shown and selected; otherwise the first shown row
        // is picked, and when there is none shownRow gives -1, which pickRow ignores.
        if (row >= 0 && !m_list->isRowHidden(row) && m_list->item(row)->isSelected())
            pickRow(row);
        else
            pickRow(shownRow(0, 1));
    });
    // Clicks and activation both go through pickRow.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { pickRow(m_list->row(item)); });
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { pickRow(m_list->row(item)); });
    connect(m_browse, &QPushButton::clicked, this, [this] { browse(); });
    // QDialog already rejects on Escape; the Cancel button does the same.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void AppPickerSheet::showEvent(QShowEvent* event)
{
    // Every opening starts afresh: apps launched or installed since count.
    // A window restored by the window manager is the same opening.
    if (!event->spontaneous())
        load();
    QDialog::showEvent(event);
    // Focus goes to the field after the base class shows the dialog, so typing starts at once.
    m_search->setFocus();
}

void AppPickerSheet::load()
{
    m_apps = AppCatalog::pickable(m_excluding);
    // Icons are cached by app id; the cache is emptied so a reopened sheet resolves them again.
    m_icons.clear();
    m_list->clear();
    for (const auto& app : m_apps) {
        auto* item = new QListWidgetItem(app.name, m_list);
        item->setData(Qt::UserRole, app.appId);
        item->setData(AppPickerList::runningRole, app.isRunning);
        item->setToolTip(app.appId);
    }
    {
        // Blocked so that clearing the field does not run applyQuery through textChanged; it runs
        // once, explicitly, on the next line.
        const QSignalBlocker quiet(m_search);
        m_search->clear();
    }
    applyQuery();
}

void AppPickerSheet::applyQuery()
{
    // `pickable` already sorted the list and the filter's sort is stable,
    // so a narrower list keeps that order: hiding rows is enough.
    const auto matches = AppCatalog::filter(m_apps, m_search->text());
    // A row is kept when its app id is among the matches, so two apps sharing an id are shown or
    // hidden together.
    QSet<QString> kept;
    for (const auto& app : matches)
        kept.insert(app.appId);
    // Updates are paused while many rows are toggled, and resumed once at the end.
    m_list->setUpdatesEnabled(false);
    for (int row = 0; row < m_list->count(); ++row)
        m_list->setRowHidden(row, !kept.contains(m_apps[size_t(row)].appId));
    m_list->setUpdatesEnabled(true);

    // The first match is shown selected until the arrows move on: what
    // Return picks is always the row that looks chosen.
    const int current = m_list->currentRow();
    // An existing selection on a shown row survives the narrowing; otherwise the first shown row
    // becomes current. For example, if "Mail" was selected and the new query hides it, the first
    // remaining match is selected.
    if (current < 0 || m_list->isRowHidden(current) || !m_list->item(current)->isSelected()) {
        if (const int first = shownRow(0, 1); first >= 0)
            m_list->setCurrentRow(first);
    }

    if (matches.empty()) {
        // Recorded before hiding, so the announcement plays only when the list goes from shown to
        // empty, not on each further keystroke.
        const bool hadRows = !m_list->isHidden();
        // An empty catalogue and a query with no matches are told apart.
        m_empty->setText(m_apps.empty() ? QStringLiteral("No apps found — use Browse… to pick one.")
                                        : QStringLiteral("No matches."));
        m_list->hide();
        m_empty->show();
        // The text replaces the list on screen; a listener, whose keyboard
        // stays in the search field, hears it once as the list empties.
        if (hadRows)
            m_said->say(m_empty->text());
        // The field describes why the list is empty for as long as it stays empty.
        m_search->setAccessibleDescription(m_empty->text());
    } else {
        m_said->quiet();
        m_empty->hide();
        m_empty->clear();
        m_list->show();
        m_search->setAccessibleDescription(QString());
    }
}

int AppPickerSheet::shownRow(int from, int direction) const
{
    // Walks from `from` in steps of `direction` and stops at either end; a start outside the rows
    // returns -1 at once.
    for (int row = from; row >= 0 && row < m_list->count(); row += direction) {
        if (!m_list->isRowHidden(row))
            return row;
    }
    return -1;
}

void AppPickerSheet::moveSelection(int delta)
{
    const int current = m_list->currentRow();
    // With no current row it starts at the first shown row; otherwise it searches from the
    // neighbour. At either end nothing is found and the selection stays where it is.
    const int next = current < 0 ? shownRow(0, 1) : shownRow(current + delta, delta);
    if (next >= 0) {
        m_list->setCurrentRow(next);
        m_list->scrollToItem(m_list->item(next));
    }
}

bool AppPickerSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Up and Down in the search field move through the matches, so the
    // keyboard picks any of them without leaving the field.
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only unmodified arrows are taken, so Shift+Up and the other combinations still reach the
        // field.
        if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            moveSelection(key->key() == Qt::Key_Down ? 1 : -1);
            // Consumed, so the field does not also handle the key.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::vector<AppCatalog::InstalledApp> AppPickerSheet::shown() const
{
    std::vector<AppCatalog::InstalledApp> apps;
    // An empty list is hidden, and then nothing counts as shown.
    if (m_list->isHidden())
        return apps;
    for (int row = 0; row < m_list->count(); ++row) {
        if (!m_list->isRowHidden(row))
            apps.push_back(m_apps[size_t(row)]);
    }
    return apps;
}

QString AppPickerSheet::emptyText() const
{
    return m_empty->isHidden() ? QString() : m_empty->text();
}

QString AppPickerSheet::said() const
{
    return m_said->isHidden() ? QString() : m_said->line();
}

std::optional<QIcon> AppPickerSheet::iconFor(const QString& appId)
{
    auto it = m_icons.find(appId);
    // Stores the result even when the app has no icon, so a failed lookup is not repeated until
    // load() clears the cache.
    if (it == m_icons.end())
        it = m_icons.insert(appId, AppCatalog::resolve(appId).icon);
    return *it;
}

void AppPickerSheet::pickRow(int row)
{
    // Rejects a negative row, a row past `m_apps` and a row the search hides.
    if (row < 0 || size_t(row) >= m_apps.size() || m_list->isRowHidden(row))
        return;
    const QString appId = m_apps[size_t(row)].appId;
    // The callback is copied before accept(), so it is called from a local and not from a member
    // of the sheet after the dialog has closed.
    const auto pick = m_pick;
    accept();
    if (pick)
        pick(appId);
}

QFileDialog* AppPickerSheet::browse()
{
    auto* dialog = new QFileDialog(this, QStringLiteral("Choose an Application"),
                                   platform::platform().appDirectory().userApplicationsFolder());
    // The chooser deletes itself when closed, so browse() keeps no pointer to it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setNameFilter(QStringLiteral("Applications (*.desktop)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    // Guards the sheet being destroyed while the chooser is open; the slot then does nothing.
    QPointer<AppPickerSheet> sheet(this);
    connect(dialog, &QFileDialog::fileSelected, this, [sheet](const QString& path) {
        // An empty path adds nothing.
        if (sheet && !path.isEmpty())
            sheet->choose(path);
    });
    dialog->open();
    return dialog;
}

bool AppPickerSheet::choose(const QString& path)
{
    const auto entry = platform::platform().appDirectory().entryAt(path);
    // A path that is not an entry, or an entry without an id, leaves the sheet open and returns
    // false.
    if (!entry || entry->appId.isEmpty())
        return false;
    // An app that is already chosen closes the sheet without calling `pick`.
    const auto pick = m_excluding.count(entry->appId) ? nullptr : m_pick;
    accept();
    if (pick)
        pick(entry->appId);
    return true;
}

} // namespace quillon
