/*
 * Maps one key event and the current picker state to the next state, an effect for the caller to
 * carry out, and whether the focused window is kept from the key, touching nothing else. The named
 * keys are handled first. Any other key-down whose text passes `types` is appended to the query.
 * Editing the query resets the highlight to row 0 and forgets the last empty-query Delete.
 */
#include "features/snippets/SnippetPicker.h"

#include "input/KeyCodes.h"

#include <QList>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace quillon {

namespace {

// Since `now` minus this is infinite, the next Delete on an empty query can never count as the
// second of a pair.
constexpr double distantPast = -std::numeric_limits<double>::infinity();

bool isOneCharacter(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // One character when the first grapheme boundary is the end: "e" plus a combining accent
    // counts, "ab" does not.
    return finder.toNextBoundary() == text.size();
}

SnippetPicker::Result moved(SnippetPicker::State state, int step)
{
    // With no rows the highlight is left alone; highlighted 2 of 3 rows with step +1 stays 2.
    if (state.rowCount > 0)
        state.highlighted = std::clamp(state.highlighted + step, 0, state.rowCount - 1);
    return {state, state.rowCount > 0 ? SnippetPicker::Effect::highlight : SnippetPicker::Effect::none, true};
}

SnippetPicker::Result deleted(SnippetPicker::State state, double now)
{
    if (!state.query.isEmpty()) {
        // One whole character, not half of a surrogate pair.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, state.query);
        finder.toEnd();
        // Cuts at the start of the last grapheme: "ab😀", four code units, becomes "ab".
        state.query.truncate(std::max<qsizetype>(0, finder.toPreviousBoundary()));
        state.highlighted = 0;
        state.lastEmptyDelete = distantPast;
        return {state, SnippetPicker::Effect::refresh, true};
    }
    // Deletes at 10.0 and 10.5 close (0.5 < 0.8); one at 10.0 then 11.0 only records 11.0.
    const bool close = now - state.lastEmptyDelete < SnippetPicker::doubleDeleteWindow;
    state.lastEmptyDelete = now;
    return {state, close ? SnippetPicker::Effect::close : SnippetPicker::Effect::none, true};
}

} // namespace

bool SnippetPicker::types(const QString& text)
{
    if (text.isEmpty() || !isOneCharacter(text))
        return false;
    const char32_t first = text.toUcs4().value(0);
    if (first < 0x20 || (first >= 0x7F && first < 0xA0))
        return false;
    return first < 0xF700 || first > 0xF8FF;
}

SnippetPicker::Result SnippetPicker::reduce(const State& state, const Key& key, double now)
{
    switch (key.code) {
    case KeyCode::returnKey:
    case KeyCode::keypadEnter:
        // Insert fires on key-up, and only with a highlighted row in range, so an empty list
        // inserts nothing.
        if (key.isKeyUp && state.highlighted >= 0 && state.highlighted < state.rowCount)
            return {state, Effect::insert, true};
        return {state, Effect::none, true};
    case KeyCode::escape:
        return {state, key.isKeyUp ? Effect::none : Effect::close, true};
    case KeyCode::semicolon: // ":", the chord that opened the picker
        // The chord's own key-up reaches the focused window; a held repeat is swallowed without
        // closing.
        if (key.isKeyUp)
            return {state, Effect::none, false};
        return {state, key.isRepeat ? Effect::none : Effect::close, true};
    case KeyCode::downArrow:
        return key.isKeyUp ? Result{state, Effect::none, true} : moved(state, 1);
    case KeyCode::upArrow:
        return key.isKeyUp ? Result{state, Effect::none, true} : moved(state, -1);
    case KeyCode::backspace:
        return key.isKeyUp ? Result{state, Effect::none, true} : deleted(state, now);
    default:
        break;
    }
    // Key-ups of unhandled keys and keys that type nothing go on to the focused window.
    if (key.isKeyUp || !types(key.characters))
        return {state, Effect::none, false};
    State next = state;
    next.query += key.characters;
    next.highlighted = 0;
    next.lastEmptyDelete = distantPast;
    return {next, Effect::refresh, true};
}

} // namespace quillon
