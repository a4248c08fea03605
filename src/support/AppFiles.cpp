#include "support/AppFiles.h"

#include "platform/Platform.h"
#include "support/OpenFolder.h"

#include <QDir>
#include <QFile>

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

int AppFiles::narrowModes(const QStringList& folders, const QList<SharedFolder>& shared)
{
    int changed = 0;
    for (const QString& folder : folders) {
        // The shared folders within this one, by their paths below it.
        QList<std::pair<QByteArray, const SharedFolder*>> within;
        const QString base = QDir::cleanPath(folder) + QLatin1Char('/');
        for (const SharedFolder& one : shared)
            if (const QString path = QDir::cleanPath(one.path); path.startsWith(base))
                within.push_back({QFile::encodeName(path.mid(base.size())) + '/', &one});
        const auto owned = [&within](const QByteArray& path, OpenFolder::Kind kind) {
            for (const auto& [prefix, one] : within) {
                // Only the shared folder's own entries are sorted; below an
                // entry of Quillon's, everything is Quillon's.
                if (path.startsWith(prefix) && path.indexOf('/', prefix.size()) < 0)
                    return one->isOurs(path.mid(prefix.size()), kind);
            }
            return true;
        };
        changed += OpenFolder(folder).narrowModes(within.isEmpty() ? OpenFolder::Owned() : owned);
    }
    return changed;
}

} // namespace quillon
