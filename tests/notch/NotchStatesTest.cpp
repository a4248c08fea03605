/*
 * Checks the NotchStates builders that turn app events (shelf, spaces, sessions, OCR, colour
 * picks, app quits, breaks, battery, now playing, leader hints, notices) into NotchContent: left
 * and right item lists, an optional caption and an optional outline colour. describe flattens each
 * item into one line (symbol name or "image", quoted text, bracketed badge, set flags, pulse key),
 * so a whole chip compares as two string lists. textPreview shortens text to a grapheme count
 * around a middle " … ". fittedNotice shortens a notice to a pixel width, and the last test also
 * places the resulting bar on a 1280-wide screen with 24 points to spare.
 */
#include "notch/NotchStates.h"

#include "fakes/FakePlatform.h"
#include "notch/NotchBarLayout.h"
#include "notch/NotchBarView.h"
#include "notch/NotchController.h"
#include "support/DS.h"

#include "common/QtPrint.h"
#include <QFontMetricsF>
#include <QPixmap>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

using namespace quillon;

namespace {

// An item in one line: the symbol's name (or "image" for any other picture),
// the text in quotes, then the flags that are set.
QString describe(const NotchBarItem& item)
{
    // Only mask icons report a symbol name; any other picture reads "image", which is how the
    // battery and app-icon cases differ from symbols.
    QStringList parts;
    if (item.icon)
        parts << (item.icon->isMask() ? item.icon->name() : QStringLiteral("image"));
    if (item.text)
        parts << u'\'' + *item.text + u'\'';
    if (item.badge)
        parts << u'[' + *item.badge + u']';
    // Flags are listed in this fixed order whatever order they were set in, so expected strings
    // must follow it (for example "'10%' warning value").
    const std::pair<bool, const char*> flags[] = {
        {item.warning, "warning"},     {item.textLeading, "textLeading"},
        {item.value, "value"},         {item.dimmed, "dimmed"},
        {item.accentDot, "accentDot"}, {item.closedEye, "closedEye"},
        {item.running, "running"},     {item.wave, "wave"},
    };
    for (const auto& [on, name] : flags) {
        if (on)
            parts << QString::fromLatin1(name);
    }
    if (item.pulseKey)
        parts << QStringLiteral("pulse:") + *item.pulseKey;
    // Parts are joined by single spaces; an item with nothing set describes as an empty string.
    return parts.join(u' ');
}

QStringList describe(const std::vector<NotchBarItem>& items)
{
    QStringList result;
    for (const auto& item : items)
        result << describe(item);
    return result;
}

NotchBarItem textItem(const QString& text)
{
    NotchBarItem item;
    item.text = text;
    return item;
}

// Gives n one-letter text items counting up from 'A', for example A B C for n = 3.
std::vector<NotchBarItem> hintItems(int n)
{
    std::vector<NotchBarItem> items;
    for (int i = 0; i < n; ++i)
        items.push_back(textItem(QString(QChar(u'A' + i))));
    return items;
}

// A plain pixmap rather than a mask, so describe reports it as "image".
QIcon appIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    return QIcon(pixmap);
}

using Phase = NowPlayingChipState::Phase;

