#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>

namespace quillon {

/// When a drag of files opens the shelf and when the shelf closes again, as
/// plain decisions: the pointer, the frames on screen and the drag probe's
/// change count in; open, close or stay as is out. Frames are y up.
class ShelfDragSession {
public:
    enum class Decision { stay, open, close };

    /// How near the chip (or the notch, without a chip) a file drag opens the
    /// shelf: to the left, the right and below, never above.
    static constexpr double reach = 44;
    /// How far past the open shelf the pointer goes before it closes.
    static constexpr double leaveMargin = 20;
    /// The pause before the shelf closes once the pointer left through the gap.
    static constexpr double gapExitDelay = 0.08;

    /// `around` grown by `reach` to the left, the right and downward.
    static QRectF reachZone(const QRectF& around);
    /// The open shelf's frame with a one-point rim above and below, which
    /// still counts as over the shelf.
    static QRectF withRim(const QRectF& shelf);

    /// Switched on while the probe counts `changeCount`: a drag already under
    /// way is not a new one.
    void start(int changeCount);
    /// Switched off: no file drag is followed.
    void stop() { m_fileDragActive = false; }

    /// Whether a drag move with `changeCount` belongs to a drag not seen before.
    bool isNewDrag(int changeCount) const { return changeCount != m_lastChange; }
    /// A new drag began; it is followed when it `carriesFiles`.
    void began(int changeCount, bool carriesFiles);
    bool fileDragActive() const { return m_fileDragActive; }

    /// What the shelf may open from and what is open.
    struct Frames {
        /// The chip's frame, or the notch's without a chip; none while the
        /// shelf may not open (switched off, suppressed, no screen).
        std::optional<QRectF> opensFrom;
        /// The open shelf; none while it is closed.
        std::optional<QRectF> shelf;
    };
    /// A move of the file drag to `pointer`: the shelf opens once within
    /// reach, and closes once the drag that opened it goes `leaveMargin`
    /// beyond it; it then opens again within reach.
    Decision dragged(const QPointF& pointer, const Frames& frames);
    /// The drag ended at `pointer`: dropped elsewhere, the open `shelf`
    /// closes; dropped on it, or while the cards' own drag-out is busy, it
    /// stays.
    Decision ended(const QPointF& pointer, const std::optional<QRectF>& shelf, bool ownDragOutBusy);

    /// The pointer left the open shelf without a drag: the next move more than
    /// `leaveMargin` away closes it.
    void pointerExited() { m_awaitingGapExit = true; }
    /// The pointer came back, or the shelf stopped watching it.
    void pointerReturned() { m_awaitingGapExit = false; }
    /// A move of the pointer while the shelf is open: `close` means close
    /// after `gapExitDelay`.
    Decision pointerMoved(const QPointF& pointer, const QRectF& shelf);

private:
    int m_lastChange = 0;
    bool m_fileDragActive = false;
    bool m_openedForThisDrag = false;
    bool m_awaitingGapExit = false;
};

} // namespace quillon
