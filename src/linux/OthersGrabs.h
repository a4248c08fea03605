#pragma once

#include "linux/HeardRefusals.h"
#include "linux/KeyCombos.h"
#include "linux/KeyGrabLooks.h"
#include "linux/KeyGrabPlan.h"
#include "linux/ModifierMap.h"

#include <cstdint>
#include <functional>
#include <set>
#include <vector>
#include <xcb/xcb.h>

namespace quillon::platform::linux_ {

/// Others' grabs, between the looks (`KeyGrabLooks`, on the key thread's
/// connection) and the grab plan: what a look says goes into the plan, what
/// changed of the refusals to the main thread, and `isRefused` answers any
/// thread from what was last heard.
///
/// Window managers' bindings are core grabs, which never stand in the way of
/// our XInput grabs: which one a press activates would be chance. A look
/// tells whether another client holds the combination. Asked again as the
/// combination is wanted anew (a tap armed; a chord's letter another client
/// held at the last look, as its lead arms it) and after its lead gave it
/// back, so a program that took it after us gets it, and one that let it go
/// gives it back to us. Its answer is read in the loop as it comes: the
/// keyboard never waits for it (but for the look a lead's press makes before
/// its answer, see `ChordGrabs::apply`).
class OthersGrabs {
public:
    using Combo = KeyCombos::Combo;
    /// What it needs of the key thread.
    struct Thread {
        /// A look's answer, into the chords and the plan; true when the
        /// key's grabs must change.
        std::function<bool(const Combo&, bool othersHold)> heard;
        /// Sends what the plan makes of these keys' wants.
        std::function<void(const std::set<uint8_t>&)> sync;
        /// Main thread, later: combinations found held by others.
        std::function<void(std::vector<Combo>)> refused;
        /// Main thread, later: what `isRefused` answers has changed.
        std::function<void()> refusalsChanged;
    };

    OthersGrabs(xcb_connection_t* c, xcb_window_t root, KeyGrabPlan& plan, Thread thread)
        : m_c(c)
        , m_looks(c, root)
        , m_plan(plan)
        , m_thread(std::move(thread))
    {
    }

    KeyGrabLooks& looks() { return m_looks; }
    /// Reads the answers to the looks and grabs that are in; true when any
    /// was.
    bool read(const ModifierMap& modifiers);
    /// Another client holds a combination, or no longer does: it is left
    /// out of our grabs, or taken again.
    void heard(const Combo& combo, bool othersHold);
    /// Looks waited for: the combinations another client holds.
    std::set<Combo> probe(const std::set<Combo>& combos);
    /// Before a key is grabbed with every set: the modifier sets another
    /// client holds it with by a core grab, left out of ours.
    void probeAnyModifier(const std::set<uint8_t>& keys);
    /// Tells the main thread what changed of others' grabs.
    void tell(const ModifierMap& modifiers);
    /// Takes what this process's other connections hold for free again,
    /// wherever a look took it for another program's.
    void setOwnGrabs(std::set<Combo> combos);
    /// Any thread, no request.
    bool isRefused(uint8_t xKey, EventFlags flags) const { return m_refusals.isRefused(xKey, flags); }

private:
    xcb_connection_t* m_c;
    KeyGrabLooks m_looks;
    KeyGrabPlan& m_plan;
    Thread m_thread;
    HeardRefusals m_refusals;
};

} // namespace quillon::platform::linux_
