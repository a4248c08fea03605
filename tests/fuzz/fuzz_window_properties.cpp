// Feeds fuzzer-built property replies, as the X server hands over what other
// programs set on their windows, to what turns them into values: titles,
// WM_CLASS, frame extents and the frame, _NET_WM_ICON pictures,
// WM_NORMAL_HINTS (fixed size, size increments) and the declared pid. Beyond not crashing (nor any
// overflow in the frame's arithmetic): extents are zero or fit an X
// coordinate, and every picture is one the icon data really holds.

#include "fuzz/FuzzSupport.h"
#include "linux/Ewmh.h"
#include "linux/XProperty.h"
#include "platform/AppDirectory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace quillon::platform::linux_;
using quillon::fuzz::require;

namespace {

constexpr xcb_atom_t utf8Type = 300; // as a server would number UTF8_STRING

class Replies {
public:
    Replies(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    uint8_t byte() { return m_size > 0 ? (--m_size, *m_data++) : 0; }
    uint16_t half()
    {
        const uint8_t high = byte();
        return uint16_t(high << 8 | byte());
    }

    /// One reply of GetProperty: a format the server knows, a type, and a
    /// value of whole units of that format. Null for a missing window.
    const xcb_get_property_reply_t* next()
    {
        const uint8_t head = byte();
        if (head == 0xFF)
            return nullptr;
        static constexpr uint8_t formats[] = {0, 8, 16, 32};
        static constexpr xcb_atom_t types[] = {
            XCB_ATOM_NONE, XCB_ATOM_CARDINAL, XCB_ATOM_STRING,        utf8Type,
            XCB_ATOM_ATOM, XCB_ATOM_WINDOW,   XCB_ATOM_WM_SIZE_HINTS, 77};
        const uint8_t format = formats[head & 3];
        const size_t unit = format / 8;
        const size_t length = std::min<size_t>(half(), m_size);
        const size_t units = unit ? length / unit : 0;
        std::vector<uint32_t>& buffer =
            m_buffers.emplace_back((sizeof(xcb_get_property_reply_t) + length + 3) / 4);
        auto* reply = reinterpret_cast<xcb_get_property_reply_t*>(buffer.data());
        reply->response_type = XCB_GET_PROPERTY;
        reply->format = format;
        reply->type = types[(head >> 2) & 7];
        reply->value_len = uint32_t(units);
        reply->length = uint32_t((units * unit + 3) / 4);
        if (units > 0)
            std::memcpy(reply + 1, m_data, units * unit);
        m_data += length;
        m_size -= length;
        return reply;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    std::vector<std::vector<uint32_t>> m_buffers;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Replies replies(data, size);
    const QRect client(int16_t(replies.half()), int16_t(replies.half()), replies.half(), replies.half());

    const auto* netWmName = replies.next();
    const auto* wmName = replies.next();
    XProperty::title(netWmName, wmName, utf8Type);
    XProperty::instanceAndClass(replies.next());

    const auto frameExtents = XProperty::extents(XProperty::words(replies.next()));
    const auto gtkExtents = XProperty::extents(XProperty::words(replies.next()));
    for (const auto& extents : {frameExtents, gtkExtents})
        for (const int extent : extents)
            require(extent >= 0 && extent <= 0xFFFF);
    XProperty::frame(client, frameExtents, gtkExtents);

    const std::vector<uint32_t> icon = XProperty::words(replies.next());
    size_t pixels = 0;
    for (const QImage& image : XProperty::icons(icon)) {
        require(image.width() <= 1024 && image.height() <= 1024);
        pixels += size_t(image.width()) * size_t(image.height()) + 2;
    }
    require(pixels <= icon.size());

    const std::vector<uint32_t> normalHints = XProperty::words(replies.next());
    XProperty::hasFixedSize(normalHints);
    const QSize increments = XProperty::sizeIncrements(normalHints);
    require(increments.width() >= 1 && increments.width() <= 0x7FFF && increments.height() >= 1 &&
            increments.height() <= 0x7FFF);
    const auto pid = XProperty::firstWord(replies.next());
    const auto machine = XProperty::text(replies.next(), false);
    if (const auto declared = Ewmh::declaredPid(pid, machine, QStringLiteral("host")))
        require(*declared > 0);

    // The WM_HINTS icon: a pixmap and its mask as GetImage gives them, any
    // size and depth claimed.
    XProperty::PixmapData pixmaps[2];
    for (XProperty::PixmapData& pixmap : pixmaps) {
        pixmap.width = int16_t(replies.half());
        pixmap.height = int16_t(replies.half());
        pixmap.depth = replies.byte();
        pixmap.stride = int16_t(replies.half());
        pixmap.lsbFirst = replies.byte() & 1;
        const xcb_get_property_reply_t* bytes = replies.next();
        if (bytes)
            pixmap.bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(bytes)),
                                      xcb_get_property_value_length(bytes));
    }
    const QImage hintsIcon =
        XProperty::pixmapIcon(pixmaps[0], pixmaps[1].depth ? std::optional(pixmaps[1]) : std::nullopt);
    if (!hintsIcon.isNull())
        require(hintsIcon.width() == pixmaps[0].width && hintsIcon.height() == pixmaps[0].height);

    // A process's command line, as /proc gives it: arguments split at NULs.
    if (const xcb_get_property_reply_t* cmdline = replies.next()) {
        const QByteArray bytes(static_cast<const char*>(xcb_get_property_value(cmdline)),
                               xcb_get_property_value_length(cmdline));
        QStringList arguments;
        for (const QByteArray& argument : bytes.split('\0'))
            arguments << QString::fromLocal8Bit(argument);
        const QString program = quillon::platform::AppDirectory::programName(
            arguments.value(0).section(QLatin1Char('/'), -1), arguments);
        require(!program.contains(QLatin1Char('/')));
    }
    return 0;
}
