// Feeds arbitrary bytes to the reader of a settings domain file, as a start
// reads it. Whatever the file held, what the store then writes for the
// values it took reads back as the same values, all of them readable.

#include "fuzz/FuzzSupport.h"
#include "linux/JsonUserDefaults.h"

#include <cstdint>

using quillon::fuzz::require;
using quillon::platform::linux_::JsonDefaultsStore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto parsed =
        JsonDefaultsStore::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!parsed)
        return 0;
    const auto again = JsonDefaultsStore::parse(JsonDefaultsStore::encode(parsed->values));
    require(again.has_value() && again->unreadable.isEmpty() && again->values == parsed->values);
    return 0;
}
