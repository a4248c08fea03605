// Writes one stored file in a loop through the product's own store code, for
// the test that kills it at random moments. After each write call returns it
// prints the sequence number that write carried ("ack N"), so whatever the
// test reads from the pipe was acknowledged before the kill.
//
//   quillon-test-durability <file> <folder> <first sequence number>
//
// <file> names one writer of the table below; each writes a document whose
// every part carries the sequence number, so a torn write shows as parts
// that disagree (the tour's sample picture, always the same, carries none).
// Adding a stored file is one writer here and one row in
// tests/durability/DurabilityTest.cpp.

#include "fakes/FakePlatform.h"
#include "fakes/ForwardingPlatform.h"
#include "features/clipboard/ClipboardStore.h"
#include "features/snippets/SnippetStore.h"
#include "linux/AutostartLoginItem.h"
#include "linux/JsonUserDefaults.h"
#include "platform/PlistValue.h"
#include "settings/Settings.h"
#include "shelf/ShelfStore.h"
#include "support/AtomicFile.h"
#include "support/FileLog.h"
#include "ui/panes/SettingsBackup.h"
#include "ui/tour/TourSample.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

using namespace quillon;
using platform::PlistValue;

namespace {

// The values one settings write carries: a sequence number and enough
// settings beside it that the write takes a while.
QMap<QString, PlistValue> settingsDocument(qint64 sequence)
{
    QMap<QString, PlistValue> values;
    values.insert(QStringLiteral("durability.sequence"), sequence);
    for (int i = 0; i < 64; ++i)
        values.insert(QStringLiteral("durability.part%1").arg(i, 2, 10, QLatin1Char('0')),
                      QStringLiteral("%1:").arg(sequence).leftJustified(96, QLatin1Char('x')));
    return values;
}

using Writer = std::function<void(qint64 sequence)>;

// A settings domain file, written as every settings change writes it.
Writer settingsDomain(const QString& folder, const QString& suite)
{
    auto defaults =
        std::make_shared<platform::linux_::JsonUserDefaults>(folder, QStringLiteral("app.quillon.Quillon"));
    platform::DefaultsStore* store = suite.isEmpty() ? &defaults->standard() : defaults->suite(suite);
    return [defaults, store](qint64 sequence) { store->setValues(settingsDocument(sequence)); };
}

// The settings file as GNU stow leaves it: a link of the user's into a
// dotfiles folder ("dotfiles/app.quillon.Quillon.json"), made with a first
// whole document on the first start. Every write replaces the file the link
// leads to; the link stays.
Writer linkedSettings(const QString& folder)
{
    const QString dotfiles = folder + QStringLiteral("/dotfiles");
    const QString name = QStringLiteral("app.quillon.Quillon.json");
    if (!QFileInfo::exists(dotfiles + QLatin1Char('/') + name)) {
        QDir().mkpath(dotfiles);
        if (!AtomicFile::write(dotfiles + QLatin1Char('/') + name,
                               platform::linux_::JsonDefaultsStore::encode(settingsDocument(0))))
            std::abort();
    }
    if (!QFileInfo(folder + QLatin1Char('/') + name).isSymLink() &&
        !QFile::link(QStringLiteral("dotfiles/") + name, folder + QLatin1Char('/') + name))
        std::abort();
    return settingsDomain(folder, {});
}

// The text of one part of a document: the sequence number first, then
// enough to make the write take a while.
QString partText(qint64 sequence, int part)
{
    return QStringLiteral("%1:%2:").arg(sequence).arg(part).leftJustified(160, QLatin1Char('x'));
}

// The stores below find their app folder through the platform; the files
// themselves go to the folder the test gives.
std::shared_ptr<fakes::FakePlatform> storePlatform()
{
    static auto fake = std::make_shared<fakes::FakePlatform>();
    return fake;
}

// The clipboard history (or the pins), a whole list of entries each write,
// as a change made by hand writes it.
Writer clipboardFile(const QString& folder, bool pins)
{
    auto fake = storePlatform();
    auto store = std::make_shared<ClipboardStore>(folder + QStringLiteral("/Clipboard.json"),
                                                  folder + QStringLiteral("/ClipboardPins.json"));
    // Loaded as a start loads it, clearing what the last kill left.
    store->load();
    return [fake, store, pins](qint64 sequence) {
        std::vector<ClipboardEntry> list;
        for (int i = 0; i < int(ClipboardStore::maxEntries); ++i)
            list.push_back({partText(sequence, i), QDateTime::fromMSecsSinceEpoch(sequence * 1000, Qt::UTC)});
        if (pins) {
            store->pinned = std::move(list);
            store->pinsManualOrder = true;
            store->writePins();
        } else {
            store->write(list, store->fileURL());
        }
    };
}

// The snippets: every write replaces the body of each of 64 triggers, as an
// import does.
Writer snippetsFile(const QString& folder)
{
    auto fake = storePlatform();
    auto store = std::make_shared<SnippetStore>(folder + QStringLiteral("/Snippets.json"));
    store->all();
    return [fake, store](qint64 sequence) {
        QJsonArray entries;
        for (int i = 0; i < 64; ++i)
            entries.append(QJsonObject{{QStringLiteral("trigger"), QStringLiteral("d%1").arg(i)},
                                       {QStringLiteral("body"), partText(sequence, i)}});
        store->importEntries(entries);
    };
}

// The shelf folder "Shelf": each write stashes two files carrying the
// sequence (made in "sources" beside it) as a new item, then removes the
// items before it, as a person adds and clears stashes.
Writer shelfFolder(const QString& folder)
{
    auto fake = storePlatform();
    auto store = std::make_shared<ShelfStore>(folder + QStringLiteral("/Shelf"));
    store->load();
    const QString sources = folder + QStringLiteral("/sources");
    return [fake, store, sources](qint64 sequence) {
        QDir(sources).removeRecursively();
        const QString made = sources + QStringLiteral("/s%1").arg(sequence);
        QDir().mkpath(made);
        QList<QUrl> urls;
        for (int i = 0; i < 2; ++i) {
            const QString path = made + QStringLiteral("/part%1.txt").arg(i);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                std::abort();
            for (int line = 0; line < 64; ++line)
                file.write(partText(sequence, i).toUtf8() + '\n');
            urls.push_back(QUrl::fromLocalFile(path));
        }
        const ShelfStore::AddResult result = store->add(urls);
        if (result.added.size() != 1)
            std::abort();
        QSet<QUuid> older;
        for (const ShelfItem& item : store->items())
            if (item.id != result.added.front().id)
                older.insert(item.id);
        store->remove(older);
    };
}

// A platform whose folders (data, logs, Desktop, …) are all the folder the
// test gives, for the files that find their place through the platform.
class FolderPlatform final : public fakes::ForwardingPlatform {
public:
    explicit FolderPlatform(QString folder)
        : m_paths(std::move(folder))
    {
    }
    platform::Paths& paths() override { return m_paths; }

private:
    class FolderPaths final : public platform::Paths {
    public:
        explicit FolderPaths(QString folder)
            : m_folder(std::move(folder))
        {
        }
        QString home() const override { return m_folder; }
        QString configDir() const override { return m_folder; }
        QString dataDir() const override { return m_folder; }
        QString logDir() const override { return m_folder; }
        QString desktopDir() const override { return m_folder; }
        QString picturesDir() const override { return m_folder; }
        QString downloadsDir() const override { return m_folder; }
        QString tempDir() const override { return m_folder; }

