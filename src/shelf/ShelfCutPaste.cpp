/*
 * Records a cut of shelf items and waits for a paste while the clipboard is unchanged, then
 * removes the items whose files have left. staged stores the cut ids and the clipboard's change
 * count, and listens for V with the command modifier. pastePerformed compares the change counts,
 * ends the cut, and schedules removeMovedAway after removalDelay. removeMovedAway checks each file
 * on disk before touching the store.
 */
#include "shelf/ShelfCutPaste.h"

#include "input/KeyCodes.h"
#include "platform/Platform.h"
#include "platform/UriList.h"
#include "support/Log.h"

#include <sys/stat.h>

namespace quillon {

ShelfCutPaste::ShelfCutPaste(ShelfStore& store)
    : m_store(store)
{
}

ShelfCutPaste::~ShelfCutPaste()
{
    removePasteMonitor();
}

void ShelfCutPaste::staged(const QSet<QUuid>& ids, int changeCount)
{
    m_cutItemIDs = ids;
    m_cutChangeCount = changeCount;
    // An earlier listener is dropped first, so a second staging replaces the first instead of
    // adding a listener; an empty set (a plain copy) leaves none.
    removePasteMonitor();
    if (ids.isEmpty())
        return;
    m_pasteMonitor = platform::platform().keyEvents().addListener(
        [this](const platform::KeyEvent& event) {
            if (event.type == platform::KeyEvent::Type::keyDown && event.keyCode == KeyCode::v &&
                (event.flags & platform::KeyFlags::command))
                pastePerformed();
        },
        platform::KeyInterest::keysOf({KeyCode::v}, platform::KeyFlags::command));
}

void ShelfCutPaste::pastePerformed()
{
    if (m_cutItemIDs.isEmpty())
        return;
    // A changed count means something else went onto the clipboard after the cut, so this paste is
    // not of these files and the cut is given up.
    if (platform::platform().pasteboard().changeCount() != m_cutChangeCount) {
        cancel();
        return;
    }
    // Copied before cancel clears m_cutItemIDs; the delayed removal works from this copy.
    const QSet<QUuid> ids = m_cutItemIDs;
    cancel();
    m_lifetime.after(removalDelay, [this, ids] { removeMovedAway(ids); });
}

void ShelfCutPaste::removeMovedAway(const QSet<QUuid>& ids)
{
    // The paste may have been into a text field, or a file manager may still
    // be moving the files: only items whose files have all left go.
    QSet<QUuid> gone;
    bool thinned = false;
    for (const ShelfItem& item : m_store.items()) {
        if (!ids.contains(item.id))
            continue;
        int present = 0;
        for (const QUrl& url : item.urls) {
            struct stat info {};
            // lstat checks the link itself, so a dangling symlink left in place still counts as
            // present.
            if (::lstat(platform::localPath(url).constData(), &info) == 0)
                ++present;
        }
        // For an item of 3 files with 1 still present, the item stays and the store is reloaded;
        // with 0 present it is removed.
        if (present == 0)
            gone.insert(item.id);
        else if (present < item.urls.size())
            thinned = true;
    }
    Log::debug([&] {
        return QStringLiteral("Shelf: after the paste %1 of %2 cut item(s) had left")
            .arg(gone.size())
            .arg(ids.size());
    });
    if (!gone.isEmpty())
        m_store.remove(gone);
    // The cards show what the item folders still hold.
    if (thinned)
        m_store.reload();
}

void ShelfCutPaste::cancel()
{
    m_cutItemIDs.clear();
    removePasteMonitor();
    if (onCancelled)
        onCancelled();
}

void ShelfCutPaste::removePasteMonitor()
{
    // Guarded so removeListener only gets an id that addListener returned.
    if (m_pasteMonitor)
        platform::platform().keyEvents().removeListener(*m_pasteMonitor);
    m_pasteMonitor.reset();
}

} // namespace quillon
