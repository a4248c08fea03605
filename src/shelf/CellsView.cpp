/*
 * Paints the shelf's horizontal row of file cards and pending-transfer placeholders, and turns
 * mouse input into selection, hover, removal, marquee banding, opening and drag-out. Every
 * selection change goes through select(), with ShelfSelection computing the next state from the
 * current ids and anchor, and CardGeometry giving each card, cell, label and hit rectangle by
 * index. Each card is rendered once into an image cached by item id and re-rendered only when its
 * first file, file count, thumbnail, size or pixel ratio changes. Thumbnails come from a shared
 * cache or an asynchronous platform request; a shared alive flag guards every delayed callback
 * against the view's destruction.
 */
#include "shelf/CellsView.h"

#include "platform/Platform.h"
#include "platform/UriList.h"
#include "shelf/ShelfFiles.h"
#include "shelf/ShelfLayout.h"
#include "shelf/ShelfPaint.h"
#include "shelf/ThumbnailCache.h"
#include "support/DS.h"
#include "support/Log.h"
#include "support/NativeFile.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>

namespace quillon {

using namespace ShelfPaint;

namespace {

// The pixel ratio the painter really draws at: under QWidget::render that is
// the target's, not the widget's own.
double pixelRatio(QPainter& painter)
{
    // The paint engine's device is preferred because, when rendering into another target, it is
    // the device actually drawn on; with neither, a ratio of 1 is assumed.
    const QPaintDevice* device =
        painter.paintEngine() ? painter.paintEngine()->paintDevice() : painter.device();
    return device ? device->devicePixelRatioF() : 1.0;
}

QString oneLine(QString text)
{
    // Newlines, carriage returns and tabs become spaces so a name always draws on a single line.
    for (QChar& c : text) {
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    }
    return text;
}

} // namespace

CellsView::CellsView(const QList<ShelfItem>& items, QWidget* parent)
    : QWidget(parent)
    , m_items(items)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    // Mouse tracking lets moves without a button pressed reach updateHover.
    setMouseTracking(true);
}

CellsView::~CellsView()
{
    *m_alive = false;
    auto& thumbnails = platform::platform().thumbnails();
    // Outstanding thumbnail requests are cancelled so no callback arrives for a dead view.
    for (const int id : std::as_const(m_thumbnailRequests))
        thumbnails.cancel(id);
}

QColor CellsView::cardTop()
{
    return QColor::fromRgbF(0.992f, 0.992f, 0.992f, 1);
}
QColor CellsView::cardBottom()
{
    return QColor::fromRgbF(0.906f, 0.906f, 0.933f, 1);
}
QColor CellsView::cardBehind()
{
    return QColor::fromRgbF(0.725f, 0.725f, 0.769f, 0.55f);
}

void CellsView::setItems(const QList<ShelfItem>& items)
{
    m_items = items;
    QSet<QUuid> ids;
    for (const ShelfItem& item : m_items)
        ids.insert(item.id);
    // Cached card images of items no longer on the shelf are dropped.
    m_cardImages.removeIf([&](const auto& entry) { return !ids.contains(entry.key()); });
    // The selection is reduced to what the rules keep for the new item list.
    select(rules().kept({selection, anchorIndex}));
}

void CellsView::setPending(const QList<ShelfStore::Pending>& pending)
{
    m_pending = pending;
    update();
}

ShelfSelection CellsView::rules() const
{
    // The rules are built from the current card order on every call, so they always see the latest
    // items.
    QList<QUuid> cards;
    for (const ShelfItem& item : m_items)
        cards.append(item.id);
    return ShelfSelection(cards);
}

void CellsView::select(const ShelfSelection::State& next)
{
    selection = next.ids;
    anchorIndex = next.anchor;
    QWidget::update();
}

void CellsView::setCutIDs(const QSet<QUuid>& ids)
{
    // Identical sets cause no repaint.
    if (ids == m_cutIDs)
        return;
    m_cutIDs = ids;
    QWidget::update();
}

void CellsView::selectAll()
{
    select(rules().all({selection, anchorIndex}));
}

QList<ShelfItem> CellsView::targetItems() const
{
    const QList<ShelfItem> selected = selectedItems();
    // An empty selection means the action applies to every item.
    return selected.isEmpty() ? m_items : selected;
}

