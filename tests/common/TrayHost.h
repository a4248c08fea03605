#pragma once

// trayer as the XEmbed tray host of the virtual desktop, for desktop tests.

#include "common/Desktop.h"
#include "linux/X11Connection.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cstdlib>
#include <memory>

namespace quillon::testing {

inline xcb_window_t selectionOwner(platform::linux_::X11Connection& x, const char* selection)
{
    const auto cookie = xcb_get_selection_owner(x.get(), x.atom(selection));
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(x.get(), cookie, nullptr), &std::free);
    return reply ? reply->owner : XCB_NONE;
}

/// trayer, started when it is installed and no other host owns the tray;
/// `started` tells whether it took the tray.
class TrayHost {
public:
    explicit TrayHost(platform::linux_::X11Connection& x, const QStringList& extra = {})
    {
        const QString trayer = QStandardPaths::findExecutable("trayer");
        if (trayer.isEmpty() || selectionOwner(x, "_NET_SYSTEM_TRAY_S0") != XCB_NONE)
            return;
        process.start(trayer, QStringList{"--edge", "top", "--align", "right", "--widthtype", "pixel",
                                          "--width", "200", "--height", "24"} +
                                  extra);
        started = process.waitForStarted(5000) &&
                  waitFor([&] { return selectionOwner(x, "_NET_SYSTEM_TRAY_S0") != XCB_NONE; }, 10000);
    }
    ~TrayHost()
    {
        process.terminate();
        process.waitForFinished(5000);
    }

    QProcess process;
    bool started = false;
};

} // namespace quillon::testing