    private:
        QString m_folder;
    };
    FolderPaths m_paths;
};

// The debug log "debug.log" and the file it rolls into: each write appends
// one line carrying the sequence twice ("durability N xx…x N"), and the
// log rolls every few dozen lines.
Writer debugLog(const QString& folder)
{
    auto platform = std::make_shared<FolderPlatform>(folder);
    // As the one running Quillon does at start.
    FileLog::removeLeftovers();
    // Rolls past 8 KiB rather than 5 MiB, so that kills land in rolls often.
    return [platform](qint64 sequence) {
        FileLog::append(
            QStringLiteral("durability %1 %2 %1").arg(sequence).arg(QString(120, QLatin1Char('x'))), 8192);
    };
}

// The autostart entry: each write registers Quillon at login as the program
// "/opt/Quillon N/quillon", N the sequence (its space makes the Exec line
// quoted).
Writer autostartEntry(const QString& folder)
{
    const QString appId = QStringLiteral("app.quillon.Quillon");
    // The status is read at start, which clears what the last kill left.
    platform::linux_::AutostartLoginItem(folder, appId, {}).status();
    return [folder, appId](qint64 sequence) {
        platform::linux_::AutostartLoginItem item(folder, appId,
                                                  QStringLiteral("/opt/Quillon %1/quillon").arg(sequence));
        if (item.registerItem())
            std::abort();
    };
}

// The tour's sample picture "Onboarding/Quillon Sample.png": each write
// removes it and has the tour draw it again. It carries no sequence.
Writer tourSample(const QString& folder)
{
    // The picture's text needs the fonts of a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "quillon-test-durability";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    auto platform = std::make_shared<FolderPlatform>(folder);
    // The tour asks for it as it starts.
    if (!TourSample::imageURL())
        std::abort();
    return [platform](qint64) {
        QFile::remove(TourSample::path());
        if (!TourSample::imageURL())
            std::abort();
    };
}

// The settings backup "Desktop/Quillon-Settings.json", saved by the General
// pane's button while the shelf is off: 64 snippets whose every body carries
// the sequence, with the settings.
Writer settingsBackup(const QString& folder)
{
    auto fake = storePlatform();
    auto settings = std::make_shared<Settings>(fake->defaults, QStringLiteral("app.quillon.Quillon"));
    settings->setShelfEnabled(false);
    auto snippets = std::make_shared<SnippetStore>(folder + QStringLiteral("/data/Snippets.json"));
    auto backup =
        std::make_shared<SettingsBackup>(SettingsBackup::Services{*settings,
                                                                  *snippets,
                                                                  [] { return false; },
                                                                  {},
                                                                  folder + QStringLiteral("/Desktop"),
                                                                  folder + QStringLiteral("/tmp"),
                                                                  {}});
    return [fake, settings, snippets, backup](qint64 sequence) {
        QJsonArray entries;
        for (int i = 0; i < 64; ++i)
            entries.append(QJsonObject{{QStringLiteral("trigger"), QStringLiteral("d%1").arg(i)},
                                       {QStringLiteral("body"), partText(sequence, i)}});
        snippets->importEntries(entries);
        backup->exportToFile();
        if (!backup->status() || !backup->status()->ok)
            std::abort();
    };
}

struct WriterRow {
    const char* file;
    std::function<Writer(const QString& folder)> open;
};

const WriterRow writers[] = {
    {"settings", [](const QString& folder) { return settingsDomain(folder, {}); }},
    {"settings-profile2",
     [](const QString& folder) {
         return settingsDomain(folder, QStringLiteral("app.quillon.Quillon.profile2"));
     }},
    {"settings-linked", [](const QString& folder) { return linkedSettings(folder); }},
    {"clipboard", [](const QString& folder) { return clipboardFile(folder, false); }},
    {"clipboard-pins", [](const QString& folder) { return clipboardFile(folder, true); }},
    {"snippets", [](const QString& folder) { return snippetsFile(folder); }},
    {"shelf", [](const QString& folder) { return shelfFolder(folder); }},
    {"debug-log", [](const QString& folder) { return debugLog(folder); }},
    {"autostart", [](const QString& folder) { return autostartEntry(folder); }},
    {"onboarding-sample", [](const QString& folder) { return tourSample(folder); }},
    {"settings-backup", [](const QString& folder) { return settingsBackup(folder); }},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: quillon-test-durability <file> <folder> <first>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    qint64 sequence = std::strtoll(argv[3], nullptr, 10);
    for (const WriterRow& row : writers) {
        if (std::strcmp(row.file, argv[1]) != 0)
            continue;
        const Writer write = row.open(folder);
        std::printf("ready\n");
        std::fflush(stdout);
        for (;; ++sequence) {
            write(sequence);
            std::printf("ack %lld\n", static_cast<long long>(sequence));
            std::fflush(stdout);
        }
    }
    std::fprintf(stderr, "quillon-test-durability: no writer for \"%s\"\n", argv[1]);
    return 2;
}
