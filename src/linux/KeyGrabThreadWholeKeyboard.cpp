#include "linux/KeyGrabThread.h"

#include "linux/X11Connection.h"
#include "platform/KeyFlags.h"

#include <linux/input-event-codes.h>
#include <xcb/xinput.h>

namespace quillon::platform::linux_ {

// Under the active grab nothing is frozen and nothing can be replayed: the
// press has gone nowhere, and the main thread only hears of it. The one way
// out is decided here, so a hung main thread never keeps the keyboard.
void KeyGrabThread::heldPress(const xcb_generic_event_t* generic)
{
    const auto* event = reinterpret_cast<const xcb_input_key_press_event_t*>(generic);
    const uint8_t xKey = event->detail <= 255 ? uint8_t(event->detail) : 0;
    const auto virtualKey = xKey ? KeyCodeMap::virtualKey(xKey) : std::nullopt;
    if (!virtualKey)
        return;
    const uint16_t mods = uint16_t(event->mods.effective);
    // The raw stream may not have caught up with the modifiers yet; the
    // press's own state has them.
    EventFlags flags = m_stream.flags();
    if (mods & XCB_MOD_MASK_SHIFT)
        flags |= KeyFlags::shift;
    if (mods & XCB_MOD_MASK_CONTROL)
        flags |= KeyFlags::control;
    if (mods & XCB_MOD_MASK_1)
        flags |= KeyFlags::option;
    if (mods & XCB_MOD_MASK_4)
        flags |= KeyFlags::command;
    KeyEvent press{KeyEvent::Type::keyDown, *virtualKey, flags,
                   (event->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT) != 0};
    press.time = event->time;
    press.fromSyntheticDevice = m_synthetic.isSynthetic(conn(), event->sourceid);
    m_stream.stamp(press);
    static const std::optional<uint16_t> escapeKey = KeyCodeMap::virtualKeyOfEvdev(KEY_ESC);
    const bool controlAlt = (mods & XCB_MOD_MASK_CONTROL) && (mods & XCB_MOD_MASK_1);
    if (*virtualKey == escapeKey && controlAlt) {
        m_wholeKeyboard.drop();
        post([this] {
            if (m_callbacks.onKeyboardFreed)
                m_callbacks.onKeyboardFreed();
        });
    }
    post([this, press] {
        if (m_callbacks.onHeldPress)
            m_callbacks.onHeldPress(press);
    });
}

} // namespace quillon::platform::linux_
