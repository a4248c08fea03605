#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>

namespace quillon {

/// A folder held by a descriptor and never reached through a symbolic link.
/// Whatever is read, made, narrowed or removed through it stays inside it,
/// even when a name on the way is swapped for a link meanwhile. Names are the
/// file system's bytes, so that no name is lost to a decoding.
class OpenFolder {
public:
    enum class Kind { missing, file, folder, link, other };

    /// The folder at `path`. The folders above it may be links (a home
    /// folder on another disk); the last name may not. Not opened (EACCES)
    /// in a folder of Quillon's that another account owns (AppFiles).
    explicit OpenFolder(const QString& path);
    ~OpenFolder();
    OpenFolder(OpenFolder&& other) noexcept;
    OpenFolder& operator=(OpenFolder&& other) noexcept;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    /// Why the folder could not be opened: ENOENT when nothing is there,
    /// ELOOP for a link, ENOTDIR for a file; 0 when it is open.
    int openError() const { return m_error; }
    /// `openError` in words: "it is a link", "it is not a folder", …
    QString openErrorText() const;

    /// A folder inside this one, opened the same way.
    OpenFolder child(const QByteArray& name) const;
    /// Every entry but "." and "..", in no particular order; empty when the
    /// folder cannot be listed (`listed` says whether it could).
    QList<QByteArray> names(bool* listed = nullptr) const;
    /// What the name stands for, the link itself for a link.
    Kind kindOf(const QByteArray& name) const;
    /// The mode bits of an entry, the link's own for a link; none when missing.
    std::optional<mode_t> modeOf(const QByteArray& name) const;
    /// Removes a file, a link (never what it points at) or a whole folder
    /// (its links as links). True when nothing is left under the name.
    bool remove(const QByteArray& name) const;
    /// Whether an entry is Quillon's own to narrow, by its path below the
    /// folder the narrowing began in ("Shelf/notes.txt"). An entry that is
    /// not keeps its mode, and so does everything below it.
    using Owned = std::function<bool(const QByteArray& path, Kind kind)>;
    /// Takes group and other access away from this folder and from every
    /// entry below it that is `owned` (all, without a test), never through
    /// a link; answers how many changed.
    int narrowModes(const Owned& owned = {}) const;

    int descriptor() const { return m_fd; }

private:
    OpenFolder(int fd, int error);
    int narrowModes(const Owned& owned, const QByteArray& below) const;

    int m_fd = -1;
    int m_error = 0;
};

} // namespace quillon