int CellsView::fileCount(const QSet<QUuid>& ids) const
{
    int count = 0;
    for (const ShelfItem& item : m_items) {
        if (ids.contains(item.id))
            count += int(item.urls.size());
    }
    return count;
}

std::optional<CellsView::Hit> CellsView::item(const QPointF& point) const
{
    const QRectF bounds = rect();
    for (int i = 0; i < m_items.size(); ++i) {
        // The first card whose hit rectangle contains the point wins.
        if (CardGeometry::hit(i, bounds).contains(point))
            return Hit{i, m_items[i]};
    }
    return std::nullopt;
}

bool CellsView::updateHover(const std::optional<QPointF>& point)
{
    std::optional<QUuid> hovered;
    bool overCross = false;
    if (point) {
        if (const auto hit = item(*point)) {
            hovered = hit->item.id;
            // The cross counts only when the pointer is over a card at all.
            overCross = CardGeometry::removeCross(CardGeometry::card(hit->index)).contains(*point);
        }
    }
    // A repaint happens only when the hovered card changes, which is what shows or hides its
    // cross.
    if (hovered != hoveredItemID) {
        hoveredItemID = hovered;
        QWidget::update();
    }
    return overCross;
}

void CellsView::press(const QPointF& p, Qt::KeyboardModifiers modifiers, int clickCount)
{
    m_mouseDownPoint = p;
    m_clickCount = clickCount;
    const auto hit = item(p);
    // The cross removes only when its card is already hovered, that is, when the cross is visible;
    // it removes just that card, whatever is selected.
    if (hit && hoveredItemID == hit->item.id &&
        CardGeometry::removeCross(CardGeometry::card(hit->index)).contains(p)) {
        if (onRemoveConfirmed)
            onRemoveConfirmed({hit->item.id});
        return;
    }
    // A press on empty space starts a marquee from that point and selects what pressedBeside
    // gives.
    if (!hit) {
        m_pressedItem.reset();
        m_marqueeOrigin = p;
        select(ShelfSelection::pressedBeside());
        return;
    }
    m_pressedItem = hit->item;
    select(rules().pressed({selection, anchorIndex}, hit->index, modifiers, clickCount));
    // After selecting, a double click opens only the card under the pointer.
    if (clickCount >= 2 && onOpenItems)
        onOpenItems({hit->item});
}

void CellsView::dragTo(const QPointF& p)
{
    if (m_marqueeOrigin) {
        stretchBand(p);
        if (QScrollArea* area = scrollArea()) {
            m_bandInViewport = mapTo(area->viewport(), p);
            // The autoscroll loop schedules itself, so it is started only when no step is pending.
            if (!m_autoscroll.isPending())
                autoscrollStep();
        }
        return;
    }
    // A drag-out starts once the pointer has moved more than 4 px from the press; run blocks until
    // the drag ends.
    if (m_pressedItem && !isDraggingOut && QLineF(m_mouseDownPoint, p).length() > 4)
        m_dragOut.run(*m_pressedItem, m_mouseDownPoint);
}

QScrollArea* CellsView::scrollArea() const
{
    // Assumes the view sits in a scroll area's viewport: the parent is the viewport and the
    // grandparent the area.
    return qobject_cast<QScrollArea*>(parentWidget() ? parentWidget()->parentWidget() : nullptr);
}

void CellsView::stretchBand(const QPointF& p)
{
    // Normalised so a band dragged left or up still has a positive size.
    marqueeRect = QRectF(*m_marqueeOrigin, p).normalized();
    select(rules().banded({selection, anchorIndex}, *marqueeRect));
}

