/*
 * Tests the focus layout's pure functions: picking the lit window, choosing which windows dim,
 * finding each screen's topmost window, building the whole plan from window-server facts, and
 * matching a focused frame to a listed window. Every window list is given front to back, and each
 * test runs a table of rows under SCOPED_TRACE so a failing row reports its name. The plan tests
 * feed a Facts value with a counting focusedWindow callback, then check the owner, lit window,
 * anchors and per-screen cut regions it returns.
 */
#include "features/focus/FocusLayout.h"

#include "fakes/FakeWindowServer.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using FocusLayout::Owned;
using FocusLayout::Window;

// Keeps the order of the windows, so comparing against an id vector also checks that results stay
// front to back.
std::vector<qulonglong> ids(const std::vector<Window>& windows)
{
    std::vector<qulonglong> out;
    for (const Window& w : windows)
        out.push_back(w.id);
    return out;
}

// The braces build an Owned as a pid followed by a Window of id and bounds; the default bounds are
// a 100 by 100 square at the origin.
Owned entry(qint64 pid, qulonglong id, QRectF bounds = QRectF(0, 0, 100, 100))
{
    return {pid, {id, bounds}};
}

// Across the rows, the focused window is lit only when it is listed and belongs to the owner;
// otherwise the owner's frontmost window (2) is lit, and with no owner or no owner window nothing
// is.
TEST(FocusLayout, LitWindowIsTheFocusedOneWhenListedElseTheOwnersFrontmost)
{
    // Front to back: app 7's window 1, app 5's windows 2 and 3.
    const std::vector<Owned> list = {entry(7, 1), entry(5, 2), entry(5, 3)};
    struct Row {
        const char* name;
        std::optional<qint64> owner;
        std::optional<qulonglong> focused;
        std::optional<qulonglong> lit;
    };
    const Row table[] = {
        {"no owner", std::nullopt, 3, std::nullopt},
        {"focused behind the owner's front window", 5, 3, 3},
        {"no focused window", 5, std::nullopt, 2},
        {"focused window not on screen", 5, 99, 2},
        {"focused window of another owner", 5, 1, 2},
        {"owner without windows", 9, std::nullopt, std::nullopt},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FocusLayout::litWindowID(row.owner, row.focused, list), row.lit);
    }
    // With an empty list, even a present owner and focused id give no lit window, because the
    // focused window cannot be found.
    EXPECT_EQ(FocusLayout::litWindowID(5, 3, {}), std::nullopt);
}

// In the first row, window 1 stays bright because it belongs to the owner and stands in front of
// lit window 3. Window 2 dims because it is another app's window in front, and 4 and 5 dim because
// they lie behind. The expected ids keep list order.
TEST(FocusLayout, DimsEverythingBehindTheLitWindowAndOtherAppsInFrontOfIt)
{
    // Front to back: owner 5's window 1, app 7's window 2, lit window 3 of
    // owner 5, then windows 4 (owner) and 5 (app 7) behind it.
    const std::vector<Owned> list = {entry(5, 1), entry(7, 2), entry(5, 3), entry(5, 4), entry(7, 5)};
    struct Row {
        const char* name;
        std::optional<qulonglong> lit;
        std::optional<qint64> owner;
        std::vector<qulonglong> dimmed;
    };
    const Row table[] = {
        {"owner's window in front stays bright, other app's dims", 3, 5, {2, 4, 5}},
        {"no lit window dims all", std::nullopt, 5, {1, 2, 3, 4, 5}},
        {"lit window not listed dims all", 42, 5, {1, 2, 3, 4, 5}},
        {"no owner dims everything but the lit one", 3, std::nullopt, {1, 2, 4, 5}},
        {"frontmost lit", 1, 5, {2, 3, 4, 5}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ids(FocusLayout::dimCandidates(row.lit, row.owner, list)), row.dimmed);
    }
    // Empty inputs give an empty result rather than a dimmed set.
    EXPECT_TRUE(FocusLayout::dimCandidates(std::nullopt, std::nullopt, {}).empty());
}

