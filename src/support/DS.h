#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>

class QPalette;

namespace quillon {

/// The system's colours and fonts: the black bar and its keycaps, text tones
/// on black, menu tones that follow the light or dark palette, the accent and
/// the signal colours and one badge colour per file type.
///
/// Fixed colours and the fonts are made once, on first use. The menu tones and
/// the window background are read from the application palette at each call,
/// so they follow a change of appearance.
class DS {
public:
    DS() = delete;

    static QColor hudBlack();
    static QColor keycapFill();
    static QColor text();
    static QColor textCaption();
    static QColor textSecondary();
    static QColor menuText();
    static QColor menuTextSecondary();
    static QColor menuTextTertiary();
    static QColor menuHairline();
    static QColor accent();
    static QColor accentHi();
    static QColor accentSoft();
    static QColor warning();
    static QColor charging();
    static QColor caution();
    static const QFont& captionFont();
    static const QFont& valueFont();
    static const QFont& badgeFont();
    static const QFont& keycapFont();
    static QColor typeTeal();
    static QColor typeGray();
    static QColor settingsBackground();
    /// The palette's window is dark (a dark appearance).
    static bool isDark(const QPalette& palette);
    /// Secondary text (captions, notes, chips) on the palette's window and
    /// row boxes: the text colour blended toward the window, opaque, kept at
    /// 4.5:1 or more.
    static QColor secondaryText(const QPalette& palette);
    /// What marks a control against the window and the row boxes (an off
    /// switch's track, a segment's edge): 3:1 or more against both.
    static QColor controlEdge(const QPalette& palette);
    /// Text that reports success ("Granted", "Saved") or a failure, in a
    /// green or red kept at 4.5:1 on the palette's window and row boxes.
    static QColor success(const QPalette& palette);
    static QColor failure(const QPalette& palette);
    /// The palettes of the two appearances (Fusion draws every control from
    /// them): the light one is the style's own `standard`, with placeholder
    /// and note text dark enough to read (4.5:1).
    static QPalette lightPalette(QPalette standard);
    static QPalette darkPalette();
    /// The keyboard focus ring and what an "on" control is filled with: the
    /// accent, lighter on a dark window so it keeps 3:1 against the window
    /// and the row boxes.
    static QColor focusRing(const QPalette& palette);
    static QColor controlAccent(const QPalette& palette) { return focusRing(palette); }
    /// Text on `controlAccent`: white on the light palette's, the row box's
    /// dark on the dark palette's lighter one.
    static QColor onAccent(const QPalette& palette);

    /// The shelf's badge colour for a file extension, compared in lower case.
    static QColor typeColor(const QString& extension);
};

} // namespace quillon
