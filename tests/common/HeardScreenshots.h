#pragma once

// The real inotify watch of the screenshot folder, with what it reports
// recorded, for tests that must know the watch has read its news.

#include "common/Desktop.h"
#include "linux/InotifyScreenshots.h"

#include <QFile>
#include <QStringList>

namespace quillon::testing {

/// Linux's screenshot watch, passing on every file it reports and keeping a
/// list of them, captures or not.
class HeardScreenshots final : public platform::Screenshots {
public:
    std::optional<QString> configuredLocation() override { return inotify.configuredLocation(); }
    bool watch(const QString& folder, std::function<void(const QString&)> onFile) override
    {
        return inotify.watch(folder, [this, onFile = std::move(onFile)](const QString& path) {
            heard << path;
            if (onFile)
                onFile(path);
        });
    }
    void unwatch() override { inotify.unwatch(); }

    /// Writes a text file, which nobody takes for a capture, into the
    /// watched `folder` and waits until the watch reports it: inotify keeps
    /// its news in order, so whatever happened in the folder before has been
    /// read and passed on by then.
    bool readUpToNow(const QString& folder)
    {
        const QString marker = folder + QStringLiteral("/read-up-to-%1.txt").arg(++m_markers);
        QFile file(marker);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("marker");
        file.close();
        return waitFor([&] { return heard.contains(marker); });
    }

    platform::linux_::InotifyScreenshots inotify;
    QStringList heard;

private:
    int m_markers = 0;
};

} // namespace quillon::testing