// The result holds one entry per screen, in screen order, and each entry is the first listed
// window whose bounds overlap that screen.
TEST(FocusLayout, TopmostWindowPerScreenTakesTheFrontmostTouchingEachScreen)
{
    // The second screen starts at x 1920. Window 3 spans x 1800 to 2100, so it answers for both
    // screens. Window 7 ends exactly at 1920, so it only touches the second screen and does not
    // overlap it.
    const std::vector<QRectF> screens = {QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1280, 1024)};
    struct Row {
        const char* name;
        std::vector<Window> windows;
        std::vector<std::optional<qulonglong>> topmost;
    };
    const Row table[] = {
        {"no window", {}, {std::nullopt, std::nullopt}},
        {"one per screen", {{1, QRectF(2000, 10, 300, 300)}, {2, QRectF(10, 10, 300, 300)}}, {2, 1}},
        {"a window spanning both answers both",
         {{3, QRectF(1800, 10, 300, 300)}, {4, QRectF(10, 10, 300, 300)}},
         {3, 3}},
        {"frontmost wins", {{5, QRectF(10, 10, 50, 50)}, {6, QRectF(0, 0, 1920, 1080)}}, {5, std::nullopt}},
        // Touching an edge is no overlap.
        {"edge only", {{7, QRectF(1820, 0, 100, 100)}}, {7, std::nullopt}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FocusLayout::topmostWindowPerScreen(screens, row.windows), row.topmost);
    }
}

// In every row, each screen's anchor is the frontmost dimmed window touching that screen. In the
// first row, 3 anchors the left screen and 2 anchors the right one, while the lit window anchors
// nothing.
TEST(FocusLayout, PlanChoosesOwnerLitWindowAndAnchors)
{
    constexpr qint64 us = 100;
    const QRectF left(100, 100, 600, 400);
    const QRectF right(2100, 100, 600, 400);
    struct Row {
        const char* name;
        std::vector<platform::WindowEntry> list;
        std::optional<qint64> front;
        bool ownVisible;
        std::optional<qulonglong> focused;
        std::optional<qint64> owner;
        std::optional<qulonglong> lit;
        // True where the plan reports that the front application lends no window of its own, so
        // the owner came from the frontmost listed window instead.
        bool windowless;
        std::vector<std::optional<qulonglong>> anchors;
        /// The focused window is asked for only where it can choose among
        /// the owner's windows.
        bool asks;
    };
    // The first row's owner has a single window, so the focused window is not needed and the
    // callback stays uncalled. The second and third rows give owner 5 two windows, so the callback
    // is asked once.
    const Row table[] = {
        {"two screens: the second dims under its own topmost window",
         {fakes::listedWindow(5, 1, left), fakes::listedWindow(7, 2, right), fakes::listedWindow(7, 3, left)},
         5,
         false,
         1,
         5,
         1,
         false,
         {3, 2},
         false},
        {"an owner window above the focused one stays bright",
         {fakes::listedWindow(5, 1, left), fakes::listedWindow(5, 2, left), fakes::listedWindow(7, 3, left)},
         5,
         false,
         2,
         5,
         2,
         false,
         {3, std::nullopt},
         true},
        {"another app's window above the focused one dims the screen",
         {fakes::listedWindow(7, 1, left), fakes::listedWindow(5, 2, left), fakes::listedWindow(5, 3, left)},
         5,
         false,
         2,
         5,
         2,
         false,
         {1, std::nullopt},
         true},
        {"no window at all",
         {},
         5,
         false,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         true,
         {std::nullopt, std::nullopt},
         false},
        {"our own window in front and visible",
         {fakes::listedWindow(us, 1, left), fakes::listedWindow(5, 2, left)},
         us,
         true,
         std::nullopt,
         us,
         1,
         false,
         {2, std::nullopt},
         false},
        {"our own application in front without a visible window",
         {fakes::listedWindow(5, 2, left), fakes::listedWindow(7, 3, left)},
         us,
         false,
         std::nullopt,
         5,
         2,
         true,
         {3, std::nullopt},
         false},
        {"a front application without windows lends the frontmost one's owner",
         {fakes::listedWindow(5, 2, left), fakes::listedWindow(7, 3, right)},
         9,
         false,
         std::nullopt,
         5,
         2,
         true,
         {std::nullopt, 3},
         false},
        {"docks, slivers and our own overlays are not windows",
         {fakes::listedWindow(5, 1, left, 20), fakes::listedWindow(5, 2, QRectF(0, 0, 30, 300)),
          fakes::listedWindow(us, 77, left), fakes::listedWindow(7, 3, left)},
         7,
         false,
         std::nullopt,
         7,
         3,
         false,
         {std::nullopt, std::nullopt},
         false},
    };
    // The last row expects three entries to be ignored: window 1 with its extra listedWindow
    // argument, the 30-wide window 2, and overlay 77 of our own pid. That leaves app 7's window 3
    // as the only window.
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        FocusLayout::Facts facts;
        facts.list = row.list;
        // Id 77 is declared our overlay, which is why the rows that list window 77 never light or
        // dim it.
        facts.overlays = {77};
        facts.ownPid = us;
        facts.front = row.front;
        facts.ownWindowVisible = row.ownVisible;
        facts.screens = {QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1920, 1080)};
        int asked = 0;
        // The callback ignores its arguments, returns the row's focused id, and counts its calls
        // so the row can check whether the plan asked.
        facts.focusedWindow = [&](qint64, const std::vector<Owned>&) {
            ++asked;
            return row.focused;
        };
        const FocusLayout::Plan plan = FocusLayout::plan(facts);
        EXPECT_EQ(plan.owner, row.owner);
        EXPECT_EQ(plan.lit, row.lit);
        EXPECT_EQ(plan.frontIsWindowless, row.windowless);
        EXPECT_EQ(plan.anchors, row.anchors);
        EXPECT_EQ(asked, row.asks ? 1 : 0);
    }
}

