#include "widgets/ListMenu.h"

#include "platform/Displays.h"
#include "platform/OverlayWindows.h"
#include "platform/Platform.h"
#include "platform/Pointer.h"
#include "support/DS.h"
#include "support/Symbols.h"
#include "widgets/FittedText.h"
#include "widgets/ListMenuLayout.h"

#include <QEnterEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace quillon {

namespace {

constexpr int menuLevel = 101;
constexpr double cornerRadius = 13;

// A font of the desktop at a size in device-independent pixels. Pixel sizes
// are whole, so half pixels go through the point size.
QFont makeMenuFont(bool mono, double pixels, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(mono ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
    if (mono)
        font.setStyleHint(QFont::Monospace);
    if (pixels == std::floor(pixels)) {
        font.setPixelSize(int(pixels));
    } else {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
        font.setPointSizeF(pixels * 72.0 / dpi);
    }
    font.setWeight(weight);
    return font;
}

// Made once per kind: the menu draws a handful of fonts on every repaint.
QFont menuFont(bool mono, double pixels, QFont::Weight weight = QFont::Normal)
{
    static std::map<std::tuple<bool, double, int>, QFont> made;
    const auto key = std::make_tuple(mono, pixels, int(weight));
    auto found = made.find(key);
    if (found == made.end())
        found = made.emplace(key, makeMenuFont(mono, pixels, weight)).first;
    return found->second;
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

void drawText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
              const QColor& color, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    painter.setFont(font);
    painter.setPen(color);
    const QString elided = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, int(align), elided);
}

platform::OverlayWindows& overlays()
{
    return platform::platform().overlayWindows();
}

} // namespace

/// One row: slot digit, title, detail and glyph over an optional highlight.
/// The panel keeps only as many as can show and hands each the item that
/// scrolls into its place.
class ListMenuRow final : public QWidget {
public:
    explicit ListMenuRow(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_Hover, false);
    }

    std::function<void(int)> onClick;
    std::function<void(int)> onHover;

    /// The item's index; -1 while the row shows none.
    int index() const { return m_index; }
    void setItem(int index, ListMenu::Item item)
    {
        m_index = index;
        m_item = std::move(item);
        QWidget::update();
    }
    /// Shows no item until given another; `hide` takes it off screen too.
    void forgetItem() { m_index = -1; }
    void clearItem()
    {
        forgetItem();
        hide();
    }

    bool highlighted() const { return m_highlighted; }
    void setHighlighted(bool value)
    {
        if (value == m_highlighted)
            return;
        m_highlighted = value;
        QWidget::update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_highlighted) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(DS::accent());
            painter.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        const QColor white(Qt::white);
        drawText(painter, ListMenuLayout::digitFrame(), m_item.slot.value_or(QString()),
                 menuFont(true, 11, m_highlighted ? QFont::DemiBold : QFont::Normal),
                 m_highlighted ? white : DS::menuTextTertiary(), Qt::AlignCenter);

        const QFont titleFont = m_item.mono ? menuFont(true, 12) : menuFont(false, 12.5);
        const QString detail = m_item.detail.value_or(QString());
        const auto text = ListMenuLayout::rowText(QFontMetricsF(titleFont).horizontalAdvance(m_item.title),
                                                  !detail.isEmpty());
        drawText(painter, text.title, m_item.title, titleFont, m_highlighted ? white : DS::menuText());
        if (!detail.isEmpty())
            drawText(painter, text.detail, detail, menuFont(false, 11.5),
                     m_highlighted ? withAlpha(white, 0.75) : DS::menuTextSecondary());
        if (m_item.symbol) {
            if (const std::optional<QIcon> icon = Symbols::image(*m_item.symbol)) {
                const QRectF glyph = ListMenuLayout::glyphFrame();
                const QRectF at(glyph.center() - QPointF(7, 7), QSizeF(14, 14));
                Symbols::paint(painter, *icon, at,
                               m_highlighted ? withAlpha(white, 0.8) : DS::menuTextTertiary());
            }
        }
    }

    void enterEvent(QEnterEvent*) override
    {
        if (onHover)
            onHover(m_index);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (onClick)
            onClick(m_index);
    }

private:
    int m_index = -1;
    ListMenu::Item m_item;
    bool m_highlighted = false;
};

/// The rows' window in the panel: clips the rows and scrolls them with the
/// wheel.
class ListMenuViewport final : public QWidget {
public:
    explicit ListMenuViewport(QWidget* parent)
        : QWidget(parent)
    {
    }
    std::function<void(double)> onScroll;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        event->accept();
        const QPoint pixels = event->pixelDelta();
        const double delta =
            pixels.isNull() ? event->angleDelta().y() / 120.0 * ListMenuLayout::rowHeight : pixels.y();
        if (onScroll && delta != 0)
            onScroll(-delta);
    }
};

