#include "ui/StatusItemIcon.h"

#include "ui/StatusItemIconEngine.h"

namespace quillon {

QIcon StatusItemIcon::make(bool sessionActive)
{
    QIcon icon(new StatusItemIconEngine(sessionActive));
    // A template: only the shape counts; whoever shows it picks the colour.
    icon.setIsMask(true);
    return icon;
}

} // namespace quillon
