/*
 * Checks the settings-pane catalogue against a hand-written table, pane by pane in the order
 * allCases gives: raw value, title, hotkey strings, accessibility needs, icon, blurb and the
 * optional switch key path. The switch check writes through a Settings built over a FakePlatform's
 * defaults and counts observer calls, so a key path must go through the change-notifying setter.
 * Smaller tests pin case-sensitive parsing, the feature subset, icon caching, two blurbs, tints,
 * and the FeatureChordTable keys with their letters, panes and kinds.
 */
#include "core/SettingsPane.h"
#include "core/FeatureChordTable.h"
#include "fakes/FakePlatform.h"
#include "support/DS.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// One expected catalogue entry. The test indexes rows() and allCases() by the same position, so
// the rows must stay in sidebar order.
struct PaneRow {
    SettingsPane pane;
    const char* raw;
    const char* title;
    const char* enabledKey; // nullptr: no switch
    QStringList hotkeys;
    // True only on rows that have hotkeys, though snap and colorPicker have hotkeys and are still
    // false.
    bool needsAccessibilityToTrigger;
};

// Shared prefix of several hotkey strings below; a pane's letter is appended to it, as in chord +
// "T" for ocr.
const QString chord = QStringLiteral("r\u2318 r\u2325 ");

std::vector<PaneRow> rows()
{
    // Seventeen rows, one per pane. The size assertion in the test fails first if a pane is added
    // without a row here.
    return {
        {SettingsPane::tour, "gettingStarted", "Getting Started", nullptr, {}, false},
        {SettingsPane::general, "general", "General", nullptr, {chord + "~", chord + "1", chord + "2"}, true},
        {SettingsPane::snap, "snap", "Snap", "snap.isEnabled", {"\u2303\u2325"}, false},
        {SettingsPane::jump, "jump", "Jump", "jump.isEnabled", {"r\u2318"}, true},
        {SettingsPane::colorPicker,
         "colorPicker",
         "Color",
         "colorPicker.isEnabled",
         {"\u2303\u2325\u21e7C"},
         false},
        {SettingsPane::clipboard,
         "clipboard",
         "Clipboard",
         "clipboard.isEnabled",
         {"hold \u2318V", chord + "C"},
         true},
        {SettingsPane::snippets, "snippets", "Snippets", "snippets.isEnabled", {"r\u2318 :"}, true},
        {SettingsPane::ocr, "ocr", "OCR", "ocr.isEnabled", {chord + "T"}, true},
        {SettingsPane::shelf, "shelf", "Shelf", "shelf.isEnabled", {chord + "S"}, true},
        {SettingsPane::focus, "focus", "Focus", "focus.isEnabled", {chord + "F"}, true},
        {SettingsPane::breaks, "breaks", "Breaks", "breaks.isEnabled", {chord + "B"}, true},
        {SettingsPane::swipe, "swipe", "Swipe", "swipe.isEnabled", {}, false},
        {SettingsPane::awake, "awake", "Awake", "awake.isEnabled", {chord + "A"}, true},
        {SettingsPane::notch, "notch", "Notch", nullptr, {}, false},
        {SettingsPane::sweep, "sweep", "Sweep", "sweep.isEnabled", {}, false},
        {SettingsPane::autoQuit, "autoQuit", "Auto-Quit", "autoQuit.isEnabled", {}, false},
        {SettingsPane::about, "about", "About", nullptr, {}, false},
    };
}

TEST(SettingsPane, CatalogueHoldsEveryPaneInSidebarOrder)
{
    fakes::FakePlatform fake;
    // The key paths write into fake.defaults, so defaults().boolForKey below reads back exactly
    // what set stored.
    Settings settings(fake.defaults, QStringLiteral("app.quillon.Quillon"));
    const auto table = rows();
    // An assertion rather than an expectation, so a size mismatch stops the loop before it indexes
    // past either list.
    ASSERT_EQ(SettingsPane::allCases().size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const PaneRow& row = table[i];
        // Labels every failure inside this iteration with the pane's raw value.
        SCOPED_TRACE(row.raw);
        const SettingsPane pane = SettingsPane::allCases()[i];
        EXPECT_EQ(pane, row.pane);
        EXPECT_EQ(pane.rawValue(), row.raw);
        // Round trip: the raw string from the table must parse back to the same pane.
        EXPECT_EQ(SettingsPane::fromRaw(row.raw), row.pane);
        EXPECT_EQ(pane.title(), row.title);
        EXPECT_EQ(pane.hotkeys(), row.hotkeys);
        EXPECT_EQ(pane.needsAccessibilityToTrigger(), row.needsAccessibilityToTrigger);
        EXPECT_TRUE(pane.icon().has_value()) << pane.symbol().toStdString();
        // The blurb is empty for exactly two panes, general and about; every other pane must have
        // one.
        EXPECT_EQ(pane.blurb().isEmpty(), pane == SettingsPane::general || pane == SettingsPane::about);

        const auto path = pane.enabledKeyPath();
        // A table key without a key path, or the reverse, ends the whole test here.
        ASSERT_EQ(path.has_value(), row.enabledKey != nullptr);
        if (!path)
            continue;
        // The key path reads and writes the pane's switch, through the change setter.
        int changes = 0;
        // changes is local to this iteration and captured by reference, so the observer is removed
        // below before the variable goes out of scope.
        const QUuid observer = settings.addObserver([&] { ++changes; });
        path->set(settings, true);
        EXPECT_TRUE(settings.defaults().boolForKey(row.enabledKey));
        EXPECT_TRUE(path->get(settings));
        path->set(settings, false);
        EXPECT_FALSE(settings.defaults().boolForKey(row.enabledKey));
        // One notification for each of the two sets, true and then false.
        EXPECT_EQ(changes, 2);
        settings.removeObserver(observer);
    }
}

