/*
 * Tests SnippetPicker's pure reducer: reduce takes the current state, a key event and a timestamp,
 * and returns the next state, an effect for the caller to carry out, and whether the key is
 * swallowed. Helpers build key events from a code, a phase and typed text, and an open state from
 * a query, a row count and a highlighted row. run threads state through a sequence of timed keys,
 * which the double-delete and held-semicolon tests need because those rules depend on earlier
 * presses. types decides whether text counts as one typed character.
 */
#include "features/snippets/SnippetPicker.h"

#include "input/KeyCodes.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using E = SnippetPicker::Effect;
using P = SnippetPicker;

enum class Phase { down, repeat, up };

P::Key key(int code, Phase phase, const QString& characters = {})
{
    // A down press has neither the up flag nor the repeat flag set.
    return {code, phase == Phase::up, phase == Phase::repeat, characters};
}

// The defaults give query "ab" with three rows and the middle one highlighted.
P::State open(const QString& query = "ab", int rows = 3, int highlighted = 1)
{
    P::State state;
    state.query = query;
    state.rowCount = rows;
    state.highlighted = highlighted;
    return state;
}

// Each key gets a fresh open state at time 10, with "a" as its text. Return and Enter insert only
// on release and swallow their press and repeats. Escape and Semicolon close on press, but only
// Semicolon's release passes through, as does a typed key's release; Semicolon repeats do nothing
// yet are swallowed.
TEST(SnippetPicker, KeyTable)
{
    struct Row {
        const char* name;
        int code;
        Phase phase;
        E effect;
        bool swallow;
    };
    const int other = 0; // the A key, typing "a"
    const Row rows[] = {
        {"return down", KeyCode::returnKey, Phase::down, E::none, true},
        {"return repeat", KeyCode::returnKey, Phase::repeat, E::none, true},
        {"return up", KeyCode::returnKey, Phase::up, E::insert, true},
        {"enter down", KeyCode::keypadEnter, Phase::down, E::none, true},
        {"enter repeat", KeyCode::keypadEnter, Phase::repeat, E::none, true},
        {"enter up", KeyCode::keypadEnter, Phase::up, E::insert, true},
        {"escape down", KeyCode::escape, Phase::down, E::close, true},
        {"escape repeat", KeyCode::escape, Phase::repeat, E::close, true},
        {"escape up", KeyCode::escape, Phase::up, E::none, true},
        {"semicolon down", KeyCode::semicolon, Phase::down, E::close, true},
        {"semicolon repeat", KeyCode::semicolon, Phase::repeat, E::none, true},
        {"semicolon up", KeyCode::semicolon, Phase::up, E::none, false},
        {"down down", KeyCode::downArrow, Phase::down, E::highlight, true},
        {"down repeat", KeyCode::downArrow, Phase::repeat, E::highlight, true},
        {"down up", KeyCode::downArrow, Phase::up, E::none, true},
        {"up down", KeyCode::upArrow, Phase::down, E::highlight, true},
        {"up repeat", KeyCode::upArrow, Phase::repeat, E::highlight, true},
        {"up up", KeyCode::upArrow, Phase::up, E::none, true},
        {"delete down", KeyCode::backspace, Phase::down, E::refresh, true},
        {"delete repeat", KeyCode::backspace, Phase::repeat, E::refresh, true},
        {"delete up", KeyCode::backspace, Phase::up, E::none, true},
        {"other down", other, Phase::down, E::refresh, true},
        {"other repeat", other, Phase::repeat, E::refresh, true},
        {"other up", other, Phase::up, E::none, false},
    };
    for (const Row& row : rows) {
        const auto result = P::reduce(open(), key(row.code, row.phase, "a"), 10);
        EXPECT_EQ(result.effect, row.effect) << row.name;
        EXPECT_EQ(result.swallow, row.swallow) << row.name;
    }
}

TEST(SnippetPicker, TypingAndDeleteEditTheQueryAndResetTheHighlight)
{
    // Typing appends the text and moves the highlight back to the first row.
    auto typed = P::reduce(open("ab", 3, 2), key(0, Phase::down, "é"), 10);
    EXPECT_EQ(typed.state.query, "abé");
    EXPECT_EQ(typed.state.highlighted, 0);
    // An emoji of two UTF-16 units goes as a whole.
    auto deleted = P::reduce(open("a\U0001F600", 3, 2), key(KeyCode::backspace, Phase::down), 10);
    EXPECT_EQ(deleted.state.query, "a");
    EXPECT_EQ(deleted.state.highlighted, 0);
    // Return with nothing listed does nothing but swallow.
    const auto none = P::reduce(open("zz", 0, 0), key(KeyCode::returnKey, Phase::up), 10);
    EXPECT_EQ(none.effect, E::none);
    EXPECT_TRUE(none.swallow);
}

