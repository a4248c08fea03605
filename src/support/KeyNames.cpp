#include "support/KeyNames.h"

#include <QStringList>

namespace quillon {

namespace {

struct Name {
    QStringView glyph;
    const char* label;
};

// Longest glyph first, so "r⌘" is never read as "r" followed by "⌘".
constexpr Name kNames[] = {
    {u"r⌘", "Right Ctrl"}, {u"r⌥", "Right Alt"}, {u"⌘", "Ctrl"},
    {u"⌥", "Alt"},         {u"⌃", "Super"},      {u"⇧", "Shift"},
};

// Keys with a glyph of their own that are held with no other key.
constexpr Name kKeys[] = {
    {u"⏎", "Return"},
    {u"⌫", "Backspace"},
};

// The right-hand leaders ("r⌘") start a word; an "r" ending a word is a letter.
const Name* nameAt(QStringView text, bool wordStart)
{
    for (const auto& name : kNames) {
        if (name.glyph.front() == u'r' && !wordStart)
            continue;
        if (text.startsWith(name.glyph))
            return &name;
    }
    return nullptr;
}

// An opening bracket or quotation mark starts a word: "(r⌥)" names the leader.
bool opens(QChar c)
{
    return c.category() == QChar::Punctuation_Open || c.category() == QChar::Punctuation_InitialQuote;
}

// A closing one ends the key text rather than naming a key pressed with it.
bool closes(QChar c)
{
    return c.category() == QChar::Punctuation_Close || c.category() == QChar::Punctuation_FinalQuote;
}

} // namespace

QString KeyNames::modifier(const QString& glyph)
{
    for (const auto& name : kNames) {
        if (glyph == name.glyph)
            return QString::fromLatin1(name.label);
    }
    return glyph;
}

QString KeyNames::key(const QString& glyph)
{
    for (const auto& name : kKeys) {
        if (glyph == name.glyph)
            return QString::fromLatin1(name.label);
    }
    return glyph;
}

namespace {

const Name* keyAt(QStringView text)
{
    for (const auto& name : kKeys) {
        if (text.startsWith(name.glyph))
            return &name;
    }
    return nullptr;
}

// Words that name a key, or stand for one, after a modifier: "r⌘ letter".
bool namesKey(QStringView word)
{
    static const QStringView words[] = {u"letter",    u"digit", u"Space", u"Return",
                                        u"Backspace", u"Tab",   u"Esc"};
    for (const QStringView known : words) {
        if (word == known)
            return true;
    }
    return false;
}

// The word after a space continues the chord: a modifier, one key sign
// ("C", ":", "/", "→") or a key word. Not a word of the sentence ("a"),
// nor a "+" or dash already written between the keys.
bool continuesChord(QStringView rest)
{
    const qsizetype end = rest.indexOf(u' ');
    const QStringView word = end < 0 ? rest : rest.left(end);
    if (word.isEmpty())
        return false;
    if (nameAt(word, true))
        return true;
    if (namesKey(word))
        return true;
    if (word.size() == 1 || (word.size() == 2 && word.front().isHighSurrogate())) {
        const QChar c = word.front();
        if (c.isLower())
            return false;
        return !(c == u'+' || c == u'-' || c == u'\u2013' || c == u'\u2014' || c == u'\u00b7' || closes(c) ||
                 opens(c));
    }
    return false;
}

constexpr QLatin1String joiner(" + ");

} // namespace

QString KeyNames::label(const QString& keyText)
{
    QString result;
    QStringView rest(keyText);
    bool afterModifier = false;
    while (!rest.isEmpty()) {
        const bool wordStart =
            result.isEmpty() || result.back().isSpace() || opens(result.back()) || afterModifier;
        if (const Name* name = nameAt(rest, wordStart)) {
            if (afterModifier)
                result += joiner;
            result += QLatin1String(name->label);
            rest = rest.mid(name->glyph.size());
            afterModifier = true;
            continue;
        }
        const QChar c = rest.front();
        if (afterModifier && c == u' ' && continuesChord(rest.mid(1))) {
            // "r⌘ r⌥ T": the keys held together, written as one chord.
            rest = rest.mid(1);
            const QStringView next = rest;
            if (!nameAt(next, true)) {
                result += joiner;
                afterModifier = false;
            }
            continue;
        }
        if (afterModifier && !c.isSpace() && !closes(c))
            result += joiner;
        if (const Name* key = keyAt(rest)) {
            result += QLatin1String(key->label);
            rest = rest.mid(key->glyph.size());
        } else {
            result += c;
            rest = rest.mid(1);
        }
        afterModifier = false;
    }
    return result;
}

} // namespace quillon
