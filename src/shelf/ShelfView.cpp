/*
 * The shelf's open panel: a black notch-shaped outline that springs open from the notch and eases
 * back into it, with a body holding the card row in a scroll area, an action strip, share and
 * convert zones, a drop plate and a removal caption. The constructor builds the children, and
 * wireSubviews routes their callbacks into the view's handlers, which forward to the owner's `on…`
 * callbacks. ShelfLayout works frames out y up, and toWidget flips them into widget geometry.
 * updateRightSide picks which face the side shows and fades each part toward it. frameTick, run by
 * the animator, applies opacities, steps the outline and masks the body, and `m_alive` lets
 * deferred work notice that the view is gone.
 */
#include "shelf/ShelfView.h"

#include "platform/Platform.h"
#include "platform/ScreenSpace.h"
#include "shelf/ActionStrip.h"
#include "shelf/CellsView.h"
#include "shelf/ConvertZoneView.h"
#include "shelf/DropPlateView.h"
#include "shelf/DropRegionView.h"
#include "shelf/HoverButton.h"
#include "shelf/ShareZoneView.h"
#include "shelf/ShelfFiles.h"
#include "shelf/ShelfPaint.h"
#include "shelf/ShelfStore.h"
#include "support/DS.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

namespace quillon {

namespace {

// A frame worked out y up, in a parent `height` tall, as a widget's geometry.
QRect toWidget(const QRectF& frame, double height)
{
    // Flips y: a frame at y=10 that is 30 tall, in a parent 100 tall, has its top at 100-10-30 =
    // 60 in widget space; toAlignedRect then rounds outward to whole pixels.
    return QRectF(frame.x(), height - frame.y() - frame.height(), frame.width(), frame.height())
        .toAlignedRect();
}

// A button that does not exist counts as not showing.
bool shows(const HoverButton* button)
{
    return button && !button->isHidden();
}

// A plain panel with a fill of its own.
class Fill final : public QWidget {
public:
    Fill(const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_color(color)
    {
        // Mouse events pass through to the widget beneath, so the flash never takes hovers or
        // drops from the body.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

} // namespace

// The animator calls frameTick on each frame it runs.
ShelfView::ShelfView(const QList<ShelfItem>& items, const QSizeF& size, double notchWidth, double notchHeight,
                     QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_notchWidth(notchWidth)
    , m_notchHeight(notchHeight)
    , m_animator([this] { frameTick(); })
{
    // Nothing is filled behind the view: paintEvent paints only the black outline, and the rest
    // stays see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(size.toSize());

    m_body = new DropRegionView(this);
    m_bodyFlash = new Fill(ShelfPaint::white(0.06), m_body);
    m_bodyFlash->hide();
    // A second drop region, wired to the same handlers as the body in wireSubviews; both take the
    // body as their reference.
    m_columnAccept = new DropRegionView(this);
    m_columnAccept->reference = m_body;
    m_body->reference = m_body;

    // Created without a parent; the scroll area takes it over in setWidget.
    m_cells = new CellsView(items);
    m_scroll = new QScrollArea(m_body);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area does not size the cells: layoutBody resizes them to the layout's cells
    // frame.
    m_scroll->setWidgetResizable(false);
    m_scroll->setAttribute(Qt::WA_TranslucentBackground);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet("background: transparent;");
    m_scroll->setWidget(m_cells);

    m_strip = new ActionStrip(m_body);
    m_zone = new ShareZoneView(m_body);
    m_convertZone = new ConvertZoneView(m_body);
    m_dropPlate = new DropPlateView(m_body);
    m_dropPlate->hide();
    // Shown only while a removal of several files waits for its confirming second press.
    m_confirmCaption = new QLabel(m_body);
    m_confirmCaption->setFont(ShelfPaint::font(11, QFont::Medium));
    QPalette palette = m_confirmCaption->palette();
    palette.setColor(QPalette::WindowText, DS::warning());
    m_confirmCaption->setPalette(palette);
    m_confirmCaption->setAlignment(Qt::AlignCenter);
    m_confirmCaption->hide();

    // Each fade pairs a view with its own opacity effect and an alpha that starts at `alpha` with
    // no animation running.
    const auto makeFade = [](QWidget* view, double alpha) {
        auto* effect = new QGraphicsOpacityEffect(view);
        view->setGraphicsEffect(effect);
        return Fade{view, effect, AnimatedValue{alpha, std::nullopt}};
    };
    m_stripFade = makeFade(m_strip, 1);
    m_scrollFade = makeFade(m_scroll, 1);
    m_zoneFade = makeFade(m_zone, 0);
    m_convertFade = makeFade(m_convertZone, 0);
    m_zone->setAlpha(0);
    m_convertZone->setAlpha(0);
    // The body's alpha model starts at 0, so the panel is invisible until animateIn fades it in.
    m_bodyAlpha.model = 0;

    wireSubviews();

    // Zip is offered only for more than one file, so a single item holding 2 files already
    // qualifies.
    m_strip->setZipAvailable(ShelfStore::fileCount(items) > 1);
    // Starting and target shapes are the same and no animation is running, so currentShape returns
    // the open shape.
    m_shapeFrom = m_shapeTo = openShape();
    layoutBody();
    // Applied at once so the effects hold 0 (body alpha 0 times each fade) before the first frame.
    applyOpacities(Animator::now());
}

void ShelfView::wireSubviews()
{
    // Closures of the view's own children die with it; the deferred ones
    // check that it lives.
    for (DropRegionView* region : {m_body, m_columnAccept}) {
        // Marks a drop session, so pointerExited does not report the pointer as gone while
        // something is dragged over the panel.
        region->onEntered = [this] {
            dropSessionActive = true;
            if (onDragHover)
                onDragHover();
        };
        region->onUpdated = [this](const QPointF& p, bool internal) { return dropUpdated(p, internal); };
        region->onExited = [this] { endDropSession(); };
        region->onPerform = [this](const QList<QUrl>& urls, const QPointF& p, bool internal) {
            handleDrop(urls, p, internal);
        };
    }
    // The URLs that handleDrop saved are taken and cleared before onConvert runs, so a second pick
    // finds none and does nothing.
    m_convertZone->onFormat = [this](ShelfConvert::Format format) {
        if (!pendingConvertURLs)
            return;
        const QList<QUrl> urls = *pendingConvertURLs;
        pendingConvertURLs.reset();
        m_convertZone->reset();
        updateRightSide();
        if (onConvert)
            onConvert(urls, format);
    };
    m_convertZone->onCancel = [this] {
        pendingConvertURLs.reset();
        m_convertZone->reset();
        updateRightSide();
    };

    // Only files that ShelfFiles::existing still finds are opened; when none are left, nothing is
    // opened.
    m_cells->onOpenItems = [](const QList<ShelfItem>& items) {
        QList<QUrl> urls;
        for (const ShelfItem& item : items)
            urls += item.urls;
        const QList<QUrl> files = ShelfFiles::existing(urls, QStringLiteral("open"));
        if (!files.isEmpty())
            platform::platform().workspace().open(files);
    };
    // A removal confirmed on a card goes through the same arming as the strip's remove button.
    m_cells->onRemoveConfirmed = [this](const QSet<QUuid>& ids) { requestRemoval(ids); };
    // After a drag out or a menu, the pointer may have left without a leave event, so the view
    // checks where it is afterwards.
    m_cells->onDragSessionEnded = [this] { reportExitIfOutside(); };
    m_cells->onMenuClosed = [this] { reportExitIfOutside(); };
    m_cells->onDragOutAccepted = [this](const QSet<QUuid>& ids) {
        if (onDragOutAccepted)
            onDragOutAccepted(ids);
    };
    m_cells->onFilesGone = [this] {
        if (onFilesGone)
            onFilesGone();
    };
    // A drag out changes the face: updateRightSide works out convert options for the dragged URLs.
    m_cells->onDragOutChanged = [this] { updateRightSide(); };
    m_cells->onConvert = [this](const QList<QUrl>& urls, ShelfConvert::Format format) {
        if (onConvert)
            onConvert(urls, format);
    };

    // The controller ignores an empty list; it is still told.
    m_strip->onShare = [this] {
        if (onShare)
            onShare(allURLs());
    };
    m_strip->onCopy = [this] { copyToPasteboard(false); };
    // Zip is requested only when there is something to zip.
    m_strip->onZip = [this] {
        const QList<QUrl> urls = allURLs();
        if (!urls.isEmpty() && onConvert)
            onConvert(urls, ShelfConvert::Format::Zip);
    };
    m_strip->onRemove = [this] { removeSelectionRequested(); };
}

std::optional<QPointF> ShelfView::pointerInView() const
{
    // Without a primary screen or a window handle the pointer cannot be placed, and the answer is
    // none.
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary || !window()->windowHandle())
        return std::nullopt;
    // The platform gives the pointer in Cocoa screen coordinates; they are turned into native ones
    // against the primary screen's geometry and then into view coordinates.
    const QPointF native = platform::ScreenSpace::nativeFromCocoa(platform::platform().pointer().location(),
                                                                  QRectF(primary->geometry()));
    return mapFromGlobal(native);
}

void ShelfView::reportExitIfOutside()
{
    // The check is posted to run after the current event; the weak pointer expires when the
    // destructor clears `m_alive`, so a closure that runs after the view is gone does nothing.
    std::weak_ptr<bool> alive = m_alive;
    platform::platform().mainQueue().post([this, alive] {
        if (alive.expired())
            return;
        const std::optional<QPointF> pointer = pointerInView();
        if (pointer && !QRectF(rect()).contains(*pointer) && onMouseExited)
            onMouseExited();
    });
}

void ShelfView::applyPointerFeedback(QWidget* hit)
{
    // Only a hover button inside the strip gets hover feedback; any other hit clears it.
    auto* button = dynamic_cast<HoverButton*>(hit);
    m_strip->setHoveredButton(button && m_strip->isAncestorOf(button) ? button : nullptr);
    bool overCross = false;
    if (const std::optional<QPointF> pointer = pointerInView()) {
        // The cards see the pointer, in their own coordinates, only when they are the hit;
        // updateHover answers whether it is over a cross.
        overCross = m_cells->updateHover(hit == m_cells ? std::optional(m_cells->mapFrom(this, *pointer))
                                                        : std::nullopt);
    }
    const double now = platform::platform().clock().uptime();
    // Another view, a cross, or the throttle's time is up.
    if (hit == lastCursorHit && !overCross && now - lastCursorAssert <= 0.05)
        return;
    // Any button, not only hover buttons, gets the pointing hand.
    const bool overButton = qobject_cast<QAbstractButton*>(hit) != nullptr;
    setCursor(overButton || overCross ? Qt::PointingHandCursor : Qt::ArrowCursor);
    lastCursorHit = hit;
    lastCursorAssert = now;
}

void ShelfView::toggleFilePreview()
{
    auto& preview = platform::platform().filePreview();
    if (preview.isVisible()) {
        preview.hide();
        return;
    }
    // With nothing selected, everything is selected, so the preview covers every item.
    if (m_cells->selection.isEmpty())
        m_cells->selectAll();
    filePreviewURLs = allURLs();
    if (filePreviewURLs.isEmpty())
        return;
    const QList<QUrl> files = ShelfFiles::existing(filePreviewURLs, QStringLiteral("preview"));
    if (!files.isEmpty())
        preview.show(files);
}

QWidget& ShelfView::body() const
{
    return *m_body;
}

ShelfView::~ShelfView()
{
    *m_alive = false;
    m_pendingRemovalWork.cancel();
}

QList<QUrl> ShelfView::allURLs() const
{
    QList<QUrl> urls;
    const QList<ShelfItem>& items = m_cells->items();
    for (const ShelfItem& item : items) {
        // An empty selection stands for all items; otherwise only selected items' URLs are
        // gathered, in card order.
        if (m_cells->selection.isEmpty() || m_cells->selection.contains(item.id))
            urls += item.urls;
    }
    return urls;
}

NotchShape ShelfView::openShape() const
{
    return NotchShape::of(QRectF(QPointF(0, 0), m_size), 20);
}

NotchShape ShelfView::notchShape() const
{
    // The notch rectangle, centered across the width at the top (y up): a view 600 wide with a
    // notch 200 wide puts it from x=200 to 400, ending at the full height.
    return NotchShape::of(QRectF((m_size.width() - m_notchWidth) / 2, m_size.height() - m_notchHeight,
                                 m_notchWidth, m_notchHeight),
                          12);
}

NotchShape ShelfView::currentShape() const
{
    // A duration of 0 means no shape animation is running, and the shape rests at its target.
    if (m_shapeDuration <= 0)
        return m_shapeTo;
    // For example, 0.09 s into a 0.18 s animation gives 0.5, which the curve maps before
    // interpolating between the two shapes.
    const double fraction = std::clamp((Animator::now() - m_shapeBegin) / m_shapeDuration, 0.0, 1.0);
    return NotchShape::lerp(m_shapeFrom, m_shapeTo, m_shapeCurve(fraction));
}

double ShelfView::bodyAlpha() const
{
    return m_bodyAlpha.at(Animator::now());
}

ShelfView::Alphas ShelfView::targetAlphas() const
{
    // The values the fades are heading toward, not what shows right now.
    return {m_stripFade.alpha.model, m_scrollFade.alpha.model, m_zoneFade.alpha.model,
            m_convertFade.alpha.model};
}

void ShelfView::animateIn()
{
    const double now = Animator::now();
    // Reopened while closing: the teardown the closing would run is dropped.
    if (m_closeToken) {
        m_animator.drop(*m_closeToken);
        m_closeToken.reset();
    }
    // Opening springs from wherever the outline is when a close is interrupted, and from the notch
    // otherwise.
    const Spring spring{1, 430, 40};
    m_shapeFrom = m_shapeAnimated ? currentShape() : notchShape();
    m_shapeTo = openShape();
    m_shapeBegin = now;
    m_shapeDuration = spring.settlingDuration();
    m_shapeCurve = TimingCurve::spring(spring);
    m_shapeAnimated = true;
    const double from = m_bodyAlpha.at(now);
    m_bodyAlpha.model = 1;
    // With an opaque window the body alpha jumps straight to 1; otherwise it fades from its
    // current value over 0.12 s.
    m_bodyAlpha.animation = m_opaqueWindow
                                ? std::nullopt
                                : std::optional(Animation{from, 1, now, 0.12, TimingCurve::easeDefault()});
    // Frames run until the longer of the spring and the fade has finished.
    m_animator.runUntil(now + std::max(m_shapeDuration, 0.12));
    frameTick();
}

void ShelfView::animateOut(std::function<void()> completion)
{
    const double now = Animator::now();
    m_shapeFrom = currentShape();
    m_shapeTo = notchShape();
    m_shapeBegin = now;
    // Closing takes a fixed 0.18 s with an ease-in toward the notch, while the body fades out over
    // 0.1 s.
    m_shapeDuration = 0.18;
    m_shapeCurve = TimingCurve::easeIn();
    m_shapeAnimated = true;
    const double from = m_bodyAlpha.at(now);
    m_bodyAlpha.model = 0;
    m_bodyAlpha.animation = m_opaqueWindow
                                ? std::nullopt
                                : std::optional(Animation{from, 0, now, 0.1, TimingCurve::easeDefault()});
    // Only the latest close's completion runs: an earlier one still waiting is dropped, and
    // animateIn drops it as well.
    if (m_closeToken)
        m_animator.drop(*m_closeToken);
    // The completion runs when the outline reaches the notch; clearing the token first lets
    // animateIn tell that no close is pending.
    m_closeToken = m_animator.at(now + 0.18, [this, completion = std::move(completion)] {
        m_closeToken.reset();
        if (completion)
            completion();
    });
    m_animator.runUntil(now + 0.18);
    frameTick();
}

void ShelfView::setSize(const QSizeF& size)
{
    // An unchanged size does nothing, so no layout and no frame are spent on it.
    if (size == m_size)
        return;
    m_size = size;
    resize(size.toSize());
    // When open, the outline snaps to the new open shape; during a close the running animation is
    // left to finish.
    if (!m_closeToken) {
        m_shapeFrom = m_shapeTo = openShape();
        m_shapeDuration = 0;
    }
    layoutBody();
    frameTick();
}

void ShelfView::setItems(const QList<ShelfItem>& items, const QList<ShelfStore::Pending>& pending)
{
    // The ids shown before the update, used below to find cards that are new.
    QSet<QUuid> before;
    for (const ShelfItem& item : m_cells->items())
        before.insert(item.id);
    m_cells->setItems(items);
    m_cells->setPending(pending);
    m_strip->setZipAvailable(ShelfStore::fileCount(items) > 1);
    // The armed set may name items that are gone, so any armed removal is dropped.
    disarmRemoval();
    if (onSizeChanged)
        onSizeChanged();
    layoutBody();
    // New stashes and conversion outputs join at the end, where the row may
    // not show: the last new card comes into sight once the row has its size.
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        if (!before.contains(items[i].id)) {
            m_cells->scrollIntoView(int(i));
            break;
        }
    }
}

void ShelfView::pointerEntered()
{
    setCursor(Qt::ArrowCursor);
    if (onMouseEntered)
        onMouseEntered();
}

void ShelfView::pointerExited()
{
    m_strip->setHoveredButton(nullptr);
    // Hover states are cleared and an armed removal is dropped once the pointer leaves.
    m_cells->updateHover(std::nullopt);
    disarmRemoval();
    lastCursorHit = nullptr;
    // A drag out, a drop session, an open menu or a marquee selection keeps the panel, so the exit
    // is not reported.
    if (m_cells->isDraggingOut || dropSessionActive || m_cells->isMenuOpen || m_cells->marqueeActive())
        return;
    if (onMouseExited)
        onMouseExited();
}

void ShelfView::enterEvent(QEnterEvent*)
{
    pointerEntered();
}

void ShelfView::leaveEvent(QEvent*)
{
    pointerExited();
}

Qt::DropAction ShelfView::dropUpdated(const QPointF& p, bool internal)
{
    // The convert zone counts only while its fade is heading above 0, and it wins over the share
    // zone, which wins over the plate.
    const bool overConvert = m_convertFade.alpha.model > 0 && m_convertZone->geometry().contains(p.toPoint());
    lastDragOverConvert = overConvert;
    m_convertZone->setHighlighted(overConvert);
    const bool overZone = !overConvert && m_zoneModeActive && m_zone->geometry().contains(p.toPoint());
    lastDragOverZone = overZone;
    m_zone->setHighlighted(overZone);
    const bool plate = !overConvert && !overZone && !m_dropPlate->isHidden() &&
                       m_dropPlate->geometry().contains(p.toPoint());
    // The plate repaints only when its highlight changes.
    if (plate != m_dropPlate->highlighted) {
        m_dropPlate->highlighted = plate;
        m_dropPlate->update();
    }
    if (overZone) {
        m_bodyFlash->hide();
        return Qt::CopyAction;
    }
    // A drag of the shelf's own cards is accepted over the convert zone or the share zone, and
    // ignored elsewhere.
    if (internal) {
        m_bodyFlash->hide();
        return overConvert ? Qt::CopyAction : Qt::IgnoreAction;
    }
    // An outside drag flashes the body only when the drop plate is hidden.
    m_bodyFlash->setVisible(m_dropPlate->isHidden());
    return Qt::CopyAction;
}

bool ShelfView::handleDrop(const QList<QUrl>& urls, const QPointF& p, bool internal)
{
    bool accepted = true;
    // The last hover result counts as well as the drop point, so a drop that lands just off the
    // zone still goes where the highlight showed.
    if (lastDragOverConvert ||
        (m_convertFade.alpha.model > 0 && m_convertZone->geometry().contains(p.toPoint()))) {
        // The URLs wait until a format is chosen in the convert zone, or until the choice is
        // cancelled.
        pendingConvertURLs = urls;
        m_convertZone->showFormats(ShelfConvert::options(urls));
        updateRightSide();
    } else if (lastDragOverZone || (m_zoneModeActive && m_zone->geometry().contains(p.toPoint()))) {
        if (onShare)
            onShare(urls);
    } else if (internal) {
        // Own cards dropped back onto the shelf are refused rather than stashed again.
        accepted = false;
    } else if (onAdd) {
        onAdd(urls);
    }
    // Every outcome ends the session and clears all highlights.
    endDropSession();
    return accepted;
}

void ShelfView::endDropSession()
{
    dropSessionActive = false;
    lastDragOverZone = false;
    lastDragOverConvert = false;
    m_zone->setHighlighted(false);
    m_convertZone->setHighlighted(false);
    if (m_dropPlate->highlighted) {
        m_dropPlate->highlighted = false;
        m_dropPlate->update();
    }
    m_bodyFlash->hide();
}

void ShelfView::copyToPasteboard(bool cut)
{
    // With nothing selected everything is selected first; an empty result writes nothing, but the
    // selection stays changed.
    if (m_cells->selection.isEmpty())
        m_cells->selectAll();
    const QList<ShelfItem> targets = m_cells->targetItems();
    QList<QUrl> urls;
    QSet<QUuid> ids;
    for (const ShelfItem& item : targets) {
        urls += item.urls;
        ids.insert(item.id);
    }
    if (urls.isEmpty())
        return;
    auto& pasteboard = platform::platform().pasteboard();
    pasteboard.writeFileURLs(urls, cut);
    m_strip->flashCopyConfirm();
    // Only a cut marks its cards; a copy clears any earlier cut marks.
    const QSet<QUuid> cutSet = cut ? ids : QSet<QUuid>();
    m_cells->setCutIDs(cutSet);
    if (onCutStaged)
        onCutStaged(cutSet, pasteboard.changeCount());
}

void ShelfView::removeSelectionRequested()
{
    // A removal is ignored while cards are being dragged out.
    if (m_cells->isDraggingOut)
        return;
    if (m_cells->selection.isEmpty())
        m_cells->selectAll();
    QSet<QUuid> ids;
    for (const ShelfItem& item : m_cells->targetItems())
        ids.insert(item.id);
    requestRemoval(ids);
}

void ShelfView::requestRemoval(const QSet<QUuid>& ids)
{
    if (m_cells->isDraggingOut || ids.isEmpty())
        return;
    const int files = m_cells->fileCount(ids);
    // One file goes at once. For two or more, the first call arms the removal and a second call
    // with the same set confirms it; for example, 3 files asked twice in a row are removed on the
    // second call, and a different set arms afresh.
    if (files < 2 || pendingRemoval == ids) {
        disarmRemoval();
        if (onRemove)
            onRemove(ids);
        return;
    }
    pendingRemoval = ids;
    m_strip->setRemoveArmed(true);
    m_confirmCaption->setText(QString("Remove %1 files? Press again to confirm").arg(files));
    m_confirmCaption->show();
    // The caption changes the panel's height, so the owner is told before the layout runs again.
    if (onSizeChanged)
        onSizeChanged();
    layoutBody();
    // Each arming restarts the 3 s window; when it runs out without a second press, the removal is
    // disarmed.
    m_pendingRemovalWork.cancel();
    std::weak_ptr<bool> alive = m_alive;
    m_pendingRemovalWork = platform::platform().mainQueue().after(3.0, [this, alive] {
        if (!alive.expired())
            disarmRemoval();
    });
}

void ShelfView::disarmRemoval()
{
    // Nothing is armed, so there is nothing to undo and no layout is needed.
    if (!pendingRemoval)
        return;
    pendingRemoval.reset();
    m_pendingRemovalWork.cancel();
    m_strip->setRemoveArmed(false);
    m_confirmCaption->hide();
    if (onSizeChanged)
        onSizeChanged();
    layoutBody();
}

bool ShelfView::clickStrip(StripAction action)
{
    HoverButton* button = action == StripAction::Share  ? m_strip->shareButton()
                          : action == StripAction::Copy ? m_strip->copyButton()
                                                        : m_strip->zipButton();
    // A missing or hidden button gives false; otherwise the click runs the button's own handler,
    // such as the strip's onShare.
    if (!button || button->isHidden())
        return false;
    button->click();
    return true;
}

ShelfKeys::State ShelfView::keyState() const
{
    ShelfKeys::State state;
    // A view that exists stands for an open shelf.
    state.open = true;
    state.draggingOut = m_cells->isDraggingOut;
    state.dragOutEndedAt = m_cells->dragOutEndedAt;
    state.shareVisible = shows(m_strip->shareButton());
    state.copyVisible = shows(m_strip->copyButton());
    state.zipVisible = shows(m_strip->zipButton());
    state.previewVisible = platform::platform().filePreview().isVisible();
    return state;
}

void ShelfView::perform(ShelfKeys::Action action)
{
    using Action = ShelfKeys::Action;
    switch (action) {
    case Action::share:
        clickStrip(StripAction::Share);
        break;
    case Action::copy:
        clickStrip(StripAction::Copy);
        break;
    case Action::zip:
        clickStrip(StripAction::Zip);
        break;
    case Action::filePreview:
        toggleFilePreview();
        break;
    case Action::removeSelection:
        removeSelectionRequested();
        break;
    case Action::selectAll:
        m_cells->selectAll();
        break;
    case Action::copyFiles:
        copyToPasteboard(false);
        break;
    case Action::cutFiles:
        copyToPasteboard(true);
        break;
    // Other actions are ignored.
    default:
        break;
    }
}

void ShelfView::setShareAvailable(bool available)
{
    if (available == m_shareAvailable)
        return;
    m_shareAvailable = available;
    m_strip->setShareAvailable(available);
    updateRightSide();
}

void ShelfView::setDragState(const DragState& state)
{
    m_dragState = state;
    // The drop plate shows only while an outside drag is active.
    m_dropPlate->setVisible(state.externalDragActive);
    updateRightSide();
}

void ShelfView::setConvertEnabled(bool enabled)
{
    if (enabled == m_convertEnabled)
        return;
    m_convertEnabled = enabled;
    updateRightSide();
}

bool ShelfView::isDraggingOut() const
{
    return m_cells->isDraggingOut;
}

double ShelfView::dragOutEndedAt() const
{
    return m_cells->dragOutEndedAt;
}

ShelfLayout::SideState ShelfView::sideState() const
{
    // The inputs ShelfLayout uses for both the side's width and its face.
    ShelfLayout::SideState side;
    side.externalDragActive = m_dragState.externalDragActive;
    side.draggingOut = m_cells->isDraggingOut;
    side.pendingConvert = pendingConvertURLs.has_value();
    side.hasDragOptions = !m_dragState.convertOptions.isEmpty();
    side.convertEnabled = m_convertEnabled;
    side.shareAvailable = m_shareAvailable;
    side.stripHasLeftColumn = !m_strip->leftColumnButtons().isEmpty();
    return side;
}

double ShelfView::rightSideWidth() const
{
    return ShelfLayout::rightSideWidth(m_size.width(), sideState());
}

void ShelfView::updateRightSide()
{
    // During a drag out, the convert options follow the dragged URLs; with convert off, the list
    // is empty.
    if (m_cells->isDraggingOut)
        m_dragState.convertOptions =
            m_convertEnabled ? ShelfConvert::options(m_cells->draggingURLs) : QList<ShelfConvert::Format>();
    const ShelfLayout::Face face = ShelfLayout::faceOf(sideState());
    m_zoneModeActive = face.zoneMode;
    const double now = Animator::now();
    fadeTo(m_stripFade, face.strip, now);
    fadeTo(m_scrollFade, face.scroll, now);
    fadeTo(m_zoneFade, face.zone, now);
    fadeTo(m_convertFade, face.convert, now);
    m_zone->setAlpha(face.zone);
    m_convertZone->setAlpha(face.convert);
    // A strip faded below 0.01 stops taking the mouse, so clicks cannot land on buttons that
    // cannot be seen.
    m_strip->setAttribute(Qt::WA_TransparentForMouseEvents, face.strip < 0.01);
    layoutBody();
    frameTick();
}

void ShelfView::fadeTo(Fade& fade, double target, double now)
{
    // An unchanged target keeps the running fade instead of restarting it.
    if (fade.alpha.model == target)
        return;
    // The fade starts from the value showing now, so turning around mid fade does not jump; each
    // fade takes 0.15 s.
    const double from = fade.alpha.at(now);
    fade.alpha.model = target;
    fade.alpha.animation = Animation{from, target, now, 0.15, TimingCurve::easeDefault()};
    m_animator.runUntil(now + 0.15);
}

void ShelfView::layoutBody()
{
    ++m_layoutCount;
    ShelfLayout::Input input;
    input.size = m_size;
    input.notchHeight = m_notchHeight;
    input.side = sideState();
    input.captionVisible = !m_confirmCaption->isHidden();
    // The caption is sized to its text before its size goes into the layout.
    m_confirmCaption->adjustSize();
    input.captionSize = m_confirmCaption->size();
    input.convertVisible = m_convertFade.alpha.model > 0;
    input.cardCount = m_cells->cardCount();
    const ShelfLayout::Frames frames = ShelfLayout::layout(input);

    const double h = m_size.height(), bodyHeight = frames.body.height();
    // The body and column frames are flipped against the view's height; the body's children are
    // flipped against the body's height.
    m_body->setGeometry(toWidget(frames.body, h));
    m_columnAccept->setGeometry(toWidget(frames.columnAccept, h));
    m_bodyFlash->setGeometry(toWidget(frames.bodyFlash, bodyHeight));
    m_scroll->setGeometry(toWidget(frames.scroll, bodyHeight));
    m_strip->setGeometry(toWidget(frames.strip, bodyHeight));
    m_zone->setGeometry(toWidget(frames.zone, bodyHeight));
    m_convertZone->setGeometry(toWidget(frames.convertZone, bodyHeight));
    m_dropPlate->setGeometry(toWidget(frames.dropPlate, bodyHeight));
    m_confirmCaption->setGeometry(toWidget(frames.confirmCaption, bodyHeight));
    m_cells->resize(QSizeF(frames.cells.width(), frames.cells.height()).toSize());
    // Stacking: the cards, then the strip and zones, the plate, the caption.
    m_dropPlate->raise();
    m_confirmCaption->raise();
}

void ShelfView::setOpaqueWindow(bool opaque)
{
    m_opaqueWindow = opaque;
    // An opaque window drops any body fade, and the body shows its target alpha at once.
    if (opaque)
        m_bodyAlpha.animation.reset();
    frameTick();
}

void ShelfView::applyOpacities(double now)
{
    const double body = m_opaqueWindow ? m_bodyAlpha.model : m_bodyAlpha.at(now);
    for (Fade* fade : {&m_stripFade, &m_scrollFade, &m_zoneFade, &m_convertFade}) {
        fade->alpha.prune(now);
        // Each part shows the body's alpha times its own: body 0.5 with strip 0.8 gives 0.4. An
        // effect is set only when its value changes.
        const double alpha = body * fade->alpha.at(now);
        if (fade->effect->opacity() != alpha)
            fade->effect->setOpacity(alpha);
    }
    m_bodyAlpha.prune(now);
}

void ShelfView::frameTick()
{
    const double now = Animator::now();
    applyOpacities(now);
    // The shape is read before the animation is marked done, so the last frame still draws its end
    // shape.
    const NotchShape shape = currentShape();
    // Once the animation's time is up, it is cleared, and later frames report the resting target.
    if (m_shapeDuration > 0 && now >= m_shapeBegin + m_shapeDuration)
        m_shapeDuration = 0, m_shapeFrom = m_shapeTo;
    const QPainterPath outline = shape.widgetPath(m_size.height());
    // The outline is reported and the mask redone only when the outline changes.
    if (outline != m_reportedShape) {
        m_reportedShape = outline;
        // The children stay inside the outline while it moves.
        const bool resting = shape == openShape();
        if (resting)
            m_body->clearMask();
        else
            m_body->setMask(QRegion(outline.translated(0, -m_notchHeight).toFillPolygon().toPolygon()));
        if (onShapeChanged)
            onShapeChanged(outline);
    }
    // A repaint is scheduled each frame so paintEvent draws the current outline.
    QWidget::update();
}

void ShelfView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the outline is filled, in black and antialiased; the rest of the view stays clear.
    painter.fillPath(currentShape().widgetPath(m_size.height()), Qt::black);
}

} // namespace quillon
