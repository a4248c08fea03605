#include "support/AppFiles.h"

#include "platform/Platform.h"
#include "support/OpenFolder.h"

namespace quillon {

QString AppFiles::root() { return platform::platform().paths().dataDir(); }

QStringList AppFiles::folders()
{
    const platform::Paths& paths = platform::platform().paths();
    return {paths.dataDir(), paths.configDir(), paths.logDir()};
}

int AppFiles::narrowModes(const QStringList& folders)
{
    int changed = 0;
    for (const QString& folder : folders)
        changed += OpenFolder(folder).narrowModes();
    return changed;
}

} // namespace quillon
