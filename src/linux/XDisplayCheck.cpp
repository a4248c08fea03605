#include "linux/XDisplayCheck.h"

#include <xcb/xcb.h>

namespace quillon::platform::linux_ {

QString xDisplayProblem()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("DISPLAY is not set");
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed)
        return QStringLiteral("no X server answers at DISPLAY=%1").arg(QString::fromLocal8Bit(display));
    return {};
}

} // namespace quillon::platform::linux_
