#include "linux/KeyGrabThread.h"

#include "linux/X11Connection.h"

#include <algorithm>
#include <xcb/xinput.h>

namespace quillon::platform::linux_ {

// Window managers' bindings are core grabs, which never stand in the way of
// our XInput grabs: which one a press activates would be chance. A look
// (`KeyGrabLooks`) tells whether another client holds the combination.
// Asked again as the combination is wanted anew (a tap armed; a chord's
// letter another client held at the last look, as its lead arms it) and
// after its lead gave it back, so a program that took it after us gets it,
// and one that let it go gives it back to us. Its answer is read in the loop
// as it comes: the keyboard never waits for it (but for the look a lead's
// press makes before its answer, see `ChordGrabs::apply`).
bool KeyGrabThread::readChecks()
{
    const KeyGrabLooks::Read read = m_looks.read();
    for (const KeyGrabLooks::Answer& answer : read.answers) {
        if (answer.refusedGrab)
            m_plan.refusedByServer(answer.combo.first, answer.combo.second);
        heard(answer.combo, answer.othersHold);
    }
    if (read.any) {
        xcb_flush(conn());
        tellRefusals();
    }
    return read.any;
}

void KeyGrabThread::heard(const Combo& combo, bool othersHold)
{
    if (m_chordGrabs.heard(combo, othersHold))
        sync({combo.first});
}

std::set<KeyGrabThread::Combo> KeyGrabThread::probe(const std::set<Combo>& combos)
{
    std::set<Combo> held = m_looks.lookNow(combos);
    std::erase_if(held, [this](const Combo& combo) { return m_plan.isOwn(combo); });
    return held;
}

void KeyGrabThread::applyOwnGrabs(std::set<Combo> combos)
{
    std::vector<Combo> free;
    sync(m_plan.setOwnGrabs(std::move(combos), free));
    for (const Combo& combo : free)
        heard(combo, false);
}

// Only a key another client holds with some modifiers is asked set by set,
// for every set a tap of every modifier grabs. Waited for here, before the grab: an ungrab of a probe made
// after it was seen to cut into it. Others' XInput grabs never show in a core
// probe: the replies to our grabs name those sets.
void KeyGrabThread::probeAnyModifier(const std::set<uint8_t>& keys)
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

void KeyGrabThread::tellRefusals()
{
    std::vector<Combo> refused = m_plan.takeNewRefusals();
    if (!refused.empty() && m_callbacks.onRefused)
        post([this, refused = std::move(refused)] { m_callbacks.onRefused(refused); });
    if (!m_plan.takeChanged())
        return;
    m_refusals.set(m_modifiers, m_plan.refusals(), m_plan.holes());
    if (m_callbacks.onRefusalsChanged)
        post([this] { m_callbacks.onRefusalsChanged(); });
}

bool KeyGrabThread::isRefused(uint16_t keyCode, EventFlags flags) const
{
    const auto xKey = KeyCodeMap::xKeyCode(keyCode);
    return xKey && m_refusals.isRefused(*xKey, flags);
}

} // namespace quillon::platform::linux_
