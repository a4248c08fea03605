/*
 * Reads barcode payloads from an image with libzbar, which is loaded at run time on first use. A
 * single function list expands both into the Zbar members and into the list handed to
 * SharedLibrary::open. read() converts the image to 8-bit grey, packs its rows tightly, scans
 * them, and keeps each symbol whose data decodes as valid UTF-8.
 */
#include "linux/ZbarBarcodeReader.h"

#include "support/SharedLibrary.h"

#include <QStringDecoder>
#include <zbar.h>

namespace quillon::platform::linux_ {

namespace {

// libzbar brings the video and JPEG libraries with it: opened on the first
// read rather than loaded and relocated by every start.
#define QUILLON_ZBAR_FUNCTIONS(X)                                                                            \
    X(zbar_image_scanner_create)                                                                             \
    X(zbar_image_scanner_set_config)                                                                         \
    X(zbar_image_scanner_destroy)                                                                            \
    X(zbar_image_create)                                                                                     \
    X(zbar_image_set_format)                                                                                 \
    X(zbar_image_set_size)                                                                                   \
    X(zbar_image_set_data)                                                                                   \
    X(zbar_image_destroy)                                                                                    \
    X(zbar_scan_image)                                                                                       \
    X(zbar_image_first_symbol)                                                                               \
    X(zbar_symbol_next)                                                                                      \
    X(zbar_symbol_get_data)                                                                                  \
    X(zbar_symbol_get_data_length)
#define QUILLON_ZBAR_MEMBER(name) QUILLON_LIBRARY_MEMBER(zbar, name)

struct Zbar {
    QUILLON_ZBAR_FUNCTIONS(QUILLON_ZBAR_MEMBER)

    bool load()
    {
        return SharedLibrary::open("libzbar.so.0", "Barcodes",
                                   {QUILLON_ZBAR_FUNCTIONS(QUILLON_LIBRARY_SLOT)});
    }
};

} // namespace

std::vector<QString> ZbarBarcodeReader::read(const QImage& image)
{
    std::vector<QString> payloads;
    const Zbar* z = SharedLibrary::loadedOnce<Zbar>();
    // A null image, or a library that did not load, gives an empty list.
    if (image.isNull() || !z)
        return payloads;
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // zbar wants rows without padding.
    QByteArray packed;
    // Example: a 101×50 image whose scan lines are padded to 104 bytes copies only 101 bytes a
    // row, 5050 bytes in all.
    packed.reserve(qsizetype(grey.width()) * grey.height());
    for (int y = 0; y < grey.height(); ++y)
        packed.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());

    zbar::zbar_image_scanner_t* scanner = z->zbar_image_scanner_create();
    // ZBAR_NONE with ZBAR_CFG_ENABLE set to 1 turns on every symbology.
    z->zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::zbar_image_t* frame = z->zbar_image_create();
    // Y800 is one grey byte a pixel, which matches the packed buffer.
    z->zbar_image_set_format(frame, zbar_fourcc('Y', '8', '0', '0'));
    z->zbar_image_set_size(frame, unsigned(grey.width()), unsigned(grey.height()));
    // With no cleanup handler zbar leaves the bytes alone, so packed must outlive the scan; it
    // does, since frame is destroyed before read() returns.
    z->zbar_image_set_data(frame, packed.constData(), unsigned(packed.size()), nullptr);
    // Only a positive count of symbols found leads to reading them.
    if (z->zbar_scan_image(scanner, frame) > 0) {
        for (const zbar::zbar_symbol_t* symbol = z->zbar_image_first_symbol(frame); symbol;
             symbol = z->zbar_symbol_next(symbol)) {
            const char* data = z->zbar_symbol_get_data(symbol);
            const unsigned length = z->zbar_symbol_get_data_length(symbol);
            if (!data || length == 0)
                continue;
            // A new stateless decoder for each symbol keeps one symbol's error from carrying into
            // the next; symbols that are not valid UTF-8 are dropped.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = utf8(QByteArrayView(data, qsizetype(length)));
            if (!utf8.hasError())
                payloads.push_back(text);
        }
    }
    // Both zbar objects are destroyed on every path that created them.
    z->zbar_image_destroy(frame);
    z->zbar_image_scanner_destroy(scanner);
    return payloads;
}

} // namespace quillon::platform::linux_
