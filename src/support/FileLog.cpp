#include "support/FileLog.h"

#include "platform/Platform.h"
#include "platform/SystemLog.h"
#include "support/AppFiles.h"
#include "support/AtomicFile.h"
#include "support/OwnFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quillon {

const QString FileLog::sessionMarker = QStringLiteral("\u2550\u2550\u2550");
const QString FileLog::carriedOverSuffix = QStringLiteral("   (carried over by a log roll)");

namespace {

QByteArray encodePath(const QString& path) { return QFile::encodeName(path); }

void writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n <= 0)
            break;
        data += n;
        left -= n;
    }
}

// What the log file's next append says first: that something in the file's
// place was moved aside. Any thread may log.
std::mutex g_noteLock;
QString g_asideNote;
// The crash reporter's descriptor on the log, which follows the file when
// it is started afresh. Guarded by g_noteLock.
int g_crashDescriptor = -1;

void noteAside(const QString& note)
{
    platform::platform().systemLog().write(platform::LogLevel::Error, QStringLiteral("log"), note);
    std::lock_guard lock(g_noteLock);
    g_asideNote = note;
}

/// Moves the crash reporter's descriptor onto the file `fd` is open on (the
/// new log), appending. Through the descriptor, not the name: it is the
/// file just checked.
void moveCrashDescriptorOnto(int fd)
{
    std::lock_guard lock(g_noteLock);
    if (g_crashDescriptor < 0)
        return;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const int fresh = ::open(self.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fresh < 0)
        return;
    // Onto the same number, in one step: a crash at any moment writes into
    // the old file or the new one, never into a closed descriptor.
    ::dup3(fresh, g_crashDescriptor, O_CLOEXEC);
    ::close(fresh);
}

/// Why a log file of the user's must not be written on: others could read
/// it (a mode an older version left, which a descriptor opened by then keeps
/// whatever the mode becomes), or it has a second name elsewhere, which
/// whoever made it reads through. None when it is private.
std::optional<QString> exposure(const struct stat& st)
{
    if (st.st_nlink > 1)
        return QStringLiteral("had a second name elsewhere");
    if (st.st_mode & 077)
        return QStringLiteral("could be read by others (mode %1)").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return std::nullopt;
}

/// Moves a log file that others could read aside, its mode narrowed
/// through `fd` (which it closes) so that nobody opens it anew; what had it
/// open already reads on in the file set aside, which gets nothing more.
bool setExposedAside(const QString& path, int fd, const QString& why)
{
    ::fchmod(fd, 0600);
    ::close(fd);
    const QString aside = AtomicFile::moveAside(path, platform::platform().clock().now(), QStringLiteral("exposed"));
    noteAside(QStringLiteral("%1 %2; %3")
                  .arg(path, why,
                       aside.isEmpty() ? QStringLiteral("it could not be moved aside, so nothing is logged there")
                                       : QStringLiteral("moved aside as %1, and a new log started").arg(aside)));
    return !aside.isEmpty();
}

// Opens the log file itself, never what a link in its place points at: the
// file is written in place, so a link there would have these writes land in
// whatever file it names. Another account's file there is set aside unread
// (OwnFile). A link of the user's, or anything else that is not a plain
// file, found in the file's place is moved aside (as a stored file that
// cannot be read is) and the open tried once more; so is a file of the
// user's that others could read or that has a second name. Not blocking: a
// pipe put there must not hang the writer.
int openLogFile(const QString& path, int flags)
{
    // A log folder of another account's: nothing is logged there.
    if (AppFiles::isRefused(path))
        return -1;
    const QByteArray native = encodePath(path);
    // Cut only once the file is known to be private.
    const bool truncates = (flags & O_TRUNC) != 0;
    bool startedAfresh = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = OwnFile::open(path, (flags & ~O_TRUNC) | O_NONBLOCK);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            if (const std::optional<QString> why = exposure(st)) {
                if (!setExposedAside(path, fd, *why))
                    return -1;
                startedAfresh = true;
                // A new log is started at once, for the crash reporter to follow.
                flags |= O_CREAT;
                continue;
            }
            // Only the open needed it: writes and reads of a file wait as usual.
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            if (truncates && ::ftruncate(fd, 0) != 0) {
                ::close(fd);
                return -1;
            }
            if (startedAfresh)
                moveCrashDescriptorOnto(fd);
            return fd;
        }
        if (fd >= 0)
            ::close(fd);
        else if (errno != ELOOP && errno != ENXIO && errno != EISDIR)
            return -1;
        struct stat in {};
        if (::lstat(native.constData(), &in) != 0 || S_ISREG(in.st_mode))
            return -1;
        const QString aside = AtomicFile::moveAside(path, platform::platform().clock().now());
        noteAside(QStringLiteral("%1 was %2, not a plain file; %3")
                      .arg(path, S_ISLNK(in.st_mode) ? QStringLiteral("a link") : QStringLiteral("something else"),
                           aside.isEmpty()
                               ? QStringLiteral("it could not be moved aside, so nothing is logged there")
                               : QStringLiteral("moved aside as ") + aside));
        if (aside.isEmpty())
            return -1;
        startedAfresh = true;
        flags |= O_CREAT;
    }
    return -1;
}