/// The panel: the rounded menu surface with header, scrolling rows, the
/// empty text and the footer hints. However long the list, it holds row
/// widgets only for the rows in view and builds an item only when its row
/// comes into view, so a new list costs the same for ten items or ten
/// thousand.
class ListMenuPanel final : public QWidget {
public:
    ListMenuPanel(ListMenu& owner, QStringList footer, int visibleRows, QString emptyText)
        : m_owner(owner)
        , m_footer(std::move(footer))
        , m_visibleRows(visibleRows)
        , m_emptyText(std::move(emptyText))
    {
        m_viewport = new ListMenuViewport(this);
        m_viewport->setAutoFillBackground(false);
        m_viewport->onScroll = [this](double delta) { scrollTo(m_offset + delta); };
        m_lastMouseLocation = platform::platform().pointer().location();
    }

    void rebuild(int count, ListMenu::ItemSource items, const ListMenu::Header& header)
    {
        m_header = header;
        m_itemCount = std::max(count, 0);
        m_items = std::move(items);
        m_highlighted = -1;
        const QSize size = ListMenuLayout::panelSize(m_visibleRows, m_itemCount).toSize();
        const bool resized = size != this->size();
        setFixedSize(size);
        m_viewport->setGeometry(ListMenuLayout::rowsFrame(m_visibleRows, m_itemCount).toRect());
        m_offset = 0;
        // Every row shows a new item, or none.
        for (ListMenuRow* row : m_rows)
            row->forgetItem();
        layoutRows();
        if (resized)
            applyShape();
        QWidget::update();
    }

    void highlight(int index)
    {
        m_highlighted = index >= 0 && index < m_itemCount ? index : -1;
        for (ListMenuRow* row : m_rows)
            row->setHighlighted(row->index() >= 0 && row->index() == m_highlighted);
        if (m_highlighted < 0)
            return;
        const double viewHeight = ListMenuLayout::visibleHeight(m_visibleRows, m_itemCount);
        scrollTo(std::lround(ListMenuLayout::scrollToShow(index, m_offset, viewHeight)));
    }

    std::optional<int> highlightedIndex() const
    {
        return m_highlighted >= 0 ? std::optional(m_highlighted) : std::nullopt;
    }
    double scrollOffset() const { return m_offset; }
    std::optional<QString> shownEmptyText() const
    {
        return m_itemCount == 0 ? std::optional(m_emptyText) : std::nullopt;
    }
    QString headerText() const
    {
        if (const auto* caption = std::get_if<ListMenu::Caption>(&m_header))
            return caption->text.toUpper();
        const auto& search = std::get<ListMenu::Search>(m_header);
        return search.query.isEmpty() ? search.placeholder
                                      : QStringLiteral(":") + search.query + QChar(0x258C);
    }

    // The empty text says where to go: it shows whole, wrapped in the
    // rows' space when one line is too short for it.
    std::optional<FittedText> emptyTextLayout() const
    {
        if (m_itemCount != 0)
            return std::nullopt;
        const QRectF rows = ListMenuLayout::rowsFrame(m_visibleRows, 0);
        FittedText fitted = FittedText::fit(
            m_emptyText, QRectF(rows.left() + 16, rows.top(), rows.width() - 32, rows.height()), true, 12.5,
            10, [](double pixels) { return menuFont(false, pixels); });
        fitted.frame.moveTop(rows.top() +
                             ListMenuLayout::emptyLabelTop(m_visibleRows, fitted.frame.height()));
        return fitted;
    }

    // The search line's placeholder is the picker's empty state when there
    // is nothing to search: it shows whole, in a smaller font if need be.
    std::optional<FittedText> placeholderLayout() const
    {
        const auto* search = std::get_if<ListMenu::Search>(&m_header);
        if (!search || !search->query.isEmpty())
            return std::nullopt;
        return FittedText::fit(search->placeholder, ListMenuLayout::headerFrame(), false, 12, 9,
                               [](double pixels) { return menuFont(true, pixels, QFont::Medium); });
    }

