#pragma once

#include "support/OpenFolder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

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
    /// The shelf's folder, inside the data folder.
    static QString shelfFolder();

    /// One of Quillon's folders that belongs to another account (itself, a
    /// link in its place, or what that leads to), or a link into a folder
    /// others can write, and the notice that tells so.
    struct Refusal {
        QString folder;
        QString notice;
    };
    /// Looks once, at start before anything reads or writes them, at whom
    /// the data, settings, log and shelf folders belong to. Each that is
    /// another account's is left alone for the rest of the run: nothing is
    /// read from it, written into it or narrowed in it.
    static QList<Refusal> refuseOthersFolders();
    /// What `refuseOthersFolders` refused.
    static QList<Refusal> refusals();
    /// Whether `path` is a refused folder or lies inside one.
    static bool isRefused(const QString& path);
    /// Whether `folder` is refused: it, a link on the way or the folder a
    /// link in its place leads to is another account's, or such a link
    /// leads into a folder others can write (OwnFileTarget's rule).
    static bool belongsToAnother(const QString& folder);
    /// Why `folder` is refused, in words that follow its path ("belongs to
    /// another account"); none when it is not.
    static std::optional<QString> refusalOf(const QString& folder);

    /// A folder among them that holds the user's files beside Quillon's
    /// (the shelf's): only the entries `isOurs` names are narrowed there.
    struct SharedFolder {
        QString path;
        std::function<bool(const QByteArray& name, OpenFolder::Kind kind)> isOurs;
    };

    /// Takes group and other access away from each folder and everything of
    /// Quillon's in it, never through a link below it (a folder that is a
    /// link itself is narrowed at its target, when that is the user's); a
    /// refused folder is skipped. What an older version or
    /// another program left open becomes the user's only; what the user put
    /// into a shared folder keeps its mode. Answers how many entries
    /// changed. Walks whole trees: for a background thread, given
    /// `folders()`.
    static int narrowModes(const QStringList& folders, const QList<SharedFolder>& shared = {});
};

} // namespace quillon