TEST(NotchStates, BuildersGiveItemsCaptionAndOutline)
{
    // Among the choices these rows fix: sessionChip(true, 0) reads "On" instead of "0m"; an ended
    // session loses accentDot and caption; ocrChip collapses whitespace into one line and shows a
    // dimmed 'none' for blank text; lowBatteryChip warns at 10 but not at 11; expanded now playing
    // joins title and artist with " — " and drops the dash when the artist is empty; leaderHints
    // puts a single hint on the right and splits five as three left and two right.
    const QColor picked(0x1E, 0x90, 0xFF);
    const struct Case {
        const char* name;
        NotchContent content;
        QStringList left;
        QStringList right;
        std::optional<QString> caption;
        // Defaults to no outline, so only the colour row passes one.
        std::optional<QColor> outline = {};
    } cases[] = {
        {"shelf", NotchStates::shelfChip(3), {"tray.fill"}, {"doc.fill '3' textLeading value"}, {}},
        {"space", NotchStates::spaceChip(2), {"rectangle.on.rectangle"}, {"'2' value"}, {}},
        {"timed session",
         NotchStates::sessionChip(true, 25),
         {"cup.and.saucer.fill"},
         {"'25m' value accentDot"},
         "awake"},
        {"open session",
         NotchStates::sessionChip(true, 0),
         {"cup.and.saucer.fill"},
         {"'On' value accentDot"},
         "awake"},
        {"ended session",
         NotchStates::sessionChip(false, 25),
         {"cup.and.saucer.fill"},
         {"'Ended' value"},
         {}},
        {"snippet copied",
         NotchStates::snippetCopiedChip(),
         {"doc.on.clipboard"},
         {"'⌘V' value"},
         "snippet copied"},
        {"ocr text",
         NotchStates::ocrChip(" \n Total:\t42 €\n"),
         {"text.viewfinder"},
         {"'⌘V' value"},
         "Total: 42 €"},
        {"ocr blank",
         NotchStates::ocrChip("  \n\t \r\n"),
         {"text.viewfinder"},
         {"'none' value dimmed"},
         "nothing found"},
        {"ocr permission",
         NotchStates::ocrPermissionChip(),
         {"text.viewfinder"},
         {"'Grant' value dimmed"},
         "Screen Recording"},
        {"ocr restart",
         NotchStates::ocrRestartChip(),
         {"text.viewfinder"},
         {"'restart' value dimmed"},
         "Restart required"},
        {"colour",
         NotchStates::colorChip("#1E90FF", picked),
         {"eyedropper.halffull"},
         {"'⌘V' value"},
         "#1E90FF",
         picked},
        {"quit with icon",
         NotchStates::appQuitChip(appIcon(), "Firefox"),
         {"image"},
         {"'Quit' value dimmed"},
         "Firefox"},
        {"quit without icon",
         NotchStates::appQuitChip(std::nullopt, "xterm"),
         {"xmark.circle.fill"},
         {"'Quit' value dimmed"},
         "xterm"},
        {"break, eye closed",
         NotchStates::breakCountdown(7, false),
         {"eye.fill closedEye"},
         {"'0:07' value"},
         "Breaks"},
        {"break, eye open", NotchStates::breakCountdown(42, true), {"eye.fill"}, {"'0:42' value"}, "Breaks"},
        {"battery charging", NotchStates::batteryChip(true, 80), {"image"}, {"'80%' value"}, "charging"},
        {"battery", NotchStates::batteryChip(false, 80), {"image"}, {"'80%' value"}, {}},
        {"low battery, critical",
         NotchStates::lowBatteryChip(10),
         {"image warning"},
         {"'10%' warning value"},
         "low"},
        {"low battery", NotchStates::lowBatteryChip(11), {"image"}, {"'11%' value"}, "low"},
        {"now playing hidden", NotchStates::nowPlaying(Phase::hidden, "Song", "Band"), {}, {}, {}},
        {"now playing compact",
         NotchStates::nowPlaying(Phase::compact, "Song", "Band"),
         {"music.note"},
         {"wave"},
         {}},
        {"now playing expanded",
         NotchStates::nowPlaying(Phase::expanded, "Song", "Band"),
         {"music.note"},
         {"wave"},
         "Song — Band"},
        {"now playing, no artist",
         NotchStates::nowPlaying(Phase::expanded, "Song", ""),
         {"music.note"},
         {"wave"},
         "Song"},
        {"now playing controls",
         NotchStates::nowPlaying(Phase::controls, "Song", "Band"),
         {"backward.fill pulse:prev", "playpause.fill pulse:playpause", "forward.fill pulse:next"},
         {"wave"},
         "Song — Band"},
        {"no hints", NotchStates::leaderHints({}, std::nullopt), {}, {}, {}},
        {"one hint",
         NotchStates::leaderHints(hintItems(1), "press a key to jump"),
         {},
         {"'A'"},
         "press a key to jump"},
        {"two hints", NotchStates::leaderHints(hintItems(2), std::nullopt), {"'A'"}, {"'B'"}, {}},
        {"five hints",
         NotchStates::leaderHints(hintItems(5), std::nullopt),
         {"'A'", "'B'", "'C'"},
         {"'D'", "'E'"},
         {}},
    };
    // All four fields are checked for each case, so an unexpected caption or outline fails as well
    // as wrong items; SCOPED_TRACE labels each failure with the case name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(c.content.left), c.left);
        EXPECT_EQ(describe(c.content.right), c.right);
        EXPECT_EQ(c.content.caption, c.caption);
        EXPECT_EQ(c.content.outlineColor, c.outline);
    }
}