    void setEmptyText(const QString& text)
    {
        m_emptyText = text;
        if (m_itemCount == 0)
            QWidget::update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, surface());
        painter.setRenderHint(QPainter::Antialiasing);
        paintHeader(painter);
        if (const std::optional<FittedText> empty = emptyTextLayout()) {
            painter.setPen(DS::menuTextTertiary());
            empty->draw(painter);
        }
        paintFooter(painter);
    }

    void changeEvent(QEvent* event) override
    {
        // The menu tones follow the palette: a light/dark switch recolours.
        if (event->type() == QEvent::PaletteChange)
            QWidget::update();
        QWidget::changeEvent(event);
    }

private:
    // The rounded surface and its border, drawn once per size and palette:
    // each key typed repaints the panel, and an antialiased outline of its
    // size costs more than everything else on it.
    const QPixmap& surface()
    {
        const QColor fill = palette().color(QPalette::Window);
        const QColor border = DS::menuHairline();
        const qreal ratio = devicePixelRatioF();
        if (m_surface.size() != size() * ratio || fill != m_surfaceFill || border != m_surfaceBorder) {
            m_surface = QPixmap(size() * ratio);
            m_surface.setDevicePixelRatio(ratio);
            m_surface.fill(Qt::transparent);
            QPainter painter(&m_surface);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(border, 1));
            painter.setBrush(fill);
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius,
                                    cornerRadius);
            m_surfaceFill = fill;
            m_surfaceBorder = border;
        }
        return m_surface;
    }

    void paintHeader(QPainter& painter)
    {
        const QRectF frame = ListMenuLayout::headerFrame();
        if (std::holds_alternative<ListMenu::Caption>(m_header)) {
            QFont font = menuFont(true, 9.5, QFont::Medium);
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
            drawText(painter, frame, headerText(), font, DS::menuTextTertiary());
            return;
        }
        if (const std::optional<FittedText> placeholder = placeholderLayout()) {
            painter.setPen(DS::menuTextTertiary());
            placeholder->draw(painter);
            return;
        }
        drawText(painter, frame, headerText(), menuFont(true, 12, QFont::Medium), DS::menuText());
    }

    void paintFooter(QPainter& painter)
    {
        const QRectF frame = ListMenuLayout::footerFrame(m_visibleRows, m_itemCount);
        painter.fillRect(QRectF(frame.left(), frame.top(), frame.width(), 1), DS::menuHairline());
        const QFont font = menuFont(true, 10);
        const QFontMetricsF metrics(font);
        double x = frame.left() + 11;
        const double height = metrics.height();
        for (const QString& hint : m_footer) {
            const double width = metrics.horizontalAdvance(hint);
            drawText(painter, QRectF(x, frame.bottom() - 5 - height, width + 1, height), hint, font,
                     DS::menuTextTertiary());
            x += width + 14;
        }
    }

    void applyShape()
    {
        if (overlays().translucent())
            return;
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(), QSizeF(size())), cornerRadius, cornerRadius);
        overlays().setShape(*this, path);
    }

    void scrollTo(double offset)
    {
        const double clamped = std::clamp(offset, 0.0, ListMenuLayout::maxScroll(m_visibleRows, m_itemCount));
        if (clamped == m_offset)
            return;
        m_offset = clamped;
        layoutRows();
    }

    // Puts a row widget on each row in view, reusing the widgets (and the
    // items) of rows that stay in view.
    void layoutRows()
    {
        const double viewHeight = ListMenuLayout::visibleHeight(m_visibleRows, m_itemCount);
        const auto [first, end] = ListMenuLayout::shownRows(m_offset, viewHeight, m_itemCount);
        std::vector<ListMenuRow*> spare;
        std::vector<ListMenuRow*> placed(std::size_t(end - first), nullptr);
        for (ListMenuRow* row : m_rows) {
            if (row->index() >= first && row->index() < end)
                placed[std::size_t(row->index() - first)] = row;
            else
                spare.push_back(row);
        }
        for (int index = first; index < end; ++index) {
            ListMenuRow*& row = placed[std::size_t(index - first)];
            if (!row) {
                row = spare.empty() ? makeRow() : spare.back();
                if (!spare.empty())
                    spare.pop_back();
                row->setItem(index, m_items(index));
                row->setHighlighted(index == m_highlighted);
            }
            row->setGeometry(ListMenuLayout::rowFrame(index).translated(0, -m_offset).toRect());
            row->show();
        }
        for (ListMenuRow* row : spare)
            row->clearItem();
    }

    ListMenuRow* makeRow()
    {
        auto* row = new ListMenuRow(m_viewport);
        row->onClick = [this](int index) {
            if (index >= 0 && m_owner.onPick)
                m_owner.onPick(index);
        };
        row->onHover = [this](int index) {
            if (index >= 0)
                rowEntered(index);
        };
        m_rows.push_back(row);
        return row;
    }

    // X11 reports an enter when rows move under a resting pointer (a scroll,
    // a window mapped under it): only a pointer that really moved hovers.
    void rowEntered(int index)
    {
        const QPointF location = platform::platform().pointer().location();
        if (m_lastMouseLocation && *m_lastMouseLocation == location)
            return;
        m_lastMouseLocation = location;
        if (m_owner.onHover)
            m_owner.onHover(index);
    }

    ListMenu& m_owner;
    QStringList m_footer;
    int m_visibleRows;
    QString m_emptyText;
    ListMenu::Header m_header;
    int m_itemCount = 0;
    ListMenu::ItemSource m_items;
    int m_highlighted = -1;
    double m_offset = 0;
    ListMenuViewport* m_viewport = nullptr;
    /// The row widgets, in the order they were made; at most the rows in view.
    std::vector<ListMenuRow*> m_rows;
    std::optional<QPointF> m_lastMouseLocation;
    QPixmap m_surface;
    QColor m_surfaceFill;
    QColor m_surfaceBorder;
};

