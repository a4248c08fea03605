/*
 * Resolves a running program to an installed application entry. It tries its hints from most to
 * least specific and returns the first match: GTK id, KDE desktop file, WM_CLASS against
 * StartupWMClass, WM_CLASS against app ids, then executable. Every match goes through `best`,
 * which prefers an entry shown in menus. `appId` falls back to raw hint strings when nothing
 * matches. `programName` names a process, looking past an interpreter to its script.
 */
#include "platform/AppDirectory.h"

#include <QRegularExpression>

namespace quillon::platform {

namespace {

// Among several matches, an entry people see in menus beats a hidden helper entry.
std::optional<AppEntry> best(const std::vector<AppEntry>& entries, const std::function<bool(const AppEntry&)>& matches)
{
    // A hidden match is kept only as a fallback, while a shown match returns at once. So for a
    // hidden helper listed before a shown entry, the shown entry wins.
    const AppEntry* found = nullptr;
    for (const auto& entry : entries) {
        if (!matches(entry))
            continue;
        if (entry.shownInMenus)
            return entry;
        if (!found)
            found = &entry;
    }
    if (found)
        return *found;
    return std::nullopt;
}

// "org.gnome.Nautilus" gives "Nautilus"; an id without dots comes back whole.
QString lastComponent(const QString& appId) { return appId.section(QLatin1Char('.'), -1); }

} // namespace

std::optional<AppEntry> AppDirectory::entry(const QString& appId)
{
    if (appId.isEmpty())
        return std::nullopt;
    return best(entries(), [&](const AppEntry& e) { return e.appId == appId; });
}

std::optional<AppEntry> AppDirectory::identify(const AppHints& hints)
{
    if (auto e = entry(hints.gtkApplicationId))
        return e;
    // "/usr/share/applications/org.kde.dolphin.desktop" gives "org.kde.dolphin"; an empty hint
    // gives an empty id, which `entry` rejects.
    QString kdeId = hints.kdeDesktopFile.section(QLatin1Char('/'), -1);
    if (kdeId.endsWith(QLatin1String(".desktop")))
        kdeId.chop(8);
    if (auto e = entry(kdeId))
        return e;

    const auto& all = entries();
    const QStringList classes = {hints.wmClass, hints.wmInstance};
    // Exact StartupWMClass matches for both class and instance come before any name match.
    for (const QString& wmClass : classes) {
        if (wmClass.isEmpty())
            continue;
        if (auto e = best(all, [&](const AppEntry& e) { return e.startupWMClass == wmClass; }))
            return e;
    }
    for (const QString& wmClass : classes) {
        if (wmClass.isEmpty())
            continue;
        auto named = [&](const AppEntry& e) {
            // Only entries without a StartupWMClass are matched by name, case-insensitively: class
            // "nautilus" matches "org.gnome.Nautilus".
            return e.startupWMClass.isEmpty() && (e.appId.compare(wmClass, Qt::CaseInsensitive) == 0 ||
                                                  lastComponent(e.appId).compare(wmClass, Qt::CaseInsensitive) == 0);
        };
        if (auto e = best(all, named))
            return e;
    }
    if (!hints.executable.isEmpty()) {
        if (auto e = best(all, [&](const AppEntry& e) { return e.executable == hints.executable; }))
            return e;
    }
    return std::nullopt;
}

QString AppDirectory::programName(const QString& executable, const QStringList& arguments)
{
    static const QRegularExpression interpreter(QStringLiteral(
        "^(python|pypy|perl|ruby|node|nodejs|gjs|lua|luajit|tclsh|wish|php|Rscript|guile|java|mono|"
        "bash|sh|dash|zsh)[0-9.]*$"));
    // The pattern is anchored and allows only version digits and dots after the name: "python3.11"
    // matches, "pythonw" does not.
    if (!interpreter.match(executable).hasMatch())
        return executable;
    // The first argument that is no option is the script; an option that
    // takes the program itself means there is no script file.
    static const QStringList inlineCode{QStringLiteral("-c"), QStringLiteral("-e"),     QStringLiteral("-E"),
                                        QStringLiteral("-m"), QStringLiteral("--eval"), QStringLiteral("-")};
    // Argument 0 is skipped, so ["python3", "-u", "/opt/tool/run.py"] gives "run.py". A bare "-"
    // returns empty before it could be skipped as an option.
    for (const QString& argument : arguments.mid(1)) {
        if (inlineCode.contains(argument))
            return QString();
        if (argument.startsWith(QLatin1Char('-')))
            continue;
        return argument.section(QLatin1Char('/'), -1);
    }
    return QString();
}

QString AppDirectory::appId(const AppHints& hints)
{
    if (auto e = identify(hints))
        return e->appId;
    if (!hints.executable.isEmpty())
        return hints.executable;
    // The class is preferred over the instance; both may be empty, which gives an empty id.
    return hints.wmClass.isEmpty() ? hints.wmInstance : hints.wmClass;
}

} // namespace quillon::platform
