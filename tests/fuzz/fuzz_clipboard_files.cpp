// Feeds arbitrary bytes to the clipboard store's reader as its history file
// and as its pins file, from memory as `load` reads them. Beyond not
// crashing, a load never keeps more than 20 entries or pins, and what the
// store writes for them reads back as the same lists.

#include "features/clipboard/ClipboardStore.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdlib>

using namespace quillon;
using quillon::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ClipboardStore::Loaded loaded = ClipboardStore::parse(bytes, bytes);
    require(loaded.entries.size() <= ClipboardStore::maxEntries);
    require(loaded.pinned.size() <= ClipboardStore::maxEntries);
    require(!loaded.pinsManualOrder || !loaded.pinned.empty());
    require(!loaded.historyDamaged || loaded.entries.empty());
    require(!loaded.pinsDamaged || loaded.pinned.empty());

    const ClipboardStore::Loaded again =
        ClipboardStore::parse(ClipboardStore::encode(loaded.entries),
                              ClipboardStore::encodePins(loaded.pinned, loaded.pinsManualOrder));
    require(!again.historyDamaged && !again.pinsDamaged);
    require(again.entries == loaded.entries);
    require(again.pinned == loaded.pinned);
    require(again.pinsManualOrder == loaded.pinsManualOrder);
    return 0;
}
