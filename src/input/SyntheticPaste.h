#pragma once

#include "input/PasteKeys.h"
#include "platform/KeyFlags.h"

namespace quillon {

/// Synthetic key strokes posted on the application's behalf, above all the
/// paste stroke of the clipboard and snippet features. Key taps recognise
/// them as the application's own and let them pass.
class SyntheticPaste {
public:
    SyntheticPaste() = delete;

    /// Posts one stroke of a virtual key with exactly these flags: its press
    /// and its release, or nothing at all. Codes outside 0…65535 are refused.
    /// True when the stroke was posted.
    static bool postKey(int keyCode, platform::EventFlags flags);
    /// Command-V (Ctrl+V on this desktop) to the focused window: the key
    /// the person pressed, passed on.
    static bool paste();
    /// How the focused window pastes the clipboard, by its WM_CLASS: Ctrl+V
    /// unless it is a known terminal's.
    static PasteKey focusedPasteKey();
    /// Posts the stroke of a paste key; false when it has none, or when
    /// nothing was posted.
    static bool paste(const PasteKey& key);
    /// Strokes posted since the process started; tests count pastes by it.
    static int postCount();
};

} // namespace quillon
