#include "linux/OthersGrabs.h"

#include <algorithm>
#include <xcb/xinput.h>

namespace quillon::platform::linux_ {

bool OthersGrabs::read(const ModifierMap& modifiers)
{
    const KeyGrabLooks::Read read = m_looks.read();
    for (const KeyGrabLooks::Answer& answer : read.answers) {
        if (answer.refusedGrab)
            m_plan.refusedByServer(answer.combo.first, answer.combo.second);
        heard(answer.combo, answer.othersHold);
    }
    if (read.any) {
        xcb_flush(m_c);
        tell(modifiers);
    }
    return read.any;
}

void OthersGrabs::heard(const Combo& combo, bool othersHold)
{
    if (m_thread.heard(combo, othersHold))
        m_thread.sync({combo.first});
}

std::set<OthersGrabs::Combo> OthersGrabs::probe(const std::set<Combo>& combos)
{
    std::set<Combo> held = m_looks.lookNow(combos);
    std::erase_if(held, [this](const Combo& combo) { return m_plan.isOwn(combo); });
    return held;
}

void OthersGrabs::setOwnGrabs(std::set<Combo> combos)
{
    std::vector<Combo> free;
    m_thread.sync(m_plan.setOwnGrabs(std::move(combos), free));
    for (const Combo& combo : free)
        heard(combo, false);
}

// Only a key another client holds with some modifiers is asked set by set,
// for every set a tap of every modifier grabs. Waited for here, before the
// grab: an ungrab of a probe made after it was seen to cut into it. Others'
// XInput grabs never show in a core probe: the replies to our grabs name
// those sets.
void OthersGrabs::probeAnyModifier(const std::set<uint8_t>& keys)
{
    if (keys.empty())
        return;
    std::set<Combo> whole;
    for (const uint8_t xKey : keys) {
        whole.insert({xKey, uint16_t(XCB_MOD_MASK_ANY)});
        m_plan.unsure(xKey);
    }
    std::set<Combo> each;
    for (const Combo& shared : probe(whole)) {
        for (const uint16_t set : m_plan.everySets())
            each.insert({shared.first, set});
    }
    for (const Combo& combo : probe(each))
        m_plan.hole(combo.first, combo.second);
}

void OthersGrabs::tell(const ModifierMap& modifiers)
{
    std::vector<Combo> refused = m_plan.takeNewRefusals();
    if (!refused.empty())
        m_thread.refused(std::move(refused));
    if (!m_plan.takeChanged())
        return;
    m_refusals.set(modifiers, m_plan.refusals(), m_plan.holes());
    m_thread.refusalsChanged();
}

} // namespace quillon::platform::linux_