void CellsView::autoscrollStep()
{
    // Qt's scroll area does not follow the band: the row is scrolled by hand
    // while the pointer stays past an edge, moving or not.
    QScrollArea* area = scrollArea();
    if (!area || !m_marqueeOrigin)
        return;
    const double x = m_bandInViewport.x(), width = area->viewport()->width();
    // How far the pointer is past the viewport: negative to the left, positive to the right, zero
    // inside. For x = -30 the step is clamp(-15) - 1 = -16; for a pointer 100 px past the right
    // edge it is 24 + 1 = 25.
    const double past = x < 0 ? x : x > width ? x - width : 0;
    QScrollBar* bar = area->horizontalScrollBar();
    const int before = bar->value();
    if (past != 0)
        bar->setValue(before + int(std::clamp(past / 2, -24.0, 24.0)) + (past > 0 ? 1 : -1));
    // When the bar did not move (pointer inside, or the row already at its end) the loop stops
    // here without scheduling another step.
    if (bar->value() == before)
        return;
    // The pointer has not moved on screen: in the row, the band's end has.
    stretchBand(mapFrom(area->viewport(), m_bandInViewport));
    std::weak_ptr<bool> alive = m_alive;
    // About 60 steps a second; the flag is checked both for expiry and for being cleared by the
    // destructor.
    m_autoscroll = platform::platform().mainQueue().after(1.0 / 60, [this, alive] {
        if (!alive.expired() && *alive.lock())
            autoscrollStep();
    });
}

void CellsView::release(Qt::KeyboardModifiers modifiers, int clickCount)
{
    // After a drag-out the press is not turned into a released selection.
    if (!isDraggingOut && m_pressedItem)
        select(ShelfSelection::released({selection, anchorIndex}, m_pressedItem->id, modifiers, clickCount));
    m_pressedItem.reset();
    m_marqueeOrigin.reset();
    m_autoscroll.cancel();
    // onDragSessionEnded fires here only when a marquee was drawn.
    if (marqueeRect) {
        marqueeRect.reset();
        QWidget::update();
        if (onDragSessionEnded)
            onDragSessionEnded();
    }
}

void CellsView::mousePressEvent(QMouseEvent* event)
{
    // A single press passes a click count of 1, and a double-click event passes 2; that count is
    // kept for the release.
    if (event->button() == Qt::LeftButton)
        press(event->position(), event->modifiers(), 1);
}

void CellsView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        press(event->position(), event->modifiers(), 2);
}

void CellsView::mouseMoveEvent(QMouseEvent* event)
{
    // Moves with the left button held drag or band; all other moves only update hover.
    if (event->buttons() & Qt::LeftButton)
        dragTo(event->position());
    else
        updateHover(event->position());
}

void CellsView::leaveEvent(QEvent*)
{
    updateHover(std::nullopt);
}

void CellsView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        release(event->modifiers(), m_clickCount);
}

QList<ShelfItem> CellsView::selectedItems() const
{
    QList<ShelfItem> list;
    for (const ShelfItem& item : m_items) {
        if (selection.contains(item.id))
            list.append(item);
    }
    return list;
}

void CellsView::contextMenuEvent(QContextMenuEvent* event)
{
    // Shown without a nested event loop: the shelf may close meanwhile.
    menuFor(event->pos())->popup(event->globalPos());
}

void CellsView::pulse(const QSet<QUuid>& ids)
{
    pulsedIDs = ids;
    for (int i = 0; i < m_items.size(); ++i) {
        if (ids.contains(m_items[i].id)) {
            // Only the first pulsed item in row order is scrolled into view.
            scrollIntoView(i);
            break;
        }
    }
    QWidget::update();
    // An earlier clear is cancelled, so the highlight lasts 0.6 s from the latest pulse.
    m_pulseClear.cancel();
    std::weak_ptr<bool> alive = m_alive;
    m_pulseClear = platform::platform().mainQueue().after(0.6, [this, alive] {
        if (alive.expired() || !*alive.lock())
            return;
        pulsedIDs.clear();
        QWidget::update();
    });
}

void CellsView::scrollIntoView(int index)
{
    QScrollArea* area = scrollArea();
    if (!area || index < 0 || index >= m_items.size())
        return;
    // A 12 px margin either side; ensureVisible then keeps the whole widened cell horizontally in
    // view.
    const QRectF cell = CardGeometry::cell(index).adjusted(-12, 0, 12, 0);
    area->ensureVisible(int(cell.center().x()), int(cell.center().y()), int(cell.width() / 2), 0);
}

