#include "support/MediaModule.h"

#include "support/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <dlfcn.h>

namespace quillon::MediaModule {

namespace {

void* load()
{
    QStringList candidates;
    // Beside the executable, then where an install puts it, then the build
    // tree's (for the tests and benchmarks, which run from other folders).
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!self.isEmpty())
        candidates << QFileInfo(self).absolutePath() + QLatin1Char('/') + QLatin1String(fileName);
    candidates << QStringLiteral(QUILLON_MEDIA_MODULE_INSTALLED)
               << QStringLiteral(QUILLON_MEDIA_MODULE_BUILT);
    QStringList errors;
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        if (void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL))
            return handle;
        errors << QString::fromLocal8Bit(dlerror());
    }
    Log::error(QStringLiteral("The media module (HEIC, PDF) could not be loaded: %1")
                   .arg(errors.isEmpty()
                            ? QStringLiteral("no %1 in %2")
                                  .arg(QLatin1String(fileName), candidates.join(QStringLiteral(", ")))
                            : errors.join(QStringLiteral("; "))));
    return nullptr;
}

} // namespace

void* symbol(const char* name)
{
    // Loaded once; a module that failed to load is not tried again.
    static void* const handle = load();
    if (!handle)
        return nullptr;
    void* found = dlsym(handle, name);
    if (!found)
        Log::error(QStringLiteral("The media module lacks %1").arg(QLatin1String(name)));
    return found;
}

} // namespace quillon::MediaModule
