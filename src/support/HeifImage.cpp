// Built into the media module only (support/MediaModule.h); quillon reaches
// it through HeifImageCalls.cpp.
#include "support/HeifImage.h"

#include "support/MediaModule.h"

#include <QImageReader>

#include <libheif/heif.h>
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace quillon {

namespace {

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct EncoderRelease {
    void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
};

using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;
using Image = std::unique_ptr<heif_image, ImageRelease>;
using Encoder = std::unique_ptr<heif_encoder, EncoderRelease>;

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

// A damaged PNG is told by the result, not on the terminal.
void pngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

// libpng's structures, released together.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngReader()
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
        if (png)
            info = png_create_info_struct(png);
    }
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
};

struct PngHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    bool keyed = false;    // tRNS: transparency by a colour key
    bool oriented = false; // eXIf: may carry an orientation
};

// libpng reports a damaged file by longjmp to the setjmp below: these two
// hold nothing with a destructor, so nothing is skipped on the way.
bool readPngHeader(png_structp png, png_infop info, std::FILE* file, PngHeader* header)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_read_info(png, info);
    int interlace = 0;
    png_get_IHDR(png, info, &header->width, &header->height, &header->bitDepth, &header->colourType,
                 &interlace, nullptr, nullptr);
    header->keyed = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    header->oriented = png_get_valid(png, info, PNG_INFO_eXIf) != 0;
    return true;
}

bool readPngRows(png_structp png, png_infop info, uint8_t* plane, int stride, png_uint_32 height)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // An interlaced file fills the same rows once a pass.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, plane + size_t(y) * size_t(stride), nullptr);
    png_read_end(png, nullptr);
    return true;
}

// An interleaved 8-bit RGB(A) image of that size with its one plane.
Image interleavedImage(int width, int height, bool alpha)
{
    heif_image* rawImage = nullptr;
    if (heif_image_create(width, height, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &rawImage)
            .code != heif_error_Ok)
        return {};
    Image image(rawImage);
    if (heif_image_add_plane(image.get(), heif_channel_interleaved, width, height, 8).code != heif_error_Ok)
        return {};
    return image;
}

// The encoder every HEIC is written with.
Encoder hevcEncoder(heif_context* context, int quality)
{
    heif_encoder* rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &rawEncoder).code !=
        heif_error_Ok)
        return {};
    Encoder encoder(rawEncoder);
    heif_encoder_set_lossy_quality(encoder.get(), quality);
    return encoder;
}

bool encodeToFile(heif_context* context, heif_image* image, heif_encoder* encoder, const QByteArray& path)
{
    if (heif_context_encode_image(context, image, encoder, nullptr, nullptr).code != heif_error_Ok)
        return false;
    return heif_context_write_to_file(context, path.constData()).code == heif_error_Ok;
}

bool fitsAllocationLimit(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    const int limitMiB = QImageReader::allocationLimit();
    if (limitMiB <= 0)
        return true;
    return qint64(width) * height * 4 <= qint64(limitMiB) * 1024 * 1024;
}

// The primary image of a context that has read a file or its bytes.
QImage primaryImage(heif_context* context)
{
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context, &rawHandle).code != heif_error_Ok)
        return {};
    Handle handle(rawHandle);
    // The handle's size is the one after rotation; checking it before the
    // decode keeps a crafted header from claiming gigabytes.
    if (!fitsAllocationLimit(heif_image_handle_get_width(handle.get()),
                             heif_image_handle_get_height(handle.get())))
        return {};
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)
            .code != heif_error_Ok)
        return {};
    Image image(rawImage);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* data = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!data || !fitsAllocationLimit(width, height))
        return {};
    // copy(): the pixels must outlive the libheif image released below.
    return QImage(data, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888)
        .copy();
}

// libheif sizes an overlay's canvas by what the overlay says, whatever size
// the image's header states (the one primaryImage checks): a crafted file of
// a few hundred bytes had it allocate gigabytes. Every side is held to that
// of a square of four times the allocation limit's pixels, which refuses
// nothing the limit takes but a strip over four times as long as it is high.
Context readingContext()
{
    Context context(heif_context_alloc());
    const int limitMiB = QImageReader::allocationLimit();
    if (context && limitMiB > 0)
        heif_context_set_maximum_image_size_limit(context.get(),
                                                  int(std::sqrt(double(limitMiB) * 1024 * 1024)));
    return context;
}

} // namespace