// The overlay may be painted above every window wherever it is stacked, so
// its cut alone keeps windows bright: what shows of the lit window and of
// the owner's windows in front of it, and of windows kept above the
// ordinary ones, and nothing of a dimmed window. What lies behind a screen's
// overlay is dimmed there whatever it is, so another application's window
// above the lit one dims that whole screen, lit window included.
// Owner 5 is in front; its window 1 is the focused one.
TEST(FocusLayout, TheCutIsWhatShowsOfTheBrightWindowsOnEachScreen)
{
    using fakes::listedWindow;
    constexpr qint64 us = 100;
    const QRectF lit(100, 100, 600, 400);
    // Regions are integer-based, so the expected cuts are built from the integer form of the lit
    // rectangle.
    const QRect litRect = lit.toRect();
    struct Row {
        const char* name;
        std::vector<platform::WindowEntry> list;
        std::vector<QRegion> cut;
    };
    // Cuts are in each screen's own coordinates. A window at x 1800 with width 400 gives 1800 to
    // 1920 (width 120) on the first screen, and 0 to 280 on the second, because 2200 minus 1920 is
    // 280. A 3840-wide panel gives a 1920-wide strip on each screen.
    const Row table[] = {
        {"the lit window in front: all of it, though the overlay lies below it",
         {listedWindow(5, 1, lit), listedWindow(7, 2, QRectF(200, 200, 600, 400))},
         {QRegion(litRect), QRegion()}},
        {"another app's window in front and apart: the whole screen dimmed, the lit window too",
         {listedWindow(8, 3, QRectF(900, 100, 200, 200)), listedWindow(5, 1, lit),
          listedWindow(7, 2, QRectF(200, 200, 600, 400))},
         {QRegion(), QRegion()}},
        {"another app's window over a corner of it: the whole screen dimmed",
         {listedWindow(8, 3, QRectF(600, 400, 200, 200)), listedWindow(5, 1, lit)},
         {QRegion(), QRegion()}},
        {"the owner's window in front of another app's one stays bright, the lit one behind both dims",
         {listedWindow(5, 4, QRectF(300, 300, 200, 200)), listedWindow(7, 2, QRectF(250, 250, 100, 100)),
          listedWindow(5, 1, lit)},
         {QRegion(300, 300, 200, 200), QRegion()}},
        {"another app's window in front on the other screen dims only that screen",
         {listedWindow(8, 3, QRectF(2500, 100, 200, 200)), listedWindow(5, 1, lit)},
         {QRegion(litRect), QRegion()}},
        {"the owner's window behind the lit one is dimmed",
         {listedWindow(5, 1, lit), listedWindow(5, 4, QRectF(600, 300, 300, 300))},
         {QRegion(litRect), QRegion()}},
        {"a panel and a window kept on top stay bright over dimmed windows; our overlays do not count",
         {listedWindow(40, 9, QRectF(0, 0, 3840, 30), platform::WindowEntry::dockLayer),
          listedWindow(41, 10, QRectF(1000, 600, 200, 200), platform::WindowEntry::floatingLayer),
          listedWindow(us, 77, QRectF(0, 0, 1920, 1080)), listedWindow(5, 1, lit),
          listedWindow(7, 2, QRectF(900, 500, 400, 400))},
         {QRegion(0, 0, 1920, 30) + QRegion(1000, 600, 200, 200) + QRegion(litRect), QRegion(0, 0, 1920, 30)}},
        {"the desktop and slivers of the ordinary layer are neither bright nor in the way",
         {listedWindow(7, 11, QRectF(150, 150, 20, 300)), listedWindow(5, 1, lit), [] {
              // The immediately invoked lambda lets this row mark the entry as a desktop element
              // after building it, inside the list's initializer.
              auto desktop = listedWindow(42, 12, QRectF(0, 0, 3840, 1080), platform::WindowEntry::desktopLayer);
              desktop.desktopElement = true;
              return desktop;
          }()},
         {QRegion(litRect), QRegion()}},
        {"spanning two screens: cut on each, in the overlay's own coordinates",
         {listedWindow(5, 1, QRectF(1800, 500, 400, 300)), listedWindow(8, 3, QRectF(1000, 100, 100, 100)),
          listedWindow(9, 6, QRectF(3000, 100, 100, 100))},
         {QRegion(1800, 500, 120, 300), QRegion(0, 500, 280, 300)}},
        {"spanning two screens, another app's window in front on one: that screen dimmed, the other cut",
         {listedWindow(9, 6, QRectF(3000, 100, 100, 100)), listedWindow(5, 1, QRectF(1800, 500, 400, 300)),
          listedWindow(8, 3, QRectF(1000, 100, 100, 100))},
         {QRegion(1800, 500, 120, 300), QRegion()}},
        {"no window of the owner's: the frontmost app's is lit",
         {listedWindow(8, 3, QRectF(900, 100, 200, 200)), listedWindow(7, 2, QRectF(200, 200, 600, 400))},
         {QRegion(900, 100, 200, 200), QRegion()}},
        {"no window at all", {}, {QRegion(), QRegion()}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        FocusLayout::Facts facts;
        facts.list = row.list;
        facts.overlays = {77};
        facts.ownPid = us;
        // Owner 5 is always in front and window 1 is always reported focused, so only the list
        // varies between rows. ownWindowVisible keeps its default.
        facts.front = 5;
        facts.screens = {QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1920, 1080)};
        facts.focusedWindow = [](qint64, const std::vector<Owned>&) { return std::optional<qulonglong>(1); };
        EXPECT_EQ(FocusLayout::plan(facts).cutOuts, row.cut);
    }
}

