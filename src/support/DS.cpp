#include "support/DS.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>

namespace quillon {

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QColor paletteColor(QPalette::ColorRole role)
{
    return QGuiApplication::palette().color(QPalette::Active, role);
}

// Sizes are in device-independent pixels, like every length of the bar:
// point sizes would come out a third larger at 96 dpi and break its rows.
QFont makeFont(QFont font, int pixelSize, QFont::Weight weight)
{
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont systemFont() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont); }

QFont monospacedFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace

QColor DS::hudBlack() { return QColor(Qt::black); }
QColor DS::keycapFill() { return QColor(43, 45, 52); }
QColor DS::text() { return withAlpha(Qt::white, 0.94); }
QColor DS::textCaption() { return withAlpha(Qt::white, 0.62); }
QColor DS::textSecondary() { return withAlpha(Qt::white, 0.56); }

// The menu tones mirror the label hierarchy of the desktop: the palette's text
// colour at full, medium and low strength, and a faint hairline.
QColor DS::menuText() { return paletteColor(QPalette::WindowText); }
QColor DS::menuTextSecondary() { return withAlpha(paletteColor(QPalette::WindowText), 0.55); }
QColor DS::menuTextTertiary() { return withAlpha(paletteColor(QPalette::WindowText), 0.26); }
QColor DS::menuHairline() { return withAlpha(paletteColor(QPalette::WindowText), 0.12); }

QColor DS::accent() { return QColor(91, 99, 211); }
QColor DS::accentHi() { return QColor(124, 130, 221); }
QColor DS::accentSoft() { return withAlpha(accent(), 0.16); }
QColor DS::warning() { return QColor(229, 72, 77); }
QColor DS::charging() { return QColor(50, 209, 88); }
QColor DS::caution() { return QColor(255, 179, 64); }

// The general font's digits are of one width in the fonts this desktop ships
// (DejaVu, Cantarell, Noto), which is what the value font needs.
const QFont& DS::captionFont()
{
    static const QFont font = makeFont(systemFont(), 11, QFont::Normal);
    return font;
}

const QFont& DS::valueFont()
{
    static const QFont font = makeFont(systemFont(), 14, QFont::DemiBold);
    return font;
}

const QFont& DS::badgeFont()
{
    static const QFont font = makeFont(monospacedFont(), 8, QFont::DemiBold);
    return font;
}

const QFont& DS::keycapFont()
{
    static const QFont font = makeFont(monospacedFont(), 11, QFont::DemiBold);
    return font;
}

QColor DS::typeTeal() { return QColor(48, 176, 168); }
QColor DS::typeGray() { return QColor(138, 138, 147); }
QColor DS::settingsBackground() { return paletteColor(QPalette::Window); }

bool DS::isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

namespace {

/// The text colour `share` of the way from the window's colour, opaque.
QColor towardText(const QPalette& palette, double share)
{
    const QColor text = palette.color(QPalette::WindowText);
    const QColor window = palette.color(QPalette::Window);
    return QColor::fromRgbF(float(window.redF() + (text.redF() - window.redF()) * share),
                            float(window.greenF() + (text.greenF() - window.greenF()) * share),
                            float(window.blueF() + (text.blueF() - window.blueF()) * share));
}

} // namespace

QColor DS::secondaryText(const QPalette& palette)
{
    return towardText(palette, 0.66);
}

QColor DS::controlEdge(const QPalette& palette)
{
    return towardText(palette, 0.47);
}

QColor DS::success(const QPalette& palette)
{
    return isDark(palette) ? QColor(0x4A, 0xD9, 0x6E) : QColor(0x16, 0x6B, 0x2E);
}

QColor DS::failure(const QPalette& palette)
{
    return isDark(palette) ? QColor(0xFF, 0x7B, 0x72) : QColor(0xC4, 0x23, 0x1B);
}

namespace {

// The one accent: selection too, so the window shows no second blue.
QColor selection()
{
    return DS::accent();
}

// Links ("Skip the tour", "Open Settings") in the accent, not the style's
// own blue: a shade darker on the light window and lighter on the dark one,
// where the accent itself falls short of 4.5:1 (4.4 on #efefef, 2.7 on the
// dark window).
QColor linkText(bool dark)
{
    return dark ? QColor(148, 153, 226) : QColor(86, 94, 200);
}

} // namespace

QPalette DS::lightPalette(QPalette standard)
{
    standard.setColor(QPalette::PlaceholderText, QColor(0x5C, 0x5C, 0x5F));
    // White selected text keeps 4.5:1 on it.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        standard.setColor(group, QPalette::Highlight, selection());
        standard.setColor(group, QPalette::HighlightedText, Qt::white);
        standard.setColor(group, QPalette::Link, linkText(false));
    }
    return standard;
}

QPalette DS::darkPalette()
{
    QPalette p;
    const QColor window(45, 45, 48), base(30, 30, 32), text(235, 235, 240), disabled(128, 128, 132),
        placeholder(160, 160, 166);
    const QColor highlight = selection();
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, placeholder);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, window.lighter(150));
    p.setColor(QPalette::Midlight, window.lighter(125));
    p.setColor(QPalette::Mid, window.darker(125));
    p.setColor(QPalette::Dark, window.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, linkText(true));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

QColor DS::onAccent(const QPalette& palette)
{
    return isDark(palette) ? palette.color(QPalette::Base) : QColor(Qt::white);
}

QColor DS::focusRing(const QPalette& palette)
{
    return isDark(palette) ? accentHi() : accent();
}

QColor DS::typeColor(const QString& extension)
{
    static const QStringList images{"png", "jpg", "jpeg", "gif", "heic", "tiff", "webp", "svg"};
    static const QStringList documents{"pdf", "doc", "docx", "key", "pages"};
    static const QStringList archives{"zip", "tar", "gz", "dmg", "7z", "rar"};
    const QString ext = extension.toLower();
    if (images.contains(ext))
        return typeTeal();
    if (documents.contains(ext))
        return warning();
    if (archives.contains(ext))
        return caution();
    return typeGray();
}

} // namespace quillon