void CellsView::wheelEvent(QWheelEvent* event)
{
    QScrollArea* area = scrollArea();
    if (!area) {
        event->ignore();
        return;
    }
    // The row only scrolls sideways: the vertical wheel moves it as well as
    // a horizontal one (or Shift+wheel, which Qt turns into one) does.
    QScrollBar* bar = area->horizontalScrollBar();
    const int before = bar->value();
    bar->setValue(before + CardGeometry::wheelScroll(event->angleDelta(), event->pixelDelta()));
    // Accepted only if the row scrolled, so at either end the wheel event can pass on to the
    // parent.
    event->setAccepted(bar->value() != before);
}

std::optional<QImage> CellsView::thumbnail(const QUrl& url)
{
    if (auto image = ThumbnailCache::shared().image(url))
        return image;
    // In-flight and failed URLs are not asked again; a failed URL is not retried while this view
    // lives.
    if (m_thumbnailRequests.contains(url) || m_failedThumbnails.contains(url))
        return std::nullopt;
    // Without a native window yet, a ratio of 2 is assumed.
    const double ratio = window() && window()->windowHandle() ? window()->devicePixelRatioF() : 2.0;
    const QSize pixels = (CardGeometry::cardSize * ratio).toSize();
    std::weak_ptr<bool> alive = m_alive;
    // A request that answers at once must not be recorded as in flight.
    m_thumbnailRequests.insert(url, 0);
    const int id = platform::platform().thumbnails().request(platform::localPath(url), pixels,
                                                             [this, alive, url](const QImage& image) {
                                                                 const auto live = alive.lock();
                                                                 if (live && *live)
                                                                     thumbnailArrived(url, image);
                                                             });
    // If the answer came synchronously, thumbnailArrived has already removed the entry, so no
    // stale id is stored.
    if (m_thumbnailRequests.contains(url))
        m_thumbnailRequests[url] = id;
    // Looking in the cache again lets a synchronous answer be used in this very paint.
    return ThumbnailCache::shared().image(url);
}

void CellsView::thumbnailArrived(const QUrl& url, const QImage& image)
{
    // A null image marks the URL failed; a good one goes into the shared cache and triggers a
    // repaint.
    m_thumbnailRequests.remove(url);
    if (!image.isNull()) {
        ThumbnailCache::shared().remember(image, url);
        QWidget::update();
    } else {
        m_failedThumbnails.insert(url);
        Log::debug([&] { return "Shelf: no preview for " + ShelfFiles::pathText(url); });
    }
}

