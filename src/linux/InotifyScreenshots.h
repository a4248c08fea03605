#pragma once

#include "platform/Screenshots.h"

#include <QByteArray>
#include <QString>

class QSocketNotifier;

namespace quillon::platform::linux_ {

/// Screenshots on Linux: the save folder set in Spectacle, Flameshot or
/// GNOME Screenshot, and
/// an inotify watch on it read through a socket notifier.
class InotifyScreenshots final : public Screenshots {
public:
    InotifyScreenshots() = default;
    ~InotifyScreenshots() override;

    std::optional<QString> configuredLocation() override;
    bool watch(const QString& folder, std::function<void(const QString& path)> onFile) override;
    void unwatch() override;

    /// The save folder the tools' settings name: Spectacle's first
    /// (`imageSaveLocation`, or `defaultSaveLocation` in older releases, a
    /// file URL), then Flameshot's (`savePath`), then GNOME Screenshot's
    /// (`auto-save-directory`, a file URL). A file that does not parse names
    /// nothing.
    static std::optional<QString> locationOfToolSettings(const QByteArray& spectaclerc,
                                                         const QByteArray& flameshotIni,
                                                         const QString& gnomeScreenshotDirectory = {});

private:
    void readEvents();
    void watchFolder();
    /// Watches the folder when it exists, else the nearest folder above it
    /// that does, for the next one on the way down.
    void approach();

    int m_fd = -1;
    int m_folderWatch = -1;
    /// The watch on `m_waitingIn`, while the folder does not exist.
    int m_waitWatch = -1;
    QString m_waitingIn;
    QString m_folder;
    std::function<void(const QString&)> m_onFile;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace quillon::platform::linux_
