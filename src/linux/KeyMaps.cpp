/*
 * Collapses the server's map notices into one pending change flag, and rebuilds the X modifier
 * sets from a freshly read modifier map.
 */
#include "linux/KeyMaps.h"

#include "linux/KeyCombos.h"
#include "platform/KeyInterceptor.h"

namespace quillon::platform::linux_ {

bool KeyMaps::heard(const xcb_generic_event_t* event)
{
    if (!m_watch.changed(event))
        return false;
    m_changed = true;
    return true;
}

std::set<uint16_t> KeyMaps::loadModifiers(xcb_connection_t* c)
{
    // If the read fails, the map read last is kept, and the sets are built from that one.
    if (auto map = ModifierMap::load(c))
        m_modifiers = std::move(*map);
    std::set<uint16_t> every;
    for (const EventFlags combination : KeyGrab::everyModifier())
        every.merge(KeyCombos::xModifierSets(m_modifiers, combination));
    return every;
}

} // namespace quillon::platform::linux_
