#pragma once

#include "core/SettingsPane.h"
#include "ui/AppFeatures.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace quillon {

class SettingsModel;
class SettingsPaneView;
class SettingsSnapshotRun;
class SettingsWindow;

/// The settings window: a sidebar of the 17 panes and the selected pane.
/// The window is built on the first show().
class SettingsWindowController {
public:
    explicit SettingsWindowController(AppFeatures features);
    ~SettingsWindowController();
    SettingsWindowController(const SettingsWindowController&) = delete;
    SettingsWindowController& operator=(const SettingsWindowController&) = delete;

    /// Builds the window on first use and brings it to the front.
    void show();
    void select(SettingsPane pane);

    /// Shows every listed pane in turn (all of them for an empty list) and
    /// saves the window of each as "<pane>.png" in `directory`, and for a
    /// pane taller than the window a second capture scrolled to its end as
    /// "<pane>-bottom.png"; then calls `completion`.
    void debugSnapshot(const QString& directory, std::vector<SettingsPane> only,
                       std::function<void()> completion);

    /// After a snapshot run: 1 when a capture failed or every capture came
    /// out the same (a blank window), else 0.
    int snapshotExitStatus() const;
    /// Scrolls the selected pane's first scroll area (depth first) to its
    /// end; false when there is none or it overflows by 1 point or less.
    bool scrollPaneToBottom();

    const AppFeatures& features() const { return m_features; }
    /// Nothing until the first show().
    QWidget* window() const;
    /// The selected pane's view; nothing until the first show().
    SettingsPaneView* paneView() const;
    SettingsModel& model() const { return *m_model; }
    SettingsPane selectedPane() const { return m_selected; }

    /// The waits of a snapshot run: before the first pane, and after each
    /// selection (the window settles before it is captured).
    static constexpr double snapshotStartDelay = 0.4;
    static constexpr double snapshotPaneDelay = 0.3;

private:
    void startFrontmostTracking();
    void stopFrontmostTracking();

    AppFeatures m_features;
    std::unique_ptr<SettingsModel> m_model;
    std::unique_ptr<SettingsWindow> m_window;
    std::unique_ptr<SettingsSnapshotRun> m_snapshot;
    SettingsPane m_selected = SettingsPane::general;
    std::shared_ptr<SettingsWindowController*> m_self;
    /// The last application other than this one that was in front.
    std::optional<int32_t> m_targetPID;
    std::optional<int> m_workspaceToken;
};

} // namespace quillon
