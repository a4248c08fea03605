// Feeds arbitrary bytes to the `text/uri-list` reader that takes in drops and
// the drag selection's answers. Every URL it keeps must be a local file at an
// absolute, clean path, whose bytes come back whole through a URL of their own.

#include "platform/UriList.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace quillon::platform;
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QUrl& url : localFilesOfUriList(text)) {
        const QByteArray path = localPath(url);
        if (!url.isLocalFile() || !path.startsWith('/') || cleanPath(path) != path || path.contains('\0') ||
            localPath(fileUrl(path)) != path)
            std::abort();
    }
    return 0;
}
