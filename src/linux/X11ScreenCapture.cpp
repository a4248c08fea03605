/*
 * Reads a rectangle of the X root window into a QImage, then repaints the areas under our
 * capture-excluded overlays from the windows around them. captureRoot holds m_lock, gets the
 * connection through connection(), and reads through shared memory until the server reports it
 * unavailable, falling back to GetImage. A rectangle partly off the root is padded with black, and
 * the result then goes to leaveOutExcluded. That step needs Composite, which hasComposite checks
 * once per connection, and rebuilds each covered area from the named pixmaps of the unmarked
 * viewable top-level windows, bottom to top. The connection, the Composite answer and the
 * shared-memory flag are shared state, and connection() resets them together when it reopens.
 */
#include "linux/X11ScreenCapture.h"

#include "linux/X11Connection.h"
#include "linux/X11OverlayWindows.h"
#include "linux/XShmImage.h"
#include "platform/ScreenSpace.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cstring>
#include <xcb/composite.h>

namespace quillon::platform::linux_ {

namespace {

// What the server sends for a drawable of `depth`: 32 bits a pixel, least
// significant byte first, is what every TrueColor X server of today gives.
QImage::Format formatFor(xcb_connection_t* conn, uint8_t depth)
{
    const xcb_setup_t* setup = xcb_get_setup(conn);
    // Byte order is one setting for the whole server: a most-significant-first server gets
    // Format_Invalid, so callers return a null image rather than swapped colours.
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return QImage::Format_Invalid;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        // Any listed pixmap format of this depth that is not 32 bits a pixel rules the depth out,
        // because every copy here assumes 4 bytes per pixel.
        if (it.data->depth == depth && it.data->bits_per_pixel != 32)
            return QImage::Format_Invalid;
    }
    // Depth 24 becomes RGB32, whose pad byte makeOpaque then sets; depth 32 becomes premultiplied
    // ARGB; any other depth is refused.
    if (depth == 24)
        return QImage::Format_RGB32;
    if (depth == 32)
        return QImage::Format_ARGB32_Premultiplied;
    return QImage::Format_Invalid;
}

// A pixel of depth 24 comes with a pad byte, whatever the server left there.
void makeOpaque(QImage& image)
{
    // Only RGB32 carries a pad byte; ARGB32 keeps the alpha the server sent.
    if (image.format() != QImage::Format_RGB32)
        return;
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] |= 0xff000000u;
    }
}

// One `GetImage` of `rect` of a drawable; null on any error.
QImage getImage(xcb_connection_t* conn, xcb_drawable_t drawable, const QRect& rect)
{
    if (rect.isEmpty())
        return {};
    // The protocol carries 16-bit positions and sizes, so rect is narrowed to them; a plane mask
    // of all ones asks for every plane.
    XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        conn,
        xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(rect.x()), int16_t(rect.y()),
                      uint16_t(rect.width()), uint16_t(rect.height()), ~0u),
        nullptr));
    if (!reply)
        return {};
    const QImage::Format format = formatFor(conn, reply->depth);
    const int length = xcb_get_image_data_length(reply.get());
    // The reply must hold at least one full row of 4-byte pixels for every line, e.g. 400 bytes a
    // row for a rect 100 wide, 20000 bytes for 50 lines; a shorter reply yields a null image.
    const qsizetype stride = qsizetype(rect.width()) * 4;
    if (format == QImage::Format_Invalid || length < stride * rect.height())
        return {};
    QImage image(rect.size(), format);
    const uint8_t* data = xcb_get_image_data(reply.get());
    // The copy goes one scan line at a time so that it writes through QImage's own line layout.
    for (int y = 0; y < rect.height(); ++y)
        std::memcpy(image.scanLine(y), data + y * stride, size_t(stride));
    makeOpaque(image);
    return image;
}

// A top-level window with its outer rectangle in root coordinates, border included; marked is set
// later when its id is among the capture-excluded ones.
struct TopWindow {
    xcb_window_t id;
    QRect outer;
    bool marked;
};