// Content is empty only with no items and no caption: a caption alone, as in the hint case with
// "Shelf", makes it non-empty.
TEST(NotchStates, EmptyOnlyWithoutItemsAndCaption)
{
    EXPECT_TRUE(NotchStates::leaderHints({}, std::nullopt).isEmpty());
    EXPECT_FALSE(NotchStates::leaderHints({}, QStringLiteral("Shelf")).isEmpty());
    EXPECT_TRUE(NotchStates::nowPlaying(Phase::hidden, "Song", "Band").isEmpty());
    EXPECT_FALSE(NotchStates::spaceChip(1).isEmpty());
}

TEST(NotchStates, CriticalBatteryGlyphIsDrawnInTheWarningColour)
{
    // Renders the first left icon at 56×28 and scale 1, then samples pixel (8, 14); rgb() drops
    // alpha, so only the colour is compared. Level 10 draws in the warning colour and 11 in white,
    // while charging at 5 uses the charging colour even though it is below the low mark.
    const auto colourOf = [](const NotchContent& content) {
        // The middle of the level bar's first points.
        return content.left.front().icon->pixmap(QSize(56, 28), 1.0).toImage().pixelColor(8, 14).rgb();
    };
    EXPECT_EQ(colourOf(NotchStates::lowBatteryChip(10)), DS::warning().rgb());
    EXPECT_EQ(colourOf(NotchStates::lowBatteryChip(11)), QColor(Qt::white).rgb());
    EXPECT_EQ(colourOf(NotchStates::batteryChip(true, 5)), DS::charging().rgb());
}

int characters(const QString& text)
{
    // Counts grapheme clusters, so a skin-toned emoji or an e with a combining accent counts as
    // one; toNextBoundary returns -1 after the last boundary, and empty text counts 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

QString paragraph(int length)
{
    // Repeats "word0 " through "word9 " until at least length QChars, then cuts to exactly length,
    // so paragraph(22) is a prefix of paragraph(200).
    QString text;
    for (int i = 0; text.size() < length; ++i)
        text += QStringLiteral("word%1 ").arg(i % 10);
    return text.left(length);
}

TEST(NotchStates, TextPreviewKeepsOneLineAndCutsTheMiddle)
{
    // Each thumb is one grapheme but several QChars, so a limit counted in QChars would split
    // them.
    const QString thumbs = QString(QStringLiteral("👍🏽")).repeated(10);
    const struct {
        QString text;
        int limit;
        QString expected;
    } cases[] = {
        {"  one\ttwo\n\nthree  ", 48, "one two three"},
        {"abcdefghij", 10, "abcdefghij"},
        {"abcdefghijk", 10, "abc … ijk"},
        {"abcdefghijkl", 11, "abcd … ijkl"},
        {thumbs, 9, "👍🏽👍🏽👍🏽 … 👍🏽👍🏽👍🏽"},
        {"e\u0301e\u0301e\u0301e\u0301e\u0301", 5, "e\u0301e\u0301e\u0301e\u0301e\u0301"},
        {"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301", 5, "\u00e9 … \u00e9"},
        // A limit too short for the ellipsis counts as 3 instead of failing.
        {"abcdef", 2, " … "},
        {"abcdef", -5, " … "},
        {"ab", 0, "ab"},
        {"", 10, ""},
    };
    // The rows show the split rule: the limit minus the 3-character " … " is halved and rounded
    // down on each side. Limit 10 gives 3 + 3 ("abc … ijk", 9 in all), limit 11 gives 4 + 4, and
    // limit 5 with six accented e's gives 1 + 1. A limit of 0 leaves the text whole, and empty
    // text stays empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString preview = NotchStates::textPreview(c.text, c.limit);
        EXPECT_EQ(preview.normalized(QString::NormalizationForm_C),
                  c.expected.normalized(QString::NormalizationForm_C));
    }
    // With limit 48, 45 graphemes remain after the ellipsis and split 22 + 22, so the result has
    // 47, with " … " at index 22 and the first 22 characters kept as they were.
    const QString long200 = NotchStates::textPreview(paragraph(200), 48);
    EXPECT_EQ(characters(long200), 47);
    EXPECT_EQ(long200.mid(22, 3), QStringLiteral(" … "));
    EXPECT_EQ(long200.left(22), paragraph(22));

    // The ocrChip caption of a 200-character text is shortened to 47 graphemes as well.
    const auto ocr = NotchStates::ocrChip(paragraph(200));
    EXPECT_EQ(characters(*ocr.caption), 47);
}

} // namespace

