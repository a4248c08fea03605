#include "support/AppFiles.h"

#include "platform/Platform.h"
#include "support/OpenFolder.h"
#include "support/OwnFileTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quillon {

QString AppFiles::root()
{
    return platform::platform().paths().dataDir();
}

QStringList AppFiles::folders()
{
    const platform::Paths& paths = platform::platform().paths();
    return {paths.dataDir(), paths.configDir(), paths.logDir()};
}

QString AppFiles::shelfFolder()
{
    return root() + QStringLiteral("/Shelf");
}

namespace {

// Decided once at start, read from any thread after.
std::mutex g_refusedLock;
QList<AppFiles::Refusal> g_refused;

QString cleanFolder(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isWithin(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

/// The folder to narrow for one of Quillon's folders: itself, or the target
/// of a link in its place; none unless the user owns it.
std::optional<OpenFolder> openOwnFolder(const QString& folder)
{
    struct stat info {};
    const QByteArray native = QFile::encodeName(folder);
    const bool isLink = ::lstat(native.constData(), &info) == 0 && S_ISLNK(info.st_mode);
    OpenFolder opened(isLink ? QFileInfo(folder).canonicalFilePath() : folder);
    // Asked of the folder held open, so that a link turned meanwhile to
    // another account's folder is not narrowed either.
    if (opened.isOpen() && (::fstat(opened.descriptor(), &info) != 0 || info.st_uid != ::geteuid()))
        return std::nullopt;
    return opened;
}

} // namespace

bool AppFiles::belongsToAnother(const QString& folder)
{
    return refusalOf(folder).has_value();
}

std::optional<QString> AppFiles::refusalOf(const QString& folder)
{
    // The one rule for links that the stored files follow too: a link here
    // is followed to a folder of the user's, in a folder nobody else can
    // write. A link to a file or to nothing is no folder either, which
    // writing into it says.
    const OwnFileTarget target(folder, OwnFileTarget::Kind::folder);
    if (target.verdict() == OwnFileTarget::Verdict::others ||
        (target.verdict() == OwnFileTarget::Verdict::refused && target.isRefusedAsOthers()))
        return QStringLiteral("belongs to another account");
    if (target.verdict() == OwnFileTarget::Verdict::refused &&
        target.reason() == QLatin1String("a link into a folder others can write"))
        return QStringLiteral("is a link into a folder others can write");
    return std::nullopt;
}

QList<AppFiles::Refusal> AppFiles::refuseOthersFolders()
{
    const platform::Paths& paths = platform::platform().paths();
    const std::pair<QString, QString> ours[] = {
        {paths.dataDir(),
         QStringLiteral("clipboard history, snippets and the Shelf are neither read nor kept")},
        {paths.configDir(), QStringLiteral("Quillon runs on its default settings and saves none")},
        {paths.logDir(), QStringLiteral("no debug log or crash report is written")},
        {shelfFolder(), QStringLiteral("the Shelf keeps nothing")},
    };
    QList<Refusal> refused;
    for (const auto& [folder, cost] : ours) {
        const QString clean = cleanFolder(folder);
        const bool within = std::any_of(refused.begin(), refused.end(),
                                        [&](const Refusal& one) { return isWithin(clean, one.folder); });
        if (within)
            continue;
        if (const std::optional<QString> why = refusalOf(clean))
            refused.push_back(
                {clean, QStringLiteral("%1 %2, so Quillon leaves it alone: %3").arg(clean, *why, cost)});
    }
    std::lock_guard lock(g_refusedLock);
    g_refused = refused;
    return refused;
}

QList<AppFiles::Refusal> AppFiles::refusals()
{
    std::lock_guard lock(g_refusedLock);
    return g_refused;
}

bool AppFiles::isRefused(const QString& path)
{
    std::lock_guard lock(g_refusedLock);
    if (g_refused.isEmpty())
        return false;
    const QString clean = cleanFolder(path);
    return std::any_of(g_refused.begin(), g_refused.end(),
                       [&](const Refusal& one) { return isWithin(clean, one.folder); });
}

int AppFiles::narrowModes(const QStringList& folders, const QList<SharedFolder>& shared)
{
    int changed = 0;
    const QList<Refusal> refused = refusals();
    for (const QString& folder : folders) {
        if (isRefused(folder))
            continue;
        // The shared folders within this one, by their paths below it.
        QList<std::pair<QByteArray, const SharedFolder*>> within;
        const QString base = QDir::cleanPath(folder) + QLatin1Char('/');
        for (const SharedFolder& one : shared)
            if (const QString path = QDir::cleanPath(one.path); path.startsWith(base))
                within.push_back({QFile::encodeName(path.mid(base.size())) + '/', &one});
        // A refused folder below this one (the shelf's) is another account's.
        const bool refusedBelow = std::any_of(
            refused.begin(), refused.end(), [&](const Refusal& one) { return one.folder.startsWith(base); });
        const auto owned = [&](const QByteArray& path, OpenFolder::Kind kind) {
            if (refusedBelow && isRefused(base + QFile::decodeName(path)))
                return false;
            for (const auto& [prefix, one] : within) {
                // Only the shared folder's own entries are sorted; below an
                // entry of Quillon's, everything is Quillon's.
                if (path.startsWith(prefix) && path.indexOf('/', prefix.size()) < 0)
                    return one->isOurs(path.mid(prefix.size()), kind);
            }
            return true;
        };
        if (const std::optional<OpenFolder> open = openOwnFolder(folder))
            changed += open->narrowModes(within.isEmpty() && !refusedBelow ? OpenFolder::Owned() : owned);
    }
    return changed;
}

} // namespace quillon
