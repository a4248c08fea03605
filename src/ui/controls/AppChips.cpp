/*
 * Builds the controls for choosing applications. AppChip shows a chosen app with a remove cross,
 * SuggestionChip shows an offered one with a plus, AddChipButton opens the picker sheet, and
 * AppChipsRow lays out the chips and "+ Add" in a flow layout. Each chip looks up its id in
 * AppCatalog for a name and an optional icon. Removing and picking both reach the row's change
 * callback with the id. The owner then calls setAppIds(), which rebuilds the chips, keeps "+ Add"
 * as the same widget and, after a removal, moves the focus to the chip that took the removed one's
 * place.
 */
#include "ui/controls/AppChips.h"

#include "support/DS.h"
#include "support/Symbols.h"
#include "ui/AppCatalog.h"
#include "ui/controls/AppPickerSheet.h"
#include "ui/controls/Glyph.h"
#include "ui/controls/LayoutItems.h"
#include "ui/controls/RowLabel.h"
#include "widgets/FlowLayout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>

#include <utility>

namespace quillon {

namespace {

// Sizes in pixels; markSize is the side of the cross or plus glyph.
constexpr int chipRadius = 7;
constexpr int chipIcon = 16;
constexpr int chipSpacing = 6;
constexpr int chipPadding = 6;
constexpr int markSize = 8;

// The window text colour at an opacity from 0 to 1; used for the suggestion chip's outline.
QColor primaryAt(const QWidget& widget, double alpha)
{
    QColor color = widget.palette().color(QPalette::WindowText);
    color.setAlphaF(alpha);
    return color;
}

/// The bold "xmark" and "plus" of the chips: the glyph drawn twice, a
/// hair apart, reads as the heavier weight at 8 pixels.
void paintMark(QPainter& painter, const QString& symbol, const QRectF& target, const QColor& color)
{
    // If Symbols has no image for the name, the mark is skipped.
    const auto icon = Symbols::image(symbol);
    if (!icon)
        return;
    Symbols::paint(painter, *icon, target, color);
    Symbols::paint(painter, *icon, target.translated(0.35, 0), color);
}

QLabel* nameLabel(const QString& name)
{
    auto* label = new QLabel;
    label->setFont(pixelFont(label->font(), 12));
    // Names wider than 180 pixels elide at the right, and the tooltip then carries the full name;
    // a name that fits gets no tooltip.
    label->setText(QFontMetrics(label->font()).elidedText(name, Qt::ElideRight, AppChip::maxNameWidth));
    if (label->text() != name)
        label->setToolTip(name);
    return label;
}

/// The chip's small cross.
class ChipMarkButton final : public QAbstractButton {
public:
    ChipMarkButton()
    {
        // Three pixels of click area around the 8-pixel cross on each side: 14 by 14.
        setFixedSize(markSize + 6, markSize + 6);
        setCursor(Qt::PointingHandCursor);
        // A generic name; AppChip replaces it with one that names the app.
        setAccessibleName(QStringLiteral("Remove"));
        setToolTip(QStringLiteral("Remove"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Centred: (14 - 8) / 2 = 3 pixels in from each edge.
        const QRectF target(QPointF((width() - markSize) / 2.0, (height() - markSize) / 2.0),
                            QSizeF(markSize, markSize));
        // The cross is the control's only visual: secondary text keeps it at
        // 3:1 and more against the chip, light and dark.
        paintMark(painter, QStringLiteral("xmark"), target,
                  isDown() ? palette().color(QPalette::WindowText) : AppChip::markColor(palette()));
    }
};

} // namespace

AppChip::AppChip(const QString& appId, std::function<void()> remove, QWidget* parent)
    : QWidget(parent)
    , m_appId(appId)
{
    // m_hasIcon records whether the catalog gave an icon, and so whether one is laid out.
    const AppCatalog::Resolved resolved = AppCatalog::resolve(appId);
    m_name = resolved.name;
    m_hasIcon = resolved.icon.has_value();
    setFixedHeight(chipHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    // Padding goes only left and right; the fixed height and vertical alignment place the
    // contents.
    layout->setContentsMargins(chipPadding, 0, chipPadding, 0);
    layout->setSpacing(chipSpacing);
    if (resolved.icon)
        layout->addWidget(iconLabel(*resolved.icon, chipIcon), 0, Qt::AlignVCenter);
    layout->addWidget(nameLabel(m_name), 0, Qt::AlignVCenter);
    m_remove = new ChipMarkButton;
    layout->addWidget(m_remove, 0, Qt::AlignVCenter);
    m_remove->setAccessibleName(QStringLiteral("Remove ") + m_name);
    // The callback is moved into the handler and checked there, so an empty one makes the cross do
    // nothing.
    connect(m_remove, &QAbstractButton::clicked, this, [remove = std::move(remove)] {
        if (remove)
            remove();
    });
    setAccessibleName(m_name);
}

QColor AppChip::markColor(const QPalette& palette)
{
    return DS::secondaryText(palette);
}

QColor AppChip::fill(const QPalette& palette)
{
    QColor color = palette.color(QPalette::WindowText);
    // Six percent of the text colour, so the fill follows light and dark palettes.
    color.setAlphaF(0.06f);
    return color;
}

void AppChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill(palette()));
    painter.drawRoundedRect(QRectF(rect()), chipRadius, chipRadius);
}

SuggestionChip::SuggestionChip(const QString& appId, std::function<void()> add, QWidget* parent)
    : QAbstractButton(parent)
    , m_appId(appId)
{
    const AppCatalog::Resolved resolved = AppCatalog::resolve(appId);
    m_name = resolved.name;
    m_hasIcon = resolved.icon.has_value();
    setFixedHeight(AppChip::chipHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    // The left margin leaves room for the plus that paintEvent draws: 6 + 8 + 6 = 20 pixels before
    // the icon.
    layout->setContentsMargins(chipPadding + markSize + chipSpacing, 0, chipPadding, 0);
    layout->setSpacing(chipSpacing);
    if (resolved.icon)
        layout->addWidget(iconLabel(*resolved.icon, chipIcon), 0, Qt::AlignVCenter);
    layout->addWidget(nameLabel(m_name), 0, Qt::AlignVCenter);
    // The labels let mouse events pass through, so the whole chip acts as one button; this runs
    // after they are added, since findChildren only finds existing children.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Add ") + m_name);
    connect(this, &QAbstractButton::clicked, this, [add = std::move(add)] {
        if (add)
            add();
    });
}

QSize SuggestionChip::sizeHint() const
{
    // The width comes from the layout (margins, icon, name); the height stays at the chip height.
    return {layout()->sizeHint().width(), AppChip::chipHeight};
}

void SuggestionChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Stroked inside its edge: the 1-pixel pen runs half a pixel in.
    painter.setPen(QPen(primaryAt(*this, isDown() ? 0.28 : 0.14), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), chipRadius - 0.5, chipRadius - 0.5);
    // The plus sits at the left padding, vertically centred, inside the space the layout margin
    // keeps free.
    const QRectF mark(chipPadding, (height() - markSize) / 2.0, markSize, markSize);
    paintMark(painter, QStringLiteral("plus"), mark, AppChip::markColor(palette()));
}

AddChipButton::AddChipButton(std::set<QString> excluding, std::function<void(const QString&)> add,
                             QWidget* parent)
    : AddPill(QStringLiteral("Add an App"), parent)
    , m_excluding(std::move(excluding))
    , m_add(std::move(add))
{
    connect(this, &QAbstractButton::clicked, this, &AddChipButton::openSheet);
}

AppPickerSheet* AddChipButton::sheet() const
{
    return m_sheet;
}

void AddChipButton::openSheet()
{
    // A second click while a sheet is open brings that sheet forward instead of opening another.
    if (m_sheet && m_sheet->isVisible()) {
        m_sheet->raise();
        m_sheet->activateWindow();
        return;
    }
    // The sheet keeps its own copy of `add`: a pane that rebuilds its rows
    // while the sheet is open must not leave it calling into a deleted chip.
    auto* sheet = new AppPickerSheet(m_excluding, m_add, window());
    // Deleted on close; m_sheet is a QPointer, so it turns null then and sheet() returns none.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    sheet->open();
}

AppChipsRow::AppChipsRow(const QString& title, const QString& sub, const QStringList& appIds,
                         std::function<void(const QString&)> change, QWidget* parent)
    : QWidget(parent)
    , m_change(std::move(change))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(8);
    if (!title.isEmpty())
        layout->addWidget(new RowLabel(title, sub));
    m_flow = new QWidget;
    m_layout = new FlowLayout(7, m_flow);
    layout->addWidget(m_flow);
    // Made once with an empty exclusion set; setAppIds fills the set and adds the button to the
    // layout. Picks go to a copy of change.
    m_add = new AddChipButton({}, [change = m_change](const QString& id) {
        if (change)
            change(id);
    });
    setAppIds(appIds);
}

void AppChipsRow::setAppIds(const QStringList& appIds)
{
    // Keeps the first of each id and drops empty ones: [a, "", b, a] becomes [a, b].
    QStringList unique;
    QSet<QString> seen;
    for (const QString& id : appIds) {
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            unique << id;
        }
    }
    // An unchanged list skips the rebuild, except on the first call, when the layout is still
    // empty and "+ Add" has yet to be placed.
    if (unique == m_appIds && m_layout->count() > 0)
        return;
    m_appIds = unique;

