/*
 * Backs the SettingsPane value type with one static table of per-pane facts, indexed by the enum's
 * integer value, so each accessor is a table lookup turned into a QString, QColor, flag or key
 * path. allCases fixes the sidebar order and lists the cases in the same order as the table, and
 * features filters it once into a lazily built list. Hotkey labels join the table's fixed label
 * with chords from FeatureChordTable, and the right-hand leader test reads those joined labels.
 * Icons are made on first request and cached for the process.
 */
#include "core/SettingsPane.h"

#include "core/FeatureChordTable.h"
#include "support/KeyNames.h"
#include "support/Symbols.h"

#include <QHash>

namespace quillon {

namespace {

struct PaneInfo {
    // The stable name that rawValue returns and fromRaw matches against.
    const char* raw;
    const char* title;
    const char* symbol;
    // Empty for panes with no switch of their own; isEnabled then treats only the notch as on.
    std::optional<Settings::BoolKeyPath> enabled;
    // Null when the pane has no fixed shortcut; hotkeys then lists only the pane's chords.
    const char* fixedHotkey;
    const char* blurb;
    /// The pane's colour in the sidebar and the tour.
    QRgb tint;
    /// The feature works only with Accessibility (key taps, window control).
    bool needsAccessibility = false;
    /// More words the search finds the pane by: its rows' labels and what a
    /// person may call them ("battery" for the notch's battery chips).
    const char* keywords = "";
};

// Bundles a getter and a setter on Settings into a BoolKeyPath for the table rows.
constexpr Settings::BoolKeyPath path(bool (Settings::*read)() const, void (Settings::*write)(bool))
{
    return Settings::BoolKeyPath{read, write};
}

// Indexed by SettingsPane::Case.
const PaneInfo& info(SettingsPane pane)
{
    // Rows must stay in the exact order of SettingsPane::Case, because info indexes by the case's
    // integer: a row moved or left out shifts every later pane's data onto the wrong case. The
    // table is a function-local static, built on the first call.
    static const PaneInfo table[] = {
        {"gettingStarted", "Getting Started", "sparkles.rectangle.stack.fill", std::nullopt, nullptr,
         "A short tour: meet each feature, see it run, keep the ones you want.", 0x34C759, false,
         "tour, introduction, welcome"},
        {"general", "General", "gearshape.fill", std::nullopt, nullptr, "", 0x8E8E93, false,
         "profile, launch at login, startup, autostart, shortcuts, import, export, backup, permissions"},
        {"snap", "Snap", "macwindow", path(&Settings::isSnapEnabled, &Settings::setSnapEnabled),
         "\u2303\u2325",
         "Put a window in half, a third, or a corner \u2014 by keyboard, by dragging to an edge, or by "
         "nudging the mouse.",
         0x007AFF, true,
         "window, tile, tiling, half, third, corner, maximise, drag to edge, mouse snap, hold delay, hints"},
        {"jump", "Jump", "arrow.right.to.line", path(&Settings::isJumpEnabled, &Settings::setJumpEnabled),
         "r\u2318", "Hold the \u2318 right of the space bar, tap a letter, land in that app.", 0x5E5CE6, true,
         "app switcher, switch to an app, window, desktop, workspace, hide on second press, cycle same "
         "letter, leader key hints, hints shown"},
        {"colorPicker", "Color", "eyedropper.halffull",
         path(&Settings::isColorPickerEnabled, &Settings::setColorPickerEnabled), "\u2303\u2325\u21e7C",
         "Copy the color of any pixel on screen as a hex code (#1E90FF). Nothing to grant.", 0xFF375F, false,
         "colour, eyedropper, pixel, hex"},
        {"clipboard", "Clipboard", "doc.on.clipboard",
         path(&Settings::isClipboardEnabled, &Settings::setClipboardEnabled), "hold \u2318V",
         "The last 20 things you copied. Hold \u2318V for a moment to pick an older one.", 0xFF2D55, true,
         "paste picker, history, pins, privacy, copy, paste, excluded apps"},
        {"snippets", "Snippets", "text.append",
         path(&Settings::isSnippetsEnabled, &Settings::setSnippetsEnabled), "r\u2318 :",
         "Saved text you paste by name.", 0x00A2A8, true, "text, abbreviation, placeholder, expand, paste"},
        {"ocr", "OCR", "text.viewfinder", path(&Settings::isOCREnabled, &Settings::setOCREnabled), nullptr,
         "Copy text out of a picture or a video \u2014 draw a box round it and it's on your clipboard.",
         0x64D2FF, false, "screen text, recognise, recognize, copy text, screenshot"},
        {"shelf", "Shelf", "tray.fill", path(&Settings::isShelfEnabled, &Settings::setShelfEnabled), nullptr,
         "A drop spot at the top of the screen \u2014 drag files up to park them, drag them out later.",
         0xA2845E, false, "files, drop, drag, convert on drop, screenshots, stash, floating thumbnail"},
        {"focus", "Focus", "circle.lefthalf.filled",
         path(&Settings::isFocusEnabled, &Settings::setFocusEnabled), nullptr,
         "Dim everything behind the window you're working in.", 0xBF5AF2, false,
         "dim strength, dimming, darken, background windows"},
        {"breaks", "Breaks", "eye", path(&Settings::isBreaksEnabled, &Settings::setBreaksEnabled), nullptr,
         "Rests your eyes: every 20 minutes, a short pause screen to look away.", 0x34C759, false,
         "work interval, break length, pre-break warning, smart deferral, delayed skip, eyes, rest, pause"},
        {"swipe", "Swipe", "rectangle.on.rectangle",
         path(&Settings::isSwipeEnabled, &Settings::setSwipeEnabled), nullptr,
         "Switch desktops (workspaces) instantly \u2014 no sliding animation.", 0x30B0C7, true,
         "desktops, workspaces, animation, show the desktop number"},
        {"awake", "Awake", "cup.and.saucer.fill", path(&Settings::isAwakeEnabled, &Settings::setAwakeEnabled),
         nullptr, "Keep the computer awake \u2014 indefinitely or for a set time.", 0xFF9500, false,
         "battery, sleep, caffeine, display, end below 10% battery, external display, external drive, "
         "length, timed"},
        {"notch", "Notch", "sparkles", std::nullopt, nullptr,
         "Chips and key hints at the top of the screen. Always on, never takes focus.", 0x1C1C1E, false,
         "battery, battery chips, device chips, bluetooth, now playing, music, media, previous track, play, "
         "pause, next track, stand-in notch, feature key hints"},
        {"sweep", "Sweep", "xmark.circle.fill", path(&Settings::isSweepEnabled, &Settings::setSweepEnabled),
         nullptr, "Quit an app automatically when its last window closes.", 0xFF3B30, true,
         "quit delay, last window closes, quit chips, detection, efficient, thorough"},
        {"autoQuit", "Auto-Quit", "moon.zzz.fill",
         path(&Settings::isAutoQuitEnabled, &Settings::setAutoQuitEnabled), nullptr,
         "Quit apps that sit unused in the background.", 0xFF6482, false,
         "idle, unused, background, after, quit only listed"},
        {"about", "About", "info", std::nullopt, nullptr, "", 0x636366, false,
         "version, updates, permissions, log"},
    };
    // Catches a row added or dropped without a matching enum change; it cannot catch two rows
    // swapped.
    static_assert(std::size(table) == 17);
    // There is no bounds check, so the value must be one of the 17 enumerators.
    return table[int(SettingsPane::Case(pane))];
}

} // namespace

const std::array<SettingsPane, 17>& SettingsPane::allCases()
{
    // Same order and count as the enum and the table; features and fromRaw both walk this list.
    static const std::array<SettingsPane, 17> all{
        tour,  general, snap,  jump,  colorPicker, clipboard, snippets, ocr,   shelf,
        focus, breaks,  swipe, awake, notch,       sweep,     autoQuit, about,
    };
    return all;
}

const std::vector<SettingsPane>& SettingsPane::features()
{
    // Built once on first use and keeps allCases order, so the 14 feature panes run from snap
    // through autoQuit, the notch included.
    static const std::vector<SettingsPane> panes = [] {
        std::vector<SettingsPane> list;
        for (const SettingsPane pane : allCases()) {
            if (pane != tour && pane != general && pane != about)
                list.push_back(pane);
        }
        return list;
    }();
    return panes;
}

// Linear search over the 17 raw names with an exact, case-sensitive compare, so "Snap" or " snap"
// gives none.
std::optional<SettingsPane> SettingsPane::fromRaw(const QString& raw)
{
    for (const SettingsPane pane : allCases()) {
        if (pane.rawValue() == raw)
            return pane;
    }
    return std::nullopt;
}

QString SettingsPane::rawValue() const
{
    // Raw names, titles and symbol names in the table are plain ASCII, so Latin-1 decoding reads
    // them as written.
    return QString::fromLatin1(info(*this).raw);
}

QString SettingsPane::title() const
{
    return QString::fromLatin1(info(*this).title);
}

QString SettingsPane::symbol() const
{
    return QString::fromLatin1(info(*this).symbol);
}

std::optional<QIcon> SettingsPane::icon() const
{
    // A function-local static keyed by the case's integer, shared by every pane and touched
    // without any locking.
    static QHash<int, QIcon> iconCache;
    const auto cached = iconCache.constFind(int(m_case));
    if (cached != iconCache.constEnd())
        return *cached;
    auto image = Symbols::image(symbol());
    // A failed lookup is not stored, so the next call asks Symbols again.
    if (image)
        iconCache.insert(int(m_case), *image);
    return image;
}

QColor SettingsPane::tint() const
{
    // The table holds red-green-blue values without alpha; fromRgb ignores the alpha byte and
    // gives an opaque colour.
    return QColor::fromRgb(info(*this).tint);
}

bool SettingsPane::needsAccessibility() const
{
    return info(*this).needsAccessibility;
}

QString SettingsPane::blurb() const
{
    // Decoded as UTF-8 because blurbs hold dashes and other characters beyond ASCII.
    return QString::fromUtf8(info(*this).blurb);
}

bool SettingsPane::matches(const QString& query) const
{
    // Only the blurb goes through KeyNames::label first, so the query meets the blurb as shown
    // rather than its table text; title and keywords are searched raw. An empty query would match
    // every pane, since any string contains the empty string.
    return title().contains(query, Qt::CaseInsensitive) ||
           KeyNames::label(blurb()).contains(query, Qt::CaseInsensitive) ||
           QString::fromUtf8(info(*this).keywords).contains(query, Qt::CaseInsensitive);
}

std::optional<Settings::BoolKeyPath> SettingsPane::enabledKeyPath() const
{
    return info(*this).enabled;
}

QStringList SettingsPane::hotkeys() const
{
    QStringList labels;
    // A null fixed label adds nothing: OCR lists only its chords, while Snap's fixed label comes
    // before its chords.
    if (const char* fixed = info(*this).fixedHotkey)
        labels << QString::fromUtf8(fixed);
    return labels + FeatureChordTable::chords(*this);
}

bool SettingsPane::needsAccessibilityToTrigger() const
{
    const QStringList labels = hotkeys();
    // True when any label, fixed or chord, starts with one of the two right-hand leader prefixes;
    // Jump's and Snippets' fixed labels match, Color's fixed label does not.
    return std::any_of(labels.begin(), labels.end(), [](const QString& label) {
        return label.startsWith(QStringLiteral("r\u2318")) || label.startsWith(QStringLiteral("r\u2325"));
    });
}

} // namespace quillon
