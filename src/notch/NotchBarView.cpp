/*
 * Draws and drives the notch bar widget. NotchBarLayout places the items and the caption,
 * NotchBarMotion turns a time into a frame (body shape, opacity, highlights, outline strokes), and
 * the Animator calls frameTick on each frame. Every public action changes the motion at
 * Animator::now() and then calls keepRunning, which sets how long and how often frames come.
 * frameTick repaints everything while something other than the waves moves; otherwise it redraws
 * only the wave squares, putting them straight onto the window where it can. paintEvent paints the
 * body, highlights, items, caption and outline strokes, all clipped to the body.
 */
#include "notch/NotchBarView.h"

#include "notch/NotchGeometry.h"
#include "platform/Platform.h"
#include "support/DS.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace quillon {

namespace {

// The first `fraction` of a path's length, as a polyline.
QPainterPath partialPath(const QPainterPath& path, double fraction)
{
    // At 1 or more the whole path is returned, curves included; any shorter fraction comes back
    // flattened into straight segments.
    if (fraction >= 1)
        return path;
    QPainterPath result;
    if (fraction <= 0)
        return result;
    // The length is summed over every subpath. For example, a closed 10 by 10 square measures 40,
    // so a fraction of 0.25 leaves 10 to walk; the first side's 10 is at least that, and the
    // result ends at that side's far corner.
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    double total = 0;
    for (const QPolygonF& polygon : polygons) {
        for (int i = 1; i < polygon.size(); ++i)
            total += QLineF(polygon[i - 1], polygon[i]).length();
    }
    double remaining = total * fraction;
    for (const QPolygonF& polygon : polygons) {
        if (polygon.isEmpty())
            continue;
        // Each subpath starts with moveTo, so the gap between two subpaths is never drawn as a
        // line.
        result.moveTo(polygon.front());
        for (int i = 1; i < polygon.size(); ++i) {
            const QLineF segment(polygon[i - 1], polygon[i]);
            if (segment.length() >= remaining) {
                // A zero-length segment would divide by zero, so it takes its start point.
                result.lineTo(segment.pointAt(segment.length() > 0 ? remaining / segment.length() : 0));
                return result;
            }
            remaining -= segment.length();
            result.lineTo(polygon[i]);
        }
    }
    // Reached only when rounding leaves a little length after the last segment; the whole
    // flattened path is then returned.
    return result;
}

QColor withAlpha(QColor color, double alpha)
{
    // This scales the colour's own alpha rather than replacing it: an opaque accent at 0.5 gives
    // 0.5, and a half-transparent one gives 0.25.
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

} // namespace

// m_motion is built from m_layout's shapes, which works because m_layout is declared before
// m_motion.
NotchBarView::NotchBarView(const NotchContent& content, const QSizeF& notch, double drop, QWidget* parent)
    : QWidget(parent)
    , m_layout(content, notch, drop, NotchGeometry::hasPhysicalNotch())
    , m_motion(m_layout.fullShape(), m_layout.notchShape(), m_layout.size().height())
    , m_animator([this] { frameTick(); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    const QSizeF size = m_layout.size();
    // The widget is rounded up to whole pixels: a bar 200.4 wide gets a 201-pixel widget.
    setFixedSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
    // A content's outline colour is applied at once, lightened if it is dark, and it does not
    // breathe.
    if (content.outlineColor)
        setAccentOutline(true, legibleOutline(*content.outlineColor), false);
}

NotchBarView::~NotchBarView() = default;

NotchItemView NotchBarView::itemView(const Item& item)
{
    return NotchItemView::make(item);
}

void NotchBarView::animateIn(const std::optional<NotchShape>& from)
{
    // Reopening a closing bar ends its closing, which runs the completion.
    if (m_closeToken) {
        // A pending close is fired on an upcoming frame rather than dropped, so its completion
        // still runs.
        m_animator.fireSoon(*m_closeToken);
        m_closeToken.reset();
    }
    m_motion.animateIn(from, Animator::now());
    keepRunning();
}

void NotchBarView::animateOut(std::function<void()> completion)
{
    // The motion returns the time at which the closing ends; the completion is scheduled for then.
    const double end = m_motion.animateOut(Animator::now());
    // A second close while one is pending fires the first early, so its completion is not lost
    // when the token is overwritten.
    if (m_closeToken)
        m_animator.fireSoon(*m_closeToken);
    m_closeToken = m_animator.at(end, [this, completion = std::move(completion)] {
        // The token is cleared inside the callback so that a later animateIn or showStatic does
        // not fire a spent token.
        m_closeToken.reset();
        if (completion)
            completion();
    });
    keepRunning();
}

void NotchBarView::showStatic()
{
    if (m_closeToken) {
        m_animator.fireSoon(*m_closeToken);
        m_closeToken.reset();
    }
    m_motion.showStatic();
    keepRunning();
}

void NotchBarView::pulse(const QString& key)
{
    // An unknown key has no rect, and nothing flashes.
    const auto rect = m_layout.itemRect(key);
    if (!rect)
        return;
    m_motion.pulse(*rect, Animator::now());
    keepRunning();
}

void NotchBarView::setCaption(const std::optional<QString>& caption)
{
    m_layout.setCaption(caption);
    update();
}

void NotchBarView::setAccentOutline(bool on, const QColor& color, bool breathing)
{
    const bool reduceMotion = platform::platform().motionPreference().reduceMotion();
    m_motion.setAccentOutline(on, color, breathing, reduceMotion, Animator::now());
    keepRunning();
}

QColor NotchBarView::legibleOutline(const QColor& color)
{
    const QColor rgb = color.toRgb();
    // A colour that cannot be converted to RGB is returned unchanged.
    if (!rgb.isValid())
        return color;
    // Colours with a luma of 0.25 or more are kept. Pure blue has a luma of 0.114, so each channel
    // moves 40% of the way to 1, giving (0.4, 0.4, 1); an alpha of 1 stays 1.
    const double luma = 0.299 * rgb.redF() + 0.587 * rgb.greenF() + 0.114 * rgb.blueF();
    if (luma >= 0.25)
        return rgb;
    const auto towardsWhite = [](double c) { return c + (1 - c) * 0.4; };
    return QColor::fromRgbF(float(towardsWhite(rgb.redF())), float(towardsWhite(rgb.greenF())),
                            float(towardsWhite(rgb.blueF())), float(towardsWhite(rgb.alphaF())));
}

NotchBarMotion::Frame NotchBarView::currentFrame() const
{
    return m_motion.frameAt(Animator::now());
}

void NotchBarView::setOpaqueWindow(bool opaque)
{
    m_opaqueWindow = opaque;
    // Runs a frame at once so the new mode shows without waiting for the animator.
    frameTick();
}

// While only the waves move, only their squares are painted again, and the
// window's shape is sent only when the body really changed.
void NotchBarView::frameTick()
{
    const double now = Animator::now();
    // Finished animations are pruned before the frame is read.
    m_motion.prune(now);
    if (onBodyChanged) {
        const auto frame = m_motion.frameAt(now);
        // Only a non-empty body that differs from the last one reported is passed on.
        if (frame.body && !frame.body->isEmpty() && frame.body != m_reportedBody) {
            m_reportedBody = frame.body;
            onBodyChanged(*frame.body);
        }
    }
    const bool movingNow = moving(now);
    // m_wasMoving gives one more full repaint on the tick after motion stops, so the resting frame
    // is drawn whole.
    if (movingNow || m_wasMoving) {
        update();
    } else {
        for (const auto& placed : m_layout.items()) {
            if (!placed.view.wave())
                continue;
            // Each wave's square gets a pixel of margin on every side.
            const QRect square =
                QRectF(placed.origin, placed.view.size).toAlignedRect().adjusted(-1, -1, 1, 1);
            if (!putStraight(square))
                update(square);
        }
    }
    m_wasMoving = movingNow;
}

// The square drawn as a paint event would draw it, over the background its
// window gives it, and put onto the window past Qt's backing store: the store
// keeps an older frame of the wave, which the next full paint replaces.
bool NotchBarView::putStraight(const QRect& square)
{
    QWidget* top = window();
    // Returns false when the bar is hidden or not in a window, so the caller repaints instead.
    if (!isVisible() || !top->isWindow())
        return false;
    const QRect area = square.intersected(rect());
    // A square wholly outside the widget needs nothing drawn, so it counts as done.
    if (area.isEmpty())
        return true;
    const double scale = devicePixelRatioF();
    // The image is sized in device pixels: a 200×20 area at scale 2 becomes 400×40.
    QImage image((QSizeF(area.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // What the window paints beneath the bar: nothing, or its own colour.
    image.fill(top->testAttribute(Qt::WA_TranslucentBackground) ? QColor(Qt::transparent)
                                                                : top->palette().color(QPalette::Window));
    render(&image, QPoint(), QRegion(area), RenderFlags());
    // The position is mapped into the top-level window and then scaled to device pixels, like the
    // image.
    const QPoint at = mapTo(top, area.topLeft());
    return platform::platform().overlayWindows().putImage(*top, (QPointF(at) * scale).toPoint(), image);
}

bool NotchBarView::moving(double now) const
{
    // repeats() covers the animations that never end, such as the breathing outline.
    return m_motion.repeats() || now <= m_motion.busyUntil();
}

// Frames keep coming while anything moves: until the last timed animation
// ends, and for ever while the outline breathes or a wave is on screen.
void NotchBarView::keepRunning()
{
    const double until = m_motion.busyUntil();
    // An endless busy time is not passed to runUntil; continuous frames cover that case.
    if (std::isfinite(until))
        m_animator.runUntil(until);
    // A breathing outline needs every frame; the small wave alone reads as
    // motion at a sixth of them and costs a sixth as much.
    m_animator.setContinuous(m_motion.repeats() || wavesAnimating(),
                             m_motion.repeats() ? Animator::frameInterval : waveFrameInterval);
    frameTick();
}

void NotchBarView::setWavesAnimating(bool on)
{
    const double now = Animator::now();
    for (const auto& placed : m_layout.items()) {
        if (AudioWaveView* wave = placed.view.wave())
            wave->setAnimating(on, now);
    }
    keepRunning();
}

bool NotchBarView::wavesAnimating() const
{
    for (const auto& placed : m_layout.items()) {
        if (AudioWaveView* wave = placed.view.wave(); wave && wave->isAnimating())
            return true;
    }
    return false;
}

void NotchBarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Waves animate only while the bar is shown, so a hidden bar asks for no wave frames.
    setWavesAnimating(true);
}

void NotchBarView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    setWavesAnimating(false);
}

void NotchBarView::paintEvent(QPaintEvent* event)
{
    const double now = Animator::now();
    const auto frame = m_motion.frameAt(now);
    // A frame without a body draws nothing at all.
    if (!frame.body)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(*frame.body);

    // In an opaque window the body is painted at full strength, whatever the fade.
    painter.setOpacity(m_opaqueWindow ? 1.0 : frame.bodyOpacity);
    painter.fillPath(*frame.body, DS::hudBlack());

    painter.setOpacity(1);
    for (const auto& highlight : frame.highlights) {
        QPainterPath path;
        path.addRoundedRect(highlight.rect, 6, 6);
        painter.fillPath(path, withAlpha(DS::accent(), 0.5 * highlight.opacity));
    }

    painter.setOpacity(frame.contentAlpha);
    // Items outside the dirty rectangle are skipped, with 16 pixels of slack for their badges.
    const QRectF dirty = event->rect();
    for (const auto& placed : m_layout.items()) {
        // Badges may reach a little beyond their item.
        if (dirty.intersects(QRectF(placed.origin, placed.view.size).adjusted(-16, -16, 16, 16)))
            placed.view.paint(painter, placed.origin, now);
    }
    if (const auto& caption = m_layout.caption())
        caption->view.paint(painter, caption->origin, now);

    for (const auto& stroke : frame.outline) {
        painter.setOpacity(stroke.opacity);
        QPen pen(stroke.color, 2);
        // Flat caps make a partial stroke end exactly at its fraction, with no cap past the point.
        pen.setCapStyle(Qt::FlatCap);
        painter.strokePath(partialPath(stroke.path, stroke.strokeEnd), pen);
    }
}

} // namespace quillon
