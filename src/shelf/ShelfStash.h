#pragma once

#include "shelf/ShelfStore.h"
#include "support/Lifetime.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

namespace quillon {

/// Files put on the shelf without a drag: the shelf chord, which stashes the
/// files selected in the file manager or else opens or closes the shelf, and
/// files handed in from outside (screenshots, a settings export). What the
/// chord does once the selection is known is the plain `answer`; the shelf
/// itself is reached only through the callbacks.
class ShelfStash {
public:
    /// What the chord does to the shelf.
    enum class Move { none, open, close };
    struct Outcome {
        Move move = Move::none;
        bool haptic = false;
        /// Cards the chord brought again: pulsed at once on the open shelf,
        /// or `pulseDelay` after the chord opens it.
        QSet<QUuid> pulse;
        /// False when there was nothing to show: the shelf is closed and empty.
        bool shown = true;
        bool operator==(const Outcome&) const = default;
    };
    /// The chord's outcome: `added` is what the selected files did to the
    /// store (none without a selection), `open` and `holdsItems` the shelf now.
    static Outcome answer(const std::optional<ShelfStore::AddResult>& added, bool open, bool holdsItems);

    explicit ShelfStash(ShelfStore& store);
    ShelfStash(const ShelfStash&) = delete;
    ShelfStash& operator=(const ShelfStash&) = delete;

    /// Chord and outside files count only while on.
    void setEnabled(bool on) { m_enabled = on; }
    /// The shelf chord. False when there was nothing to show; when the answer
    /// waits for the file manager, true, and `onNothingToShow` follows.
    bool chord();
    /// What could not be stashed ("photo.png: the disk is full"); empty when
    /// the shelf has its copies.
    using Done = std::function<void(const QStringList& failures)>;
    /// Puts files on the shelf from outside without opening it; `done`
    /// hears how it went once the copies have ended.
    void add(const QList<QUrl>& urls, Done done = {});

    /// Whether the shelf is open now.
    std::function<bool()> isOpen;
    std::function<void()> onHaptic;
    std::function<void()> onOpen;
    std::function<void()> onClose;
    /// Pulses cards on the open shelf.
    std::function<void(const QSet<QUuid>&)> onPulse;
    /// The chord's late answer turned out to be "nothing to show".
    std::function<void()> onNothingToShow;

    static constexpr double pulseDelay = 0.35;

private:
    bool selectionArrived(const QList<QUrl>& urls);

    ShelfStore& m_store;
    bool m_enabled = false;
    Lifetime m_lifetime;
};

} // namespace quillon
