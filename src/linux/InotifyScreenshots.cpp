#include "linux/InotifyScreenshots.h"

#include "linux/GSettingsKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QUrl>

#include <sys/inotify.h>
#include <unistd.h>

namespace quillon::platform::linux_ {

namespace {

/// The value of the first of `keys` in an INI text of KConfig's or Qt's
/// kind, whatever its group; none when the text does not parse.
std::optional<std::optional<QString>> iniValue(const QByteArray& bytes,
                                               std::initializer_list<const char*> keys)
{
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(bytes);
    if (decode.hasError())
        return std::nullopt;
    QHash<QString, QString> values;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return std::nullopt;
        // KConfig marks keys with options, as in "key[$e]=".
        QString key = line.left(equals).trimmed();
        if (const qsizetype options = key.indexOf(QLatin1Char('[')); options > 0)
            key = key.left(options);
        values.insert(key, line.mid(equals + 1).trimmed());
    }
    for (const char* key : keys)
        if (const auto found = values.constFind(QLatin1String(key)); found != values.constEnd())
            return std::optional<QString>(*found);
    return std::optional<QString>();
}

QByteArray readConfig(const QString& relative)
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    QFile file(config + QLatin1Char('/') + relative);
    // Settings files are small; anything larger is not one.
    if (!file.open(QIODevice::ReadOnly) || file.size() > (1 << 20))
        return {};
    return file.readAll();
}

} // namespace

InotifyScreenshots::~InotifyScreenshots()
{
    unwatch();
}

std::optional<QString> InotifyScreenshots::locationOfToolSettings(const QByteArray& spectaclerc,
                                                                  const QByteArray& flameshotIni,
                                                                  const QString& gnomeScreenshotDirectory)
{
    // A local file URL or a plain path; a remote place names nothing.
    const auto local = [](const QString& value) -> std::optional<QString> {
        const QUrl url(value);
        if (url.isLocalFile())
            return url.toLocalFile();
        if (url.scheme().isEmpty())
            return value;
        return std::nullopt;
    };
    if (const auto spectacle = iniValue(spectaclerc, {"imageSaveLocation", "defaultSaveLocation"});
        spectacle && *spectacle && !(*spectacle)->isEmpty()) {
        if (const auto path = local(**spectacle))
            return path;
    }
    if (const auto flameshot = iniValue(flameshotIni, {"savePath"});
        flameshot && *flameshot && !(*flameshot)->isEmpty())
        return **flameshot;
    if (!gnomeScreenshotDirectory.isEmpty())
        return local(gnomeScreenshotDirectory);
    return std::nullopt;
}

std::optional<QString> InotifyScreenshots::configuredLocation()
{
    // GNOME Shell's own capture saves to Pictures/Screenshots, the default;
    // the older GNOME Screenshot app may be set to another folder.
    return locationOfToolSettings(
        readConfig(QStringLiteral("spectaclerc")), readConfig(QStringLiteral("flameshot/flameshot.ini")),
        GSettingsKey::string("org.gnome.gnome-screenshot", "auto-save-directory").value_or(QString()));
}

bool InotifyScreenshots::watch(const QString& folder, std::function<void(const QString&)> onFile)
{
    unwatch();
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return false;
    m_folder = QDir::cleanPath(folder);
    m_onFile = std::move(onFile);
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] { readEvents(); });
    // Whatever the folder holds already is the caller's baseline, not news.
    approach();
    if (m_folderWatch < 0 && m_waitWatch < 0) {
        unwatch();
        return false;
    }
    return true;
}

void InotifyScreenshots::approach()
{
    // Desktops create the folder on the first capture, and Pictures with it
    // on a fresh account: the nearest folder on the way that exists is
    // watched for the next one, and the watch walks down as they appear. A
    // folder made between a look and its watch is found by looking again,
    // so the walk repeats until it stands still; each step goes deeper.
    const QStringList steps = m_folder.split(QLatin1Char('/'));
    for (qsizetype round = 0; round <= steps.size(); ++round) {
        watchFolder();
        if (m_folderWatch >= 0) {
            if (m_waitWatch >= 0)
                ::inotify_rm_watch(m_fd, m_waitWatch);
            m_waitWatch = -1;
            m_waitingIn.clear();
            return;
        }
        QString nearest = QFileInfo(m_folder).path();
        while (!QFileInfo(nearest).isDir() && nearest != QFileInfo(nearest).path())
            nearest = QFileInfo(nearest).path();
        if (nearest == m_waitingIn && m_waitWatch >= 0)
            return;
        if (m_waitWatch >= 0)
            ::inotify_rm_watch(m_fd, m_waitWatch);
        m_waitingIn = nearest;
        m_waitWatch = ::inotify_add_watch(m_fd, QFile::encodeName(nearest).constData(),
                                          IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
        if (m_waitWatch < 0)
            return;
    }
}

void InotifyScreenshots::watchFolder()
{
    m_folderWatch = ::inotify_add_watch(m_fd, QFile::encodeName(m_folder).constData(),
                                        IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR);
}

void InotifyScreenshots::unwatch()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_folderWatch = m_waitWatch = -1;
    m_waitingIn.clear();
    m_onFile = nullptr;
}

void InotifyScreenshots::readEvents()
{
    alignas(inotify_event) char buffer[16 * 1024];
    QStringList files;
    bool folderAppeared = false;
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            const QString name = event->len ? QFile::decodeName(event->name) : QString();
            if (event->wd == m_folderWatch && !(event->mask & IN_ISDIR) && !name.isEmpty())
                files.push_back(m_folder + QLatin1Char('/') + name);
            else if (event->wd == m_waitWatch && (event->mask & IN_ISDIR))
                folderAppeared = true;
        }
    }
    if (folderAppeared && m_folderWatch < 0) {
        approach();
        // Whatever the new folder already holds arrived after the watch began.
        if (m_folderWatch >= 0)
            for (const QString& name : QDir(m_folder).entryList(QDir::Files | QDir::Hidden))
                files.push_back(m_folder + QLatin1Char('/') + name);
    }
    const auto onFile = m_onFile;
    for (const QString& file : std::as_const(files))
        if (onFile)
            onFile(file);
}

} // namespace quillon::platform::linux_
