#pragma once

#include "core/Feature.h"
#include "features/focus/FocusLayout.h"
#include "platform/MainQueue.h"
#include "platform/Workspace.h"

#include <QRectF>
#include <QRegion>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QObject;
class QWidget;

namespace quillon {

class Settings;
class WindowObserver;

/// Dims everything but the window being worked in: one translucent black
/// overlay per screen, kept directly above the topmost window to be dimmed
/// on that screen, and cut to leave out what shows of the bright windows
/// (the lit ones, and those kept above the ordinary ones). The cut, not the
/// stacking, is what most compositors go by: they paint an overlay of ours
/// above every managed window wherever it is stacked. A window raised above
/// the lit ones without the focus (a clock that takes none) is dimmed and
/// the lit ones stay bright where they show. Needs a compositor: without one
/// it shows nothing, and it drops its overlays the moment the compositor goes.
class FocusFeature final : public Feature {
public:
    explicit FocusFeature(Settings& settings);
    ~FocusFeature() override;

    bool isActive() const override { return m_active; }
    void activate() override;
    void deactivate() override;

    /// While active, every dimming window takes black at this alpha.
    /// A value outside 0...1 (an imported file) is clamped to that range;
    /// one that is not a number is ignored. Writes no setting.
    void applyAlpha(double alpha);
    /// The dimming strength the overlays take.
    double alpha() const { return m_alpha; }

    /// The dimming windows, one per screen while a compositor runs.
    std::vector<QWidget*> overlays() const;

    /// Settle passes after every scheduled reorder, in seconds.
    static constexpr std::array<double, 2> restackSettles{0.15, 0.5};
    /// Further passes while the front application shows no window yet.
    static constexpr std::array<double, 5> launchSettles{0.25, 0.45, 0.8, 1.3, 2.0};

private:
    void subscribe();
    void unsubscribe();
    void rebuildOverlays();
    void dropOverlays();
    void compositorChanged();
    /// Asks for a pass that lays the front app out afresh, with the settle
    /// passes after it: for `app` when given, else for the frontmost one.
    void scheduleReorder(std::optional<platform::RunningApp> app);
    /// Asks for a pass over the same front app, for a restack.
    void scheduleRestackPass();
    void postPendingPass();
    /// The pass asked for since the last one, once the events that asked
    /// for it have been handled.
    void runPendingPass();
    void layOutAfresh(std::optional<platform::RunningApp> app);
    /// `renewWatch`: the front app's window registrations are renewed (a
    /// change of app or of its windows), not only kept (a restack).
    void reorder(const platform::RunningApp& app, bool renewWatch);
    void place(const FocusLayout::Plan& plan);
    /// Cuts overlay `i` to leave `cut` out, and has it shown.
    void setCut(std::size_t i, const QRegion& cut);
    void followMoves(bool follow);
    void watchWindows(int32_t pid, bool renew);
    bool hasVisibleOwnWindow() const;
    std::optional<qulonglong> focusedWindowID(qint64 pid, const std::vector<FocusLayout::Owned>& among);
    std::vector<QRectF> screenRects() const;

    Settings& m_settings;
    bool m_active = false;
    double m_alpha = 0.3;
    std::vector<std::unique_ptr<QWidget>> m_overlays;
    /// What each overlay leaves out now, beside m_overlays; only a change
    /// reaches the server.
    std::vector<QRegion> m_cutOuts;
    std::optional<int> m_workspaceToken;
    std::optional<int> m_spacesToken;
    std::optional<int> m_displaysToken;
    std::optional<int> m_compositorToken;
    std::optional<int> m_stackingToken;
    /// Held only while an overlay is cut: the cut follows the bright
    /// windows' moves, which otherwise ask for no pass.
    std::optional<int> m_moveToken;
    /// The app the last pass lit.
    std::optional<platform::RunningApp> m_front;
    /// Carries the connections and the close filter of our own windows.
    std::unique_ptr<QObject> m_localEvents;
    std::unique_ptr<WindowObserver> m_frontObserver;
    std::optional<int32_t> m_observedPID;
    std::vector<platform::WorkItem> m_settleWork;
    std::optional<std::pair<qint64, qulonglong>> m_cachedFocusedWindow;
    bool m_frontmostIsWindowless = false;
    /// A pass asked for and not run yet. One burst of X events (a window
    /// mapped: the restack, the activation, the observer's reports) asks
    /// several times over; it makes one pass, on the next turn of the loop.
    struct PendingPass {
        /// Lays out afresh (layOutAfresh) rather than only after a restack.
        bool afresh = false;
        std::optional<platform::RunningApp> app;
    };
    std::optional<PendingPass> m_pending;
    bool m_toldNoCompositor = false;
    // Lets queued work and handlers outlive the feature harmlessly.
    std::shared_ptr<FocusFeature*> m_self;
};

} // namespace quillon
