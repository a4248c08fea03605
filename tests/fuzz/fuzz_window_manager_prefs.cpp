// Feeds arbitrary bytes to the readers of the window managers' edge-tiling
// settings: the bytes up to the first NUL as a kwinrc, the rest as an
// xfwm4.xml channel. Beyond not crashing or hanging: whatever a kwinrc held
// before, a "[Windows]" group appended at its end decides.

#include "fuzz/FuzzSupport.h"
#include "linux/X11WindowManagerPrefs.h"

#include <cstdint>
#include <cstdlib>

using quillon::fuzz::require;
using quillon::platform::linux_::X11WindowManagerPrefs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\0');
    const QByteArray kwinrc = split < 0 ? bytes : bytes.left(split);
    const QByteArray channel = split < 0 ? QByteArray() : bytes.mid(split + 1);

    X11WindowManagerPrefs::kwinEdgeTilingOf(kwinrc);
    require(!X11WindowManagerPrefs::kwinEdgeTilingOf(
        kwinrc + "\n[Windows]\nElectricBorderTiling=false\nElectricBorderMaximize=false\n"));
    require(X11WindowManagerPrefs::kwinEdgeTilingOf(kwinrc + "\n[Windows]\nElectricBorderMaximize=true\n"));
    X11WindowManagerPrefs::xfwmEdgeTilingOf(channel);
    return 0;
}
