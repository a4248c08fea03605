// The search side of SnippetStore: the picker's ranking and the editor's
// placeholder completions.
#include "features/snippets/SnippetStore.h"

#include <numeric>
#include <optional>

namespace quillon {

namespace {

// The picker searches on every key over every snippet. ASCII text is
// compared as if lower-cased, in one pass and without a lower-case copy; a
// text with anything else is lower-cased in full (some characters, such as
// the Kelvin sign, lower-case into ASCII; others into two characters).

char16_t lowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Whether the lower-cased needle occurs in the text (at its start only when
// `anchored`), for as much of the text as is ASCII: none when a character
// that is not ASCII is met before the answer is known.
std::optional<bool> findAscii(const QString& text, const QString& needle, bool anchored)
{
    const qsizetype size = text.size();
    const qsizetype length = needle.size();
    const char16_t* hay = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* pin = reinterpret_cast<const char16_t*>(needle.utf16());
    if (anchored) {
        // The first characters of the lower-cased text come from the first
        // characters of the text while those are ASCII.
        for (qsizetype i = 0; i < length; ++i) {
            if (i >= size)
                return false;
            if (hay[i] >= 0x80)
                return std::nullopt;
            if (lowerAscii(hay[i]) != pin[i])
                return false;
        }
        return true;
    }
    for (qsizetype at = 0; at < size; ++at) {
        if (hay[at] >= 0x80)
            return std::nullopt;
        if (at + length <= size && lowerAscii(hay[at]) == pin[0]) {
            qsizetype i = 1;
            while (i < length && hay[at + i] < 0x80 && lowerAscii(hay[at + i]) == pin[i])
                ++i;
            if (i == length)
                return true;
        }
    }
    return false;
}

bool startsWithLower(const QString& text, const QString& lowerNeedle)
{
    if (const std::optional<bool> found = findAscii(text, lowerNeedle, true))
        return *found;
    return text.toLower().startsWith(lowerNeedle);
}

bool containsLower(const QString& text, const QString& lowerNeedle)
{
    if (const std::optional<bool> found = findAscii(text, lowerNeedle, false))
        return *found;
    return text.toLower().contains(lowerNeedle);
}

} // namespace

QString SnippetStore::searchNeedle(const QString& query)
{
    qsizetype begin = 0;
    qsizetype end = query.size();
    while (begin < end && (query[begin] == u' ' || query[begin] == u'\t'))
        ++begin;
    while (end > begin && (query[end - 1] == u' ' || query[end - 1] == u'\t'))
        --end;
    while (begin < end && query[begin] == u':')
        ++begin;
    return query.mid(begin, end - begin).toLower();
}

std::vector<std::size_t> SnippetStore::matchIndices(const QString& query,
                                                    const std::vector<Snippet>& snippets)
{
    const QString needle = searchNeedle(query);
    std::vector<std::size_t> result;
    if (needle.isEmpty()) {
        result.resize(snippets.size());
        std::iota(result.begin(), result.end(), std::size_t(0));
        return result;
    }
    std::vector<std::size_t> ranked[3];
    for (std::size_t i = 0; i < snippets.size(); ++i) {
        const Snippet& snippet = snippets[i];
        if (startsWithLower(snippet.trigger, needle))
            ranked[0].push_back(i);
        else if (containsLower(snippet.trigger, needle))
            ranked[1].push_back(i);
        else if (containsLower(snippet.body, needle))
            ranked[2].push_back(i);
    }
    result = std::move(ranked[0]);
    result.insert(result.end(), ranked[1].begin(), ranked[1].end());
    result.insert(result.end(), ranked[2].begin(), ranked[2].end());
    return result;
}

std::vector<Snippet> SnippetStore::matches(const QString& query, const std::vector<Snippet>& snippets)
{
    const std::vector<std::size_t> positions = matchIndices(query, snippets);
    std::vector<Snippet> result;
    result.reserve(positions.size());
    for (std::size_t i : positions)
        result.push_back(snippets[i]);
    return result;
}

QStringList SnippetStore::completions(const QString& partialWord)
{
    QStringList tokens;
    if (!partialWord.startsWith(u'{'))
        return tokens;
    const QString word = partialWord.toLower();
    for (const auto& row : placeholderCatalog()) {
        if (row.first.toLower().startsWith(word))
            tokens << row.first;
    }
    return tokens;
}

} // namespace quillon
