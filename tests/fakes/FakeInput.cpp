/*
 * Key listeners, pointer monitors and hot keys that tests drive by hand. When `available` is
 * false, key listeners and pointer monitors are refused with no token; otherwise each handler goes
 * into an Observers list, which hands back the token. A hot key registration is recorded, refused
 * at once if its combination is in `refused`, and otherwise given a new ref and queued until
 * `settle` gives its verdict. `fire` and `fireId` pass an id to the installed handlers.
 */
#include "fakes/FakeInput.h"

#include <utility>

namespace quillon::fakes {

std::optional<int> FakeKeyEvents::addListener(std::function<void(const platform::KeyEvent&)> handler,
                                              platform::KeyInterest interest)
{
    if (!available)
        return std::nullopt;
    // Counted only after the availability check, so a refused listener adds nothing to `installs`.
    ++installs;
    // As on the desktop: what a listener did not ask for never reaches it.
    return m_listeners.add(
        [handler = std::move(handler), interest = std::move(interest)](const platform::KeyEvent& event) {
            // The interest is checked on each event, so a listener never hears keys outside it.
            if (interest.covers(event))
                handler(event);
        });
}

std::optional<int> FakePointer::addMouseDownMonitor(std::function<void(const platform::MouseDown&)> handler)
{
    if (!available)
        return std::nullopt;
    return m_downs.add(std::move(handler));
}

std::optional<int> FakePointer::addDragMonitor(std::function<void(platform::DragPhase)> handler)
{
    if (!available)
        return std::nullopt;
    return m_drags.add(std::move(handler));
}

std::optional<int> FakePointer::addScrollMonitor(std::function<void(int button)> handler)
{
    if (!available)
        return std::nullopt;
    return m_scrolls.add(std::move(handler));
}

// Never refused: unlike the other monitors, hot key handlers have no availability switch.
std::optional<int> FakeHotKeys::installHandler(std::function<void(platform::HotKeyId)> handler)
{
    return m_handlers.add(std::move(handler));
}

platform::HotKeys::Registration FakeHotKeys::registerKey(uint32_t keyCode, uint32_t modifiers,
                                                         platform::HotKeyId id)
{
    attempts.push_back({keyCode, modifiers, id});
    // The attempt is already recorded, but a refused combination takes no ref.
    if (refused.count({keyCode, modifiers}))
        return {statusTaken, std::nullopt};
    // Refs start at 1 and only grow, so none is reused after `unregisterKey`: a first registration
    // gets 1, the next 2.
    const int ref = ++m_lastRef;
    registered[ref] = {keyCode, modifiers, id};
    // The status 0 returned below is provisional until `settle` judges this ref.
    m_unjudged.push_back(ref);
    return {0, ref};
}

void FakeHotKeys::settle()
{
    // The queue is emptied before any handler runs, so a second `settle` judges nothing twice, and
    // a key registered from a verdict handler waits for the next one.
    for (const int ref : std::exchange(m_unjudged, {})) {
        const auto it = registered.find(ref);
        // A key unregistered before settling gets no verdict at all.
        if (it == registered.end())
            continue;
        if (heldLater.count({it->second.keyCode, it->second.modifiers})) {
            // Erased before the handlers hear it, so `fire` on this ref afterwards does nothing.
            registered.erase(it);
            m_verdictHandlers.notify(ref, statusTaken);
        } else {
            m_verdictHandlers.notify(ref, 0);
        }
    }
}

void FakeHotKeys::fire(int ref)
{
    const auto it = registered.find(ref);
    // An unknown or unregistered ref fires nothing.
    if (it != registered.end())
        m_handlers.notify(it->second.id);
}

} // namespace quillon::fakes
