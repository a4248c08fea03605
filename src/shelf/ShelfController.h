#pragma once

#include "input/DragWatcher.h"
#include "notch/NotchBarView.h"
#include "notch/NotchGeometry.h"
#include "notch/NotchSource.h"
#include "platform/MainQueue.h"
#include "shelf/ShelfCatcher.h"
#include "shelf/ShelfConvert.h"
#include "shelf/ShelfCutPaste.h"
#include "shelf/ShelfDragFollower.h"
#include "shelf/ShelfDragSession.h"
#include "shelf/ShelfKeys.h"
#include "shelf/ShelfOutputs.h"
#include "shelf/ShelfPanels.h"
#include "shelf/ShelfStash.h"
#include "shelf/ShelfStore.h"
#include "shelf/ShelfView.h"
#include "shelf/ShelfWatch.h"
#include "support/Lifetime.h"

#include <QList>
#include <QMetaObject>
#include <QRectF>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

namespace quillon {

class NotchStage;

/// The shelf at the notch: a cue chip while files are dragged, a chip with
/// the count while it holds files, and the open shelf, which springs out of
/// the notch when a file drag comes near and closes when it goes away.
///
/// Three panels: the drop target over a physical notch (none on a screen
/// without one) and the chip panel at level 26 (both `ShelfPanels`), and the
/// shelf panel at level 27. What a drag from outside opens, closes and
/// offers is `ShelfDragFollower`'s to say, cut and paste are `ShelfCutPaste`'s, the
/// chord and files from outside `ShelfStash`'s, the keys and pointer of the
/// open shelf `ShelfWatch`'s, and where a conversion's outputs go
/// `ShelfOutputs`'. Frames are y up. Everything runs on the main
/// thread; work that monitors, catchers and drags start is posted to the main
/// queue.
class ShelfController {
public:
    ShelfController(ShelfStore& store, DragWatcher& drags, NotchStage& stage);
    ~ShelfController();
    ShelfController(const ShelfController&) = delete;
    ShelfController& operator=(const ShelfController&) = delete;

    /// While set (a break overlay covers the screen), the shelf does not open.
    bool suppressed = false;
    /// Formats offered while dragging and in the shelf.
    bool convertEnabled = true;
    /// Items leave the shelf 3 s after a drag-out that was taken.
    bool removeOnDragOut = false;
    bool hapticsEnabled = true;

    /// Switches on (loads the store, watches drags, shows the chip) or off
    /// (lets go of every panel, claim, tap and monitor).
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }

    /// Opens the shelf.
    void expand();
    /// Closes the open shelf (animated).
    void collapse();
    /// The shelf chord: adds the files copied in the file manager, or opens
    /// or closes the shelf. False when there was nothing to show: the shelf
    /// is closed and empty.
    bool hotkeyInvoked() { return m_stash.chord(); }
    /// A failure to show at the notch ("Couldn't convert photo.heic: the
    /// file is damaged").
    std::function<void(const QString&)> onNotice;
    /// When the chord's answer had to wait for the clipboard and turned out
    /// to be "nothing to show".
    std::function<void()> onNothingToShow;
    /// Puts files on the shelf from outside (screenshots, a settings export)
    /// without opening it; only while switched on.
    void add(const QList<QUrl>& urls, ShelfStash::Done done = {}) { m_stash.add(urls, std::move(done)); }

    /// The drag watcher's handler.
    void handleDrag(DragWatcher::Event event) { m_follower.handle(event); }

    /// The source the shelf wants shown in the notch.
    std::optional<NotchSource> wantedNotchSource() const;
    /// The open panel's frame for this notch.
    QRectF shelfFrame(const QRectF& notch, double extraDrop) const;

    // What is on screen, for the tests and the delegate.
    ShelfStore& store() { return m_store; }
    bool isOpen() const { return view() != nullptr; }
    bool isCollapsing() const { return m_isCollapsing; }
    bool cueShowing() const { return m_panels.cueShowing(); }
    bool chipYielding() const { return m_panels.chipYielding(); }
    bool fileDragActive() const { return m_session.fileDragActive(); }
    ShelfView* view() const { return m_panels.shelf(); }
    ShelfCatcher* chipPanel() const { return m_panels.chipPanel(); }
    NotchBarView* chipBar() const { return m_panels.chipBar(); }
    ShelfCatcher* dropTarget() const { return m_panels.dropTarget(); }
    QRectF shelfPanelFrame() const { return m_panels.shelfFrame(); }
    QRectF chipFrame() const { return m_panels.chipFrame(); }
    QRectF dropTargetFrame() const { return m_panels.dropTargetFrame(); }
    const QSet<QUuid>& cutItemIDs() const { return m_cutPaste.cutItemIDs(); }
    bool keysArmed() const { return m_watch.keysArmed(); }
    bool pasteWatched() const { return m_cutPaste.pasteWatched(); }
    /// The key table's view of the shelf now.
    ShelfKeys::State keyState() const;

    static constexpr double hapticInterval = 0.3;
    static constexpr double removalDelay = 3.0;

private:
    template <typename F> void post(F fn) { m_lifetime.post(std::move(fn)); }
    template <typename F> platform::WorkItem after(double seconds, F fn)
    {
        return m_lifetime.after(seconds, std::move(fn));
    }

    void perform(ShelfKeys::Action action);

    void wirePanels();
    void wireStash();
    void wireWatch();
    void wireFollower();
    void teardownShelf();
    void haptic();
    void columnHover(bool hovering);
    void screenChanged();
    void storeChanged();
    void wireView(ShelfView& view);
    void resize();
    void notice(const QString& text);
    void dragOutAccepted(const QSet<QUuid>& ids);
    void viewAdded(const QList<QUrl>& urls);

    ShelfStore& m_store;
    DragWatcher& m_drags;
    NotchStage& m_stage;

    ShelfPanels m_panels;
    ShelfCutPaste m_cutPaste;
    ShelfDragSession m_session;
    ShelfStash m_stash;
    ShelfWatch m_watch;
    ShelfOutputs m_outputs;
    ShelfDragFollower m_follower;

    std::optional<int> m_displaysToken;
    QMetaObject::Connection m_notchConnection;
    bool m_enabled = false;
    bool m_isCollapsing = false;
    double m_lastHaptic = -1e9;
    /// The view is deleted later than the controller: its callbacks, and
    /// work posted or timed, check this.
    Lifetime m_lifetime;
};

} // namespace quillon
