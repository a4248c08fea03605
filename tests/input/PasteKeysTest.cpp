#include "input/PasteKeys.h"

#include "input/KeyCodes.h"

#include <QSet>
#include <gtest/gtest.h>

namespace quillon {
namespace {

namespace F = platform::KeyFlags;
using Stroke = PasteKey::Stroke;

constexpr Stroke ctrlV{KeyCode::v, F::command};
constexpr Stroke ctrlShiftV{KeyCode::v, F::command | F::shift};
constexpr Stroke ctrlAltV{KeyCode::v, F::command | F::option};

// WM_CLASS as each program sets it (instance, class), and the key its own
// manual gives for pasting the clipboard.
TEST(PasteKeysTest, EachTerminalGetsItsOwnPasteKeyAndEveryOtherWindowCtrlV)
{
    struct Row {
        const char* instance;
        const char* className;
        const char* terminal;
        std::optional<Stroke> stroke;
    };
    const Row rows[] = {
        {"xterm", "XTerm", "xterm", std::nullopt},
        {"uxterm", "UXTerm", "xterm", std::nullopt},
        {"urxvt", "URxvt", "urxvt", ctrlAltV},
        {"st-256color", "st-256color", "st", ctrlShiftV},
        {"gnome-terminal-server", "Gnome-terminal", "GNOME Terminal", ctrlShiftV},
        {"konsole", "konsole", "Konsole", ctrlShiftV},
        {"xfce4-terminal", "Xfce4-terminal", "Xfce Terminal", ctrlShiftV},
        {"tilix", "Tilix", "Tilix", ctrlShiftV},
        {"terminator", "Terminator", "Terminator", ctrlShiftV},
        {"Alacritty", "Alacritty", "Alacritty", ctrlShiftV},
        {"kitty", "kitty", "kitty", ctrlShiftV},
        {"lxterminal", "Lxterminal", "LXTerminal", ctrlShiftV},
        {"mate-terminal", "Mate-terminal", "MATE Terminal", ctrlShiftV},
        // A terminal started with another instance name keeps its class.
        {"scratchpad", "URxvt", "urxvt", ctrlAltV},
        {"dropdown", "Alacritty", "Alacritty", ctrlShiftV},
        // Only the instance names it.
        {"st-256color", "", "st", ctrlShiftV},
        // Not terminals, or nothing to tell by.
        {"gedit", "Gedit", "", ctrlV},
        {"navigator", "firefox-esr", "", ctrlV},
        {"xterminal-notes", "Notes", "", ctrlV},
        {"", "", "", ctrlV},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.instance) + " / " + row.className);
        const PasteKey key = PasteKeys::forWindow({row.instance, row.className});
        EXPECT_EQ(key.terminal, QString::fromUtf8(row.terminal));
        EXPECT_EQ(key.isTerminal(), *row.terminal != '\0');
        EXPECT_EQ(key.stroke, row.stroke);
    }
}

// A terminal never gets a bare Ctrl+V from a pick: in a cooked tty it is
// "literal next", and what follows would be typed literally.
TEST(PasteKeysTest, NoTerminalIsSentBareCtrlVAndEachIsListedOnce)
{
    QSet<QString> seen;
    for (const PasteKeys::Terminal& row : PasteKeys::terminals()) {
        SCOPED_TRACE(row.wmClass);
        const QString key = QString::fromUtf8(row.wmClass).toLower();
        EXPECT_FALSE(seen.contains(key));
        seen.insert(key);
        EXPECT_NE(row.stroke, std::optional(ctrlV));
        const PasteKey found = PasteKeys::forWindow({QString(), QString::fromUtf8(row.wmClass)});
        EXPECT_EQ(found.terminal, QString::fromUtf8(row.name));
        EXPECT_EQ(found.stroke, row.stroke);
    }
    EXPECT_TRUE(PasteKeys::forWindow({"xterm", "XTerm"}).notPastedNotice().contains("xterm"));
}

} // namespace
} // namespace quillon
