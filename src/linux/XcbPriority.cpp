#include "linux/XcbPriority.h"

#include <xcb/sync.h>

namespace quillon::platform::linux_ {

void preferInServer(xcb_connection_t* c)
{
    const xcb_query_extension_reply_t* sync = xcb_get_extension_data(c, &xcb_sync_id);
    if (!sync || !sync->present)
        return;
    // The server's scheduler picks the ready client of highest priority; 0
    // is everybody's. Our requests are few and short (answers, grabs), so a
    // higher one never starves anybody.
    constexpr int32_t keyPathPriority = 1;
    xcb_sync_set_priority(c, XCB_NONE, keyPathPriority);
}

} // namespace quillon::platform::linux_
