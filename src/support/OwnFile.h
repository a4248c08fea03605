#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <fcntl.h>
#include <functional>
#include <sys/types.h>

namespace quillon {

/// Quillon uses only what its user owns. Inside its own folders, a file (or
/// a link, or a folder) of another account's is never read, written or
/// shown as the user's: it is renamed aside in place as
/// "<name>.foreign-<time>", unread, and told once with its path. Asked of
/// the descriptor opened on the entry itself, never of what a link points at.
namespace OwnFile {

/// Opens `path` as open(2) does with `flags`, adding O_NOFOLLOW and
/// O_CLOEXEC (a link in its place gives ELOOP). What it opens, or the link
/// standing there, that belongs to another account is closed unread and set
/// aside, and the open tried once more: with O_CREAT that makes the user's
/// own file, without it the answer is ENOENT. -1 with errno on failure
/// (EACCES when another account's entry could not be moved aside).
int open(const QString& path, int flags, mode_t mode = 0600);
/// The same for `name` in the folder open as `folder`; `path` names it in
/// words.
int openAt(int folder, const QByteArray& name, const QString& path, int flags, mode_t mode = 0600);

/// Whether the entry `name` in `folder` (the link itself for a link) is
/// another account's.
bool isOthers(int folder, const QByteArray& name);
/// Whether what `fd` is open on is another account's.
bool isOthers(int fd);

/// Sets another account's entry at `path` aside as `open` does; true when
/// nothing of another account's is left under that name (so also when the
/// entry is the user's, or missing).
bool keepOut(const QString& path);
/// The same for `name` in the folder open as `folder`.
bool keepOut(int folder, const QByteArray& name, const QString& path);

/// Whether `name` is one this sets aside names as ("notes.txt.foreign-…").
bool isSetAsideName(const QByteArray& name);

/// The name an entry `name` in `folder` goes aside under:
/// "<name><mark><time>", and "-2", "-3", … where that is taken. A name too
/// long to take all that within a file name's 255 bytes is shortened in its
/// middle, its start and its ending (".txt") kept.
QByteArray asideName(int folder, const QByteArray& name, const QByteArray& mark, const QDateTime& now);

/// Where what is set aside is told, on the thread that found it: once
/// each, with its path. What was found before one is given waits for it.
void setTeller(std::function<void(const QString& notice)> teller);

} // namespace OwnFile
} // namespace quillon
