/*
 * Shared building blocks for settings panes: form and help-column layout helpers, label and button
 * factories, a rounded backing Plate, shortcut and accessibility sections, and ChoiceBox.
 * ChoiceBox keeps shown values apart from a person's choice. setChoices and select change entries
 * with signals blocked and then call announce. choose and the closed-box key and wheel paths
 * report through activated. Entries with a negative tag are never reached by stepping, keys or
 * wheel. Every change of the current title reaches assistive technology through announce, which
 * skips a title it has already announced.
 */
#include "ui/panes/PaneKit.h"

#include "core/FeatureChordTable.h"
#include "permissions/AccessibilityPermission.h"
#include "support/DS.h"
#include "support/KeyNames.h"
#include "ui/FormSection.h"
#include "ui/PaneForm.h"
#include "ui/SettingsModel.h"
#include "ui/controls/Glyph.h"
#include "ui/controls/PermissionRows.h"
#include "ui/controls/RowLabel.h"
#include "ui/panes/ChoiceAccessible.h"
#include "widgets/AccessibleParts.h"
#include "widgets/Keycap.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <utility>

namespace quillon {

void placeForm(QWidget& pane, PaneForm* form, const QList<FormSection*>& sections)
{
    // Sections land after whatever the caller already added to the form, such as a feature header.
    for (FormSection* each : sections)
        form->addSection(each);
    // The pane gets a new layout here, so it must not have one already; Qt refuses a second layout
    // on a widget.
    auto* layout = new QVBoxLayout(&pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
}

QString paneText(const char* words)
{
    // The text is decoded as UTF-8, then its key names are relabelled by KeyNames for this
    // desktop.
    return KeyNames::label(QString::fromUtf8(words));
}

QWidget* helpRows(const std::vector<std::pair<const char*, const char*>>& rows)
{
    QList<QWidget*> labels;
    for (const auto& [title, sub] : rows)
        labels << new RowLabel(paneText(title), paneText(sub));
    return helpColumn(labels);
}

QWidget* helpColumn(const QList<QWidget*>& rows)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(9);
    for (QWidget* row : rows)
        layout->addWidget(row);
    return box;
}

QWidget* keyedHelpRow(const QString& title, const QString& sub, QWidget* keys)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The label takes all spare width (stretch 1), so the keys stay pinned to the right edge and
    // centred vertically.
    layout->addWidget(new RowLabel(title, sub), 1);
    layout->addWidget(keys, 0, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

QLabel* paneLabel(const QString& text, double pixelSize, QFont::Weight weight, bool secondary)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setFont(pixelFont(label->font(), pixelSize, weight));
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QPushButton* compactButton(const QString& title)
{
    auto* button = new QPushButton(title);
    button->setAccessibleName(title);
    button->setFont(pixelFont(button->font(), 11));
    return button;
}

QPushButton* prominentButton(const QString& title, bool small)
{
    QPushButton* button = small ? compactButton(title) : new QPushButton(title);
    button->setAccessibleName(title);
    QPalette palette = button->palette();
    // Only the Active and Inactive groups are recoloured; the disabled look comes from the style
    // sheet below.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Button, DS::accent());
        palette.setColor(group, QPalette::ButtonText, Qt::white);
    }
    button->setPalette(palette);
    // Filled by the sheet, not the style: Fusion lightens a button's colour
    // into a gradient, which left white text on pale lavender (2.3:1).
    const QColor accent = DS::accent();
    // The arguments fill in the accent, the padding for the chosen size, the accent darkened by a
    // factor of 1.2 for the pressed state, and the grey and white used when disabled.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                       " padding: %2; }"
                       "QPushButton:pressed { background: %3; }"
                       "QPushButton:disabled { background: %4; color: %5; }")
            .arg(accent.name(), small ? QStringLiteral("3px 10px") : QStringLiteral("5px 14px"),
                 accent.darker(120).name(), QStringLiteral("#9a9aa0"), QStringLiteral("#ffffff")));
    return button;
}

QFrame* hairline()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    line->setFixedHeight(1);
    return line;
}

