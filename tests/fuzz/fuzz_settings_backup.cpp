// Feeds arbitrary bytes to the settings backup as a chosen or dropped file's
// content: the read (size limit, UTF-8), the import and the snippets merge.
// Beyond not crashing, every file must get exactly one verdict, and a
// refused one must leave the settings and the snippets as they were.

#include "fakes/FakePlatform.h"
#include "features/snippets/SnippetStore.h"
#include "fuzz/FuzzSupport.h"
#include "settings/Settings.h"
#include "ui/panes/SettingsBackup.h"

#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace quillon;
using quillon::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fakes::FakePlatform fake;
    static QTemporaryDir dir;
    fakes::FakeUserDefaults database;
    Settings settings(database, QStringLiteral("app.quillon.Quillon"));
    // A merge stays in memory: the store's writes fail at once.
    SnippetStore store(fuzz::unwritableFolder() + QStringLiteral("/Snippets.json"));
    SettingsBackup backup(SettingsBackup::Services{settings, store, [] { return false; }, {}, dir.path(),
                                                   dir.path(), {}});

    const QStringList before = settings.defaults().storedKeys();
    backup.applyImport(
        SettingsBackup::importText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    const auto status = backup.status();
    require(status.has_value());
    if (!status->ok) {
        require(settings.defaults().storedKeys() == before);
        require(store.all().empty());
    }
    fake.log.lines.clear();
    return 0;
}
