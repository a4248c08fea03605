// Feeds arbitrary bytes to the clean copy's JPEG and PNG parsers: the first
// byte picks the format, the rest is the file. Beyond not crashing or
// reading out of bounds: a clean copy is never larger than the file but for
// the few bytes of the orientation it keeps, is a file of the same kind, and
// cleaning it again changes nothing.

#include "fuzz/FuzzSupport.h"
#include "shelf/MetadataStrip.h"

#include <cstdint>

using quillon::MetadataStrip;
using quillon::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool jpeg = data[0] % 2 == 0;
    const QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const auto strip = [jpeg](const QByteArray& bytes) {
        return jpeg ? MetadataStrip::jpeg(bytes) : MetadataStrip::png(bytes);
    };
    const auto clean = strip(file);
    if (!clean)
        return 0;
    // The orientation segment (36 bytes) stands in for an EXIF one of at
    // least 32.
    require(clean->size() <= file.size() + 4);
    require(jpeg ? MetadataStrip::isJpeg(*clean) : MetadataStrip::isPng(*clean));
    require(strip(*clean) == clean);
    return 0;
}