    // "+ Add" outlives every rebuild: the focus a pick leaves on it, or the
    // sheet it has open, stays where it is. The chips before it go; a chip's
    // own click may have led here, so each is let finish before it goes.
    m_layout->removeWidget(m_add);
    discardItems(*m_layout);
    const auto change = m_change;
    for (int index = 0; index < m_appIds.size(); ++index) {
        const QString id = m_appIds[index];
        // Each chip's callback captures its id and its index in the rebuilt row; the index is what
        // refocusing uses.
        auto* chip = new AppChip(id, [this, change, id, index] {
            // The focus leaves with the chip: it goes to its neighbour once
            // the row is rebuilt, not back to the top of the window.
            if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
                m_refocus = index;
            if (change)
                change(id);
        });
        m_layout->addWidget(chip);
    }
    // The next picker leaves out every id shown now.
    m_add->setExcluding(std::set<QString>(m_appIds.begin(), m_appIds.end()));
    // Added again after the chips, so "+ Add" stays last.
    m_layout->addWidget(m_add);
    // Lets the enclosing layouts take the row's new size, since the chips may now wrap onto more
    // or fewer lines.
    m_flow->updateGeometry();
    // m_refocus is cleared here whether or not focus moves, so an old index never carries over to
    // a later rebuild.
    if (const auto index = std::exchange(m_refocus, std::nullopt)) {
        const QList<AppChip*> now = chips();
        // With [a, b, c], removing index 1 leaves [a, c] and the focus goes to c's cross; removing
        // index 2 finds no chip there and falls back to "+ Add".
        QWidget* next = *index < now.size() ? now[*index]->removeButton() : static_cast<QWidget*>(m_add);
        next->setFocus(Qt::OtherFocusReason);
    }
}

void AppChipsRow::setAddName(const QString& name)
{
    m_addName = name;
    // An empty name leaves the current accessible name, "Add an App" from the constructor; "+ Add"
    // survives rebuilds, so the name set here stays.
    if (!name.isEmpty())
        m_add->setAccessibleName(name);
}

QList<AppChip*> AppChipsRow::chips() const
{
    QList<AppChip*> chips;
    // Walks the layout items and keeps only AppChip widgets, which leaves out "+ Add".
    for (int i = 0; i < m_layout->count(); ++i) {
        if (auto* chip = qobject_cast<AppChip*>(m_layout->itemAt(i)->widget()))
            chips << chip;
    }
    return chips;
}

} // namespace quillon
