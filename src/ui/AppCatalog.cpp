/*
 * Builds the lists of apps that pickers show, keyed by app id, from the platform's app directory
 * and its running apps. pickable starts from the installed entries, marks those that are running
 * and adds running apps that have no entry. It then drops excluded ids and sorts through filter,
 * which puts running apps first and orders the rest by locale collation. resolve finds a display
 * name and icon, trying a running app first, then a directory entry, then the bare id.
 */
#include "ui/AppCatalog.h"

#include "platform/AppDirectory.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"

#include <QCollator>
#include <QCoreApplication>
#include <QCollatorSortKey>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace quillon {

std::vector<AppCatalog::InstalledApp> AppCatalog::installedApps()
{
    std::vector<InstalledApp> apps;
    std::set<QString> seen;
    for (const auto& entry : platform::platform().appDirectory().entries()) {
        // Entries hidden from menus and entries without an id are skipped. For a repeated id only
        // the first entry is kept, since set insertion reports false for a duplicate.
        if (!entry.shownInMenus || entry.appId.isEmpty() || !seen.insert(entry.appId).second)
            continue;
        apps.push_back({entry.appId, entry.name.isEmpty() ? entry.appId : entry.name, entry.path, false});
    }
    return apps;
}

std::vector<AppCatalog::InstalledApp> AppCatalog::runningRegularApps()
{
    std::vector<InstalledApp> apps;
    // Our own settings window makes this process look like an ordinary app;
    // it is the tray's, not one of the person's.
    const qint64 ours = QCoreApplication::applicationPid();
    for (const auto& app : platform::platform().workspace().runningApps()) {
        if (!app.regular || app.appId.isEmpty() || app.pid == ours)
            continue;
        apps.push_back({app.appId, app.name, {}, true});
    }
    // The sort compares code points after NFC, not locale collation. stable_sort keeps the
    // workspace's order among equal names.
    std::stable_sort(apps.begin(), apps.end(), [](const InstalledApp& a, const InstalledApp& b) {
        return a.name.normalized(QString::NormalizationForm_C) <
               b.name.normalized(QString::NormalizationForm_C);
    });
    return apps;
}

std::vector<AppCatalog::InstalledApp> AppCatalog::pickable(const std::set<QString>& excluding)
{
    std::vector<InstalledApp> apps = installedApps();
    for (const auto& running : runningRegularApps()) {
        // A linear search per running app, matched by id alone.
        const auto it = std::find_if(apps.begin(), apps.end(),
                                     [&](const InstalledApp& a) { return a.appId == running.appId; });
        if (it != apps.end()) {
            it->isRunning = true;
            continue;
        }
        // A running app that has no directory entry is added with an empty url, falling back to
        // its id when it has no name.
        apps.push_back({running.appId, running.name.isEmpty() ? running.appId : running.name, {}, true});
    }
    // Exclusion comes after the merge, so an excluded id is dropped whether it is installed,
    // running or both.
    std::erase_if(apps, [&](const InstalledApp& a) { return excluding.count(a.appId) > 0; });
    // An empty query keeps every app, so filter only sorts here.
    return filter(apps, {});
}

std::vector<AppCatalog::InstalledApp> AppCatalog::filter(const std::vector<InstalledApp>& apps,
                                                         const QString& query)
{
    const QString needle = query.trimmed();
    struct Keyed {
        const InstalledApp* app;
        // Each sort key is computed once per app instead of collating the names again on every
        // comparison.
        QCollatorSortKey key;
    };
    // The C locale collates by code point and ignores numeric mode, so a
    // session without a language still gets "App 2" before "App 10".
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<Keyed> kept;
    kept.reserve(apps.size());
    for (const auto& app : apps) {
        // A case-insensitive substring of the name or the id is enough: the query "code" keeps an
        // app whose id contains "Code" even when its name does not.
        if (needle.isEmpty() || app.name.contains(needle, Qt::CaseInsensitive) ||
            app.appId.contains(needle, Qt::CaseInsensitive))
            kept.push_back({&app, collator.sortKey(app.name)});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Keyed& a, const Keyed& b) {
        // Running apps come before the rest whatever their names: a running "Zed" sorts before an
        // installed "Alpha".
        if (a.app->isRunning != b.app->isRunning)
            return a.app->isRunning;
        return a.key.compare(b.key) < 0;
    });
    std::vector<InstalledApp> result;
    result.reserve(kept.size());
    for (const auto& k : kept)
        result.push_back(*k.app);
    return result;
}

AppCatalog::Resolved AppCatalog::resolve(const QString& appId)
{
    auto& workspace = platform::platform().workspace();
    // A running app wins over a directory entry for the same id. Its icon is used only when it is
    // not null.
    for (const auto& app : workspace.runningApps()) {
        if (app.appId == appId) {
            const QIcon icon = workspace.icon(app);
            return {app.name.isEmpty() ? appId : app.name,
                    icon.isNull() ? std::nullopt : std::optional<QIcon>(icon)};
        }
    }
    if (const auto entry = platform::platform().appDirectory().entry(appId)) {
        std::optional<QIcon> icon;
        if (!entry->icon.isEmpty()) {
            // An absolute path is loaded as an icon file; any other value is looked up as an icon
            // name in the current theme.
            const QIcon found =
                QFileInfo(entry->icon).isAbsolute() ? QIcon(entry->icon) : QIcon::fromTheme(entry->icon);
            if (!found.isNull())
                icon = found;
        }
        return {entry->name.isEmpty() ? appId : entry->name, icon};
    }
    return {appId, std::nullopt};
}

} // namespace quillon
