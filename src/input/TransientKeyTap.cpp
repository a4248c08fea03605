/*
 * Wraps a platform key hook that a flow arms and disarms. A consuming tap goes through the key
 * interceptor with its key grab, a listening one through key-event listeners narrowed to its keys,
 * and either may add a scroll monitor. Every event passes through handle, which drops modifier
 * changes, unwatched releases and the application's own synthetic keys, hands the rest to onKey,
 * and swallows only presses that a consuming tap's onKey asked for. The token in m_tap marks the
 * tap as armed.
 */
#include "input/TransientKeyTap.h"

#include "platform/Platform.h"

namespace quillon {

QString TransientKeyTap::KeyEvent::characters() const
{
    // The -1 of scroll events falls outside this range too, so they type no text.
    if (code < 0 || code > 0xFFFF)
        return {};
    return platform::platform().keyCharacters().characters(uint16_t(code), flags);
}

TransientKeyTap::TransientKeyTap(bool consuming, bool watchKeyUp, uint64_t alsoWatch, platform::KeyGrab keys)
    : m_consuming(consuming)
    , m_watchKeyUp(watchKeyUp)
    , m_alsoWatch(alsoWatch)
    , m_keys(std::move(keys))
{
}

TransientKeyTap::~TransientKeyTap()
{
    disarm();
}

void TransientKeyTap::arm()
{
    if (m_tap)
        return;
    auto& p = platform::platform();
    // The handler holds this; the destructor's disarm removes it before the object goes.
    const auto handler = [this](const platform::KeyEvent& event) { return handle(event); };
    if (m_consuming)
        m_tap = p.keyInterceptor().arm(m_keys, handler);
    else
        m_tap = p.keyEvents().addListener(handler, listenedKeys());
    // With no token the session gave no tap: no scroll monitor is added either, and isArmed stays
    // false.
    if (!m_tap)
        return;
    if (m_alsoWatch & scrollWheelMask) {
        m_scroll = p.pointer().addScrollMonitor([this](int) {
            // Scroll events reach onKey with code -1 and no flags; they are never swallowed, since
            // handle swallows only presses.
            handle(platform::KeyEvent{platform::KeyEvent::Type::scrollWheel, -1, 0, false});
        });
    }
}

void TransientKeyTap::disarm()
{
    auto& p = platform::platform();
    if (m_tap) {
        if (m_consuming)
            p.keyInterceptor().disarm(*m_tap);
        else
            p.keyEvents().removeListener(*m_tap);
    }
    if (m_scroll)
        p.pointer().removeScrollMonitor(*m_scroll);
    m_tap.reset();
    m_scroll.reset();
}

void TransientKeyTap::setClosingKeys(std::vector<uint16_t> keys)
{
    m_keys.closingKeys = std::move(keys);
    // Only a consuming tap's live grab is updated; otherwise the keys in m_keys count from the
    // next arm.
    if (m_tap && m_consuming)
        platform::platform().keyInterceptor().setClosingKeys(*m_tap, m_keys.closingKeys);
}

void TransientKeyTap::afterRelease(std::function<void()> done)
{
    auto& p = platform::platform();
    if (m_consuming)
        p.keyInterceptor().afterRelease(std::move(done));
    else
        p.mainQueue().post(std::move(done));
}

// The arming reaches the desktop as a disarming does: the same wait covers it.
void TransientKeyTap::whenTaking(std::function<void()> done)
{
    if (m_tap && m_consuming)
        platform::platform().keyInterceptor().afterRelease(std::move(done));
    else
        done();
}

// No modifier change: the tap hands on none.
platform::KeyInterest TransientKeyTap::listenedKeys() const
{
    if (m_keys.keyCodes.empty())
        return {false, true, {}};
    // The modifiers every combination it names holds.
    platform::EventFlags held = m_keys.modifiers.empty() ? 0 : ~platform::EventFlags(0);
    for (const platform::EventFlags combination : m_keys.modifiers)
        held &= combination;
    return platform::KeyInterest::keysOf(m_keys.keyCodes, held);
}

bool TransientKeyTap::handle(const platform::KeyEvent& event)
{
    using Type = platform::KeyEvent::Type;
    if (event.type == Type::flagsChanged || (event.type == Type::keyUp && !m_watchKeyUp))
        return false;
    if (platform::platform().keySynth().isOwn(event))
        return false;
    const bool isKey = event.type == Type::keyDown || event.type == Type::keyUp;
    const KeyEvent keyEvent{isKey ? event.keyCode : -1, event.flags, event.type == Type::keyUp,
                            event.isRepeat, event};
    const bool answer = onKey && onKey(keyEvent);
    // Only a press can be swallowed; the release of a swallowed press still passes.
    return m_consuming && answer && event.type == Type::keyDown;
}

} // namespace quillon