// Rewrites the file in place (same inode): the crash reporter's descriptor
// keeps appending to what is written here.
void rewriteInPlace(const QString& path, const QByteArray& content)
{
    const int fd = openLogFile(path, O_WRONLY | O_TRUNC);
    if (fd < 0)
        return;
    writeAll(fd, content);
    ::close(fd);
}

// Cuts the file after its last line break (same inode). A crash in the middle
// of a roll's rewrite, or of a crash report, can leave a line cut short; the
// next line appended would run on from it.
void trimCutLine(const QString& path)
{
    const int fd = openLogFile(path, O_RDWR);
    if (fd < 0)
        return;
    struct stat st{};
    const off_t end = ::fstat(fd, &st) == 0 ? st.st_size : 0;
    char last = '\n';
    if (end > 0 && ::pread(fd, &last, 1, end - 1) == 1 && last != '\n') {
        char block[4096];
        off_t keep = 0;
        for (off_t from = end; from > 0 && keep == 0;) {
            const off_t start = std::max<off_t>(0, from - off_t(sizeof block));
            const ssize_t n = ::pread(fd, block, size_t(from - start), start);
            if (n <= 0)
                break;
            for (ssize_t i = n - 1; i >= 0; --i) {
                if (block[i] == '\n') {
                    keep = start + i + 1;
                    break;
                }
            }
            from = start;
        }
        [[maybe_unused]] const int cut = ::ftruncate(fd, keep);
    }
    ::close(fd);
}

qint64 byteLength(const QStringList& lines, int from)
{
    qint64 total = 0;
    for (int i = from; i < lines.size(); ++i)
        total += lines[i].toUtf8().size() + 1;
    return total;
}

} // namespace

QString FileLog::directory() { return platform::platform().paths().logDir(); }
QString FileLog::filePath() { return directory() + QStringLiteral("/debug.log"); }
QString FileLog::previousPath() { return directory() + QStringLiteral("/debug-previous.log"); }

