/*
 * Creates, moves and removes the shelf's overlay windows at the notch, following the stage's
 * arbitration. `syncClaim` claims or releases the two shelf sources according to the `wanted`
 * callback. The stage's handlers turn the arbiter's verdict into yielding or drawing, and
 * `drawChip` swaps in a new bar, animated from the previous outline, only when what it shows has
 * changed. The drop target and the open shelf are separate panels. Every panel is deleted later,
 * so callbacks wired to them go through the lifetime guard.
 */
#include "shelf/ShelfPanels.h"

#include "notch/NotchBarView.h"
#include "notch/NotchGeometry.h"
#include "notch/NotchShape.h"
#include "notch/NotchStage.h"
#include "notch/NotchStates.h"
#include "notch/ScreenSurface.h"
#include "platform/Platform.h"
#include "shelf/ShelfCatcher.h"
#include "shelf/ShelfDragSession.h"
#include "shelf/ShelfView.h"
#include "support/DS.h"

#include <utility>

namespace quillon {

namespace {

platform::OverlayWindows& overlays()
{
    return platform::platform().overlayWindows();
}

bool hasPhysicalNotch(const platform::Screen& s)
{
    // A notch counts as physical only when there is a top safe area and both auxiliary areas
    // beside it.
    return s.safeAreaTop > 0 && s.auxiliaryTopLeftArea && s.auxiliaryTopRightArea;
}

} // namespace

ShelfPanels::ShelfPanels(NotchStage& stage, std::function<Wanted()> wanted)
    : m_stage(stage)
    , m_wanted(std::move(wanted))
{
    // Both shelf sources share this handler; its flag is ignored, and the arbiter is asked
    // instead.
    const auto handler = [this](bool) {
        // Whoever was told, the arbiter says whether the shelf's chip wins.
        const auto winner = m_stage.arbiter().winner();
        const bool wins = winner == NotchSource::shelfBridge || winner == NotchSource::shelfCue;
        setYielded(!wins);
    };
    m_stage.setHandler(NotchSource::shelfBridge, handler);
    m_stage.setHandler(NotchSource::shelfCue, handler);
}

ShelfPanels::~ShelfPanels()
{
    // Replaces the handlers so the stage never calls into this object once it is gone.
    m_stage.setHandler(NotchSource::shelfBridge, [](bool) {});
    m_stage.setHandler(NotchSource::shelfCue, [](bool) {});
}

// The notch and the chip

void ShelfPanels::syncClaim()
{
    // Because the new source is claimed before the old one is released, a switch between bridge
    // and cue never passes through a moment with neither claimed. With nothing wanted, both are
    // released.
    const auto wanted = m_wanted().source;
    if (wanted)
        m_stage.claim(*wanted);
    if (wanted != NotchSource::shelfBridge)
        m_stage.release(NotchSource::shelfBridge);
    if (wanted != NotchSource::shelfCue)
        m_stage.release(NotchSource::shelfCue);
}

void ShelfPanels::refresh()
{
    syncClaim();
    drawChip();
}

void ShelfPanels::setYielded(bool yielded)
{
    // Told it wins, the chip is drawn even when it never yielded: a stash
    // made while another source held the notch claimed it without showing,
    // and this is its first chance to show. An unchanged chip is not drawn again.
    if (!yielded) {
        m_chipYielding = false;
        drawChip();
        return;
    }
    // Only the first yield retracts the chip; later ones find the flag already set.
    if (!std::exchange(m_chipYielding, true))
        retractChip();
}

void ShelfPanels::drawChip()
{
    const Wanted wanted = m_wanted();
    const auto hud = NotchGeometry::hudScreen();
    const NotchArbiter& arbiter = m_stage.arbiter();
    if (!wanted.source || !arbiter.takeovers.empty() || arbiter.winner() != wanted.source || !hud) {
        retractChip();
        return;
    }
    const Presented now{*wanted.source, wanted.files};
    // A live panel is needed too, so after a teardown the same content is drawn again.
    if (m_presented == now && m_chipPanel)
        return;
    if (now.source == NotchSource::shelfBridge) {
        presentBridge(NotchStates::shelfChip(now.files), 14, hud->notch, false);
        m_presented = now;
    } else {
        showCue(now.files, hud->notch);
    }
}

void ShelfPanels::retractChip()
{
    // Cleared first, so the next `drawChip` draws even an unchanged chip.
    m_presented.reset();
    if (!m_chipBar) {
        teardownChip();
        return;
    }
    QPointer<NotchBarView> bar = m_chipBar;
    // The panel goes only if the bar that animated out is still the current one. A bar presented
    // during the animation keeps the panel.
    bar->animateOut(m_lifetime.guard([this, bar] {
        if (bar && m_chipBar == bar)
            teardownChip();
    }));
}

void ShelfPanels::showCue(int files, const QRectF& notch)
{
    m_cueShowing = true;
    NotchContent content = NotchStates::shelfChip(files);
    content.caption = QStringLiteral("drop files here");
    // With no files, the count on the right is dropped and only the caption remains.
    if (files == 0)
        content.right.clear();
    presentBridge(content, 22, notch, true);
    m_presented = Presented{NotchSource::shelfCue, files};
    // The cue hangs 22 below the notch, against the bridge's 14. The drop target then grows to
    // `reachZone` of the chip's frame.
    if (m_chipPanel && m_targetPanel)
        setDropTargetFrame(ShelfDragSession::reachZone(m_chipFrame));
}

void ShelfPanels::endCue()
{
    if (!m_cueShowing)
        return;
    m_cueShowing = false;
    refresh();
}

void ShelfPanels::presentBridge(const NotchContent& content, double drop, const QRectF& notch, bool outline)
{
    auto* bar = new NotchBarView(content, notch.size(), drop);
    const double left = bar->leftContentWidth(), right = bar->rightContentWidth();
    // For example, with a notch at x 100, y 900, 200 × 32, content 40 wide on the left and 30 on
    // the right, and a drop of 14, the frame is x 46, y 886, 298 × 46. With y up, its top stays at
    // the notch's top, 932.
    const QRectF frame(notch.x() - left - 14, notch.y() - drop, left + 14 + notch.width() + right + 14,
                       notch.height() + drop);
    std::optional<NotchShape> from;
    if (!m_chipPanel) {
        makeChipPanel();
        overlays().setFrame(*m_chipPanel, frame);
        ScreenSurface::adoptBar(*m_chipPanel, *bar, m_chipTranslucent);
        overlays().show(*m_chipPanel);
    } else {
        const QRectF old = m_chipFrame;
        // The old frame is expressed relative to the new origin, so the new bar animates in from
        // the previous outline.
        from =
            NotchShape::of(QRectF(old.x() - frame.x(), old.y() - frame.y(), old.width(), old.height()), 16);
        overlays().setFrame(*m_chipPanel, frame);
        if (m_chipBar)
            ScreenSurface::dropBar(*m_chipBar);
        ScreenSurface::adoptBar(*m_chipPanel, *bar, m_chipTranslucent);
        // Kept above the bars of the notch by raising it again.
        overlays().show(*m_chipPanel);
    }
    m_chipBar = bar;
    m_chipFrame = frame;
    m_lastBridgeFrame = frame;
    bar->animateIn(from);
    bar->setAccentOutline(outline, DS::accent(), true);
}

void ShelfPanels::makeChipPanel()
{
    auto* panel = new ShelfCatcher(ShelfCatcher::Kind::chip);
    // Whether the panel is translucent is remembered for every later `adoptBar`.
    m_chipTranslucent = ScreenSurface::preparePanel(*panel, {26, false});
    wireCatcher(*panel, &ShelfPanels::onChipClicked, &ShelfPanels::onChipDrop);
    m_chipPanel = panel;
}

void ShelfPanels::wireCatcher(ShelfCatcher& catcher, Activated ShelfPanels::*activated,
                              Dropped ShelfPanels::*dropped)
{
    // The member is read when the event arrives, so callbacks set after wiring still apply and
    // empty ones are skipped. The guard drops events that arrive after this object is gone.
    catcher.onActivate = m_lifetime.guard([this, activated] {
        if (this->*activated)
            (this->*activated)();
    });
    catcher.onDrop = m_lifetime.guard([this, dropped](const QList<QUrl>& urls) {
        if (this->*dropped)
            (this->*dropped)(urls);
    });
    catcher.onHover = m_lifetime.guard([this](bool hovering) {
        if (onHover)
            onHover(hovering);
    });
}

void ShelfPanels::teardownChip()
{
    if (m_chipPanel) {
        overlays().hide(*m_chipPanel);
        m_chipPanel->deleteLater();
    }
    m_chipPanel = nullptr;
    m_chipBar = nullptr;
    m_chipFrame = {};
    m_presented.reset();
    // Clearing the cue flag makes a later `endCue` do nothing.
    m_cueShowing = false;
}

// The drop target

void ShelfPanels::buildDropTarget()
{
    // Any previous target goes first, so at most one exists, and none remains when the screen has
    // no physical notch.
    dropDropTarget();
    const auto hud = NotchGeometry::hudScreen();
    if (!hud || !hasPhysicalNotch(hud->screen))
        return;
    auto* target = new ShelfCatcher(ShelfCatcher::Kind::column);
    target->setWindowTitle(QStringLiteral("Quillon shelf"));
    overlays().prepare(*target, {27, false});
    wireCatcher(*target, &ShelfPanels::onTargetEntered, &ShelfPanels::onTargetDrop);
    m_targetPanel = target;
    setDropTargetFrame(hud->notch);
    overlays().show(*target);
}

void ShelfPanels::dropDropTarget()
{
    if (m_targetPanel) {
        overlays().hide(*m_targetPanel);
        m_targetPanel->deleteLater();
    }
    m_targetPanel = nullptr;
    m_targetFrame = {};
}

void ShelfPanels::resetDropTarget()
{
    if (const auto hud = NotchGeometry::hudScreen())
        setDropTargetFrame(hud->notch);
}

void ShelfPanels::setDropTargetFrame(const QRectF& frame)
{
    // With no target, the frame is not recorded either.
    if (!m_targetPanel)
        return;
    m_targetFrame = frame;
    overlays().setFrame(*m_targetPanel, frame);
    m_targetPanel->update();
}

// The open shelf

ShelfView* ShelfPanels::makeShelf(const QList<ShelfItem>& items, const QRectF& frame, const QRectF& notch)
{
    auto* view = new ShelfView(items, frame.size(), notch.width(), notch.height());
    view->setWindowFlag(Qt::FramelessWindowHint);
    view->setWindowTitle(QStringLiteral("Quillon shelf"));
    return view;
}

void ShelfPanels::placeShelf(ShelfView& view, const QRectF& frame)
{
    platform::ShareService& share = platform::platform().shareService();
    view.setShareAvailable(share.isAvailable());
    view.onShare = [](const QList<QUrl>& urls) {
        platform::ShareService& share = platform::platform().shareService();
        // Availability is checked again at send time, and an empty list is ignored.
        if (!urls.isEmpty() && share.isAvailable())
            share.send(urls);
    };
    QPointer<ShelfView> weakView = &view;
    // The handler holds the view weakly, so it does nothing once the view is gone. Its token is
    // removed in `teardownShelf`.
    m_shareToken = share.addAvailabilityHandler([weakView](bool available) {
        if (weakView)
            weakView->setShareAvailable(available);
    });
    overlays().prepare(view, {27, false});
    // Without translucent overlays, the window is opaque and its shape follows the shelf's
    // outline.
    if (!overlays().translucent()) {
        view.setOpaqueWindow(true);
        view.onShapeChanged = [weakView](const QPainterPath& outline) {
            if (weakView)
                overlays().setShape(*weakView, outline);
        };
    }
    overlays().setFrame(view, frame);
    m_shelfFrame = frame;
    m_shelf = &view;
}

void ShelfPanels::showShelf()
{
    // `placeShelf` must have run first, because the shelf is dereferenced without a check.
    overlays().show(*m_shelf);
    m_shelf->animateIn();
}

void ShelfPanels::moveShelf(const QRectF& frame)
{
    if (!m_shelf || frame == m_shelfFrame)
        return;
    m_shelfFrame = frame;
    overlays().setFrame(*m_shelf, frame);
    m_shelf->setSize(frame.size());
}

void ShelfPanels::teardownShelf()
{
    auto& p = platform::platform();
    if (m_shareToken)
        p.shareService().removeAvailabilityHandler(*m_shareToken);
    m_shareToken.reset();
    if (m_shelf) {
        if (p.filePreview().isVisible())
            p.filePreview().hide();
        overlays().hide(*m_shelf);
        // Later: the cards' drag-out may still run its own event loop inside
        // the view.
        m_shelf->deleteLater();
    }
    m_shelf = nullptr;
    m_shelfFrame = {};
}

} // namespace quillon
