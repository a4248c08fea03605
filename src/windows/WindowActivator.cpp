/*
 * Gives each window of an application a one-character hint taken from its title, and raises a
 * window by that hint. A title is split on spaced em dash, en dash and hyphen separators, and its
 * last piece that begins with a letter becomes the segment. The segment supplies both the
 * lowercase initial and the shortened display name. titleHints and raiseWindow both walk the
 * processes' windows through windowsOf, in the order of `pids`, and compare titles by the same
 * initial.
 */
#include "windows/WindowActivator.h"

#include "platform/Platform.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace quillon {

namespace {

// The characters (grapheme clusters) of a text.
QStringList characters(const QString& text)
{
    QStringList result;
    // Grapheme boundaries keep a base letter and its combining marks in one piece. toNextBoundary
    // returns -1 past the end, so an empty text gives an empty list.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    for (int end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        // Skips zero-length pieces between two boundaries at the same position.
        if (end > start)
            result << text.mid(start, end - start);
        start = end;
    }
    return result;
}

bool isLetter(const QString& character)
{
    if (character.isEmpty())
        return false;
    // Only the first code point of the cluster decides, so an "e" followed by a combining accent
    // counts as a letter.
    return QChar::isLetter(character.toUcs4().value(0));
}

QStringList splitEach(const QStringList& pieces, const QString& separator)
{
    QStringList result;
    for (const QString& piece : pieces)
        result << piece.split(separator);
    return result;
}

} // namespace

QString WindowActivator::hintSegment(const QString& title)
{
    const QString trimmed = title.trimmed();
    QStringList pieces{trimmed};
    for (const QString& separator :
         {QStringLiteral(" \u2014 "), QStringLiteral(" \u2013 "), QStringLiteral(" - ")})
        pieces = splitEach(pieces, separator);
    // Scanning from the end makes the last letter-led piece win: "Inbox - 42" skips "42" and
    // returns "Inbox".
    for (auto it = pieces.crbegin(); it != pieces.crend(); ++it) {
        if (!it->isEmpty() && isLetter(characters(*it).value(0)))
            return *it;
    }
    // No piece starts with a letter: "123 - 456" comes back as the whole trimmed title.
    return trimmed;
}

std::optional<QString> WindowActivator::initial(const QString& title)
{
    // An empty or all-space title gives an empty segment, hence no initial.
    const QStringList chars = characters(hintSegment(title).toLower());
    if (chars.isEmpty())
        return std::nullopt;
    // The fallback segment may not begin with a letter: "12abc" gives "a", and "123" gives its
    // first character "1".
    const auto letter = std::find_if(chars.begin(), chars.end(), isLetter);
    return letter != chars.end() ? *letter : chars.front();
}

QString WindowActivator::hintName(const QString& segment)
{
    const QStringList chars = characters(segment);
    if (chars.size() < 11)
        return segment;
    return chars.mid(0, 9).join(QString()) + QStringLiteral("\u2026");
}

namespace {

// Keeps the owning pid with each window, so the raise callback can check ownership and activate
// that process.
struct OwnedWindow {
    int32_t pid;
    platform::WindowId window;
};

// The windows of every process, process by process.
std::vector<OwnedWindow> windowsOf(const std::vector<int32_t>& pids)
{
    auto& control = platform::platform().windowControl();
    std::vector<OwnedWindow> result;
    for (const int32_t pid : pids) {
        // A process whose window list cannot be read adds no windows rather than stopping the
        // walk.
        for (const platform::WindowId window :
             control.windows(pid).value_or(std::vector<platform::WindowId>{}))
            result.push_back({pid, window});
    }
    return result;
}

} // namespace

std::vector<WindowActivator::Hint> WindowActivator::titleHints(const std::vector<int32_t>& pids)
{
    auto& control = platform::platform().windowControl();
    std::vector<Hint> hints;
    for (const OwnedWindow& owned : windowsOf(pids)) {
        const auto title = control.title(owned.window);
        // Windows with no title, or with a title that yields no initial, get no hint.
        const auto letter = title ? initial(*title) : std::nullopt;
        if (!letter)
            continue;
        const bool taken =
            std::any_of(hints.begin(), hints.end(), [&](const Hint& h) { return h.initial == *letter; });
        if (!taken)
            hints.push_back({*letter, hintName(hintSegment(*title))});
    }
    return hints;
}

void WindowActivator::raiseWindow(const std::vector<int32_t>& pids, const QString& titleInitial)
{
    // The early return also guards pids.front() below.
    if (pids.empty())
        return;
    auto& control = platform::platform().windowControl();
    // Lowercased to match initial(), which lowercases; a window with no initial (nullopt) never
    // equals the wanted string.
    const QString wanted = titleInitial.toLower();
    std::vector<OwnedWindow> matching;
    for (const OwnedWindow& owned : windowsOf(pids)) {
        const auto title = control.title(owned.window);
        if (title && initial(*title) == wanted)
            matching.push_back(owned);
    }
    if (matching.empty())
        return;
    OwnedWindow target = matching.front();
    // The app's current window: the main window of the process that has the
    // focus, else of the first process.
    auto current = control.mainWindow(pids.front());
    // With one process the current window stays its main window. With several, the focused window
    // replaces it only when it is the main window of one of the processes.
    if (pids.size() > 1) {
        const auto focused = control.focusedWindow();
        for (const int32_t pid : pids) {
            if (focused && control.mainWindow(pid) == focused)
                current = focused;
        }
    }
    const auto at = std::find_if(matching.begin(), matching.end(),
                                 [&](const OwnedWindow& o) { return current && o.window == *current; });
    if (at != matching.end())
        target = matching[size_t(std::distance(matching.begin(), at) + 1) % matching.size()];
    // The application is activated once its window is in front, and only
    // while the window is still its own.
    control.raise(target.window, [target](bool) {
        auto& windows = platform::platform().windowControl();
        const auto owned = windows.windows(target.pid);
        if (owned && std::find(owned->begin(), owned->end(), target.window) != owned->end())
            platform::platform().workspace().activate(target.pid);
    });
}

} // namespace quillon
