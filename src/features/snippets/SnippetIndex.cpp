#include "features/snippets/SnippetIndex.h"

#include "features/snippets/SnippetStore.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>

namespace quillon {

namespace {

// Enough prefixes for any query typed by hand; past them the shortest go.
constexpr std::size_t keptSearches = 64;

// ASCII text is lower-cased here without a copy; anything else as
// QString::toLower does it (some characters lower-case into ASCII, some
// into two characters), as the store's own search compares.
void appendLower(std::u16string& out, const QString& text)
{
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    if (std::all_of(chars, chars + size, [](char16_t c) { return c < 0x80; })) {
        for (qsizetype i = 0; i < size; ++i)
            out.push_back(chars[i] >= u'A' && chars[i] <= u'Z' ? char16_t(chars[i] + 32) : chars[i]);
        return;
    }
    const QString lower = text.toLower();
    out.append(reinterpret_cast<const char16_t*>(lower.utf16()), std::size_t(lower.size()));
}

bool startsWith(std::u16string_view text, std::u16string_view needle)
{
    return text.size() >= needle.size() && text.compare(0, needle.size(), needle) == 0;
}

// The first place at or after `from` where the needle (not empty) occurs;
// npos when none. A plain loop over the characters, with the rest of the
// needle compared only where its first character is: most places differ
// at once.
std::size_t find(std::u16string_view text, std::u16string_view needle, std::size_t from)
{
    const std::size_t length = needle.size();
    if (text.size() < length)
        return std::u16string_view::npos;
    const char16_t first = needle[0];
    const char16_t* chars = text.data();
    const std::size_t last = text.size() - length;
    for (std::size_t at = from; at <= last; ++at)
        if (chars[at] == first &&
            std::memcmp(chars + at + 1, needle.data() + 1, (length - 1) * sizeof(char16_t)) == 0)
            return at;
    return std::u16string_view::npos;
}

} // namespace

SnippetIndex::SnippetIndex(const std::vector<Snippet>& snippets)
{
    m_offsets.reserve(snippets.size() * 2 + 1);
    for (const Snippet& snippet : snippets) {
        m_offsets.push_back(m_text.size());
        appendLower(m_text, snippet.trigger);
        m_offsets.push_back(m_text.size());
        appendLower(m_text, snippet.body);
    }
    m_offsets.push_back(m_text.size());
}

std::u16string_view SnippetIndex::trigger(std::size_t i) const
{
    return {m_text.data() + m_offsets[2 * i], m_offsets[2 * i + 1] - m_offsets[2 * i]};
}

std::u16string_view SnippetIndex::body(std::size_t i) const
{
    return {m_text.data() + m_offsets[2 * i + 1], m_offsets[2 * i + 2] - m_offsets[2 * i + 1]};
}

void SnippetIndex::found(Searched& searched, std::size_t i, Rank rank, std::u16string_view field,
                         std::size_t at, std::size_t length)
{
    searched.ranks[i] = rank;
    // A place past 4 Gi characters is kept as an earlier one: a search from
    // there finds the same first place.
    searched.firsts[i] = uint32_t(std::min<std::size_t>(at, UINT32_MAX));
    const std::size_t next = at + length;
    const std::size_t count = std::min<std::size_t>(4, field.size() - next);
    uint64_t chars = 0;
    for (std::size_t k = 0; k < count; ++k)
        chars |= uint64_t(field[next + k]) << (16 * k);
    searched.ahead[i] = chars;
    searched.aheadCount[i] = uint8_t(count);
}

SnippetIndex::Searched SnippetIndex::search(const std::u16string& needle, const Searched* shorter) const
{
    constexpr auto npos = std::u16string_view::npos;
    const std::size_t count = size();
    const std::size_t length = needle.size();
    Searched searched{needle, std::vector<uint8_t>(count, none), std::vector<uint32_t>(count, 0),
                      std::vector<uint64_t>(count, 0), std::vector<uint8_t>(count, 0)};
    // One character typed onto the shorter needle: where that character is
    // the one after the shorter match, the match stays as it was.
    const bool oneMore = shorter && shorter->needle.size() + 1 == length;
    for (std::size_t i = 0; i < count; ++i) {
        // What does not hold the shorter needle cannot hold this one, and
        // holds it nowhere before the shorter one's first place.
        std::size_t triggerFrom = 0;
        std::size_t bodyFrom = 0;
        bool inTriggerAtAll = true;
        if (shorter) {
            const uint8_t was = shorter->ranks[i];
            if (was == none)
                continue;
            if (oneMore && shorter->aheadCount[i] > 0 && char16_t(shorter->ahead[i]) == needle.back()) {
                searched.ranks[i] = was;
                searched.firsts[i] = shorter->firsts[i];
                searched.ahead[i] = shorter->ahead[i] >> 16;
                searched.aheadCount[i] = uint8_t(shorter->aheadCount[i] - 1);
                continue;
            }
            inTriggerAtAll = was != inBody;
            (inTriggerAtAll ? triggerFrom : bodyFrom) = shorter->firsts[i];
        }
        if (inTriggerAtAll) {
            const std::u16string_view t = trigger(i);
            if (triggerFrom == 0 && startsWith(t, needle)) {
                found(searched, i, triggerPrefix, t, 0, length);
                continue;
            }
            if (const std::size_t at = find(t, needle, triggerFrom); at != npos) {
                found(searched, i, inTrigger, t, at, length);
                continue;
            }
        }
        const std::u16string_view b = body(i);
        if (const std::size_t at = find(b, needle, bodyFrom); at != npos)
            found(searched, i, inBody, b, at, length);
    }
    return searched;
}

std::vector<std::size_t> SnippetIndex::matches(const QString& query)
{
    const QString lowered = SnippetStore::searchNeedle(query);
    const std::u16string needle(reinterpret_cast<const char16_t*>(lowered.utf16()),
                                std::size_t(lowered.size()));
    std::vector<std::size_t> result;
    if (needle.empty()) {
        result.resize(size());
        std::iota(result.begin(), result.end(), std::size_t(0));
        return result;
    }
    // Only the searches of the needle's own prefixes stay: the one typed
    // before this key, and those that deleting goes back to.
    while (!m_searched.empty() && !startsWith(needle, m_searched.back().needle))
        m_searched.pop_back();
    if (m_searched.empty() || m_searched.back().needle != needle) {
        Searched searched = search(needle, m_searched.empty() ? nullptr : &m_searched.back());
        if (m_searched.size() == keptSearches)
            m_searched.erase(m_searched.begin());
        m_searched.push_back(std::move(searched));
    }
    const std::vector<uint8_t>& ranks = m_searched.back().ranks;
    std::size_t counts[4] = {};
    for (const uint8_t r : ranks)
        ++counts[r];
    result.resize(counts[triggerPrefix] + counts[inTrigger] + counts[inBody]);
    std::size_t next[4] = {0, 0, counts[triggerPrefix], counts[triggerPrefix] + counts[inTrigger]};
    for (std::size_t i = 0; i < ranks.size(); ++i)
        if (ranks[i] != none)
            result[next[ranks[i]]++] = i;
    return result;
}

} // namespace quillon
