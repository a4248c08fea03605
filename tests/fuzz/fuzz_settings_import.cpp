// Feeds arbitrary bytes to the settings import. Beyond not crashing, an
// accepted document must leave a store whose own export imports again
// without changing anything.

#include "fakes/FakePlatform.h"
#include "fuzz/FuzzSupport.h"
#include "settings/Settings.h"
#include "settings/SettingsDocument.h"

#include <cstdint>
#include <cstdlib>

using namespace quillon;
using quillon::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fakes::FakePlatform fake;
    // A fresh database each run, so keys stored by an earlier input cannot make this one's import
    // look accepted or refused.
    fakes::FakeUserDefaults database;
    Settings settings(database, QStringLiteral("app.quillon.Quillon"));
    // Counts observer calls: a refused import must notify nobody, an accepted one at most once.
    int notifications = 0;
    settings.addObserver([&] { ++notifications; });

    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList before = settings.defaults().storedKeys();
    const bool accepted = settings.importJSON(text);
    // Only its not crashing is checked; the result is dropped.
    settings.importedSection(QStringLiteral("snippets"), text);
    if (!accepted) {
        require(settings.defaults().storedKeys() == before && notifications == 0);
        return 0;
    }
    require(notifications <= 1);
    const QString exported = settings.exportJSON();
    // Only exports within SettingsDocument::maxBytes must import again; larger ones end the run
    // unchecked.
    if (exported.toUtf8().size() > SettingsDocument::maxBytes)
        return 0;
    // Reset so the second import, which changes nothing, must notify nobody.
    notifications = 0;
    require(settings.importJSON(exported));
    require(notifications == 0 && settings.exportJSON() == exported);
    return 0;
}
