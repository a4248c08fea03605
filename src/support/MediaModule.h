#pragma once

namespace quillon::MediaModule {

/// The codecs that bring large libraries with them (libheif and its HEVC and
/// AV1 codecs, poppler, qpdf) live in a module of their own, loaded the first
/// time one of them is used: linking them into quillon made loading and
/// relocating them a large part of every start, for files most sessions
/// never open. Its file name, next to the executable or in the install's
/// library folder.
inline constexpr const char* fileName = "quillon-media.so";

/// A function of the module by its C name, loading the module on the first
/// call (from any thread); null, logged once, when it cannot be loaded.
void* symbol(const char* name);

/// `symbol` as a function pointer of type `F`.
template <typename F> F function(const char* name)
{
    return reinterpret_cast<F>(symbol(name));
}

} // namespace quillon::MediaModule

/// Marks a function the media module hands out by name.
#define QUILLON_MEDIA_EXPORT extern "C" __attribute__((visibility("default")))
