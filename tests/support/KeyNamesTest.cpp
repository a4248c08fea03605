/*
 * Checks how KeyNames turns glyph-written key chords into words: label rewrites every chord inside
 * running text, modifier names one modifier, and key names one key. Each table row pairs an input
 * with the exact text expected back, and each check streams the input so a failure names its row.
 * The rows pin the rules: modifiers in a chord are joined with " + ", an "r" before ⌘ or ⌥ makes
 * it the right-hand key, a space between a chord and its key still joins them, and plain words and
 * the empty string pass through unchanged.
 */
#include "support/KeyNames.h"

#include "common/QtPrint.h"

#include <gtest/gtest.h>

using namespace quillon;

namespace {

// One table row: the UTF-8 input and the UTF-8 text expected back.
struct Case {
    const char* in;
    const char* out;
};

TEST(KeyNames, KeyTextsReadInTheOneChordNotation)
{
    // Note the contrast in these rows: "r⌘ letter" becomes "Right Ctrl + letter", but "press ⌘ a"
    // becomes "press Ctrl a", with no " + " joining the lone ⌘ to the "a".
    const Case cases[] = {
        {"⌘V", "Ctrl + V"},
        {"hold ⌘V", "hold Ctrl + V"},
        {"⌃⌥⇧C", "Super + Alt + Shift + C"},
        {"⌃⌥⌘→", "Super + Alt + Ctrl + →"},
        {"⌃⌥ ←", "Super + Alt + ←"},
        {"⌃⌥", "Super + Alt"},
        {"r⌘", "Right Ctrl"},
        {"r⌘ :", "Right Ctrl + :"},
        {"r⌘ r⌥ C", "Right Ctrl + Right Alt + C"},
        {"r⌘ r⌥ 1 / 2", "Right Ctrl + Right Alt + 1 / 2"},
        {"r⌥ 3", "Right Alt + 3"},
        {"r⌘ letter", "Right Ctrl + letter"},
        {"hold ⌃⌥ for a moment", "hold Super + Alt for a moment"},
        {"the r⌘ r⌥ feature keys", "the Right Ctrl + Right Alt feature keys"},
        {"r⌘ + this letter", "Right Ctrl + this letter"},
        {"⌃⌥ ⏎", "Super + Alt + Return"},
        {"⌃⌥ ⌫ puts it back", "Super + Alt + Backspace puts it back"},
        {"⌃⌥ Backspace puts it back", "Super + Alt + Backspace puts it back"},
        {"press ⏎, it is pasted", "press Return, it is pasted"},
        {"press ⌘ a", "press Ctrl a"},
        {"Quit", "Quit"},
        {"restart", "restart"},
        {"", ""},
    };
    // Both sides go through fromUtf8 because the glyphs are multi-byte, so a plain char conversion
    // would garble them.
    for (const auto& c : cases)
        EXPECT_EQ(KeyNames::label(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(KeyNames, BracketsAndQuotesAroundAKeyTextStayOutOfIt)
{
    // Quotes and brackets stay outside the rewritten chord. "(r)" is unchanged because an "r" with
    // no modifier glyph after it is ordinary text. "for(r⌘" shows that a bracket right before the
    // "r" still lets the chord be read.
    const Case cases[] = {
        {"“r⌘”", "“Right Ctrl”"},
        {"(r⌥)", "(Right Alt)"},
        {"written “r⌘” and “r⌥” here", "written “Right Ctrl” and “Right Alt” here"},
        {"[⌘V]", "[Ctrl + V]"},
        {"(⌃⌥)", "(Super + Alt)"},
        {"⌘C", "Ctrl + C"},
        {"r⌘ C", "Right Ctrl + C"},
        {"⌘,", "Ctrl + ,"},
        {"⌘; is left alone", "Ctrl + ; is left alone"},
        {"(r)", "(r)"},
        {"for(r⌘", "for(Right Ctrl"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyNames::label(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(KeyNames, SingleModifiers)
{
    // modifier maps one glyph, or an r-prefixed ⌘ or ⌥, to its name; anything else, here "A",
    // comes back unchanged.
    const Case cases[] = {{"⌘", "Ctrl"},        {"⌥", "Alt"},        {"⌃", "Super"}, {"⇧", "Shift"},
                          {"r⌘", "Right Ctrl"}, {"r⌥", "Right Alt"}, {"A", "A"}};
    for (const auto& c : cases)
        EXPECT_EQ(KeyNames::modifier(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(KeyNames, KeysWithAGlyphReadByTheirNames)
{
    // key names only Return and Backspace among these rows; every other glyph comes back as given,
    // the modifier ⌘ included, so key does not name modifiers.
    const Case cases[] = {{"⏎", "Return"}, {"⌫", "Backspace"}, {"→", "→"}, {"C", "C"}, {"⌘", "⌘"}};
    for (const auto& c : cases)
        EXPECT_EQ(KeyNames::key(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

} // namespace
