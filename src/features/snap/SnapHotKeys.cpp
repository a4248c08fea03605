/*
 * Registers the 18 snap hot keys with the watcher and keeps retrying those that were refused or
 * later lost. take registers one binding and indexes its id. registerAll and retry put refused
 * bindings in m_missing, and lost moves a registered binding there when the watcher reports its
 * key refused. armRetry schedules a retry on each keyboard mapping change and after retrySeconds,
 * and disarmRetry cancels both. Changes to the missing list notify the missing handlers.
 */
#include "features/snap/SnapHotKeys.h"

#include "input/HotKeyWatcher.h"
#include "input/KeyCodes.h"
#include "platform/HotKeys.h"
#include "platform/Platform.h"

#include <utility>

namespace quillon {

namespace {

using namespace platform::HotKeyModifiers;
constexpr uint32_t controlOption = controlKey | optionKey;
constexpr uint32_t controlOptionCommand = controlOption | cmdKey;

} // namespace

// m_bindingOf and m_missing point into this static array by address, which stays valid for the
// program's life.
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
    , m_self(std::make_shared<SnapHotKeys*>(this))
{
    m_refusalToken = m_hotKeys.addRefusalHandler([this](uint32_t id) { lost(id); });
}

SnapHotKeys::~SnapHotKeys()
{
    m_hotKeys.removeRefusalHandler(m_refusalToken);
    unregisterAll();
    *m_self = nullptr;
}

bool SnapHotKeys::take(const Binding& binding)
{
    const SnapPosition position = binding.position;
    // Unregistering removes the action, so it never outlives this object.
    const auto id = m_hotKeys.registerHotKey(binding.keyCode, binding.modifiers, [this, position] {
        if (onSnap)
            onSnap(position);
    });
    if (id) {
        m_ids.push_back(*id);
        // Lets a later refusal of this id be traced back to its binding.
        m_bindingOf[*id] = &binding;
    }
    return id.has_value();
}

void SnapHotKeys::lost(uint32_t id)
{
    const auto it = m_bindingOf.find(id);
    if (it == m_bindingOf.end())
        return;
    // The binding moves from registered to missing, and retries are armed so it is taken again
    // once its keys are free. Ids this object never registered are ignored above.
    m_missing.push_back(it->second);
    m_bindingOf.erase(it);
    std::erase(m_ids, id);
    armRetry();
    m_missingHandlers.notify();
}

void SnapHotKeys::registerAll()
{
    // Runs only from a clean state: a call while any binding is registered or waiting for a retry
    // does nothing, so no key is registered twice.
    if (!m_ids.empty() || !m_missing.empty())
        return;
    for (const Binding& binding : bindings) {
        if (!take(binding))
            m_missing.push_back(&binding);
    }
    if (m_missing.empty())
        return;
    armRetry();
    m_missingHandlers.notify();
}

void SnapHotKeys::unregisterAll()
{
    for (const uint32_t id : m_ids)
        m_hotKeys.unregister(id);
    m_ids.clear();
    m_bindingOf.clear();
    disarmRetry();
    // std::exchange empties the list and returns the old one, so the handlers hear of it only when
    // something had been missing.
    if (!std::exchange(m_missing, {}).empty())
        m_missingHandlers.notify();
}

std::vector<SnapPosition> SnapHotKeys::missing() const
{
    std::vector<SnapPosition> positions;
    for (const Binding* binding : m_missing)
        positions.push_back(binding->position);
    return positions;
}

void SnapHotKeys::retry()
{
    const std::size_t before = m_missing.size();
    // Each binding that take now registers drops out of the list. For example, with 3 missing and
    // 1 taken, 2 stay and the retry is armed again.
    std::erase_if(m_missing, [this](const Binding* binding) { return take(*binding); });
    if (m_missing.empty())
        disarmRetry();
    else
        armRetry();
    if (m_missing.size() != before)
        m_missingHandlers.notify();
}

void SnapHotKeys::armRetry()
{
    auto& p = platform::platform();
    std::weak_ptr<SnapHotKeys*> weak = m_self;
    // Holds only a weak pointer to the cell the destructor nulls, so a retry that fires after
    // destruction does nothing.
    const auto again = [weak] {
        if (const auto self = weak.lock(); self && *self)
            (*self)->retry();
    };
    // The mapping handler is added once and kept until disarmRetry. The timer is cancelled and
    // replaced, so at most one timed retry is pending.
    if (!m_mappingToken)
        m_mappingToken = p.hotKeys().addMappingHandler(again);
    m_retryWork.cancel();
    m_retryWork = p.mainQueue().after(retrySeconds, again);
}

void SnapHotKeys::disarmRetry()
{
    m_retryWork.cancel();
    if (m_mappingToken)
        platform::platform().hotKeys().removeMappingHandler(*std::exchange(m_mappingToken, std::nullopt));
}

} // namespace quillon
