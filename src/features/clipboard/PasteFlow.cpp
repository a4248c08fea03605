/*
 * Works out the paste flow's next step: the current state, an event and the entry count give a new
 * state, the actions to run and whether the key is swallowed. `reduce` sorts events by type. V
 * presses go to `pasteKey`, which moves idle to holding and then back to idle, and keys heard by
 * the open menu go to `menuKey`. Timer, pointer, activation and deactivate events are handled
 * inline. `keep` builds a result that leaves the state unchanged, and `digit` and `menuKeys` map
 * key codes to 1-based slots and to the set the menu takes over.
 */
#include "features/clipboard/PasteFlow.h"

#include "input/KeyCodes.h"

#include <algorithm>

namespace quillon {

namespace {

using A = PasteFlow::ActionType;
using P = PasteFlow::Phase;

// Returns the state as given, with optional actions. `swallow` says whether the key is swallowed.
PasteFlow::Result keep(PasteFlow::State s, bool swallow, std::vector<PasteFlow::Action> actions = {})
{
    return {s, std::move(actions), swallow};
}

PasteFlow::Result pasteKey(PasteFlow::State s, const PasteFlow::Event& e)
{
    namespace F = platform::KeyFlags;
    if (e.code != KeyCode::v)
        return keep(s, false);
    switch (s.phase) {
    case P::idle: {
        if (e.isKeyUp)
            return keep(s, false);
        // Only the command flag may be set among these four: V with command and shift, for
        // instance, is passed on untouched.
        const auto mods = e.flags & (F::command | F::option | F::control | F::shift);
        if (mods != F::command)
            return keep(s, false);
        // A held-down repeat while idle is swallowed but starts no hold.
        if (e.isRepeat)
            return keep(s, true);
        // Slot 0 because nothing is highlighted until the menu opens.
        return {{P::holding, 0}, {{A::prepare}, {A::armHold}}, true};
    }
    case P::holding:
        // Letting V go before the hold timer fires pastes normally and returns to idle.
        if (e.isKeyUp)
            return {{}, {{A::passThrough}}, true};
        return keep(s, true);
    case P::menu:
        // The menu's own tap swallows V while the menu is open.
        return keep(s, false);
    }
    return keep(s, false);
}

PasteFlow::Result menuKey(PasteFlow::State s, const PasteFlow::Event& e, int count)
{
    if (s.phase != P::menu)
        return keep(s, false);
    const int code = e.code;
    const int d = PasteFlow::digit(code);
    const auto taken = PasteFlow::menuKeys();
    if (std::find(taken.begin(), taken.end(), code) == taken.end())
        return keep(s, false);
    // Key-ups of taken keys, and V itself, are swallowed without acting.
    if (e.isKeyUp || code == KeyCode::v)
        return keep(s, true);
    switch (code) {
    case KeyCode::returnKey:
    case KeyCode::keypadEnter:
        return {{}, {{A::paste, s.highlighted}}, true};
    case KeyCode::grave:
        return keep(s, true, {{A::otherTab}});
    case KeyCode::leftArrow:
        return keep(s, true, {{A::recentTab}});
    case KeyCode::rightArrow:
        return keep(s, true, {{A::pinsTab}});
    case KeyCode::downArrow: {
        // Moves one slot down, capped at `count` and never below 1: with count 3 and highlight 3
        // it stays 3; with count 0 it gives 1.
        const int h = std::max(1, std::min(count, s.highlighted + 1));
        return keep(PasteFlow::State::menu(h), true, {{A::highlight, h}});
    }
    case KeyCode::upArrow: {
        const int h = std::max(1, s.highlighted - 1);
        return keep(PasteFlow::State::menu(h), true, {{A::highlight, h}});
    }
    case KeyCode::escape:
        return {{}, {{A::dismiss}}, true};
    default:
        break;
    }
    // A digit within range pastes that slot at once: "3" with 5 entries pastes slot 3. Any other
    // taken key is only swallowed.
    if (d >= 1 && d <= count)
        return {{}, {{A::paste, d}}, true};
    return keep(s, true);
}

} // namespace

PasteFlow::Result PasteFlow::reduce(State s, const Event& e, int count)
{
    switch (e.type) {
    case EventType::pasteKey:
        return pasteKey(s, e);
    case EventType::menuKey:
        return menuKey(s, e, count);
    case EventType::commandUp:
        // Releasing the modifier mid-hold still delivers the plain paste before teardown.
        if (s.phase == P::holding)
            return {{}, {{A::passThrough}, {A::teardown}}, false};
        return keep(s, false, {{A::teardown}});
    case EventType::holdTimer:
        if (s.phase != P::holding)
            return keep(s, false);
        // With no entries the menu is skipped and the paste goes through.
        if (count > 0)
            return {State::menu(1), {{A::showMenu}}, false};
        return {{}, {{A::passThrough}}, false};
    case EventType::click:
        if (s.phase == P::menu && e.slot >= 1 && e.slot <= count)
            return {{}, {{A::paste, e.slot}}, false};
        return keep(s, false);
    case EventType::hover:
        if (s.phase == P::menu && e.slot >= 1 && e.slot <= count)
            return {State::menu(e.slot), {{A::highlight, e.slot}}, false};
        return keep(s, false);
    case EventType::outsideClick:
        if (s.phase == P::menu)
            return {{}, {{A::dismiss}}, false};
        return keep(s, false);
    case EventType::openMenu:
        if (count > 0)
            return {State::menu(1), {{A::showMenu}}, false};
        return keep(s, false);
    case EventType::deactivate:
        return {{}, {{A::dismiss}, {A::teardown}}, false};
    }
    return keep(s, false);
}

int PasteFlow::digit(int keyCode)
{
    // Codes outside 0 to 0xFFFF would not fit `uint16_t`, so they give 0 instead of wrapping.
    if (keyCode < 0 || keyCode > 0xFFFF)
        return 0;
    const auto d = KeyCodes::digit(uint16_t(keyCode));
    return d ? d->digitValue() : 0;
}

std::vector<int> PasteFlow::menuKeys()
{
    std::vector<int> keys{KeyCode::returnKey, KeyCode::keypadEnter, KeyCode::grave,
                          KeyCode::leftArrow, KeyCode::rightArrow,  KeyCode::downArrow,
                          KeyCode::upArrow,   KeyCode::escape,      KeyCode::v};
    // Only digits valued 1 or more are added, so the 0 key stays with the focused app.
    for (const auto& [code, ch] : KeyCodes::digitByKeyCode)
        if (ch.digitValue() >= 1)
            keys.push_back(code);
    return keys;
}

} // namespace quillon
