#pragma once

#include <QChar>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace quillon {

/// The virtual key codes the product names, the codes of platform::KeyEvent
/// (a key's place on the keyboard, whatever the layout). Unscoped inside a
/// struct: a name stays qualified (KeyCode::escape) yet compares with, and
/// switches on, an event's plain integer code.
struct KeyCode {
    KeyCode() = delete;

    enum Code : uint16_t {
        a = 0,
        s = 1,
        d = 2,
        f = 3,
        g = 5,
        z = 6,
        x = 7,
        c = 8,
        v = 9,
        e = 14,
        t = 17,
        u = 32,
        i = 34,
        returnKey = 36,
        j = 38,
        k = 40,
        semicolon = 41,
        space = 49,
        grave = 50,
        /// Backspace, which the key tables call Delete.
        backspace = 51,
        escape = 53,
        rightCommand = 54,
        leftOption = 58,
        rightOption = 61,
        keypadEnter = 76,
        leftArrow = 123,
        rightArrow = 124,
        downArrow = 125,
        upArrow = 126,
    };
};

/// The characters that leader consumers receive, by virtual key code.
class KeyCodes {
public:
    KeyCodes() = delete;

    /// The ANSI letter keys, as lowercase letters.
    static const std::unordered_map<uint16_t, QChar> letterByKeyCode;
    /// The digit keys 1 to 9 (the 0 key has no entry).
    static const std::unordered_map<uint16_t, QChar> digitByKeyCode;
    /// The comma, slash and period keys.
    static const std::unordered_map<uint16_t, QChar> mediaByKeyCode;

    static std::optional<QChar> letter(uint16_t keyCode) { return find(letterByKeyCode, keyCode); }
    static std::optional<QChar> digit(uint16_t keyCode) { return find(digitByKeyCode, keyCode); }
    static std::optional<QChar> mediaKey(uint16_t keyCode) { return find(mediaByKeyCode, keyCode); }
    /// The key that gives a consumer this character (a letter in either
    /// case, a digit, a media key, ':' for the semicolon key and '~' for the
    /// grave key); none for others.
    static std::optional<uint16_t> keyCode(QChar character);

private:
    static std::optional<QChar> find(const std::unordered_map<uint16_t, QChar>& table, uint16_t keyCode)
    {
        const auto it = table.find(keyCode);
        if (it == table.end())
            return std::nullopt;
        return it->second;
    }
};

} // namespace quillon
