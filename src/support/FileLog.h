#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillon {

/// The plain-text debug file: timestamped lines, session headers, and a roll
/// past 5 MiB that keeps the last 24 hours. A roll first saves the whole file
/// as its predecessor, then rewrites the file in place.
class FileLog {
public:
    static constexpr qint64 rollSize = 5242880;
    static constexpr double retention = 86400.0;
    static const QString sessionMarker;
    static const QString carriedOverSuffix;

    static QString directory();
    static QString filePath();
    static QString previousPath();

    /// Each append rolls the file once it has grown past `rollingPast`
    /// bytes; Quillon's own log rolls past `rollSize`.
    static void append(const QString& message, qint64 rollingPast = rollSize);
    static void appendSession(const QString& text, qint64 rollingPast = rollSize);
    static void appendRaw(const QString& text, qint64 rollingPast = rollSize);

    /// Clears what a crash left: the temporary files of a predecessor's
    /// write, and a last line the crash cut short. For the one running
    /// Quillon at start, before anything writes the log.
    static void removeLeftovers();

    /// A write-only, append-mode descriptor on the debug file (created empty
    /// when missing), or a negative value.
    static int openForCrashWriting();

    /// The descriptor the crash reporter writes through (from
    /// `openForCrashWriting`), kept for the life of the process: whenever the
    /// log is started afresh (what stood in its place set aside), the
    /// descriptor is moved onto the new file. -1 forgets it.
    static void setCrashDescriptor(int fd);

    /// The file's size for people ("2 KB"), none when missing or empty.
    static std::optional<QString> sizeDescription();
    static QString byteCountText(qint64 bytes);

    /// Shows the debug file in the file manager (created empty when missing).
    static void reveal();
    /// Empties the debug file in place and removes its predecessor. The crash
    /// reporter holds a descriptor on the file, so it is never deleted.
    static void clear();

    /// "2026-03-01T09:15:02.481Z"
    static QString timestamp(const QDateTime& time);
    static std::optional<QDateTime> parseTimestamp(const QString& word);

    /// How many leading lines a roll drops.
    static int cutIndex(const QStringList& lines, const QDateTime& now, double retaining);
    /// The session header in effect at line `index`, when the kept part does
    /// not already open with one.
    static std::optional<QString> sessionLine(int index, const QStringList& lines);

private:
    static void rotate(qint64 rollingPast);
};

} // namespace quillon
