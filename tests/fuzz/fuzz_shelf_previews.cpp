// Feeds arbitrary bytes to the decoding of shelved files' previews: the
// first byte picks the kind a file's name would tell (an image of any
// format Qt reads, HEIC through libheif, PDF through poppler), the rest is
// the file. Beyond not crashing or hanging (or taking memory beyond the
// card's, whatever proportions a file claims): a preview is the card's size.

#include "fuzz/FuzzSupport.h"
#include "platform/linux/LinuxThumbnails.h"

#include <QImageReader>
#include <poppler-qt6.h>

#include <cstdint>
#include <memory>

using quillon::fuzz::require;
using quillon::platform::LinuxThumbnails;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Decoding stops at what a card could ever need; the product's own
    // limit (far larger) only costs the fuzzer time.
    static const bool limited = [] {
        QImageReader::setAllocationLimit(1);
        return true;
    }();
    (void)limited;
    // Poppler builds its global tables for the first open document and
    // drops them with the last: one kept open spares every run that work.
    static const std::unique_ptr<Poppler::Document> keptOpen =
        Poppler::Document::loadFromData("%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                                        "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n"
                                        "trailer << /Root 1 0 R >>\n%%EOF\n");
    if (size == 0)
        return 0;
    static const char* const suffixes[] = {"png", "heic", "pdf"};
    const QString suffix = QString::fromLatin1(suffixes[data[0] % 3]);
    const QSize card(48, 32);
    const QImage preview = LinuxThumbnails::fromData(
        QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)), suffix, card);
    require(preview.isNull() || preview.size() == card);
    return 0;
}
