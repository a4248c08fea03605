#pragma once

#include "platform/KeyFlags.h"
#include "platform/WindowControl.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

namespace quillon {

/// The stroke that makes a window paste the clipboard. Most programs paste
/// on Ctrl+V; a terminal reads Ctrl+V as a key of its own (in a cooked tty
/// it is "literal next", in vim block selection) and pastes on a key of
/// its own, or on none at all.
struct PasteKey {
    struct Stroke {
        uint16_t keyCode = 0;
        platform::EventFlags flags = 0;
        bool operator==(const Stroke&) const = default;
    };

    /// The terminal's name when the window is a terminal's, else empty. In
    /// a terminal a paste arrives as typed input: no caret keys follow it.
    QString terminal;
    /// None where the terminal has no key for the clipboard.
    std::optional<Stroke> stroke;

    bool isTerminal() const { return !terminal.isEmpty(); }
    /// What the person is told when nothing could be pasted.
    QString notPastedNotice() const;
    bool operator==(const PasteKey&) const = default;
};

/// The terminals known by their WM_CLASS, with the key each one's own
/// documentation gives for pasting the clipboard.
class PasteKeys {
public:
    PasteKeys() = delete;

    struct Terminal {
        /// Compared without case against the window's instance and class
        /// names: terminals differ in which of the two carries their name.
        const char* wmClass;
        const char* name;
        std::optional<PasteKey::Stroke> stroke;
    };

    /// Ctrl+V: the paste key of every program that is no known terminal.
    static constexpr PasteKey::Stroke ctrlV{9, platform::KeyFlags::command};

    static std::span<const Terminal> terminals();
    static PasteKey forWindow(const platform::WindowClass& windowClass);
};

} // namespace quillon