ListMenu::ListMenu()
    : m_emptyText(QStringLiteral("No matches"))
{
}

ListMenu::~ListMenu()
{
    close();
}

QWidget* ListMenu::panel() const
{
    return m_panel;
}

namespace {

ListMenu::ItemSource sourceOf(const std::vector<ListMenu::Item>& items)
{
    auto list = std::make_shared<const std::vector<ListMenu::Item>>(items);
    return [list](int index) { return (*list)[std::size_t(index)]; };
}

} // namespace

void ListMenu::show(const std::vector<Item>& items, const Header& header, const QStringList& footer,
                    int visibleRows)
{
    show(int(items.size()), sourceOf(items), header, footer, visibleRows);
}

void ListMenu::update(const std::vector<Item>& items, const Header& header)
{
    update(int(items.size()), sourceOf(items), header);
}

void ListMenu::show(int count, ItemSource items, const Header& header, const QStringList& footer,
                    int visibleRows)
{
    close();
    // The panel starts with the menu's empty text, so an owner that set it
    // before showing an empty list sees its own text at once.
    auto* panel = new ListMenuPanel(*this, footer, visibleRows, m_emptyText);
    m_panel = panel;
    overlays().prepare(*panel, {menuLevel, false});
    panel->rebuild(count, std::move(items), header);
    platform::Platform& system = platform::platform();
    m_frame = ListMenuLayout::placement(system.pointer().location(), QSizeF(panel->size()),
                                        system.displays().screens(), system.displays().mainScreen());
    overlays().setFrame(*panel, m_frame);
    overlays().show(*panel);
    panel->highlight(0);
}

void ListMenu::update(int count, ItemSource items, const Header& header)
{
    if (!m_panel)
        return;
    m_panel->rebuild(count, std::move(items), header);
    // In the y-up space the top edge is the frame's bottom(): keep it and
    // grow or shrink downward.
    const QSizeF size(m_panel->size());
    const QRectF frame(m_frame.left(), m_frame.bottom() - size.height(), size.width(), size.height());
    if (frame != m_frame) {
        m_frame = frame;
        overlays().setFrame(*m_panel, m_frame);
    }
    m_panel->highlight(0);
}

void ListMenu::close()
{
    if (!m_panel)
        return;
    ListMenuPanel* panel = m_panel;
    m_panel = nullptr;
    overlays().hide(*panel);
    // A pick handler may close the menu from inside the panel's own event.
    panel->deleteLater();
}

void ListMenu::highlight(int index)
{
    if (m_panel)
        m_panel->highlight(index);
}

std::optional<int> ListMenu::highlightedIndex() const
{
    return m_panel ? m_panel->highlightedIndex() : std::nullopt;
}

double ListMenu::scrollOffset() const
{
    return m_panel ? m_panel->scrollOffset() : 0;
}

QString ListMenu::headerText() const
{
    return m_panel ? m_panel->headerText() : QString();
}

std::optional<QString> ListMenu::shownEmptyText() const
{
    return m_panel ? m_panel->shownEmptyText() : std::nullopt;
}

std::optional<FittedText> ListMenu::emptyTextLayout() const
{
    return m_panel ? m_panel->emptyTextLayout() : std::nullopt;
}

std::optional<FittedText> ListMenu::placeholderLayout() const
{
    return m_panel ? m_panel->placeholderLayout() : std::nullopt;
}

void ListMenu::setEmptyText(const QString& text)
{
    m_emptyText = text;
    if (m_panel)
        m_panel->setEmptyText(text);
}

} // namespace quillon