void CellsView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF dirty = event->rect();
    const QFont labelFont = DS::captionFont();
    for (int i = 0; i < m_items.size(); ++i) {
        const ShelfItem& item = m_items[i];
        const QRectF cell = CardGeometry::cell(i);
        // Cells outside the dirty region, with 8 px slack for highlight and shadow, are skipped.
        if (!cell.adjusted(-8, -8, 8, 8).intersects(dirty))
            continue;
        const bool pulsed = pulsedIDs.contains(item.id);
        if (pulsed || selection.contains(item.id)) {
            QPainterPath highlight;
            highlight.addRoundedRect(CardGeometry::highlight(i), 8, 8);
            // A pulse uses a stronger accent fill than selection and takes precedence over it.
            painter.fillPath(highlight, pulsed ? withAlpha(DS::accent(), 0.4) : DS::accentSoft());
            painter.strokePath(highlight, QPen(DS::accent(), 1));
        }
        const QRectF card = CardGeometry::card(i);
        drawFileCard(painter, item, card, m_cutIDs.contains(item.id));
        if (hoveredItemID == item.id)
            drawRemoveCross(painter, CardGeometry::removeCross(card));
        painter.setFont(labelFont);
        painter.setPen(white(0.78));
        const QRectF label = CardGeometry::label(i);
        // Middle elision keeps both the start of the name and its extension.
        const QString text = painter.fontMetrics().elidedText(oneLine(item.displayName()), Qt::ElideMiddle,
                                                              int(label.width()));
        painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    for (int k = 0; k < m_pending.size(); ++k) {
        // Pending cards continue the index after the real items, so they sit at the end of the
        // row.
        const int i = int(m_items.size()) + k;
        if (!CardGeometry::cell(i).adjusted(-8, -8, 8, 8).intersects(dirty))
            continue;
        drawPendingCard(painter, m_pending[k], CardGeometry::card(i));
        painter.setFont(labelFont);
        painter.setPen(white(0.5));
        const QRectF label = CardGeometry::label(i);
        painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(oneLine(m_pending[k].name), Qt::ElideMiddle,
                                                          int(label.width())));
    }
    if (marqueeRect) {
        // The band uses the palette's highlight colour, not the design accent.
        const QColor accent = palette().color(QPalette::Highlight);
        painter.fillRect(*marqueeRect, withAlpha(accent, 0.15));
        painter.setPen(QPen(withAlpha(accent, 0.7), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(marqueeRect->adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void CellsView::drawFileCard(QPainter& painter, const ShelfItem& item, const QRectF& card, bool dimmed)
{
    const QImage& image = cardImage(item, card.size(), pixelRatio(painter));
    painter.save();
    // Laid down pixel for pixel: smoothing would change nothing and send
    // each card through the painter's slow path, a thread hop per card.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // A cut card fades as a whole, its shadow and bubble included.
    if (dimmed)
        painter.setOpacity(painter.opacity() * 0.45);
    // The cached image includes the shadow margin, so it is placed that far up and left of the
    // card.
    painter.drawImage(card.topLeft() - QPointF(shadowMargin, shadowMargin), image);
    painter.restore();
}

const QImage& CellsView::cardImage(const ShelfItem& item, const QSizeF& size, double ratio)
{
    const QUrl first = item.urls.isEmpty() ? QUrl() : item.urls.first();
    // Asked on every paint: it also asks for a preview not made yet.
    const std::optional<QImage> thumbnail = first.isEmpty() ? std::nullopt : this->thumbnail(first);
    // A key of 0 stands for having no thumbnail, so a thumbnail arriving later invalidates the
    // cache entry.
    const qint64 thumbnailKey = thumbnail ? thumbnail->cacheKey() : 0;
    // operator[] creates an empty entry for a new item; its null image forces a render.
    CardImage& cached = m_cardImages[item.id];
    if (!cached.image.isNull() && cached.first == first && cached.fileCount == item.urls.size() &&
        cached.thumbnailKey == thumbnailKey && cached.size == size && cached.ratio == ratio)
        return cached.image;
    const QRectF area(QPointF(), size + QSizeF(2 * shadowMargin, 2 * shadowMargin));
    // Sized in physical pixels for the given ratio, with room for the shadow on every side.
    QImage image((area.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Drawn offset by shadowMargin, matching the offset subtracted when the image is placed.
        drawCard(painter, item, QRectF(QPointF(shadowMargin, shadowMargin), size), thumbnail);
    }
    cached = CardImage{first, item.urls.size(), thumbnailKey, size, ratio, std::move(image)};
    return cached.image;
}

void CellsView::drawCard(QPainter& painter, const ShelfItem& item, const QRectF& card,
                         const std::optional<QImage>& thumbnail)
{
    QPainterPath outline;
    outline.addRoundedRect(card, 6, 6);
    if (item.urls.size() > 1) {
        QPainterPath behind;
        // Items with several files get a second card peeking out 5 px right and 4 px down.
        behind.addRoundedRect(card.translated(5, 4), 6, 6);
        painter.fillPath(behind, cardBehind());
    }
    const QImage& shadow = cardShadow(pixelRatio(painter));
    // The shadow sits 2 px lower than the card.
    painter.drawImage(card.topLeft() + QPointF(-shadowMargin, -shadowMargin + 2), shadow);
    painter.fillPath(outline, cardBottom());

    painter.save();
    // Clipping keeps the thumbnail or gradient inside the rounded outline.
    painter.setClipPath(outline, Qt::IntersectClip);
    const QUrl first = item.urls.isEmpty() ? QUrl() : item.urls.first();
    if (thumbnail) {
        drawThumbnail(painter, *thumbnail, card);
    } else {
        QLinearGradient gradient(card.topLeft(), card.bottomLeft());
        gradient.setColorAt(0, cardTop());
        gradient.setColorAt(1, cardBottom());
        painter.fillRect(card, gradient);
        // The folded corner is drawn only for single-file items without a thumbnail.
        if (item.urls.size() == 1) {
            QPainterPath corner;
            corner.addRoundedRect(QRectF(card.right() - 13, card.top() - 5, 18, 18), 5, 5);
            painter.fillPath(corner, QColor::fromRgbF(0, 0, 0, 0.1f));
        }
        // The type band is labelled and coloured from the first file's suffix.
        const QString extension =
            QString::fromUtf8(NativeFile::suffix(NativeFile::fileName(platform::localPath(first))));
        const QRectF band(card.left(), card.bottom() - 14, card.width(), 14);
        painter.fillRect(band, DS::typeColor(extension));
        painter.setFont(ShelfPaint::font(8, QFont::Bold, true));
        painter.setPen(Qt::white);
        const QRectF textRect(band.left(), band.top() + 2, band.width(), 10);
        // A file without a suffix is labelled FILE.
        const QString text = extension.isEmpty() ? QStringLiteral("FILE") : oneLine(extension.toUpper());
        painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(text, Qt::ElideMiddle, int(band.width())));
    }
    painter.restore();
    // The bubble is drawn after the clip is restored, so it can extend past the card's outline.
    if (item.urls.size() > 1)
        drawGroupBubble(painter, int(item.urls.size()), card);
}

void CellsView::drawPendingCard(QPainter& painter, const ShelfStore::Pending& pending, const QRectF& card)
{
    QPainterPath outline;
    outline.addRoundedRect(card, 6, 6);
    painter.fillPath(outline, withAlpha(cardBottom(), 0.35));
    const double side = std::min(card.width(), card.height()) * 0.5;
    QRectF ring(0, 0, side, side);
    ring.moveCenter(card.center());
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(white(0.25), 3));
    painter.drawEllipse(ring);
    painter.setPen(QPen(DS::accent(), 3, Qt::SolidLine, Qt::RoundCap));
    // Qt's angles are sixteenths of a degree, counterclockwise from 3 o'clock.
    painter.drawArc(ring, 90 * 16, -int(std::lround(pending.fraction() * 360 * 16)));
    painter.restore();
}

void CellsView::drawThumbnail(QPainter& painter, const QImage& image, const QRectF& card)
{
    painter.fillRect(card, Qt::white);
    const QSizeF size = image.deviceIndependentSize();
    // An image with no size leaves the card plain white.
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // The larger scale fills the card: a 120x120 image on a 60x80 card scales by 0.667 to 80x80,
    // and the clip trims its sides.
    const double scale = std::max(card.width() / size.width(), card.height() / size.height());
    QRectF target(QPointF(), size * scale);
    target.moveCenter(card.center());
    painter.drawImage(target, image);
}

void CellsView::drawGroupBubble(QPainter& painter, int count, const QRectF& card)
{
    painter.save();
    painter.setFont(ShelfPaint::font(10, QFont::Bold));
    const QString text = QString::number(count);
    // A circle for a digit or two; past that a capsule that grows leftwards
    // over the card, so that a count of thousands is never cut.
    const QRectF capsule = CardGeometry::bubble(card, painter.fontMetrics().horizontalAdvance(text));
    const auto fill = [&](const QRectF& r) { painter.drawRoundedRect(r, r.height() / 2, r.height() / 2); };
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // A black rim 2 px wide is drawn under the accent capsule.
    fill(capsule.adjusted(-2, -2, 2, 2));
    painter.setBrush(DS::accent());
    fill(capsule);
    painter.setPen(Qt::white);
    painter.drawText(capsule, Qt::AlignCenter, text);
    painter.restore();
}

void CellsView::drawRemoveCross(QPainter& painter, const QRectF& c)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0.85f, 0.85f, 0.85f));
    painter.drawEllipse(c);
    QPen pen(QColor::fromRgbF(0.15f, 0.15f, 0.15f), 1.6);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Both strokes are inset 5 px from the circle's bounds.
    painter.drawLine(QPointF(c.left() + 5, c.top() + 5), QPointF(c.right() - 5, c.bottom() - 5));
    painter.drawLine(QPointF(c.right() - 5, c.top() + 5), QPointF(c.left() + 5, c.bottom() - 5));
    painter.restore();
}

} // namespace quillon