// The root's viewable children, bottom to top, with their outer rectangles.
std::vector<TopWindow> viewableChildren(X11Connection& x)
{
    std::vector<TopWindow> result;
    xcb_connection_t* conn = x.get();
    XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(conn, xcb_query_tree(conn, x.root()), nullptr));
    if (!tree)
        return result;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    std::vector<xcb_get_geometry_cookie_t> geometries;
    // Every request is sent before any reply is awaited, so the children cost one round trip
    // instead of two for each window.
    for (int i = 0; i < count; ++i) {
        attributes.push_back(xcb_get_window_attributes(conn, children[i]));
        geometries.push_back(xcb_get_geometry(conn, children[i]));
    }
    for (int i = 0; i < count; ++i) {
        XcbReply<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(conn, attributes[size_t(i)], nullptr));
        XcbReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(conn, geometries[size_t(i)], nullptr));
        // Windows gone since the tree query get no reply and are skipped, as are unviewable and
        // InputOnly ones, which show no content.
        if (!a || !g || a->map_state != XCB_MAP_STATE_VIEWABLE || a->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
            continue;
        // Geometry width and height leave out the border, so it is added on both sides, e.g.
        // 800×600 with a border of 1 gives 802×602.
        const int border = g->border_width;
        result.push_back(
            {children[i], QRect(g->x, g->y, g->width + 2 * border, g->height + 2 * border), false});
    }
    return result;
}

} // namespace

X11ScreenCapture::X11ScreenCapture() = default;
X11ScreenCapture::~X11ScreenCapture() = default;

X11Connection* X11ScreenCapture::connection()
{
    // A dead or missing connection is replaced, and the per-connection findings are reset so the
    // new server is asked again.
    if (!m_x || !m_x->isAlive()) {
        m_x = X11Connection::open();
        m_composite = -1;
        m_sharedMemory = true;
    }
    return m_x.get();
}

bool X11ScreenCapture::canCapture()
{
    // The lock is needed even here, because connection() may replace m_x.
    std::lock_guard lock(m_lock);
    return connection() != nullptr;
}

QRect X11ScreenCapture::deviceRect(const Screen& screen, const QRectF& primaryNative)
{
    // Example: a native rect of 1920,0 1920×1080 at scale 2 gives 3840,0 3840×2160; toAlignedRect
    // rounds any fractional edges outward, and a scale of zero or below counts as 1.
    const QRectF native = ScreenSpace::nativeFromCocoa(screen.frame, primaryNative);
    const double scale = screen.scale > 0 ? screen.scale : 1.0;
    return QRectF(native.x() * scale, native.y() * scale, native.width() * scale, native.height() * scale)
        .toAlignedRect();
}

QImage X11ScreenCapture::capture(const Screen& screen)
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    // With no primary screen, an empty rectangle is passed for the primary's native rectangle.
    const QRectF primaryNative = primary ? QRectF(primary->geometry()) : QRectF();
    QImage image = captureRoot(deviceRect(screen, primaryNative));
    // The pixel ratio makes the image's logical size match the screen's own.
    if (!image.isNull())
        image.setDevicePixelRatio(screen.scale > 0 ? screen.scale : 1.0);
    return image;
}