Plate::Plate(double radius, double fillOpacity, double edgeOpacity, std::optional<QColor> colour,
             QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_fill(fillOpacity)
    , m_edge(edgeOpacity)
    , m_colour(colour)
{
}

void Plate::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a given colour the plate tints with the window text colour, so it darkens on light
    // themes and lightens on dark ones.
    const QColor base = m_colour.value_or(palette().color(QPalette::WindowText));
    QColor fill = base;
    fill.setAlphaF(float(m_fill));
    painter.setBrush(fill);
    // A zero edge opacity draws no outline at all, rather than a fully transparent pen.
    if (m_edge > 0) {
        QColor edge = base;
        edge.setAlphaF(float(m_edge));
        painter.setPen(QPen(edge, 1));
    } else {
        painter.setPen(Qt::NoPen);
    }
    // The half-pixel inset keeps a 1 px antialiased edge crisp and inside the widget's rectangle.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

FormSection* shortcutSection(SettingsPane pane, QWidget* label)
{
    auto* section = new FormSection(QStringLiteral("Shortcut"));
    section->addLabeledRow(label, new Hotkeys(FeatureChordTable::chords(pane)));
    return section;
}

FormSection* shortcutSection(SettingsPane pane, const QString& label)
{
    return shortcutSection(pane, new RowLabel(label));
}

PermissionGate* accessibilityGate(SettingsModel& model, const QString& sub)
{
    AccessibilityPermission& permission = model.features.permission;
    // The gate's button refreshes the model only if it still exists when clicked; the granted
    // state shown is read once, here.
    QPointer<SettingsModel> weakModel(&model);
    return new PermissionGate(AccessibilityPermission::title(), sub, permission.isGranted(),
                              [&permission, weakModel] {
                                  permission.requestAccess();
                                  if (weakModel)
                                      weakModel->refresh();
                              });
}

namespace {

// These are the keys ChoiceBox handles itself while the box is closed; any other key is left to
// Qt.
bool choiceNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

} // namespace

ChoiceBox::ChoiceBox(const QString& accessibleName, QWidget* parent)
    : QComboBox(parent)
    , m_parts(std::make_unique<AccessibleParts>())
{
    installChoiceAccessible();
    setAccessibleName(accessibleName);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // User changes announce through this signal; programmatic changes block signals and call
    // announce themselves.
    connect(this, &QComboBox::currentIndexChanged, this, &ChoiceBox::announce);
}

ChoiceBox::~ChoiceBox() = default;

void ChoiceBox::announce()
{
    const QString now = currentText();
    // A title equal to the last one announced is dropped, so a repeated report or an unchanged
    // refill stays silent.
    if (now == m_announced)
        return;
    const QString before = std::exchange(m_announced, now);
    // m_announced is updated even when nothing is said, so a change made while the box is hidden
    // is not replayed once it is shown.
    if (QAccessible::isActive() && isVisible()) {
        QAccessibleTextUpdateEvent event(this, 0, before, now);
        QAccessible::updateAccessibility(&event);
        announceCurrentEntry(*this);
    }
}

// Example: entries 5, 10, 20 and Custom… (tag −1), current 20. Qt's Down moves to Custom…; asksAt
// is true, so 20 is restored silently. A real change re-emits Qt's four signals in Qt's own order.
template <class Handle> void ChoiceBox::changeClosed(Handle&& handle)
{
    const int before = currentIndex();
    {
        // Qt reports a change by key or wheel as chosen before we can look
        // at it; the report waits until the entry is known to hold a value.
        const QSignalBlocker quiet(this);
        handle();
    }
    const int now = currentIndex();
    if (now == before)
        return;
    if (now < 0 || asksAt(now)) {
        const QSignalBlocker quiet(this);
        setCurrentIndex(before);
        return;
    }
    emit currentIndexChanged(now);
    emit currentTextChanged(currentText());
    emit activated(now);
    emit textActivated(currentText());
}

void ChoiceBox::keyPressEvent(QKeyEvent* event)
{
    // With the list open, Qt handles keys fully, so a person can still land on Custom… on purpose.
    if (view() && view()->isVisible()) {
        QComboBox::keyPressEvent(event);
        return;
    }
    // The navigation keys are ours: Qt's would first select "Custom…" and
    // then be put back, telling a screen reader of two changes that never
    // were, and End would never reach the last preset.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier && choiceNavigationKey(event->key())) {
        // A key that leads nowhere, or back to the current entry, is still accepted, so Qt never
        // acts on it.
        if (const auto target = keyTarget(event->key()); target && *target != currentIndex())
            choose(*target);
        event->accept();
        return;
    }
    // Other keys, such as typing to jump to an entry, go through Qt but are checked afterwards.
    changeClosed([this, event] { QComboBox::keyPressEvent(event); });
}