// A frame matches only when x, y, width and height each differ by less than 2. For example, 11.9,
// 8.1, 501.9 and 398.1 differ by 1.9 each and match, while a difference of exactly 2.0 does not.
// Only owner 5's windows count, so app 7's identical window 1 is skipped and 2 wins.
TEST(FocusLayout, AFocusedFrameMatchesOnlyWithinTwoPointsInEveryValue)
{
    const std::vector<Owned> list = {entry(7, 1, QRectF(10, 10, 500, 400)),
                                     entry(5, 2, QRectF(10, 10, 500, 400)),
                                     entry(5, 3, QRectF(300, 200, 500, 400))};
    struct Row {
        const char* name;
        QRectF frame;
        std::optional<qulonglong> match;
    };
    const Row table[] = {
        {"exact, first of the owner wins", QRectF(10, 10, 500, 400), 2},
        {"within 1.9 everywhere", QRectF(11.9, 8.1, 501.9, 398.1), 2},
        {"x off by exactly 2.0", QRectF(12, 10, 500, 400), std::nullopt},
        {"height off by exactly 2.0", QRectF(10, 10, 500, 402), std::nullopt},
        {"the owner's second window", QRectF(300, 200, 500, 400), 3},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FocusLayout::matchFrame(row.frame, 5, list), row.match);
    }
}

} // namespace
} // namespace quillon