// On a 1280-point screen a notice with a long path keeps 24 points clear on
// each side: the path gives up the middle of its folders, never the file's
// name or a word of the sentence; a sentence too long even so loses its
// own middle. Short notices are left as they are.
TEST(NotchStates, ANoticeFitsItsScreenByShorteningItsPathInTheMiddle)
{
    fakes::FakePlatform fake;
    const QRectF screen(0, 0, 1280, 800);
    const QRectF notch(640 - 92.5, 800 - 32, 185, 32);
    // On a 1280 screen the limit leaves 24 points clear on each side and also subtracts
    // NotchBarLayout::margin on each side, giving 1232 - 2 × margin.
    const double limit = NotchStates::noticeCaptionLimit(screen, notch);
    EXPECT_DOUBLE_EQ(limit, 1280 - 2 * 24 - 2 * NotchBarLayout::margin);

    // Thirty long folder names make a path far wider than the limit.
    const QString deep = "/home/ann/" + QString("a-folder-with-a-long-name/").repeated(30);
    struct Case {
        const char* name;
        QString text;
        QString head;
        QString tail;
    };
    const Case cases[] = {
        {"a folder", deep + "Quillon belongs to another account, so Quillon leaves it alone",
         "/home/ann/a-folder", "/Quillon belongs to another account, so Quillon leaves it alone"},
        {"a file, then more of the sentence",
         "Couldn't stash " + deep + "photo.raw: the disk is full; and 2 more", "Couldn't stash /home/ann/a",
         "/photo.raw: the disk is full; and 2 more"},
        {"no path", QString("the disk is full and nothing more can be kept ").repeated(12),
         "the disk is full", "nothing more can be kept "},
        {"short", "Settings can't be saved: /home/ann/.config/Quillon cannot be written",
         "Settings can't be saved: /home/ann/.config/Quillon cannot be written", ""},
    };
    const QFontMetricsF metrics(DS::captionFont());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString fitted = NotchStates::fittedNotice(c.text, limit);
        EXPECT_LE(metrics.horizontalAdvance(fitted), limit) << fitted.toStdString();
        EXPECT_TRUE(fitted.startsWith(c.head)) << fitted.toStdString();
        EXPECT_TRUE(fitted.endsWith(c.tail)) << fitted.toStdString();
        // An empty tail marks a notice short enough to come back unchanged; every other case must
        // contain "…" and fall no more than 40 points short of the limit.
        if (c.tail.isEmpty()) {
            EXPECT_EQ(fitted, c.text);
        } else {
            EXPECT_TRUE(fitted.contains(QStringLiteral("…")));
            EXPECT_GT(metrics.horizontalAdvance(fitted), limit - 40) << "as long as fits";
        }

        // The bar made from it lies on the screen with room to spare.
        NotchBarView bar(NotchStates::noticeChip(c.text, limit), notch.size(), NotchController::drop);
        // frameAt places the bar below the notch; the frame must stay 24 points inside each screen
        // edge.
        const QRectF frame = NotchController::frameAt(bar, notch);
        EXPECT_GE(frame.left(), screen.left() + 24) << rectText(frame.toRect());
        EXPECT_LE(frame.right(), screen.right() - 24) << rectText(frame.toRect());
    }
}
