#pragma once

#include <initializer_list>
#include <utility>

namespace quillon::SharedLibrary {

/// A function of a library, by its C name, and the pointer it goes into.
using Slot = std::pair<const char*, void**>;

/// Opens the system library `soname` (kept loaded) and fills every one of `functions` from
/// it or the libraries it depends on. A library a tool alone needs is opened
/// this way at its first use rather than linked: every linked library is
/// loaded and relocated by each start, before main() runs. False, logged
/// under `what`, when the library or one of the functions is missing.
/// `handle`, when given, receives the library's handle for functions it may
/// lack (looked up with dlsym by the caller).
bool open(const char* soname, const char* what, std::initializer_list<Slot> functions,
          void** handle = nullptr);

/// `Library` (a table of functions with a `bool load()`) loaded on the first
/// call, from any thread; null ever after when it could not be.
template <typename Library> const Library* loadedOnce()
{
    static const Library* const loaded = [] {
        static Library library;
        return library.load() ? &library : nullptr;
    }();
    return loaded;
}

} // namespace quillon::SharedLibrary

/// One slot of `SharedLibrary::open` for the member of the C function's name.
#define QUILLON_LIBRARY_SLOT(name) {#name, reinterpret_cast<void**>(&name)},
/// A member holding a pointer to the C function `name` of namespace `scope`.
#define QUILLON_LIBRARY_MEMBER(scope, name) decltype(&scope::name) name = nullptr;
