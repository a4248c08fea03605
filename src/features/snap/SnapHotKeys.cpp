#include "features/snap/SnapHotKeys.h"

#include "input/HotKeyWatcher.h"
#include "input/KeyCodes.h"
#include "platform/HotKeys.h"

namespace quillon {

namespace {

using namespace platform::HotKeyModifiers;
constexpr uint32_t controlOption = controlKey | optionKey;
constexpr uint32_t controlOptionCommand = controlOption | cmdKey;

} // namespace

const std::array<SnapHotKeys::Binding, 18> SnapHotKeys::bindings{{
    {SnapPosition::leftHalf, KeyCode::leftArrow, controlOption},
    {SnapPosition::rightHalf, KeyCode::rightArrow, controlOption},
    {SnapPosition::topHalf, KeyCode::upArrow, controlOption},
    {SnapPosition::bottomHalf, KeyCode::downArrow, controlOption},
    {SnapPosition::topLeft, KeyCode::u, controlOption},
    {SnapPosition::topRight, KeyCode::i, controlOption},
    {SnapPosition::bottomLeft, KeyCode::j, controlOption},
    {SnapPosition::bottomRight, KeyCode::k, controlOption},
    {SnapPosition::leftThird, KeyCode::d, controlOption},
    {SnapPosition::centerThird, KeyCode::f, controlOption},
    {SnapPosition::rightThird, KeyCode::g, controlOption},
    {SnapPosition::leftTwoThirds, KeyCode::e, controlOption},
    {SnapPosition::rightTwoThirds, KeyCode::t, controlOption},
    {SnapPosition::maximize, KeyCode::returnKey, controlOption},
    {SnapPosition::center, KeyCode::c, controlOption},
    {SnapPosition::restore, KeyCode::backspace, controlOption},
    {SnapPosition::nextDisplay, KeyCode::rightArrow, controlOptionCommand},
    {SnapPosition::previousDisplay, KeyCode::leftArrow, controlOptionCommand},
}};

SnapHotKeys::SnapHotKeys(HotKeyWatcher& hotKeys)
    : m_hotKeys(hotKeys)
{
}

SnapHotKeys::~SnapHotKeys()
{
    unregisterAll();
}

void SnapHotKeys::registerAll()
{
    if (!m_ids.empty())
        return;
    for (const Binding& binding : bindings) {
        const SnapPosition position = binding.position;
        // Unregistering removes the action, so it never outlives this object.
        const auto id = m_hotKeys.registerHotKey(binding.keyCode, binding.modifiers, [this, position] {
            if (onSnap)
                onSnap(position);
        });
        if (id)
            m_ids.push_back(*id);
    }
}

void SnapHotKeys::unregisterAll()
{
    for (const uint32_t id : m_ids)
        m_hotKeys.unregister(id);
    m_ids.clear();
}

} // namespace quillon