QImage HeifImage::read(const QByteArray& path)
{
    Context context = readingContext();
    if (!context ||
        heif_context_read_from_file(context.get(), path.constData(), nullptr).code != heif_error_Ok)
        return {};
    return primaryImage(context.get());
}

QImage HeifImage::fromData(const QByteArray& data)
{
    Context context = readingContext();
    // The context reads the bytes in place: `data` outlives it.
    if (!context || heif_context_read_from_memory_without_copy(context.get(), data.constData(),
                                                               size_t(data.size()), nullptr)
                            .code != heif_error_Ok)
        return {};
    return primaryImage(context.get());
}

bool HeifImage::write(const QImage& source, const QByteArray& path, int quality)
{
    if (source.isNull())
        return false;
    const bool alpha = source.hasAlphaChannel();
    const QImage pixels = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    Context context(heif_context_alloc());
    if (!context)
        return false;
    const Encoder encoder = hevcEncoder(context.get(), quality);
    const Image image = interleavedImage(pixels.width(), pixels.height(), alpha);
    if (!encoder || !image)
        return false;
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    if (!plane)
        return false;
    const size_t rowBytes = size_t(pixels.width()) * (alpha ? 4 : 3);
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(plane + size_t(y) * size_t(stride), pixels.constScanLine(y), rowBytes);
    return encodeToFile(context.get(), image.get(), encoder.get(), path);
}

std::optional<bool> HeifImage::writePng(const QByteArray& png, const QByteArray& path, int quality)
{
    const File file(std::fopen(png.constData(), "rbe"));
    if (!file)
        return std::nullopt;
    png_byte signature[8] = {};
    if (std::fread(signature, 1, sizeof signature, file.get()) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0)
        return std::nullopt;
    PngReader reader;
    if (!reader.info)
        return std::nullopt;
    png_set_sig_bytes(reader.png, sizeof signature);
    PngHeader header;
    if (!readPngHeader(reader.png, reader.info, file.get(), &header))
        return std::nullopt;
    // Anything else Qt turns into other pixels first (a palette or grey
    // widened, 16 bits rounded, a keyed colour made transparent, the
    // picture turned): that stays Qt's, so the output stays the same.
    const bool alpha = header.colourType == PNG_COLOR_TYPE_RGB_ALPHA;
    if (header.bitDepth != 8 || (header.colourType != PNG_COLOR_TYPE_RGB && !alpha) || header.keyed ||
        header.oriented || header.width > 0x7fffffff || header.height > 0x7fffffff ||
        !fitsAllocationLimit(int(header.width), int(header.height)))
        return std::nullopt;
    Context context(heif_context_alloc());
    if (!context)
        return false;
    const Encoder encoder = hevcEncoder(context.get(), quality);
    const Image image = interleavedImage(int(header.width), int(header.height), alpha);
    if (!encoder || !image)
        return false;
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    if (!plane)
        return false;
    if (!readPngRows(reader.png, reader.info, plane, stride, header.height))
        return std::nullopt;
    return encodeToFile(context.get(), image.get(), encoder.get(), path);
}

} // namespace quillon

QUILLON_MEDIA_EXPORT void quillon_heif_read(const QByteArray& path, QImage& out)
{
    out = quillon::HeifImage::read(path);
}

QUILLON_MEDIA_EXPORT void quillon_heif_from_data(const QByteArray& data, QImage& out)
{
    out = quillon::HeifImage::fromData(data);
}

QUILLON_MEDIA_EXPORT bool quillon_heif_write(const QImage& image, const QByteArray& path, int quality)
{
    return quillon::HeifImage::write(image, path, quality);
}

QUILLON_MEDIA_EXPORT int quillon_heif_write_png(const QByteArray& png, const QByteArray& path, int quality)
{
    const std::optional<bool> written = quillon::HeifImage::writePng(png, path, quality);
    return written ? int(*written) : -1;
}
