#pragma once

#include "linux/Ewmh.h"
#include "linux/X11ClientCache.h"
#include "platform/AppDirectory.h"
#include "platform/Workspace.h"
#include "support/Observers.h"

#include <QObject>
#include <map>
#include <memory>
#include <set>

class QSocketNotifier;

namespace quillon::platform::linux_ {

class StatusNotifierPids;
class XEmbedTray;

/// Running applications of an X11 session: every process that owns a client
/// window or a tray icon, named through the installed desktop entries. A
/// process is held by a pidfd from the moment it is seen, so its exit is
/// noticed at once and a signal can never reach a later process that reused
/// its pid. What it knows is kept by events (the client lists, the clients'
/// own properties, the active window, the tray) and read again only where one
/// said something changed; a query first handles the events already
/// received, so it answers with every change announced before it. Main
/// thread.
class X11Workspace final : public QObject, public Workspace {
public:
    /// Works without an X server too: no application is then seen.
    X11Workspace(std::unique_ptr<X11Connection> connection, AppDirectory& directory);
    ~X11Workspace() override;

    std::vector<RunningApp> runningApps() override;
    std::optional<RunningApp> frontmostApp() override;
    std::optional<RunningApp> app(int32_t pid) override;
    QIcon icon(const RunningApp& app) override;
    bool activate(int32_t pid) override;
    bool hide(int32_t pid) override;
    bool unhide(int32_t pid) override;
    bool quit(int32_t pid) override;
    bool reveal(const QString& path) override;
    bool reveal(const QList<QUrl>& files) override;
    void open(const QList<QUrl>& files) override;
    void launch(const QString& appId, std::function<void(std::optional<int32_t> pid)> done) override;
    int addHandler(Handler handler) override { return m_handlers.add(std::move(handler)); }
    void removeHandler(int token) override { m_handlers.remove(token); }

    /// How long an app asked to quit may stay without windows before it is
    /// sent SIGTERM.
    static constexpr int quitGraceMs = 2000;

private:
    struct Record {
        RunningApp app;
        int pidfd = -1;
        QSocketNotifier* exitNotifier = nullptr;
        std::vector<xcb_window_t> windows; // front to back
        std::vector<xcb_window_t> minimized;
        bool hadNormalWindow = false;
        // This refresh's windows by sort: ordinary (normal, dialog or
        // undeclared), shell (dock, desktop, notification) and the rest.
        int ordinaryWindows = 0;
        int shellWindows = 0;
        int otherWindows = 0;
        bool shownInMenus = false;
        /// Named from its process alone: no entry, no window class.
        bool namedWithoutClass = false;
        /// Announced as launched while it was a regular app: one first seen
        /// by its tray icon is announced again when its first window comes.
        bool announcedRegular = false;
        bool quitting = false;
        bool graceArmed = false;
    };

    void handle(const xcb_generic_event_t* event);
    /// Handles the events already received, then brings the apps up to date
    /// with what they announced.
    void catchUp();
    /// Takes in what changed in the client lists, the clients and the tray.
    void refresh(bool announce);
    /// The XEmbed tray's icons and the StatusNotifierItems.
    std::vector<int32_t> trayPids(const std::vector<X11ClientCache::Entry>& clients);
    void readActive();
    Record& adopt(int32_t pid, const ClientInfo* window);
    void exited(int32_t pid);
    void updateActive(bool announce);
    bool terminate(Record& record);

    std::unique_ptr<X11Connection> m_x;
    std::unique_ptr<Ewmh> m_ewmh;
    /// Also selects what we need on each client: a change of its state
    /// (minimised or restored) is seen as it happens.
    std::unique_ptr<X11ClientCache> m_clients;
    AppDirectory& m_directory;
    int m_eventToken = 0;
    int m_directoryToken = 0;
    xcb_atom_t m_activeAtom = XCB_ATOM_NONE;
    /// _NET_ACTIVE_WINDOW as its last change announced it.
    xcb_window_t m_activeWindow = XCB_WINDOW_NONE;
    /// Something in the tray changed since the last refresh.
    bool m_trayChanged = false;
    /// A refresh is due when icons of a tray host that left stop counting.
    bool m_heldRefreshArmed = false;
    std::map<int32_t, Record> m_apps;
    Observers<AppNotice, const RunningApp&> m_handlers;
    std::unique_ptr<StatusNotifierPids> m_statusNotifiers;
    std::unique_ptr<XEmbedTray> m_xembedTray;
};

} // namespace quillon::platform::linux_
