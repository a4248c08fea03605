#include "linux/KeyGrabLedger.h"

#include <algorithm>

namespace quillon::platform::linux_ {

namespace {

bool wants(const KeyGrabLedger::Want& want, uint16_t set)
{
    return want.sets.count(set) || (want.any && !want.holes.count(set));
}

} // namespace

bool KeyGrabLedger::covers(const Held& held, uint16_t set)
{
    return held.sets.count(set) || (held.any && !held.holes.count(set));
}

bool KeyGrabLedger::covers(uint8_t key, uint16_t set) const
{
    const auto held = m_held.find(key);
    return held != m_held.end() && covers(held->second, set);
}

int KeyGrabLedger::count() const
{
    int n = 0;
    for (const auto& [key, held] : m_held)
        n += int(held.any) + int(held.sets.size());
    return n;
}

std::vector<KeyGrabLedger::Request> KeyGrabLedger::change(uint8_t key, const Want& want)
{
    std::vector<Request> requests;
    Held& held = m_held[key];
    // Our AnyModifier grab goes only with every grab of ours on the key; so
    // does whatever may be left of an entry cut into.
    if ((held.any && !want.any) || held.unsure) {
        requests.push_back({Request::Kind::ungrab, key, {anyModifier}});
        held = Held();
    }
    if (want.any && !held.any) {
        // A fresh grab, whole: no hole of an earlier one carries over.
        requests.push_back({Request::Kind::grab, key, {anyModifier}});
        held.any = true;
        held.holes.clear();
    }
    Request grab{Request::Kind::grab, key, {}};
    Request ungrab{Request::Kind::ungrab, key, {}};
    for (int s = 0; s < modifierSets; ++s) {
        const auto set = uint16_t(s);
        bool wanted = wants(want, set);
        // A refusal stands while the set stays wanted: asked again at once,
        // it would be refused again, as often as the key thread looked.
        if (!wanted)
            held.refused.erase(set);
        else if (held.refused.count(set))
            wanted = false;
        if (wanted == covers(held, set))
            continue;
        if (wanted) {
            // A hole others held and let go is filled by a grab of its own.
            grab.sets.push_back(set);
            held.sets.insert(set);
        } else {
            ungrab.sets.push_back(set);
            held.sets.erase(set);
            if (held.any)
                held.holes.insert(set);
        }
    }
    if (!ungrab.sets.empty())
        requests.push_back(std::move(ungrab));
    if (!grab.sets.empty())
        requests.push_back(std::move(grab));
    if (!held.any && held.sets.empty() && held.refused.empty())
        m_held.erase(key);
    return requests;
}

void KeyGrabLedger::refused(uint8_t key, const std::vector<uint16_t>& sets)
{
    const auto it = m_held.find(key);
    if (it == m_held.end())
        return;
    Held& held = it->second;
    for (const uint16_t set : sets) {
        if (set == anyModifier) {
            held.any = false;
            held.holes.clear();
        } else if (held.sets.erase(set)) {
            held.refused.insert(set);
        }
    }
    if (!held.any && held.sets.empty() && held.refused.empty() && !held.unsure)
        m_held.erase(it);
}

void KeyGrabLedger::unsure(uint8_t key)
{
    m_held[key].unsure = true;
}

} // namespace quillon::platform::linux_
