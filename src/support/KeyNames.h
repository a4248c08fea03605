#pragma once

#include <QString>

namespace quillon {

/// What a person reads for a key text. Inside the system key texts keep the
/// glyphs they are matched by ("⌘V", "r⌘", "⌃⌥⇧C"); on Linux the keys behind
/// them are Ctrl, Alt and Super, so these glyphs are turned into those names
/// when a text is drawn.
///
/// | glyph | key          | label        |
/// |-------|--------------|--------------|
/// | ⌘     | Ctrl         | "Ctrl"       |
/// | ⌥     | Alt          | "Alt"        |
/// | ⌃     | Super        | "Super"      |
/// | ⇧     | Shift        | "Shift"      |
/// | r⌘    | right Ctrl   | "Right Ctrl" |
/// | r⌥    | right Alt    | "Right Alt"  |
///
/// Two keys that are no modifiers have glyphs too, read by their names:
/// "⏎" is "Return" and "⌫" is "Backspace".
class KeyNames {
public:
    KeyNames() = delete;

    /// The label of one modifier ("⌘", "r⌥"); the text itself for any other key.
    static QString modifier(const QString& glyph);
    /// The name of a key that is no modifier ("⏎" → "Return"); the text
    /// itself for a key without a glyph of its own ("C", "→").
    static QString key(const QString& glyph);

    /// A whole key text as a person reads it, in the one chord notation of
    /// every text: the keys held together are joined with " + " ("⌘V" →
    /// "Ctrl + V", "⌃⌥⇧C" → "Super + Alt + Shift + C", "r⌘ r⌥ T" →
    /// "Right Ctrl + Right Alt + T", "hold ⌘V" → "hold Ctrl + V"); a word
    /// of the sentence after a modifier stays a word ("hold ⌃⌥ for a
    /// moment"); a key text inside brackets or quotation marks reads the
    /// same ("“r⌘”" → "“Right Ctrl”").
    static QString label(const QString& keyText);
};

} // namespace quillon
