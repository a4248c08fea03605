#pragma once

#include <QString>
#include <QStringList>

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

    /// Takes group and other access away from each folder and everything in
    /// it, never through a link: what an older version or another program
    /// left open becomes the user's only. Answers how many entries changed.
    /// Walks whole trees: for a background thread, given `folders()`.
    static int narrowModes(const QStringList& folders);
};

} // namespace quillon
