/*
 * Loads a library with dlopen and fills each of the caller's pointers with dlsym, logging every
 * failure under the caller's name.
 */
#include "support/SharedLibrary.h"

#include "support/Log.h"

#include <dlfcn.h>

namespace quillon::SharedLibrary {

bool open(const char* soname, const char* what, std::initializer_list<Slot> functions, void** opened)
{
    // RTLD_NOW resolves all of the library's symbols at load, so a missing dependency fails here
    // rather than at a later call.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (opened)
        *opened = handle;
    if (!handle) {
        Log::error(QStringLiteral("%1: %2 could not be loaded: %3")
                       .arg(QLatin1String(what), QLatin1String(soname), QString::fromLocal8Bit(dlerror())));
        return false;
    }
    // Every function is looked up even after one is missing, so the log names each missing one.
    // The handle is never closed.
    bool complete = true;
    for (const auto& [name, slot] : functions) {
        *slot = dlsym(handle, name);
        if (!*slot) {
            Log::error(QStringLiteral("%1: %2 lacks %3")
                           .arg(QLatin1String(what), QLatin1String(soname), QLatin1String(name)));
            complete = false;
        }
    }
    return complete;
}

} // namespace quillon::SharedLibrary
