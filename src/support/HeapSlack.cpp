#include "support/HeapSlack.h"

#include <malloc.h>

namespace quillon {

void HeapSlack::keep()
{
    // glibc's top pad: what every heap grows by beyond a request, and keeps
    // when it trims. Memory in use is unchanged; at most this much more stays
    // mapped per heap while idle.
    mallopt(M_TOP_PAD, slackBytes);
    // Setting the pad stops glibc from raising the size above which blocks
    // get a mapping of their own (each faulted in afresh) as it sees them
    // freed; this is the ceiling it would have reached.
    mallopt(M_MMAP_THRESHOLD, ownMappingBytes);
}

} // namespace quillon
