#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include <xcb/xcb.h>

namespace quillon::platform::linux_ {

/// Values from the bytes of window properties. Other programs set them, so a
/// value can be of any length and hold anything; nothing here trusts it.
namespace XProperty {

/// The 32-bit values of a property (CARDINAL, WINDOW, ATOM lists); empty
/// when it is missing or of another format.
std::vector<uint32_t> words(const xcb_get_property_reply_t* reply);
std::optional<uint32_t> firstWord(const xcb_get_property_reply_t* reply);
/// An 8-bit text property read as UTF-8 or Latin-1; none when it is missing
/// or of another format.
std::optional<QString> text(const xcb_get_property_reply_t* reply, bool utf8);
/// The title: _NET_WM_NAME, else WM_NAME (UTF-8 when of type `utf8Type`).
std::optional<QString> title(const xcb_get_property_reply_t* netWmName,
                             const xcb_get_property_reply_t* wmName, xcb_atom_t utf8Type);
/// WM_CLASS: the instance name and the class name.
std::pair<QString, QString> instanceAndClass(const xcb_get_property_reply_t* wmClass);

/// Frame extents (left, right, top, bottom) from _NET_FRAME_EXTENTS or
/// _GTK_FRAME_EXTENTS; zero when the property is not four values that a
/// 16-bit X coordinate can span.
std::array<int, 4> extents(const std::vector<uint32_t>& values);
/// The visible frame: the client's area plus the window manager's
/// decorations, less the shadow a client with its own decorations draws
/// inside its area.
QRect frame(const QRect& client, const std::array<int, 4>& frameExtents,
            const std::array<int, 4>& gtkExtents);

/// The pictures of _NET_WM_ICON: sizes one after the other, each as width,
/// height and ARGB pixels, up to the first that does not fit.
std::vector<QImage> icons(const std::vector<uint32_t>& values);
/// The pixels of a pixmap as GetImage gives them in Z format.
struct PixmapData {
    QByteArray bytes;
    int width = 0;
    int height = 0;
    /// 1 (a bitmap) or 24 and 32 (32 bits a pixel, little-endian XRGB).
    int depth = 0;
    /// Bytes a row, padding included.
    int stride = 0;
    /// The first pixel of a byte in its lowest bit (the server's bitmap bit order).
    bool lsbFirst = true;
};
/// The icon of WM_HINTS: a bitmap is black where set on white, a colour
/// pixmap keeps its colours; where the mask (a bitmap of the same size) is
/// clear, the picture is transparent. Null when the data cannot be such a
/// picture: too short, an odd depth, a mask of another size, a size past
/// 1024 pixels.
QImage pixmapIcon(const PixmapData& pixmap, const std::optional<PixmapData>& mask);
/// Whether WM_NORMAL_HINTS allow one size only (minimum and maximum equal).
bool hasFixedSize(const std::vector<uint32_t>& normalHints);
/// The steps WM_NORMAL_HINTS let the client's size grow by (PResizeInc, a
/// terminal's character cell): 1 × 1 when it declares none, or steps no
/// screen could show.
QSize sizeIncrements(const std::vector<uint32_t>& normalHints);

} // namespace XProperty
} // namespace quillon::platform::linux_
