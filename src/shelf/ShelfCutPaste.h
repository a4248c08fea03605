#pragma once

#include "shelf/ShelfStore.h"
#include "support/Lifetime.h"

#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>

namespace quillon {

/// Cut and paste of the shelf's files. Ctrl+X on the open shelf puts the
/// items' files on the clipboard marked as cut; once a paste (Ctrl+V in any
/// window) follows while the clipboard still holds them, the items whose
/// files have all moved away leave the shelf, 3 s later.
class ShelfCutPaste {
public:
    explicit ShelfCutPaste(ShelfStore& store);
    ~ShelfCutPaste();
    ShelfCutPaste(const ShelfCutPaste&) = delete;
    ShelfCutPaste& operator=(const ShelfCutPaste&) = delete;

    /// The open shelf put files on the clipboard, whose change count is now
    /// `changeCount`: `ids` were cut, or none for a plain copy.
    void staged(const QSet<QUuid>& ids, int changeCount);
    /// Forgets the cut and stops watching for the paste.
    void cancel();

    const QSet<QUuid>& cutItemIDs() const { return m_cutItemIDs; }
    bool pasteWatched() const { return m_pasteMonitor.has_value(); }

    /// The cut was given up or pasted: the cards drop their cut marks.
    std::function<void()> onCancelled;

    static constexpr double removalDelay = 3.0;

private:
    void pastePerformed();
    void removeMovedAway(const QSet<QUuid>& ids);
    void removePasteMonitor();

    ShelfStore& m_store;
    QSet<QUuid> m_cutItemIDs;
    int m_cutChangeCount = 0;
    std::optional<int> m_pasteMonitor;
    Lifetime m_lifetime;
};

} // namespace quillon
