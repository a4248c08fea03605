// Feeds arbitrary bytes to the decoding of shelved files' previews: the
// first byte picks the kind a file's name would tell (an image of any
// format Qt reads, HEIC through libheif, PDF through poppler), the rest is
// the file. Beyond not crashing or hanging (or taking memory beyond the
// card's, whatever proportions a file claims): a preview is the card's size.

#include "fuzz/FuzzSupport.h"
#include "linux/LinuxThumbnails.h"

#include <QImageReader>
#include <poppler-qt6.h>

#include <algorithm>
#include <cstdint>
#include <memory>

using quillon::fuzz::require;
using quillon::platform::LinuxThumbnails;

namespace {

/// Whether the bytes hold a number poppler would size a table by that is
/// 1000 or more. Poppler sizes its cross-reference table by the largest
/// object number, count or size a file names, whatever the file's length,
/// and fills every entry: a number in the thousands makes a run ten times
/// slower, one in the millions takes seconds, and neither tells anything
/// about the preview. The object numbers, offsets and counts of a file this
/// short stay below 1000 (65535 is the generation of a table's first, free
/// entry, which sizes nothing), and a page of extreme proportions still
/// comes with decimals (0.001).
///
/// Left out of the coverage the fuzzer steers by, as the silencers below:
/// how often they loop or are called would count as new behaviour.
__attribute__((no_sanitize("coverage"))) bool namesLargeNumber(const uint8_t* data, size_t size)
{
    uint32_t value = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] >= '0' && data[i] <= '9') {
            value = std::min<uint32_t>(value * 10 + (data[i] - '0'), 1'000'000);
            continue;
        }
        if (value >= 1000 && value != 65535)
            return true;
        value = 0;
    }
    return false;
}

__attribute__((no_sanitize("coverage"))) void ignorePoppler(const QString&, const QVariant&) {}

__attribute__((no_sanitize("coverage"))) void ignoreQt(QtMsgType, const QMessageLogContext&, const QString&)
{
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Decoding stops at what a card could ever need; the product's own
    // limit (far larger) only costs the fuzzer time.
    static const bool limited = [] {
        QImageReader::setAllocationLimit(1);
        // Poppler and Qt's image handlers tell of every flaw they meet, dozens
        // of lines for a broken file: written out, they cost most of a run.
        Poppler::setDebugErrorFunction(ignorePoppler, QVariant());
        qInstallMessageHandler(ignoreQt);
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
    if (suffix == QLatin1String("pdf") && namesLargeNumber(data + 1, size - 1))
        return 0;
    const QSize card(48, 32);
    const QImage preview = LinuxThumbnails::fromData(
        QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)), suffix, card);
    require(preview.isNull() || preview.size() == card);
    return 0;
}
