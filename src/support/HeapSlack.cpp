#include "support/HeapSlack.h"

#include <malloc.h>

namespace quillon {

void HeapSlack::keep()
{
    // glibc's top pad: what every heap grows by beyond a request, and keeps
    // when it trims. Memory in use is unchanged; at most this much more stays
    // mapped per heap while idle.
    mallopt(M_TOP_PAD, slackBytes);
}

} // namespace quillon
