#include "linux/XShmImage.h"

#include "linux/X11Connection.h"

#include <sys/ipc.h>
#include <sys/shm.h>

namespace quillon::platform::linux_ {

XShmImage::XShmImage(xcb_connection_t* conn, xcb_drawable_t drawable, const QRect& rect)
    : m_conn(conn)
    , m_size(rect.size())
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(conn, &xcb_shm_id);
    if (!extension || !extension->present || rect.isEmpty())
        return;
    // Four bytes a pixel, the most any depth the capture reads takes.
    const size_t size = size_t(rect.width()) * size_t(rect.height()) * 4;
    const int id = ::shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0)
        return;
    void* memory = ::shmat(id, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        ::shmctl(id, IPC_RMID, nullptr);
        return;
    }
    m_memory = memory;
    m_segment = xcb_generate_id(conn);
    XcbReply<xcb_generic_error_t> attachError(
        xcb_request_check(conn, xcb_shm_attach_checked(conn, m_segment, uint32_t(id), 0)));
    // Marked for removal at once: it is freed as soon as both sides let go,
    // even if we never get to.
    ::shmctl(id, IPC_RMID, nullptr);
    if (attachError) {
        m_segment = 0;
        return;
    }
    m_outcome = Outcome::failed;
    XcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        conn,
        xcb_shm_get_image(conn, drawable, int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
                          uint16_t(rect.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0),
        nullptr));
    if (!reply || reply->size > size)
        return;
    m_depth = reply->depth;
    m_length = qsizetype(reply->size);
    m_outcome = Outcome::read;
}

QImage XShmImage::takeImage(QImage::Format format)
{
    const qsizetype stride = qsizetype(m_size.width()) * 4;
    if (m_outcome != Outcome::read || !m_memory || format == QImage::Format_Invalid ||
        m_length < stride * m_size.height())
        return {};
    void* memory = m_memory;
    m_memory = nullptr;
    return QImage(
        static_cast<uchar*>(memory), m_size.width(), m_size.height(), stride, format,
        [](void* mapped) { ::shmdt(mapped); }, memory);
}

XShmImage::~XShmImage()
{
    // The server has written what it will: it lets go now, and the segment
    // is freed once an image made of it goes too.
    if (m_segment) {
        xcb_shm_detach(m_conn, m_segment);
        xcb_flush(m_conn);
    }
    if (m_memory)
        ::shmdt(m_memory);
}

} // namespace quillon::platform::linux_
