/*
 * Posts synthetic key strokes through the platform's key synthesiser and counts the ones that went
 * out. A paste either sends the v key with the command flag at once, or first maps the focused
 * window's class to a paste key through PasteKeys and posts that key's stroke, which a terminal's
 * key may lack.
 */
#include "input/SyntheticPaste.h"

#include "input/KeyCodes.h"
#include "platform/Platform.h"
#include "platform/WindowControl.h"
#include "support/Log.h"

namespace quillon {

namespace {

// Posted on the main thread only.
int posted = 0;

} // namespace

bool SyntheticPaste::postKey(int keyCode, platform::EventFlags flags)
{
    // Codes that do not fit the synthesiser's 16-bit code are refused rather than cut short;
    // 70000, for example, is not posted as 4464.
    if (keyCode < 0 || keyCode > 0xFFFF) {
        Log::error(
            QStringLiteral("SyntheticPaste: key code %1 is out of range; nothing posted").arg(keyCode));
        return false;
    }
    if (!platform::platform().keySynth().post(uint16_t(keyCode), flags))
        return false;
    // Counted only once the synthesiser reports the stroke posted.
    ++posted;
    return true;
}

int SyntheticPaste::postCount()
{
    return posted;
}

bool SyntheticPaste::paste()
{
    return postKey(KeyCode::v, platform::KeyFlags::command);
}

PasteKey SyntheticPaste::focusedPasteKey()
{
    auto& windows = platform::platform().windowControl();
    const std::optional<platform::WindowId> focused = windows.focusedWindow();
    const std::optional<platform::WindowClass> windowClass =
        focused ? windows.windowClass(*focused) : std::nullopt;
    return PasteKeys::forWindow(windowClass.value_or(platform::WindowClass{}));
}

bool SyntheticPaste::paste(const PasteKey& key)
{
    return key.stroke && postKey(key.stroke->keyCode, key.stroke->flags);
}

} // namespace quillon