QImage X11ScreenCapture::captureRoot(const QRect& rect)
{
    std::lock_guard lock(m_lock);
    X11Connection* x = connection();
    if (!x)
        return {};
    const QRect root(0, 0, x->screen()->width_in_pixels, x->screen()->height_in_pixels);
    // A screen partly off the root (a stale layout) keeps its size; what lies
    // outside stays black.
    const QRect inside = rect & root;
    if (rect.isEmpty() || inside.isEmpty())
        return {};
    QImage taken;
    bool read = false;
    // Only the unavailable outcome turns shared memory off for good; any other failed read falls
    // back to GetImage just this once.
    if (m_sharedMemory) {
        XShmImage shared(x->get(), x->root(), inside);
        m_sharedMemory = shared.outcome() != XShmImage::Outcome::unavailable;
        read = shared.outcome() == XShmImage::Outcome::read;
        if (read) {
            taken = shared.takeImage(formatFor(x->get(), shared.depth()));
            makeOpaque(taken);
        }
    }
    if (!read)
        taken = getImage(x->get(), x->root(), inside);
    if (taken.isNull())
        return {};
    QImage image;
    // Example: rect -100,0 1920×1080 on the root leaves inside as 0,0 1820×1080, which is drawn at
    // 100,0 into the black image.
    if (inside == rect) {
        image = std::move(taken);
    } else {
        image = QImage(rect.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter(&image).drawImage(inside.topLeft() - rect.topLeft(), taken);
    }
    leaveOutExcluded(image, rect);
    return image;
}

bool X11ScreenCapture::hasComposite()
{
    // m_composite is -1 until asked, then 0 or 1.
    if (m_composite < 0) {
        xcb_connection_t* conn = m_x->get();
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn, &xcb_composite_id);
        m_composite = 0;
        if (ext && ext->present) {
            XcbReply<xcb_composite_query_version_reply_t> version(
                xcb_composite_query_version_reply(conn, xcb_composite_query_version(conn, 0, 2), nullptr));
            m_composite = version && (version->major_version > 0 || version->minor_version >= 2) ? 1 : 0;
        }
    }
    return m_composite == 1;
}

// Each area under a marked overlay is painted anew from black up: every
// viewable unmarked window over it, bottom to top, from its named pixmap.
void X11ScreenCapture::leaveOutExcluded(QImage& image, const QRect& rect)
{
    X11Connection& x = *m_x;
    const auto marked = X11OverlayWindows::captureExcludedWindows(x);
    // With no marked windows, or no Composite, the capture is returned as read, overlays and all.
    if (marked.empty() || !hasComposite())
        return;
    auto windows = viewableChildren(x);
    std::vector<QRect> areas;
    for (auto& w : windows) {
        // Marked areas are clipped to rect but stay in root coordinates.
        w.marked = std::find(marked.begin(), marked.end(), w.id) != marked.end();
        if (w.marked && w.outer.intersects(rect))
            areas.push_back(w.outer & rect);
    }
    if (areas.empty())
        return;
    xcb_connection_t* conn = x.get();
    for (const QRect& area : areas) {
        QImage rebuilt(area.size(), QImage::Format_RGB32);
        rebuilt.fill(Qt::black);
        QPainter painter(&rebuilt);
        bool complete = true;
        // windows runs bottom to top, so each later window paints over the ones beneath, as on the
        // screen.
        for (const auto& w : windows) {
            const QRect part = w.outer & area;
            if (w.marked || part.isEmpty())
                continue;
            // The checked request lets a window without a pixmap be seen, and any failure abandons
            // the whole area.
            const xcb_pixmap_t pixmap = xcb_generate_id(conn);
            XcbReply<xcb_generic_error_t> error(
                xcb_request_check(conn, xcb_composite_name_window_pixmap_checked(conn, w.id, pixmap)));
            if (error) {
                complete = false;
                break;
            }
            // A named pixmap's origin is the window's outer corner, so part is shifted into that
            // space.
            const QImage content = getImage(conn, pixmap, part.translated(-w.outer.topLeft()));
            xcb_free_pixmap(conn, pixmap);
            if (content.isNull()) {
                complete = false;
                break;
            }
            painter.drawImage(part.topLeft() - area.topLeft(), content);
        }
        painter.end();
        // An incomplete area is left as the screen showed it.
        if (complete)
            QPainter(&image).drawImage(area.topLeft() - rect.topLeft(), rebuilt);
    }
    // The pixmap frees are unchecked and would otherwise wait in the output buffer.
    xcb_flush(conn);
}

} // namespace quillon::platform::linux_
