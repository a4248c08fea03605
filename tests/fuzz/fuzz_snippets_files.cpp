// Feeds arbitrary bytes to the snippet store's reader as its "Snippets.json"
// and as a backup's "snippets" section, from memory. Beyond not crashing,
// what the store would write decodes to the same list, and what an import
// took exports and imports into another empty list unchanged, in order.

#include "features/snippets/SnippetStore.h"
#include "fuzz/FuzzSupport.h"

#include <QJsonDocument>
#include <cstdint>
#include <cstdlib>

using namespace quillon;
using quillon::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto stored = SnippetStore::decode(bytes)) {
        const auto decoded = SnippetStore::decode(SnippetStore::encode(*stored));
        require(decoded && *decoded == *stored);
    }

    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isArray())
        return 0;
    std::vector<Snippet> first;
    const int taken = SnippetStore::importEntries(first, document.array());
    require(taken >= int(first.size()));
    std::vector<Snippet> second;
    require(SnippetStore::importEntries(second, SnippetStore::exportEntries(first)) == int(first.size()));
    require(first.size() == second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        require(first[i].trigger == second[i].trigger);
        require(first[i].body == second[i].body);
    }
    return 0;
}
