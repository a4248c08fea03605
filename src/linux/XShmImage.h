#pragma once

#include <QImage>
#include <QRect>
#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace quillon::platform::linux_ {

/// The pixels of a rectangle of a drawable, read through the MIT
/// shared-memory extension: the server writes them straight into memory we
/// map, instead of sending them down the socket (a 2560 × 1440 screen is
/// 14 MiB, which the socket and xcb copy twice more). The memory becomes the
/// image's own, without a copy, and goes with it: nothing stays mapped
/// between captures.
class XShmImage {
public:
    enum class Outcome {
        read,
        /// This read failed (the drawable went, say); another may not.
        failed,
        /// The server has no such extension, or cannot map our memory (a
        /// display on another machine): read through the socket instead.
        unavailable,
    };

    XShmImage(xcb_connection_t* conn, xcb_drawable_t drawable, const QRect& rect);
    ~XShmImage();
    XShmImage(const XShmImage&) = delete;
    XShmImage& operator=(const XShmImage&) = delete;

    Outcome outcome() const { return m_outcome; }
    /// With `read`: the depth the server gave.
    uint8_t depth() const { return m_depth; }
    /// With `read`, once: the pixels as an image of `format` (four bytes a
    /// pixel) that owns the memory; null when they are fewer than it needs.
    QImage takeImage(QImage::Format format);

private:
    xcb_connection_t* m_conn;
    QSize m_size;
    void* m_memory = nullptr;
    xcb_shm_seg_t m_segment = 0;
    qsizetype m_length = 0;
    uint8_t m_depth = 0;
    Outcome m_outcome = Outcome::unavailable;
};

} // namespace quillon::platform::linux_
