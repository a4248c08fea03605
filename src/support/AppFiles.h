#pragma once

#include "support/OpenFolder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace quillon {

/// Quillon's own folders: the data folder ($XDG_DATA_HOME/Quillon), the
/// settings folder ($XDG_CONFIG_HOME/Quillon) and the log folder
/// ($XDG_STATE_HOME/Quillon). Nothing creates them up front: whoever first
/// writes into one creates it through AtomicFile, 0700.
class AppFiles {
public:
    AppFiles() = delete;

    /// The data folder.
    static QString root();
    /// The data, settings and log folders.
    static QStringList folders();

    /// A folder among them that holds the user's files beside Quillon's
    /// (the shelf's): only the entries `isOurs` names are narrowed there.
    struct SharedFolder {
        QString path;
        std::function<bool(const QByteArray& name, OpenFolder::Kind kind)> isOurs;
    };

    /// Takes group and other access away from each folder and everything of
    /// Quillon's in it, never through a link: what an older version or
    /// another program left open becomes the user's only; what the user put
    /// into a shared folder keeps its mode. Answers how many entries
    /// changed. Walks whole trees: for a background thread, given
    /// `folders()`.
    static int narrowModes(const QStringList& folders, const QList<SharedFolder>& shared = {});
};

} // namespace quillon
