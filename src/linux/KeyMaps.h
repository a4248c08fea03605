#pragma once

#include "linux/KeymapWatch.h"
#include "linux/ModifierMap.h"

#include <cstdint>
#include <set>
#include <utility>
#include <xcb/xcb.h>

namespace quillon::platform::linux_ {

/// The keyboard's maps as the key thread follows them: the modifier map,
/// read afresh whenever it may have changed, and the server's notices that
/// a map changed, followed once for all the notices of one change.
class KeyMaps {
public:
    /// As the thread begins, before the maps are read: a change from here
    /// on is heard.
    void watch(xcb_connection_t* c) { m_watch = KeymapWatch::start(c); }
    /// Whether the event is a notice of a map change. One change comes as
    /// several (one per keyboard device, the key symbols and the modifier
    /// map apart): `takeChange` says so once, when the events in hand are
    /// read.
    bool heard(const xcb_generic_event_t* event);
    bool takeChange() { return std::exchange(m_changed, false); }
    /// Reads the modifier map afresh: a layout change (right Alt becoming a
    /// level three shift) may be only just under way, its notice not yet
    /// here. Returns the X modifier sets of every combination of the
    /// modifier keys, with their lock variants.
    std::set<uint16_t> loadModifiers(xcb_connection_t* c);
    const ModifierMap& modifiers() const { return m_modifiers; }

private:
    KeymapWatch m_watch;
    bool m_changed = false;
    ModifierMap m_modifiers;
};

} // namespace quillon::platform::linux_