QString FileLog::timestamp(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

std::optional<QDateTime> FileLog::parseTimestamp(const QString& word)
{
    // Only full stamps count: a date alone or a number is not a line's time.
    if (word.size() < 20 || word[4] != QLatin1Char('-') || word[10] != QLatin1Char('T'))
        return std::nullopt;
    const QDateTime t = QDateTime::fromString(word, Qt::ISODateWithMs);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

void FileLog::append(const QString& message, qint64 rollingPast)
{
    appendRaw(timestamp(platform::platform().clock().now()) + QLatin1Char(' ') + message + QLatin1Char('\n'),
              rollingPast);
}

void FileLog::appendSession(const QString& text, qint64 rollingPast)
{
    appendRaw(timestamp(platform::platform().clock().now()) + QLatin1Char(' ') + sessionMarker +
                  QLatin1Char(' ') + text + QLatin1Char(' ') + sessionMarker + QLatin1Char('\n'),
              rollingPast);
}

void FileLog::appendRaw(const QString& text, qint64 rollingPast)
{
    QStringEncoder encoder(QStringEncoder::Utf8);
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return;
    AtomicFile::makeFolder(directory());
    // Append and create in one call: an existing file is never replaced.
    const int fd = openLogFile(filePath(), O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0)
        return;
    struct stat st{};
    const qint64 before = ::fstat(fd, &st) == 0 ? qint64(st.st_size) : 0;
    {
        std::lock_guard lock(g_noteLock);
        if (!g_asideNote.isEmpty())
            writeAll(fd, (timestamp(platform::platform().clock().now()) + QLatin1Char(' ') +
                          std::exchange(g_asideNote, QString()) + QLatin1Char('\n'))
                             .toUtf8());
    }
    writeAll(fd, bytes);
    ::close(fd);
    // A write into an empty or new file never rolls, however long it is.
    if (before > 0 && before + bytes.size() > rollingPast)
        rotate(rollingPast);
}

void FileLog::removeLeftovers()
{
    if (AppFiles::isRefused(directory()))
        return;
    AtomicFile::removeLeftovers(previousPath());
    // Earlier versions copied the file with Qt, which writes through a
    // temporary name where the file system makes no unnamed files; a crash
    // left that behind, holding log text.
    QDir folder(directory());
    for (const QString& name : folder.entryList({QStringLiteral("qt_temp.??????")},
                                                QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::System))
        if (!OwnFile::isOthers(AT_FDCWD, QFile::encodeName(folder.filePath(name))))
            folder.remove(name);
    // The predecessor is only ever replaced whole, but one others could read
    // goes aside as the file does.
    const int previous = OwnFile::open(previousPath(), O_RDONLY | O_NONBLOCK);
    struct stat st {};
    if (previous >= 0 && ::fstat(previous, &st) == 0 && S_ISREG(st.st_mode)) {
        if (const std::optional<QString> why = exposure(st))
            setExposedAside(previousPath(), previous, *why);
        else
            ::close(previous);
    } else if (previous >= 0) {
        ::close(previous);
    }
    trimCutLine(filePath());
}

void FileLog::rotate(qint64 rollingPast)
{
    const QString path = filePath();
    QFile file;
    const int fd = openLogFile(path, O_RDONLY);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    const QByteArray raw = file.readAll();
    file.close();
    // The predecessor is written whole (and the owner's only) before the
    // file is cut: a crash in between leaves every line in one of the two.
    AtomicFile::write(previousPath(), raw);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(raw);
    if (decoder.hasError()) {
        rewriteInPlace(path, QByteArray());
        return;
    }

    const QStringList lines = text.split(QLatin1Char('\n'));
    const QDateTime now = platform::platform().clock().now();
    int cut = cutIndex(lines, now, retention);
    // A roll must always shrink the file: when what the 24-hour cut keeps is
    // still over the roll size, drop at least the older half, or every later
    // line would roll again.
    if (lines.size() >= 2 && byteLength(lines, std::max(cut, 0)) > rollingPast)
        cut = std::max(cut, int(lines.size() / 2));
    if (cut <= 0)
        return;

    QStringList out;
    if (auto header = sessionLine(cut, lines))
        out << *header + carriedOverSuffix;
    out << timestamp(now) + QStringLiteral(" \u2014 rolled: ") + QString::number(cut)
               + QStringLiteral(" older line(s) dropped, keeping the last 24h \u2014");
    out << lines.mid(cut);
    rewriteInPlace(path, (out.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

int FileLog::cutIndex(const QStringList& lines, const QDateTime& now, double retaining)
{
    const QDateTime cutoff = now.addMSecs(-qint64(retaining * 1000.0));
    int cut = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList words = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const auto time = parseTimestamp(words.first());
        if (!time)
            continue;
        if (*time < cutoff)
            cut = i + 1;
        else
            break;
    }
    if (cut == 0 && lines.size() >= 2)
        return int(lines.size() / 2);
    return cut;
}

std::optional<QString> FileLog::sessionLine(int index, const QStringList& lines)
{
    if (index < 1 || index > lines.size())
        return std::nullopt;
    for (int i = index; i < lines.size(); ++i) {
        if (lines[i].contains(sessionMarker)) {
            bool allEmpty = true;
            for (int j = index; j < i; ++j)
                allEmpty = allEmpty && lines[j].isEmpty();
            if (allEmpty)
                return std::nullopt;
            break;
        }
    }
    for (int i = index - 1; i >= 0; --i) {
        if (lines[i].contains(sessionMarker))
            return lines[i];
    }
    return std::nullopt;
}

void FileLog::setCrashDescriptor(int fd)
{
    std::lock_guard lock(g_noteLock);
    g_crashDescriptor = fd;
}

int FileLog::openForCrashWriting()
{
    AtomicFile::makeFolder(directory());
    // Close-on-exec: a process started from here (a relaunch) must not
    // inherit a descriptor on this file.
    return openLogFile(filePath(), O_WRONLY | O_APPEND | O_CREAT);
}

QString FileLog::byteCountText(qint64 bytes)
{
    // Decimal units, as file sizes are shown to people.
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes < 1000)
        return QStringLiteral("%1 bytes").arg(bytes);
    if (bytes < 1000 * 1000)
        return QStringLiteral("%1 KB").arg(qRound64(double(bytes) / 1e3));
    if (bytes < qint64(1000) * 1000 * 1000)
        return QStringLiteral("%1 MB").arg(QString::number(double(bytes) / 1e6, 'f', 1));
    return QStringLiteral("%1 GB").arg(QString::number(double(bytes) / 1e9, 'f', 2));
}

std::optional<QString> FileLog::sizeDescription()
{
    if (AppFiles::isRefused(filePath()))
        return std::nullopt;
    const QFileInfo info(filePath());
    if (!info.exists() || info.size() < 1)
        return std::nullopt;
    return byteCountText(info.size());
}

void FileLog::reveal()
{
    if (!QFileInfo::exists(filePath())) {
        AtomicFile::makeFolder(directory());
        if (const int fd = openLogFile(filePath(), O_WRONLY | O_CREAT); fd >= 0)
            ::close(fd);
    }
    platform::platform().workspace().reveal(filePath());
}

void FileLog::clear()
{
    if (AppFiles::isRefused(directory()))
        return;
    // The predecessor first: a crash in between leaves the file as it was,
    // its size still shown, rather than old lines no one is told about.
    // Another account's file there goes aside rather than away.
    if (OwnFile::keepOut(previousPath()))
        QFile::remove(previousPath());
    if (QFileInfo::exists(filePath()))
        rewriteInPlace(filePath(), QByteArray());
}

} // namespace quillon
