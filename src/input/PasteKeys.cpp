#include "input/PasteKeys.h"

#include "input/KeyCodes.h"

#include <array>

namespace quillon {

namespace {

namespace F = platform::KeyFlags;

constexpr PasteKey::Stroke ctrlShiftV{KeyCode::v, F::command | F::shift};
// rxvt-unicode: Ctrl-Meta-v; Meta is the Alt key on this desktop.
constexpr PasteKey::Stroke ctrlAltV{KeyCode::v, F::command | F::option};

static_assert(PasteKeys::ctrlV.keyCode == KeyCode::v);

// Each row as the terminal's manual or default key table has it. xterm's
// own keys (Shift+Insert, the middle button) paste the primary selection,
// not the clipboard, so it has none.
constexpr std::array terminalRows{
    PasteKeys::Terminal{"xterm", "xterm", std::nullopt},
    PasteKeys::Terminal{"UXTerm", "xterm", std::nullopt},
    PasteKeys::Terminal{"URxvt", "urxvt", ctrlAltV},
    PasteKeys::Terminal{"st-256color", "st", ctrlShiftV},
    PasteKeys::Terminal{"gnome-terminal-server", "GNOME Terminal", ctrlShiftV},
    PasteKeys::Terminal{"gnome-terminal", "GNOME Terminal", ctrlShiftV},
    PasteKeys::Terminal{"konsole", "Konsole", ctrlShiftV},
    PasteKeys::Terminal{"xfce4-terminal", "Xfce Terminal", ctrlShiftV},
    PasteKeys::Terminal{"tilix", "Tilix", ctrlShiftV},
    PasteKeys::Terminal{"terminator", "Terminator", ctrlShiftV},
    PasteKeys::Terminal{"Alacritty", "Alacritty", ctrlShiftV},
    PasteKeys::Terminal{"kitty", "kitty", ctrlShiftV},
    PasteKeys::Terminal{"lxterminal", "LXTerminal", ctrlShiftV},
    PasteKeys::Terminal{"mate-terminal", "MATE Terminal", ctrlShiftV},
    PasteKeys::Terminal{"qterminal", "QTerminal", ctrlShiftV},
    PasteKeys::Terminal{"terminology", "Terminology", ctrlShiftV},
    PasteKeys::Terminal{"sakura", "Sakura", ctrlShiftV},
    PasteKeys::Terminal{"guake", "Guake", ctrlShiftV},
    PasteKeys::Terminal{"org.wezfurlong.wezterm", "WezTerm", ctrlShiftV},
};

bool names(const QString& field, const char* wmClass)
{
    return !field.isEmpty() && field.compare(QLatin1String(wmClass), Qt::CaseInsensitive) == 0;
}

} // namespace

QString PasteKey::notPastedNotice() const
{
    return QStringLiteral("Not pasted: %1 has no paste key. The text is on the clipboard.").arg(terminal);
}

std::span<const PasteKeys::Terminal> PasteKeys::terminals()
{
    return terminalRows;
}

PasteKey PasteKeys::forWindow(const platform::WindowClass& windowClass)
{
    // The class name first: it is the program's, where the instance name
    // can be chosen at the command line.
    for (const QString* field : {&windowClass.name, &windowClass.instance})
        for (const Terminal& row : terminalRows)
            if (names(*field, row.wmClass))
                return {QString::fromUtf8(row.name), row.stroke};
    return {QString(), ctrlV};
}

} // namespace quillon
