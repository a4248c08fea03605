#pragma once

#include "notch/NotchSource.h"
#include "shelf/ShelfStore.h"
#include "support/Lifetime.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QUrl>

#include <functional>
#include <optional>

namespace quillon {

class NotchBarView;
class NotchStage;
struct NotchContent;
class ShelfCatcher;
class ShelfView;

/// The shelf's windows at the notch. While it is closed: the chip (level 26),
/// a bar under the notch counting the files or, during a file drag, asking
/// for them, and the drop target (level 27) over a physical notch, which
/// takes drops on the notch itself and grows with the cue. The chip shows
/// only while the shelf's source wins the notch. While it is open: the
/// shelf's own panel (level 27). Frames are y up. What the chip and the drop
/// target catch is reported through the callbacks; the open panel is wired by
/// its owner.
class ShelfPanels {
public:
    /// What the shelf wants shown in the notch now, with the files it holds.
    struct Wanted {
        std::optional<NotchSource> source;
        int files = 0;
    };
    ShelfPanels(NotchStage& stage, std::function<Wanted()> wanted);
    ~ShelfPanels();
    ShelfPanels(const ShelfPanels&) = delete;
    ShelfPanels& operator=(const ShelfPanels&) = delete;

    /// Claims the notch for the wanted source and releases the other.
    void syncClaim();
    /// Claims, then draws the chip for what is wanted.
    void refresh();
    /// Shows the wanted source (the bridge with the count of files, or the
    /// cue) in the chip, or closes the chip when nothing is wanted, the notch
    /// is taken over or another source wins it. An unchanged chip is not
    /// drawn again.
    void drawChip();
    /// Closes the chip's bar, then lets go of its panel.
    void retractChip();
    /// Lets go of the chip's panel at once.
    void teardownChip();
    /// The next `drawChip` draws even an unchanged chip: the notch moved.
    void forgetChip() { m_presented.reset(); }
    /// The cue is over (the drag ended, the shelf opens): when it showed, the
    /// chip is claimed and drawn again.
    void endCue();

    /// Builds the drop target over the notch of the screen with the bar, when
    /// that notch is a physical one.
    void buildDropTarget();
    void dropDropTarget();
    /// Puts the drop target back over the notch.
    void resetDropTarget();

    /// A new open shelf for `items`, `frame` in size, under `notch`, for the
    /// caller to wire before `placeShelf`.
    static ShelfView* makeShelf(const QList<ShelfItem>& items, const QRectF& frame, const QRectF& notch);
    /// Puts `view`, the new open shelf, at `frame`, following the share
    /// service's availability and sending its files there; it is the open
    /// shelf from now on.
    void placeShelf(ShelfView& view, const QRectF& frame);
    /// Shows the open shelf, springing out of the notch.
    void showShelf();
    /// Moves the open shelf to `frame`.
    void moveShelf(const QRectF& frame);
    /// Hides the open shelf and the preview of its files, and lets go of it.
    void teardownShelf();
    ShelfView* shelf() const { return m_shelf; }
    QRectF shelfFrame() const { return m_shelfFrame; }

    using Activated = std::function<void()>;
    using Dropped = std::function<void(const QList<QUrl>&)>;
    /// A click on the chip.
    Activated onChipClicked;
    Dropped onChipDrop;
    /// A file drag entered the drop target.
    Activated onTargetEntered;
    Dropped onTargetDrop;
    /// The pointer came over the chip or the drop target (true) or left.
    std::function<void(bool)> onHover;

    bool cueShowing() const { return m_cueShowing; }
    /// Another source holds the notch: the chip is away.
    bool chipYielding() const { return m_chipYielding; }
    ShelfCatcher* chipPanel() const { return m_chipPanel; }
    NotchBarView* chipBar() const { return m_chipBar; }
    QRectF chipFrame() const { return m_chipFrame; }
    ShelfCatcher* dropTarget() const { return m_targetPanel; }
    QRectF dropTargetFrame() const { return m_targetFrame; }
    /// Where the bridge was last shown, which the open shelf hangs from;
    /// empty before it first showed.
    QRectF lastBridgeFrame() const { return m_lastBridgeFrame; }

private:
    void setYielded(bool yielded);
    void showCue(int files, const QRectF& notch);
    void presentBridge(const NotchContent& content, double drop, const QRectF& notch, bool outline);
    void makeChipPanel();
    /// Passes what `catcher` catches on to these callbacks and `onHover`.
    void wireCatcher(ShelfCatcher& catcher, Activated ShelfPanels::*activated, Dropped ShelfPanels::*dropped);
    void setDropTargetFrame(const QRectF& frame);

    NotchStage& m_stage;
    std::function<Wanted()> m_wanted;
    bool m_chipYielding = false;
    QPointer<ShelfCatcher> m_targetPanel;
    QPointer<ShelfCatcher> m_chipPanel;
    QPointer<NotchBarView> m_chipBar;
    bool m_chipTranslucent = true;
    QRectF m_targetFrame;
    QRectF m_chipFrame;
    QRectF m_lastBridgeFrame;
    /// The open shelf, from `makeShelf` until its teardown.
    QPointer<ShelfView> m_shelf;
    QRectF m_shelfFrame;
    std::optional<int> m_shareToken;
    bool m_cueShowing = false;
    /// What the chip shows now, so an unchanged chip is not drawn again.
    struct Presented {
        NotchSource source;
        int files;
        bool operator==(const Presented&) const = default;
    };
    std::optional<Presented> m_presented;
    /// The panels are deleted later than this: their callbacks check it.
    Lifetime m_lifetime;
};

} // namespace quillon