std::optional<int> ChoiceBox::keyTarget(int key) const
{
    switch (key) {
    case Qt::Key_Up:
        // With nothing selected, Up starts from the top. For 5, 10, 20, Custom…: Up gives 0, and
        // End searches down from 4 and gives 2.
        return currentIndex() < 0 ? stepFrom(-1, 1) : stepFrom(currentIndex(), -1);
    case Qt::Key_Down:
        return stepFrom(currentIndex(), 1);
    case Qt::Key_Home:
    case Qt::Key_PageUp:
        return stepFrom(-1, 1);
    case Qt::Key_End:
    case Qt::Key_PageDown:
        return stepFrom(count(), -1);
    default:
        return std::nullopt;
    }
}

void ChoiceBox::showPopup()
{
    // The pop-up's list is a view of its own, unnamed unless told.
    view()->setAccessibleName(accessibleName());
    QComboBox::showPopup();
    // The list is shown before its current entry is announced, so the reader speaks from the open
    // list.
    announceOpenEntry(*this);
}

void ChoiceBox::wheelEvent(QWheelEvent* event)
{
    if (view() && view()->isVisible()) {
        QComboBox::wheelEvent(event);
        return;
    }
    changeClosed([this, event] { QComboBox::wheelEvent(event); });
}

std::optional<int> ChoiceBox::stepFrom(int from, int direction) const
{
    // The starting entry itself is never returned; the search stops at either end of the list.
    for (int i = from + direction; i >= 0 && i < count(); i += direction) {
        if (!asksAt(i))
            return i;
    }
    return std::nullopt;
}

void ChoiceBox::step(int direction)
{
    // A disabled box ignores stepping, even when a next entry exists.
    if (const auto next = stepFrom(currentIndex(), direction); next && isEnabled())
        choose(*next);
}

void ChoiceBox::setChoices(const std::vector<std::pair<QString, int>>& choices)
{
    // The lists match only when the count and every title and tag match, position by position.
    bool same = int(choices.size()) == count();
    for (int i = 0; same && i < count(); ++i)
        same = itemText(i) == choices[std::size_t(i)].first && tagAt(i) == choices[std::size_t(i)].second;
    if (same)
        return;
    {
        const QSignalBlocker quiet(this);
        // Refilling with signals blocked reports no index change; announce afterwards speaks the
        // new title if it differs.
        clear();
        for (const auto& [title, tag] : choices)
            addItem(title, tag);
    }
    announce();
}

void ChoiceBox::select(std::optional<int> tag)
{
    {
        const QSignalBlocker quiet(this);
        // findData gives −1 for a tag not in the list, which leaves the box blank.
        setCurrentIndex(tag ? findData(*tag) : -1);
    }
    announce();
}

void ChoiceBox::choose(int index)
{
    if (index < 0 || index >= count())
        return;
    hidePopup();
    // This call is not blocked, so currentIndexChanged fires, and announce with it, before
    // activated.
    setCurrentIndex(index);
    emit activated(index);
}

std::optional<int> ChoiceBox::selectedTag() const
{
    if (currentIndex() < 0)
        return std::nullopt;
    return tagAt(currentIndex());
}

QStringList ChoiceBox::titles() const
{
    QStringList result;
    for (int i = 0; i < count(); ++i)
        result << itemText(i);
    return result;
}

} // namespace quillon
