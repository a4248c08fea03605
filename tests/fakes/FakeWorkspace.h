/*
 * Stands in for the platform workspace in tests. `apps` is the list that the queries read, and the
 * test edits it directly. Each action appends its argument to a public vector instead of acting.
 * activate, hide, unhide and quit also report whether the pid is in `apps` at that moment. launch
 * parks its completion in `launchDone`, so the test decides when and with which pid it finishes.
 * send pushes a notice the test picks to every handler registered through addHandler.
 */
#pragma once

#include "platform/Workspace.h"
#include "support/Observers.h"

#include <algorithm>

namespace quillon::fakes {

/// An editable list of running apps; every action is recorded.
class FakeWorkspace final : public platform::Workspace {
public:
    std::vector<platform::RunningApp> runningApps() override { return apps; }
    std::optional<platform::RunningApp> frontmostApp() override
    {
        // The first entry marked active wins if several are. None marked gives nullopt.
        const auto it = std::find_if(apps.begin(), apps.end(), [](const auto& a) { return a.active; });
        return it == apps.end() ? std::nullopt : std::optional<platform::RunningApp>(*it);
    }
    std::optional<platform::RunningApp> app(int32_t pid) override
    {
        const auto it = std::find_if(apps.begin(), apps.end(), [&](const auto& a) { return a.pid == pid; });
        return it == apps.end() ? std::nullopt : std::optional<platform::RunningApp>(*it);
    }
    // Every app gets an empty icon.
    QIcon icon(const platform::RunningApp&) override { return QIcon(); }
    // The pid is recorded even when unknown. The return is false then, through record.
    bool activate(int32_t pid) override { return record(activated, pid); }
    bool hide(int32_t pid) override { return record(hidden, pid); }
    bool unhide(int32_t pid) override { return record(unhidden, pid); }
    bool quit(int32_t pid) override { return record(quitted, pid); }
    bool reveal(const QString& path) override
    {
        revealed.push_back(path);
        return true;
    }
    bool reveal(const QList<QUrl>& files) override
    {
        revealedTogether.push_back(files);
        return true;
    }
    void open(const QList<QUrl>& files) override { opened.push_back(files); }
    /// Recorded; completed by the test through `launchDone`.
    void launch(const QString& appId, std::function<void(std::optional<int32_t>)> done) override
    {
        launched.push_back(appId);
        // `launched` and `launchDone` are pushed together, so index i of each belongs to the same
        // call. Calling launchDone[i] with nullopt stands for a failed launch.
        launchDone.push_back(std::move(done));
    }
    int addHandler(Handler handler) override { return m_handlers.add(std::move(handler)); }
    void removeHandler(int token) override { m_handlers.remove(token); }

    void send(platform::AppNotice notice, const platform::RunningApp& app) { m_handlers.notify(notice, app); }
    // Lets a test check that a feature registered, or removed, its workspace handler.
    int handlerCount() const { return int(m_handlers.size()); }

    std::vector<platform::RunningApp> apps;
    std::vector<int32_t> activated, hidden, unhidden, quitted;
    std::vector<QString> revealed;
    /// One entry per call.
    std::vector<QList<QUrl>> revealedTogether;
    std::vector<QList<QUrl>> opened;
    std::vector<QString> launched;
    std::vector<std::function<void(std::optional<int32_t>)>> launchDone;

private:
    // Pushes before the lookup, so a call for a pid missing from `apps` is still recorded and only
    // the return tells it apart.
    bool record(std::vector<int32_t>& calls, int32_t pid)
    {
        calls.push_back(pid);
        return app(pid).has_value();
    }
    Observers<platform::AppNotice, const platform::RunningApp&> m_handlers;
};

} // namespace quillon::fakes