TEST(SettingsPane, RawValuesAreCaseSensitive)
{
    // "Snap" fails while "snap" parses, so lookup does not fold case; the empty string also yields
    // nothing.
    EXPECT_FALSE(SettingsPane::fromRaw("Snap"));
    EXPECT_FALSE(SettingsPane::fromRaw(""));
    EXPECT_EQ(SettingsPane::fromRaw("autoQuit"), SettingsPane::autoQuit);
}

TEST(SettingsPane, FeaturePanesAreTheFourteenWithoutTourGeneralAndAbout)
{
    // All seventeen panes minus tour, general and about, in catalogue order.
    const std::vector<SettingsPane> expected{
        SettingsPane::snap,     SettingsPane::jump,    SettingsPane::colorPicker, SettingsPane::clipboard,
        SettingsPane::snippets, SettingsPane::ocr,     SettingsPane::shelf,       SettingsPane::focus,
        SettingsPane::breaks,   SettingsPane::swipe,   SettingsPane::awake,       SettingsPane::notch,
        SettingsPane::sweep,    SettingsPane::autoQuit};
    EXPECT_EQ(SettingsPane::features(), expected);
    // The notch is a feature pane, though it cannot be switched off.
    EXPECT_FALSE(SettingsPane(SettingsPane::notch).enabledKeyPath());
}

TEST(SettingsPane, IconIsMadeOnceAndKept)
{
    // Two separate SettingsPane values. An equal cacheKey shows that both calls return the same
    // kept icon rather than building it twice.
    const auto first = SettingsPane(SettingsPane::shelf).icon();
    const auto second = SettingsPane(SettingsPane::shelf).icon();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->cacheKey(), second->cacheKey());
}

TEST(SettingsPane, BlurbsNameLinuxThings)
{
    EXPECT_EQ(SettingsPane(SettingsPane::awake).blurb(),
              QStringLiteral("Keep the computer awake \u2014 indefinitely or for a set time."));
    EXPECT_EQ(SettingsPane(SettingsPane::swipe).blurb(),
              QStringLiteral("Switch desktops (workspaces) instantly \u2014 no sliding animation."));
}

TEST(SettingsPane, TintsAndAccessibilityNeeds)
{
    // A sample of eight panes. Each tint is written as a 24-bit RGB value and compared through
    // QColor::fromRgb.
    const struct {
        SettingsPane pane;
        QRgb tint;
        bool needsAccessibility;
    } cases[] = {
        {SettingsPane::tour, 0x34C759, false},        {SettingsPane::breaks, 0x34C759, false},
        {SettingsPane::notch, 0x1C1C1E, false},       {SettingsPane::autoQuit, 0xFF6482, false},
        {SettingsPane::colorPicker, 0xFF375F, false}, {SettingsPane::ocr, 0x64D2FF, false},
        {SettingsPane::snap, 0x007AFF, true},         {SettingsPane::sweep, 0xFF3B30, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.pane.tint(), QColor::fromRgb(c.tint)) << c.pane.rawValue().toStdString();
        EXPECT_EQ(c.pane.needsAccessibility(), c.needsAccessibility) << c.pane.rawValue().toStdString();
    }
    // Counted over all seventeen panes, so a pane that gains or loses the need changes the total
    // even when it is not in the sample.
    int needing = 0;
    for (const SettingsPane pane : SettingsPane::allCases())
        needing += pane.needsAccessibility();
    EXPECT_EQ(needing, 6) << "snap, jump, clipboard, snippets, swipe and sweep";
}

TEST(FeatureChordTable, KeysBelongToTheirPanesInCaseOrder)
{
    struct Row {
        FeatureChordTable::Key key;
        const char* letter;
        SettingsPane pane;
        FeatureChordTable::Kind kind;
    };
    using K = FeatureChordTable::Key;
    using Kind = FeatureChordTable::Kind;
    // Rows in FeatureChordTable::allKeys order. The letters match the suffixes of the hotkeys in
    // rows(), and the three app keys map to general, whose hotkeys end in "~", "1" and "2".
    const Row table[] = {
        {K::awake, "A", SettingsPane::awake, Kind::toggles},
        {K::focus, "F", SettingsPane::focus, Kind::toggles},
        {K::shelf, "S", SettingsPane::shelf, Kind::tools},
        {K::breaks, "B", SettingsPane::breaks, Kind::toggles},
        {K::ocr, "T", SettingsPane::ocr, Kind::tools},
        {K::clipboard, "C", SettingsPane::clipboard, Kind::tools},
        {K::settings, "~", SettingsPane::general, Kind::app},
        {K::profile1, "1", SettingsPane::general, Kind::app},
        {K::profile2, "2", SettingsPane::general, Kind::app},
    };
    ASSERT_EQ(std::size(table), FeatureChordTable::allKeys.size());
    for (std::size_t i = 0; i < std::size(table); ++i) {
        EXPECT_EQ(FeatureChordTable::allKeys[i], table[i].key);
        EXPECT_EQ(FeatureChordTable::letter(table[i].key), table[i].letter);
        EXPECT_EQ(FeatureChordTable::pane(table[i].key), table[i].pane);
        EXPECT_EQ(FeatureChordTable::kind(table[i].key), table[i].kind);
    }
    // Matches notch's empty hotkey list in rows().
    EXPECT_TRUE(FeatureChordTable::chords(SettingsPane::notch).isEmpty());
}

} // namespace
} // namespace quillon
