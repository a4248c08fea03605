// Feeds arbitrary names, one a line, to what the shelf makes of the entries
// of its folder and of the files it stashes: the item id a folder name
// stands for, the numbered name of a second file of one name, the standard
// path of a file and an item's display name. Beyond not crashing: an id is
// the name's own, in any case; numbered names differ from the name and from
// one another and keep its extension; a standard path is absolute and clean.

#include "fuzz/FuzzSupport.h"
#include "shelf/ShelfStore.h"

#include <QDir>
#include <QSet>
#include <cstdint>
#include <cstdlib>

using namespace quillon;
using quillon::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A few names a run tell as much as thousands, in far less time.
    const QStringList names = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size))
                                  .split(QLatin1Char('\n'))
                                  .mid(0, 8);
    ShelfItem item;
    for (const QString& name : names) {
        // What a folder lists: no name holds a slash or a NUL.
        if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
            continue;
        if (const auto id = ShelfStore::idOfFolderName(name))
            require(id->toString(QUuid::WithoutBraces).compare(name, Qt::CaseInsensitive) == 0);

        QSet<QString> numbered{name};
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        for (int counter = 2; counter < 6; ++counter) {
            const QString next = ShelfStore::numberedName(name, counter);
            require(!numbered.contains(next));
            numbered.insert(next);
            if (dot > 0)
                require(next.endsWith(name.mid(dot)));
        }

        const QString path =
            ShelfStore::standardPath(QUrl::fromLocalFile(QStringLiteral("/home/me/") + name));
        require(path.startsWith(QLatin1Char('/')) && QDir::cleanPath(path) == path);
        item.urls.push_back(QUrl::fromLocalFile(path));
    }
    item.displayName();
    return 0;
}
