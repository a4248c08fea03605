#include "linux/XProperty.h"

#include <QStringList>

#include <cstring>

namespace quillon::platform::linux_::XProperty {

std::vector<uint32_t> words(const xcb_get_property_reply_t* reply)
{
    if (!reply || reply->format != 32 || reply->type == XCB_ATOM_NONE)
        return {};
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / 4;
    return std::vector<uint32_t>(data, data + count);
}

std::optional<uint32_t> firstWord(const xcb_get_property_reply_t* reply)
{
    const auto values = words(reply);
    if (values.empty())
        return std::nullopt;
    return values.front();
}

std::optional<QString> text(const xcb_get_property_reply_t* reply, bool utf8)
{
    if (!reply || reply->format != 8 || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    const char* data = static_cast<const char*>(xcb_get_property_value(reply));
    const int length = xcb_get_property_value_length(reply);
    return utf8 ? QString::fromUtf8(data, length) : QString::fromLatin1(data, length);
}

std::optional<QString> title(const xcb_get_property_reply_t* netWmName,
                             const xcb_get_property_reply_t* wmName, xcb_atom_t utf8Type)
{
    if (auto name = text(netWmName, true))
        return name;
    return text(wmName, wmName && wmName->type == utf8Type);
}

std::pair<QString, QString> instanceAndClass(const xcb_get_property_reply_t* wmClass)
{
    // Two strings, each ended by a NUL.
    const QStringList parts = text(wmClass, false).value_or(QString()).split(QChar(0));
    return {parts.value(0), parts.value(1)};
}

std::array<int, 4> extents(const std::vector<uint32_t>& values)
{
    // Anything larger is no size on an X screen, and would overflow the
    // frame's arithmetic.
    constexpr uint32_t largest = 0xFFFF;
    if (values.size() != 4)
        return {};
    for (const uint32_t value : values)
        if (value > largest)
            return {};
    return {int(values[0]), int(values[1]), int(values[2]), int(values[3])};
}

QRect frame(const QRect& client, const std::array<int, 4>& frameExtents, const std::array<int, 4>& gtkExtents)
{
    const auto& [left, right, top, bottom] = frameExtents;
    const auto& [shadowLeft, shadowRight, shadowTop, shadowBottom] = gtkExtents;
    return client.adjusted(-left + shadowLeft, -top + shadowTop, right - shadowRight, bottom - shadowBottom);
}

std::vector<QImage> icons(const std::vector<uint32_t>& values)
{
    std::vector<QImage> images;
    size_t i = 0;
    while (i + 2 <= values.size()) {
        const uint32_t w = values[i], h = values[i + 1];
        if (w == 0 || h == 0 || w > 1024 || h > 1024 || size_t(w) * h > values.size() - i - 2)
            break;
        QImage image(int(w), int(h), QImage::Format_ARGB32);
        if (image.isNull())
            break;
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(image.scanLine(int(y)), &values[i + 2 + size_t(y) * w], size_t(w) * 4);
        images.push_back(std::move(image));
        i += 2 + size_t(w) * h;
    }
    return images;
}

namespace {

bool fits(const PixmapData& p)
{
    if (p.width <= 0 || p.height <= 0 || p.width > 1024 || p.height > 1024 || p.stride <= 0)
        return false;
    const qsizetype row = p.depth == 1 ? (p.width + 7) / 8 : qsizetype(p.width) * 4;
    return (p.depth == 1 || p.depth == 24 || p.depth == 32) && p.stride >= row &&
           p.bytes.size() >= qsizetype(p.stride) * (p.height - 1) + row;
}

bool bitSet(const PixmapData& p, int x, int y)
{
    const auto byte = uint8_t(p.bytes[qsizetype(p.stride) * y + x / 8]);
    return byte & (p.lsbFirst ? 1u << (x % 8) : 0x80u >> (x % 8));
}

} // namespace

QImage pixmapIcon(const PixmapData& pixmap, const std::optional<PixmapData>& mask)
{
    if (!fits(pixmap))
        return QImage();
    if (mask &&
        (!fits(*mask) || mask->depth != 1 || mask->width != pixmap.width || mask->height != pixmap.height))
        return QImage();
    QImage image(pixmap.width, pixmap.height, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < pixmap.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* row =
            reinterpret_cast<const uchar*>(pixmap.bytes.constData()) + qsizetype(pixmap.stride) * y;
        for (int x = 0; x < pixmap.width; ++x) {
            QRgb pixel;
            if (pixmap.depth == 1) {
                pixel = bitSet(pixmap, x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            } else {
                const uchar* p = row + x * 4;
                pixel = qRgb(p[2], p[1], p[0]);
            }
            line[x] = mask && !bitSet(*mask, x, y) ? qRgba(0, 0, 0, 0) : pixel;
        }
    }
    return image;
}

bool hasFixedSize(const std::vector<uint32_t>& normalHints)
{
    // WM_SIZE_HINTS: flags, then x, y, width, height, min w/h (PMinSize,
    // bit 4) and max w/h (PMaxSize, bit 5).
    constexpr uint32_t minSize = 1u << 4, maxSize = 1u << 5;
    const auto& h = normalHints;
    return h.size() >= 9 && (h[0] & minSize) && (h[0] & maxSize) && h[5] == h[7] && h[6] == h[8];
}

QSize sizeIncrements(const std::vector<uint32_t>& normalHints)
{
    // The width and height increments follow the maximum size (PResizeInc, bit 6).
    constexpr uint32_t resizeInc = 1u << 6;
    constexpr uint32_t largest = 0x7FFF;
    const auto& h = normalHints;
    if (h.size() < 11 || !(h[0] & resizeInc))
        return QSize(1, 1);
    const auto step = [](uint32_t value) { return value >= 1 && value <= largest ? int(value) : 1; };
    return QSize(step(h[9]), step(h[10]));
}

} // namespace quillon::platform::linux_::XProperty
