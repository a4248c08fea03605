/*
 * Drives the notch shelf. It ties the panels, stash, key and pointer watch, drag follower, outputs
 * and cut-and-paste helpers together through callbacks, and decides when the shelf panel opens and
 * closes. Switching on loads the store and subscribes to drags, display changes and notch changes;
 * switching off undoes each of these and tears down the panels. Opening and closing go through
 * expand and collapse, mostly posted to the main queue so they run after the handler that asked
 * for them. Callbacks handed to the view, and work that is posted or timed, are guarded by
 * m_lifetime.
 */
#include "shelf/ShelfController.h"

#include "notch/NotchStage.h"
#include "platform/Platform.h"
#include "shelf/CellsView.h"
#include "shelf/ShelfLayout.h"
#include "shelf/ShelfView.h"
#include "support/CrashReporter.h"
#include "support/Log.h"

#include <QLabel>

namespace quillon {

namespace {

platform::Platform& sys()
{
    return platform::platform();
}

double uptime()
{
    return sys().clock().uptime();
}

QString pointerText()
{
    const QPointF p = sys().pointer().location();
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

} // namespace

ShelfController::ShelfController(ShelfStore& store, DragWatcher& drags, NotchStage& stage)
    : m_store(store)
    , m_drags(drags)
    , m_stage(stage)
    , m_panels(stage,
               [this] {
                   // The panels call back here for the notch source and the file count, rather
                   // than being handed them.
                   return ShelfPanels::Wanted{wantedNotchSource(), ShelfStore::fileCount(m_store.items())};
               })
    , m_cutPaste(store)
    , m_stash(store)
    , m_watch(m_session)
    , m_outputs(store)
    , m_follower(m_session, m_panels)
{
    wirePanels();
    wireStash();
    wireWatch();
    wireFollower();
    m_store.onFailure = [this](const QString& text) { notice(text); };
    m_outputs.onNotice = [this](const QString& text) { notice(text); };
    m_outputs.onPlaced = [this] { haptic(); };
    // When a staged cut is cancelled, an open shelf drops its cut marks.
    m_cutPaste.onCancelled = [this] {
        if (isOpen())
            view()->cells().setCutIDs({});
    };
}

ShelfController::~ShelfController()
{
    // Switching off undoes the drag, display and notch subscriptions and releases the stage claim
    // while the members still exist.
    setEnabled(false);
}

// Switching

void ShelfController::setEnabled(bool on)
{
    // A repeated call with the same value does nothing, so no subscription is ever added twice.
    if (on == m_enabled)
        return;
    auto& p = sys();
    m_enabled = on;
    m_stash.setEnabled(on);
    if (on) {
        m_store.load();
        m_store.onChange = [this] { storeChanged(); };
        m_store.onProgress = [this](const QUuid&) {
            if (isOpen())
                view()->cells().setPending(m_store.pending());
        };
        m_session.start(p.dragProbe().changeCount());
        m_drags.add(this, [this](DragWatcher::Event event) { handleDrag(event); });
        m_displaysToken = p.displays().addChangeHandler([this] { screenChanged(); });
        m_notchConnection = QObject::connect(&NotchGeometry::notifier(), &NotchGeometryNotifier::didChange,
                                             [this] { screenChanged(); });
        m_panels.buildDropTarget();
        m_panels.refresh();
        return;
    }
    // Switching off undoes each subscription made above. It also releases the stage claim and lets
    // the panels sync to that, stops the key watch, cancels any staged cut, and removes the shelf,
    // the chip and the drop target.
    m_drags.remove(this);
    if (m_displaysToken)
        p.displays().removeChangeHandler(*m_displaysToken);
    m_displaysToken.reset();
    QObject::disconnect(m_notchConnection);
    m_store.onChange = nullptr;
    m_store.onProgress = nullptr;
    m_session.stop();
    m_stage.release(NotchTakeover::shelfExpanded);
    m_panels.syncClaim();
    m_watch.watch(false);
    m_cutPaste.cancel();
    teardownShelf();
    m_panels.teardownChip();
    m_panels.dropDropTarget();
}

// After a display or notch change the open shelf is torn down at once, without animation, and the
// drop target and chip are rebuilt for the new geometry.
void ShelfController::screenChanged()
{
    if (!m_enabled)
        return;
    m_watch.watch(false);
    teardownShelf();
    m_panels.buildDropTarget();
    // The chip moves with the notch, so it is drawn again.
    m_panels.forgetChip();
    m_panels.refresh();
}

void ShelfController::storeChanged()
{
    // An open shelf takes the new items directly; a closed one only has its chip and target
    // refreshed.
    if (isOpen()) {
        view()->setItems(m_store.items(), m_store.pending());
        return;
    }
    m_panels.refresh();
}

// Counts and the notch

std::optional<NotchSource> ShelfController::wantedNotchSource() const
{
    // No source is wanted while switched off, while the shelf is open, or without a HUD screen. An
    // active file drag outranks held files, so the cue wins over the bridge.
    if (!m_enabled || isOpen() || !NotchGeometry::hudScreen())
        return std::nullopt;
    if (m_session.fileDragActive())
        return NotchSource::shelfCue;
    if (m_store.holdsAnything())
        return NotchSource::shelfBridge;
    return std::nullopt;
}

void ShelfController::wirePanels()
{
    // expand is posted, so it runs on the main queue after the panel's handler has returned.
    m_panels.onChipClicked = [this] { post([this] { expand(); }); };
    m_panels.onChipDrop = [this](const QList<QUrl>& urls) { m_store.stash(urls); };
    m_panels.onTargetEntered = [this] {
        haptic();
        post([this] { expand(); });
    };
    m_panels.onTargetDrop = [this](const QList<QUrl>& urls) {
        const ShelfStore::AddResult result = m_store.stash(urls);
        // A drop that put nothing on an empty shelf (its folder cannot be
        // made) leaves it closed; the chip tells why.
        if (!m_store.holdsAnything()) {
            post([this] { collapse(); });
            return;
        }
        haptic();
        post([this] { expand(); });
    };
    m_panels.onHover = [this](bool hovering) { columnHover(hovering); };
}

void ShelfController::wireStash()
{
    m_stash.isOpen = [this] { return isOpen(); };
    m_stash.onHaptic = [this] { haptic(); };
    m_stash.onOpen = [this] { expand(); };
    m_stash.onClose = [this] { collapse(); };
    m_stash.onPulse = [this](const QSet<QUuid>& ids) {
        if (isOpen())
            view()->cells().pulse(ids);
    };
    m_stash.onNothingToShow = [this] {
        if (onNothingToShow)
            onNothingToShow();
    };
}

void ShelfController::wireWatch()
{
    // There is a frame only while the shelf is open; the watch gets nullopt otherwise.
    m_watch.shelfFrame = [this] { return isOpen() ? std::optional(shelfPanelFrame()) : std::nullopt; };
    m_watch.keyState = [this] { return keyState(); };
    m_watch.onHover = [this](const QPoint& at) {
        QWidget* hit = view()->childAt(at);
        view()->applyPointerFeedback(hit ? hit : view());
    };
    m_watch.onClose = [this] { collapse(); };
    m_watch.onReturned = [this] {
        // The pointer came back while the shelf closed: it stays after all.
        if (!m_isCollapsing || !isOpen())
            return;
        // Clearing m_isCollapsing makes the pending animateOut completion return without tearing
        // down the shelf, and the shelf animates back in.
        m_isCollapsing = false;
        m_watch.watch(true);
        view()->animateIn();
    };
    m_watch.onAction = [this](ShelfKeys::Action action) { perform(action); };
}

void ShelfController::haptic()
{
    // This is a rate limit. m_lastHaptic starts at −1e9, so the first call fires. For example,
    // with calls at 10.0 s, 10.2 s and 10.35 s, the second is dropped and the third fires.
    const double now = uptime();
    if (!hapticsEnabled || now - m_lastHaptic < hapticInterval)
        return;
    m_lastHaptic = now;
    sys().haptics().perform();
}

void ShelfController::columnHover(bool hovering)
{
    if (!hovering || !m_enabled || m_store.items().isEmpty() || isOpen())
        return;
    post([this] {
        // The check is repeated because the shelf may have opened between posting and running.
        if (isOpen())
            return;
        haptic();
        expand();
    });
}

// Drags

void ShelfController::wireFollower()
{
    m_follower.mayOpen = [this] { return m_enabled && !suppressed; };
    m_follower.convertEnabled = [this] { return convertEnabled; };
    m_follower.onOpen = [this] {
        haptic();
        post([this] { expand(); });
    };
    m_follower.onClose = [this] { post([this] { collapse(); }); };
}

// Opening and closing

QRectF ShelfController::shelfFrame(const QRectF& notch, double extraDrop) const
{
    std::optional<QRectF> bridge;
    // A zero-width bridge frame means no bridge has been laid out, so none is passed to the
    // layout.
    if (m_panels.lastBridgeFrame().width() > 0)
        bridge = m_panels.lastBridgeFrame();
    // Pending items are counted too, so the frame has room for items still being added.
    return ShelfLayout::shelfFrame(notch, extraDrop, int(m_store.items().size() + m_store.pending().size()),
                                   ShelfStore::fileCount(m_store.items()), bridge);
}

void ShelfController::expand()
{
    // These three resets run even when expand returns early below, so every attempt to open clears
    // the drop target, the cue and any pending close.
    m_panels.resetDropTarget();
    m_panels.endCue();
    m_watch.cancelClose();
    const auto hud = NotchGeometry::hudScreen();
    if (!m_enabled || suppressed || isOpen() || !hud)
        return;
    CrashReporter::breadcrumb(QStringLiteral("shelf: expand (%1 items)").arg(m_store.items().size()));
    Log::debug([] { return QStringLiteral("Shelf: expand at ") + pointerText(); });
    m_panels.teardownChip();
    m_isCollapsing = false;

    const QRectF frame = shelfFrame(hud->notch, 0);
    ShelfView* shelf = ShelfPanels::makeShelf(m_store.items(), frame, hud->notch);
    // makeShelf is given only the finished items, so pending ones are set afterwards.
    if (!m_store.pending().isEmpty())
        shelf->setItems(m_store.items(), m_store.pending());
    wireView(*shelf);
    shelf->cells().setCutIDs(m_cutPaste.cutItemIDs());
    shelf->setConvertEnabled(convertEnabled);
    shelf->setDragState({m_session.fileDragActive(), m_follower.options()});
    m_panels.placeShelf(*shelf, frame);
    // The notch is claimed, and the panels synced to that claim, before the shelf is shown.
    m_stage.claim(NotchTakeover::shelfExpanded);
    m_panels.syncClaim();
    // Its keys are grabbed before it shows: a Ctrl+X typed the moment the
    // shelf appears would otherwise reach the window below.
    m_watch.watch(true);
    m_panels.showShelf();
}

void ShelfController::wireView(ShelfView& view)
{
    // Each callback is wrapped by m_lifetime, because the view can outlive the controller.
    view.onAdd = m_lifetime.guard([this](const QList<QUrl>& urls) { viewAdded(urls); });
    view.onRemove = m_lifetime.guard([this](const QSet<QUuid>& ids) {
        m_store.remove(ids);
        // Removing the last item closes the shelf; the same holds for files that vanished and for
        // drag-out removal.
        if (!m_store.holdsAnything())
            collapse();
    });
    view.onDragOutAccepted = m_lifetime.guard([this](const QSet<QUuid>& ids) { dragOutAccepted(ids); });
    view.onSizeChanged = m_lifetime.guard([this] { resize(); });
    view.onFilesGone = m_lifetime.guard([this] {
        m_store.reload();
        if (!m_store.holdsAnything())
            collapse();
    });
    view.onConvert = m_lifetime.guard(
        [this](const QList<QUrl>& urls, ShelfConvert::Format format) { m_outputs.convert(urls, format); });
    view.onCutStaged =
        m_lifetime.guard([this](const QSet<QUuid>& ids, int count) { m_cutPaste.staged(ids, count); });
    view.onMouseEntered = m_lifetime.guard([this] { m_watch.pointerReturned(); });
    view.onMouseExited = m_lifetime.guard([this] { m_watch.pointerExited(); });
    view.onDragHover = m_lifetime.guard([this] {
        Log::debug("Shelf: a drag of files came over the shelf");
        haptic();
    });
}

void ShelfController::collapse()
{
    Log::debug([] { return QStringLiteral("Shelf: collapse at ") + pointerText(); });
    // The watch stops even when nothing is open. A second collapse during the animation returns
    // after this line.
    m_watch.watch(false);
    if (m_isCollapsing || !isOpen())
        return;
    m_isCollapsing = true;
    // The completion checks m_isCollapsing, because onReturned or teardownShelf may have cleared
    // it while the animation ran.
    view()->animateOut(m_lifetime.guard([this] {
        if (!m_isCollapsing)
            return;
        m_isCollapsing = false;
        teardownShelf();
        m_panels.refresh();
    }));
}

void ShelfController::teardownShelf()
{
    m_panels.teardownShelf();
    m_isCollapsing = false;
    m_stage.release(NotchTakeover::shelfExpanded);
}

void ShelfController::resize()
{
    const auto hud = NotchGeometry::hudScreen();
    if (!isOpen() || m_isCollapsing || !hud)
        return;
    // While the confirm caption shows, the frame drops 20 further, and extraDrop goes to
    // shelfFrame as 20.
    const double extra = view()->confirmCaption().isHidden() ? 0 : 20;
    m_panels.moveShelf(shelfFrame(hud->notch, extra));
}

// Keys

ShelfKeys::State ShelfController::keyState() const
{
    // A closed shelf reports the default state.
    if (!isOpen())
        return {};
    ShelfKeys::State state = view()->keyState();
    state.collapsing = m_isCollapsing;
    return state;
}

void ShelfController::perform(ShelfKeys::Action action)
{
    // closePreview and collapse are handled whether or not the shelf is open; every other action
    // goes only to an open view.
    if (action == ShelfKeys::Action::closePreview)
        sys().filePreview().hide();
    else if (action == ShelfKeys::Action::collapse)
        collapse();
    else if (isOpen())
        view()->perform(action);
}

// The open shelf's callbacks

void ShelfController::viewAdded(const QList<QUrl>& urls)
{
    const ShelfStore::AddResult result = m_store.stash(urls);
    // Files already on the shelf make their cells pulse.
    if (!result.duplicates.isEmpty() && isOpen())
        view()->cells().pulse(result.duplicates);
    if (!m_store.holdsAnything()) {
        collapse();
        return;
    }
    haptic();
}

void ShelfController::dragOutAccepted(const QSet<QUuid>& ids)
{
    if (!removeOnDragOut || ids.isEmpty())
        return;
    Log::debug(
        [&] { return QStringLiteral("Shelf: drag-out accepted, removing %1 item(s)").arg(ids.size()); });
    // The ids are captured by value. After removalDelay (3 s) nothing is removed if the shelf was
    // switched off in the meantime.
    after(removalDelay, [this, ids] {
        if (!m_enabled)
            return;
        m_store.remove(ids);
        if (!m_store.holdsAnything())
            collapse();
    });
}

void ShelfController::notice(const QString& text)
{
    if (onNotice)
        onNotice(text);
}

} // namespace quillon
