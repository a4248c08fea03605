/*
 * Turns the shelf chord and files handed in from outside into store stashes and shelf callbacks.
 * chord reads the file manager's selection when that app is frontmost, keeps only the local
 * entries that exist, and passes them to selectionArrived. selectionArrived stashes them, asks
 * answer what to do, and fires the callbacks. isOpen, onHaptic, onOpen, onClose and onPulse are
 * called without checks, so they must be set before chord is used.
 */
#include "shelf/ShelfStash.h"

#include "platform/Platform.h"
#include "platform/UriList.h"
#include "support/CrashReporter.h"
#include "support/Log.h"

#include <QStringList>

#include <sys/stat.h>

namespace quillon {

ShelfStash::Outcome ShelfStash::answer(const std::optional<ShelfStore::AddResult>& added, bool open,
                                       bool holdsItems)
{
    Outcome outcome;
    if (added) {
        // Haptic feedback fires when files were added or a copy is still under way, and not for
        // duplicates alone.
        outcome.haptic = !added->added.isEmpty() || added->pending.has_value();
        outcome.pulse = added->duplicates;
        // Example: duplicates {A}, nothing added and a closed shelf give move open, pulse {A} and
        // no haptic.
        if (!outcome.pulse.isEmpty() && !open)
            outcome.move = Move::open;
        return outcome;
    }
    // With no selection the chord toggles the shelf. A closed, empty shelf stays closed and
    // reports shown false.
    if (open)
        outcome.move = Move::close;
    else if (holdsItems)
        outcome.move = Move::open;
    else
        outcome.shown = false;
    return outcome;
}

ShelfStash::ShelfStash(ShelfStore& store)
    : m_store(store)
{
}

bool ShelfStash::chord()
{
    // When the shelf is off, the chord does nothing but still reports that something was shown.
    if (!m_enabled)
        return true;
    platform::FileManagerSelection& selection = platform::platform().fileManagerSelection();
    if (!selection.isFrontmost())
        return selectionArrived({});
    // The selection answers later, so the chord does too.
    selection.read(m_lifetime.guard([this](const platform::FileManagerSelection::Answer& answer) {
        // Checked again because the shelf may have been switched off while the answer was pending.
        if (!m_enabled)
            return;
        if (answer.error)
            Log::debug(
                [&] { return QStringLiteral("Shelf: file manager selection failed: ") + *answer.error; });
        // A link is taken as itself (lstat): one that points nowhere is
        // refused by the stash, by name, rather than dropped without a word.
        QList<QUrl> files;
        for (const QUrl& url : answer.files) {
            struct stat info {};
            if (url.isLocalFile() && ::lstat(platform::localPath(url).constData(), &info) == 0)
                files.append(url);
        }
        // The real result arrives only now, so a "nothing to show" result is passed on through
        // onNothingToShow.
        if (!selectionArrived(files) && onNothingToShow)
            onNothingToShow();
    }));
    return true;
}

bool ShelfStash::selectionArrived(const QList<QUrl>& urls)
{
    std::optional<ShelfStore::AddResult> added;
    if (!urls.isEmpty())
        added = m_store.stash(urls);
    const Outcome outcome =
        answer(added, isOpen(), !m_store.items().isEmpty() || !m_store.pending().isEmpty());
    if (outcome.haptic)
        onHaptic();
    if (outcome.move == Move::open)
        onOpen();
    else if (outcome.move == Move::close)
        onClose();
    if (outcome.pulse.isEmpty())
        return outcome.shown;
    // Cards are pulsed at once on an open shelf, or after pulseDelay when this chord is opening
    // the shelf.
    if (outcome.move != Move::open)
        onPulse(outcome.pulse);
    else
        m_lifetime.after(pulseDelay, [this, ids = outcome.pulse] { onPulse(ids); });
    return outcome.shown;
}

void ShelfStash::add(const QList<QUrl>& urls, Done done)
{
    if (!m_enabled || urls.isEmpty()) {
        // Callers always hear back, with one reason in the list.
        if (done)
            done({m_enabled ? QStringLiteral("nothing to stash") : QStringLiteral("the shelf is off")});
        return;
    }
    QStringList names;
    for (const QUrl& url : urls)
        names.append(url.fileName());
    CrashReporter::breadcrumb(
        QStringLiteral("shelf: stash %1 \u2014 %2").arg(urls.size()).arg(names.join(", ")));
    const ShelfStore::AddResult result = m_store.stash(
        urls, m_lifetime.guard([this, done = std::move(done)](const ShelfStore::AddResult& outcome) {
            Log::debug([&] {
                return QStringLiteral("Shelf: stashed %1, %2 duplicate(s), %3 held")
                    .arg(outcome.added.size())
                    .arg(outcome.duplicates.size())
                    .arg(m_store.items().size());
            });
            if (done)
                done(outcome.failures);
        }));
    // Haptic feedback follows the immediate result, so it fires when the copy is queued, before it
    // finishes.
    if (!result.added.isEmpty() || result.pending)
        onHaptic();
}

} // namespace quillon