TEST(SnippetPicker, UpAndDownClamp)
{
    // The highlight stays between 0 and rowCount - 1; with no rows a move has no effect.
    EXPECT_EQ(P::reduce(open("", 3, 0), key(KeyCode::upArrow, Phase::down), 0).state.highlighted, 0);
    EXPECT_EQ(P::reduce(open("", 3, 2), key(KeyCode::downArrow, Phase::down), 0).state.highlighted, 2);
    EXPECT_EQ(P::reduce(open("", 3, 1), key(KeyCode::downArrow, Phase::down), 0).state.highlighted, 2);
    const auto empty = P::reduce(open("", 0, 0), key(KeyCode::downArrow, Phase::down), 0);
    EXPECT_EQ(empty.state.highlighted, 0);
    EXPECT_EQ(empty.effect, E::none);
}

// A sequence of key presses at given times; the effect of the last one.
struct Step {
    int code;
    double at;
    QString characters = {};
    Phase phase = Phase::down;
};

// Starts from an empty query with three rows, feeds each result's state into the next key and
// collects every effect in order.
std::vector<E> run(const std::vector<Step>& steps)
{
    P::State state = open("", 3, 0);
    std::vector<E> effects;
    for (const Step& step : steps) {
        const auto result = P::reduce(state, key(step.code, step.phase, step.characters), step.at);
        state = result.state;
        effects.push_back(result.effect);
    }
    return effects;
}

// Backspace on an empty query arms a close. A second press 0.5 later, or a repeat 0.1 later,
// closes, but after a gap of 1 the press only arms again, so the one at 11.5 closes. In the last
// row, the delete at 10.2 removes the typed "a", and the one at 10.3 does not close.
TEST(SnippetPicker, DoubleDeleteOnAnEmptyQueryCloses)
{
    const int del = KeyCode::backspace;
    EXPECT_EQ(run({{del, 10}, {del, 10.5}}), (std::vector{E::none, E::close}));
    EXPECT_EQ(run({{del, 10}, {del, 10.1, {}, Phase::repeat}}), (std::vector{E::none, E::close}));
    EXPECT_EQ(run({{del, 10}, {del, 11}, {del, 11.5}}), (std::vector{E::none, E::none, E::close}));
    // A typed character disarms it; deleting that character does too.
    EXPECT_EQ(run({{del, 10}, {0, 10.1, "a"}, {del, 10.2}, {del, 10.3}}),
              (std::vector{E::none, E::refresh, E::refresh, E::none}));
}

// Starting from a semicolon already held, its repeats and release have no effect, so holding it
// does not close the picker; a new press at 11 does.
TEST(SnippetPicker, HeldSemicolonRepeatsAreSwallowedAndASecondPressCloses)
{
    const int key = KeyCode::semicolon;
    EXPECT_EQ(run({{key, 10, ";", Phase::repeat},
                   {key, 10.1, ";", Phase::repeat},
                   {key, 10.2, ";", Phase::up},
                   {key, 11, ";"}}),
              (std::vector{E::none, E::none, E::none, E::close}));
}

// types accepts a single character as typed, including the multi-unit emoji row and private-use
// 0xE000. It rejects two characters, tab, empty text, DEL, and both ends of the range 0xF700 to
// 0xF8FF.
TEST(SnippetPicker, WhatTypes)
{
    struct Row {
        const char* name;
        QString text;
        bool types;
    };
    const Row rows[] = {
        {"letter", "a", true},
        {"emoji with a modifier", QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"), true},
        {"other private use", QString(QChar(0xE000)), true},
        {"two characters", "ab", false},
        {"tab", "\t", false},
        {"nothing", "", false},
        {"delete control", QString(QChar(0x7F)), false},
        {"first navigation code", QString(QChar(0xF700)), false},
        {"last navigation code", QString(QChar(0xF8FF)), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(P::types(row.text), row.types) << row.name;
}

} // namespace
} // namespace quillon
