#pragma once

#include <QByteArray>
#include <QString>

namespace quillon {

/// Where one of Quillon's entries (a stored file, or one of its folders)
/// leads, under the one rule for links: a link is followed only where every
/// link on the way is the user's own, the target is the user's own and of
/// the kind asked for, and the folder holding the target is writable by
/// nobody else (so the user's links into a dotfiles folder work, and nobody
/// else can turn one). Found by walking the links through descriptors:
/// whatever is opened through it is the folder and name judged here, and an
/// open checks once more on the descriptor it opened.
class OwnFileTarget {
public:
    enum class Kind { file, folder };
    enum class Verdict {
        /// Nothing under the name (or its folder is missing).
        missing,
        /// The user's entry itself, or the user's entry a followed link leads to.
        own,
        /// The entry itself (file, folder or link) is another account's:
        /// it goes aside unread (OwnFile).
        others,
        /// A link of the user's that is not followed; `reason` says why.
        refused,
    };

    /// Judges the entry at `path`. The folders above it are taken as they
    /// are (a home folder may be reached through the system's links).
    OwnFileTarget(const QString& path, Kind kind);
    ~OwnFileTarget();
    OwnFileTarget(const OwnFileTarget&) = delete;
    OwnFileTarget& operator=(const OwnFileTarget&) = delete;

    Verdict verdict() const { return m_verdict; }
    /// Whether the entry is a link (followed or not).
    bool isLink() const { return m_linked; }
    /// Why a link is not followed, in words that follow "it is" ("a link to
    /// a folder"); for another account's entry, "another account's".
    QString reason() const { return m_reason; }
    /// Whether the refusal is for another account's link or target, rather
    /// than for the target's kind or folder.
    bool isRefusedAsOthers() const { return m_othersOnWay; }

    /// The folder holding what the entry leads to (its own folder for
    /// anything but a followed link), open while this lives; -1 when its
    /// own folder could not be opened (`folderError` says why).
    int folder() const { return m_target >= 0 ? m_target : m_entryFolder; }
    int folderError() const { return m_folderError; }
    /// The name in `folder` (the target's for a followed link).
    const QByteArray& name() const { return m_target >= 0 ? m_targetName : m_entryName; }
    /// That name's path in words.
    QString path() const { return m_target >= 0 ? m_targetPath : m_entryPath; }
    /// The entry itself, whatever it leads to: its folder, name and path.
    int entryFolder() const { return m_entryFolder; }
    const QByteArray& entryName() const { return m_entryName; }
    const QString& entryPath() const { return m_entryPath; }

    /// Opens what a followed link leads to, as openat(2) does with `flags`
    /// (adding O_NOFOLLOW and O_CLOEXEC), and checks the descriptor: the
    /// user's own and a plain file, or a folder for a folder. -1 with errno
    /// otherwise (EACCES for another account's, ELOOP for a link put there
    /// since, EINVAL for another kind).
    int openTarget(int flags) const;

    /// Whether a folder is writable by nobody but its owner, who is the user
    /// or the system.
    static bool isPrivateFolder(int folder);

private:
    void refuse(const QString& reason, bool others = false);

    Verdict m_verdict = Verdict::missing;
    bool m_linked = false;
    bool m_othersOnWay = false;
    QString m_reason;
    int m_entryFolder = -1;
    int m_folderError = 0;
    QByteArray m_entryName;
    QString m_entryPath;
    int m_target = -1;
    QByteArray m_targetName;
    QString m_targetPath;
    Kind m_kind;
};

} // namespace quillon
