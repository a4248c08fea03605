#include "ui/SettingsWindowController.h"

#include "platform/Platform.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"
#include "ui/SettingsModel.h"
#include "ui/SettingsPaneView.h"
#include "ui/SettingsSnapshotRun.h"
#include "ui/SettingsWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace quillon {

SettingsWindowController::SettingsWindowController(AppFeatures features)
    : m_features(features)
    , m_model(std::make_unique<SettingsModel>(features))
    , m_self(std::make_shared<SettingsWindowController*>(this))
{
}

SettingsWindowController::~SettingsWindowController()
{
    // The window's hide handler reaches back here: it goes while we are whole.
    m_window.reset();
}

QWidget* SettingsWindowController::window() const
{
    return m_window.get();
}

SettingsPaneView* SettingsWindowController::paneView() const
{
    return m_window ? m_window->paneView() : nullptr;
}

namespace {

constexpr int designedWidth = SettingsWindow::designedWidth;
constexpr int designedHeight = SettingsWindow::designedHeight;

/// Room kept above the window for the window manager's title bar and frame,
/// which are not known until the window is mapped.
constexpr int frameAllowance = 40;

/// The designed size where the screen's work area allows, else the most of
/// it; centred, with the top left where the title bar stays on screen.
void placeOnPrimaryScreen(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size(
        std::max(window.minimumWidth(), std::min(designedWidth, area.width() - 8)),
        std::max(window.minimumHeight(), std::min(designedHeight, area.height() - frameAllowance)));
    window.resize(size);
    const int x = area.left() + std::max(0, (area.width() - size.width()) / 2);
    const int y = area.top() + std::max(0, (area.height() - size.height() - frameAllowance) / 2);
    window.move(x, y);
}

} // namespace

void SettingsWindowController::show()
{
    if (!m_window) {
        std::weak_ptr<SettingsWindowController*> weak = m_self;
        SettingsWindow::Hooks hooks;
        hooks.selected = [this] { return m_selected; };
        hooks.select = [this](SettingsPane pane) { select(pane); };
        hooks.hidden = [this] { stopFrontmostTracking(); };
        m_window = std::make_unique<SettingsWindow>(*m_model, std::move(hooks));
        m_model->onRefresh = [weak] {
            if (auto self = weak.lock(); self && (*self)->m_window)
                (*self)->m_window->syncRowStates();
        };
        m_model->targetPID = [weak] {
            auto self = weak.lock();
            return self ? (*self)->m_targetPID : std::nullopt;
        };
        m_model->onRestartTour = [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            Settings& settings = (*self)->m_features.settings;
            settings.set(platform::PlistValue(0), SettingsKeys::onboardingIndex);
            settings.set(platform::PlistValue(false), SettingsKeys::onboardingDismissed);
            (*self)->m_window->layoutSidebar();
            (*self)->select(SettingsPane::tour);
        };
        m_model->onTourFinished = [weak] {
            // On a later turn, once the press that ended the tour is over:
            // the tour's pane, the pressed button among its parts, is then
            // deleted at once, before the keyboard moves to General.
            platform::platform().mainQueue().post([weak] {
                auto self = weak.lock();
                if (!self || !(*self)->m_window)
                    return;
                (*self)->m_selected = SettingsPane::general;
                (*self)->m_window->layoutSidebar();
                (*self)->m_window->showPane(SettingsPane::general, SettingsWindow::Arrival::firstControl);
            });
        };
        m_window->syncRowStates();
        m_window->showPane(m_selected);
        placeOnPrimaryScreen(*m_window);
    }
    startFrontmostTracking();
    m_window->show();
    platform::platform().appShell().bringToFront(*m_window);
}

void SettingsWindowController::startFrontmostTracking()
{
    if (m_workspaceToken)
        return;
    const int32_t ours = int32_t(QCoreApplication::applicationPid());
    auto& workspace = platform::platform().workspace();
    const auto front = workspace.frontmostApp();
    m_targetPID = front && front->pid != ours ? std::optional<int32_t>(front->pid) : std::nullopt;
    std::weak_ptr<SettingsWindowController*> weak = m_self;
    m_workspaceToken =
        workspace.addHandler([weak, ours](platform::AppNotice notice, const platform::RunningApp& app) {
            auto self = weak.lock();
            // Switching to us keeps naming the application the person came from.
            if (self && notice == platform::AppNotice::activated && app.pid != ours)
                (*self)->m_targetPID = app.pid;
        });
}

void SettingsWindowController::stopFrontmostTracking()
{
    if (m_workspaceToken)
        platform::platform().workspace().removeHandler(*m_workspaceToken);
    m_workspaceToken.reset();
}

void SettingsWindowController::select(SettingsPane pane)
{
    m_selected = pane;
    if (m_window)
        m_window->showPane(pane);
}

void SettingsWindowController::debugSnapshot(const QString& directory, std::vector<SettingsPane> only,
                                             std::function<void()> completion)
{
    if (!m_snapshot)
        m_snapshot = std::make_unique<SettingsSnapshotRun>(*this);
    m_snapshot->run(directory, std::move(only), std::move(completion));
}

int SettingsWindowController::snapshotExitStatus() const
{
    return m_snapshot ? m_snapshot->exitStatus() : 0;
}

bool SettingsWindowController::scrollPaneToBottom()
{
    SettingsPaneView* view = paneView();
    return view && SettingsSnapshotRun::scrollToBottom(*view);
}

} // namespace quillon
