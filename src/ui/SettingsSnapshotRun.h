#pragma once

#include "core/SettingsPane.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace quillon {

class SettingsWindowController;

/// The `--settings-png` run: shows every listed pane of the settings window
/// in turn and saves a capture of each, a second one scrolled to the end for
/// a pane taller than the window, and tells a blank window from a good run.
class SettingsSnapshotRun {
public:
    explicit SettingsSnapshotRun(SettingsWindowController& controller);
    ~SettingsSnapshotRun();
    SettingsSnapshotRun(const SettingsSnapshotRun&) = delete;
    SettingsSnapshotRun& operator=(const SettingsSnapshotRun&) = delete;

    /// See SettingsWindowController::debugSnapshot().
    void run(const QString& directory, std::vector<SettingsPane> only, std::function<void()> completion);
    /// 1 when a capture failed or every capture came out the same, else 0.
    int exitStatus() const { return m_exitStatus; }

    /// Scrolls the first scroll area inside `pane` (depth first) to its end;
    /// false when there is none or it overflows by 1 point or less.
    static bool scrollToBottom(QWidget& pane);

private:
    void step(const QString& directory, std::vector<SettingsPane> panes, std::size_t index,
              std::function<void()> completion);
    void next(const QString& directory, std::vector<SettingsPane> panes, std::size_t index,
              std::function<void()> completion);
    /// `record`: the capture takes part in the blank check.
    bool writePNG(const QString& path, bool record = true);
    void finish();

    SettingsWindowController& m_controller;
    std::shared_ptr<SettingsSnapshotRun*> m_self;
    std::vector<QByteArray> m_captures;
    bool m_failed = false;
    int m_exitStatus = 0;
};

} // namespace quillon
