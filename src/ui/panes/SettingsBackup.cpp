#include "ui/panes/SettingsBackup.h"

#include "features/snippets/SnippetStore.h"
#include "platform/Platform.h"
#include "settings/Settings.h"
#include "settings/SettingsDocument.h"
#include "support/AtomicFile.h"
#include "support/Log.h"
#include "support/OpenFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>
#include <QStringDecoder>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quillon {

namespace {

const QString couldNotSave = QStringLiteral("Couldn’t save");
const QString notOurs = QStringLiteral("Not a Quillon settings file");
const QString imported = QStringLiteral("Settings imported");

} // namespace

SettingsBackup::SettingsBackup(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

void SettingsBackup::flash(const QString& text, bool ok)
{
    m_status = Status{text, ok};
    emit statusChanged();
}

bool SettingsBackup::savesToShelf() const
{
    return m_services.settings.isShelfEnabled() && m_services.shelfActive && m_services.shelfActive();
}

std::optional<QString> SettingsBackup::write(const QString& folder, const QByteArray& data)
{
    const QString path = QDir(folder).filePath(fileName);
    // Nothing clears the Desktop at start: a save cut short by a crash left
    // its temporary file there, under this name, until the next save.
    AtomicFile::removeLeftovers(path);
    QString error;
    // A failure inside this leaves an older backup of that name as it was.
    if (!AtomicFile::write(path, data, &error)) {
        Log::error(QStringLiteral("Settings backup: couldn’t write %1: %2").arg(path, error));
        return std::nullopt;
    }
    return path;
}

bool SettingsBackup::handToShelf(const QByteArray& data)
{
    // The shelf keeps a copy of its own: the file is written in a folder
    // only this account can enter, which goes once the shelf has the copy.
    QDir().mkpath(m_services.tempDir);
    QByteArray folder =
        QFile::encodeName(QDir(m_services.tempDir).filePath(QStringLiteral("Quillon-Settings-XXXXXX")));
    if (!::mkdtemp(folder.data())) {
        Log::error(QStringLiteral("Settings backup: no private folder can be made in %1: %2")
                       .arg(m_services.tempDir, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    const QFileInfo made(QFile::decodeName(folder));
    const auto removeFolder = [made] { OpenFolder(made.path()).remove(QFile::encodeName(made.fileName())); };
    const auto path = write(made.filePath(), data);
    if (!path || !m_services.addToShelf) {
        removeFolder();
        return false;
    }
    // The shelf copies on a worker: the file must stay until that copy has
    // ended, whether the pane is still there to hear of it or not.
    QPointer<SettingsBackup> self(this);
    m_services.addToShelf({QUrl::fromLocalFile(*path)}, [self, removeFolder](const QStringList& failures) {
        removeFolder();
        if (self)
            self->stashed(failures);
    });
    return true;
}

void SettingsBackup::stashed(const QStringList& failures)
{
    Log::debug([&] {
        return failures.isEmpty() ? QStringLiteral("Settings backup: the shelf has its copy")
                                  : QStringLiteral("Settings backup: the shelf could not take it: ") +
                                        failures.join(QStringLiteral("; "));
    });
    if (failures.isEmpty()) {
        flash(QStringLiteral("Saved to the shelf"), true);
        return;
    }
    // "Quillon-Settings.json: the disk is full": the pane names the file already.
    QString reason = failures.first();
    const QString prefix = fileName + QStringLiteral(": ");
    if (reason.startsWith(prefix))
        reason = reason.mid(prefix.size());
    flash(QStringLiteral("Couldn’t save to the shelf: ") + reason, false);
}

void SettingsBackup::exportToFile()
{
    Log::debug([this] {
        return QStringLiteral("Settings backup: saving to the ") +
               (savesToShelf() ? QStringLiteral("shelf") : QStringLiteral("Desktop"));
    });
    QJsonObject extras;
    extras.insert(QStringLiteral("snippets"), m_services.snippets.exportEntries());
    const QByteArray data = m_services.settings.exportJSON(extras).toUtf8();
    // A file the import would refuse is no backup.
    if (data.size() > SettingsDocument::maxBytes) {
        Log::error(QStringLiteral("Settings backup: %1 bytes is more than an import takes (%2); not saved")
                       .arg(data.size())
                       .arg(SettingsDocument::maxBytes));
        flash(couldNotSave, false);
        return;
    }
    if (savesToShelf()) {
        // Told when the shelf has its copy, not before.
        if (!handToShelf(data))
            flash(couldNotSave, false);
        return;
    }
    const auto path = write(m_services.desktopDir, data);
    if (!path) {
        flash(couldNotSave, false);
        return;
    }
    platform::platform().workspace().reveal(*path);
    flash(QStringLiteral("Saved to the Desktop"), true);
}

SettingsBackup::ImportRead SettingsBackup::readImport(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    if (info.size() > SettingsDocument::maxBytes)
        return {std::nullopt, true};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The size may have changed since it was looked at: never read past the limit.
    const QByteArray data = file.read(SettingsDocument::maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return {};
    if (data.size() > SettingsDocument::maxBytes)
        return {std::nullopt, true};
    return {importText(data)};
}

QString SettingsBackup::tooLargeText()
{
    return QStringLiteral("Not imported: the file is over %1 MB, the most a Quillon settings file can be")
        .arg(SettingsDocument::maxBytes / (1024 * 1024));
}

std::optional<QString> SettingsBackup::importText(const QByteArray& data)
{
    if (data.size() > SettingsDocument::maxBytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void SettingsBackup::importFile(const QString& path)
{
    QPointer<SettingsBackup> self(this);
    platform::platform().tasks().runWithResult<ImportRead>([path] { return readImport(path); },
                                                           [self](const ImportRead& read) {
                                                               if (!self)
                                                                   return;
                                                               if (read.tooLarge)
                                                                   self->flash(tooLargeText(), false);
                                                               else
                                                                   self->applyImport(read.text);
                                                           });
}

bool SettingsBackup::handleDrop(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            importFile(url.toLocalFile());
            return true;
        }
    }
    return false;
}

void SettingsBackup::applyImport(const std::optional<QString>& text)
{
    QStringList adjusted;
    int skippedValues = 0;
    if (!text || !m_services.settings.importJSON(*text, &adjusted, &skippedValues)) {
        flash(notOurs, false);
        return;
    }
    // Accepted above, so a document: a section that is there but no list
    // is skipped whole, and said so.
    const QJsonValue snippets = SettingsDocument::accept(*text)->value(QStringLiteral("snippets"));
    const int taken = snippets.isArray() ? m_services.snippets.importEntries(snippets.toArray()) : 0;
    const auto skippedSnippets = snippets.isArray() ? snippets.toArray().size() - taken : 0;
    if (m_services.refresh)
        m_services.refresh();
    const auto count = [](qsizetype n, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    QString message = imported;
    if (taken > 0)
        message += QStringLiteral(" · ") + count(taken, "snippet", "snippets");
    if (skippedValues > 0)
        message +=
            QStringLiteral(" · ") + count(skippedValues, "value", "values") + QStringLiteral(" skipped");
    if (skippedSnippets > 0)
        message += QStringLiteral(" · ") + count(skippedSnippets, "snippet", "snippets") +
                   QStringLiteral(" skipped");
    else if (!snippets.isUndefined() && !snippets.isArray())
        message += QStringLiteral(" · snippets skipped");
    if (!adjusted.isEmpty())
        message +=
            QStringLiteral(" · adjusted to what the panes offer: ") + adjusted.join(QStringLiteral(", "));
    flash(message, true);
}

} // namespace quillon
