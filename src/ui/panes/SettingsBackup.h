#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace quillon {

class Settings;
class SnippetStore;

/// The General pane's backup: saves the active profile's settings with the
/// saved snippets into one file, reads such a file back, and keeps the short
/// status line that reports either.
class SettingsBackup final : public QObject {
    Q_OBJECT

public:
    /// What the backup works with; the pane fills it from the application,
    /// tests from their own folders.
    struct Services {
        Settings& settings;
        SnippetStore& snippets;
        /// The shelf feature runs (the file can be handed to it).
        std::function<bool()> shelfActive;
        /// Puts files on the shelf, which copies them in the background;
        /// `done` gets what could not be stashed (empty: the shelf has its
        /// copies), on the main thread, once the copy has ended.
        using Stashed = std::function<void(const QStringList& failures)>;
        std::function<void(const QList<QUrl>&, Stashed done)> addToShelf;
        QString desktopDir;
        QString tempDir;
        /// Redraws the pane after an import.
        std::function<void()> refresh;
    };
    struct Status {
        QString text;
        bool ok = false;
        bool operator==(const Status&) const = default;
    };

    static inline const QString fileName = QStringLiteral("Quillon-Settings.json");

    explicit SettingsBackup(Services services, QObject* parent = nullptr);

    std::optional<Status> status() const { return m_status; }
    /// Shows the status until a newer one replaces it: a line that vanished
    /// on a timer was gone before a slow reader or a screen reader got to it.
    void flash(const QString& text, bool ok);

    /// Where a save goes: the shelf only while the shelf is switched on and
    /// running; anywhere else a file in a hidden temporary folder would be lost.
    bool savesToShelf() const;
    /// Writes the backup file and reports where it went.
    void exportToFile();
    /// Reads the file off the main thread and applies it on it.
    void importFile(const QString& path);
    /// The first local file of a drop, imported; false when there is none.
    bool handleDrop(const QList<QUrl>& urls);
    /// Applies a document's text (none: it could not be read).
    void applyImport(const std::optional<QString>& text);

    /// What reading a file for an import found.
    struct ImportRead {
        /// None when the file is no regular file, cannot be read, is larger
        /// than a backup can be, or is not UTF-8.
        std::optional<QString> text;
        /// It was refused for its size alone.
        bool tooLarge = false;
    };
    /// Reads a file for an import. Safe off the main thread.
    static ImportRead readImport(const QString& path);
    /// The line that refuses a file larger than a backup can be.
    static QString tooLargeText();
    /// The text of a file's bytes: none when they are more than a backup can
    /// be, or not UTF-8.
    static std::optional<QString> importText(const QByteArray& data);

signals:
    void statusChanged();

private:
    /// Writes `data` as the backup file in `folder`; the path, or none.
    std::optional<QString> write(const QString& folder, const QByteArray& data);
    /// Puts the backup on the shelf, leaving no copy elsewhere, and tells
    /// how it went once the shelf has its copy (or could not make it). False
    /// when there was nothing to hand over.
    bool handToShelf(const QByteArray& data);
    void stashed(const QStringList& failures);

    Services m_services;
    std::optional<Status> m_status;
};

} // namespace quillon
