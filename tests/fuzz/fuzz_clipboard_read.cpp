// Feeds a fuzzer-built clipboard owner to the clipboard read and what a
// capture keeps of it: the bytes up to the first NUL are the owner's X
// targets, one a line; each later NUL-separated part is its answer under
// the target of that line (a target without a part is refused). Beyond not
// crashing: the types hold no protocol target and no type twice, only
// wanted types offered carry text, a concealed copy is never kept, and a
// kept text leads a history of at most 20 entries, each text once.

#include "fakes/FakePlatform.h"
#include "features/clipboard/ClipboardFeature.h"
#include "features/clipboard/ClipboardStore.h"
#include "fuzz/FuzzSupport.h"
#include "linux/QtPasteboard.h"

#include <QSet>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace quillon;
using platform::Pasteboard;
using quillon::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fakes::FakePlatform fake;
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
    const QStringList targets = QString::fromUtf8(parts.front()).split(QLatin1Char('\n'));
    const auto read = [&](const QString& target) -> std::optional<QByteArray> {
        const qsizetype line = targets.indexOf(target);
        if (line < 0 || line + 1 >= parts.size())
            return std::nullopt;
        return parts[line + 1];
    };
    const QStringList wanted = ClipboardFeature::captureTypes();
    const platform::PasteboardContents contents =
        platform::linux_::QtPasteboard::contentsOf(targets, read, wanted);

    require(QSet<QString>(contents.types.begin(), contents.types.end()).size() == contents.types.size());
    for (const char* protocol : {"TARGETS", "TIMESTAMP", "MULTIPLE", "UTF8_STRING"})
        require(!contents.types.contains(QLatin1String(protocol)));
    for (const auto& [type, text] : contents.strings)
        require(wanted.contains(type) && contents.types.contains(type));

    const bool storable = ClipboardFeature::isStorable(contents);
    if (contents.types.contains(Pasteboard::concealedType))
        require(!storable);
    const auto text = contents.string(Pasteboard::plainTextType);
    if (storable && text) {
        // A history to take the copy into: the owner's other answers.
        // It stays in memory: its writes fail at once.
        ClipboardStore store(fuzz::unwritableFolder() + QStringLiteral("/Clipboard.json"),
                             fuzz::unwritableFolder() + QStringLiteral("/ClipboardPins.json"));
        store.load();
        for (qsizetype i = 1; i < parts.size() && store.entries.size() < ClipboardStore::maxEntries; ++i)
            if (!ClipboardStore::sameText(QString::fromUtf8(parts[i]), *text) &&
                std::none_of(store.entries.begin(), store.entries.end(), [&](const ClipboardEntry& entry) {
                    return ClipboardStore::sameText(entry.text, QString::fromUtf8(parts[i]));
                }))
                store.entries.push_back({QString::fromUtf8(parts[i]), fake.queue.now()});
        if (store.ingest(*text))
            require(store.entries.front().text == *text);
        require(store.entries.size() <= ClipboardStore::maxEntries);
        for (std::size_t i = 0; i < store.entries.size(); ++i)
            for (std::size_t j = i + 1; j < store.entries.size(); ++j)
                require(!ClipboardStore::sameText(store.entries[i].text, store.entries[j].text));
    }
    // Whatever a run allocates goes in the same run: libFuzzer runs a whole
    // leak check after every run that does not.
    fake.log.lines.clear();
    return 0;
}
