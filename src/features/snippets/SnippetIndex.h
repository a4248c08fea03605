#pragma once

#include "features/snippets/Snippet.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillon {

/// The open picker's search over one library: the same ranking as
/// `SnippetStore::matchIndices`, made cheap enough for every key over ten
/// thousand snippets. The lower-cased triggers and bodies lie in one flat
/// buffer, read front to back, instead of in twenty thousand strings spread
/// over the heap (which a key, tens of milliseconds after the last one,
/// finds out of the cache); a query that extends an earlier one searches
/// only what that one matched, and a query deleted back to an earlier one
/// takes that one's answer.
class SnippetIndex {
public:
    SnippetIndex() = default;
    explicit SnippetIndex(const std::vector<Snippet>& snippets);

    std::size_t size() const { return m_offsets.empty() ? 0 : m_offsets.size() / 2; }

    /// Positions in the library of the snippets matching the picker's
    /// query, best first: exactly `SnippetStore::matchIndices(query, library)`.
    std::vector<std::size_t> matches(const QString& query);

private:
    /// A match's rank for one needle, best first; `none` for no match.
    enum Rank : uint8_t { none, triggerPrefix, inTrigger, inBody };
    struct Searched {
        std::u16string needle;
        std::vector<uint8_t> ranks;
        /// Where in the ranked field (trigger, or body for `inBody`) the
        /// needle first occurs: a longer needle begun with this one occurs
        /// nowhere before it, so its search starts there.
        std::vector<uint32_t> firsts;
        /// Up to four characters that follow that first place, the next one
        /// in the low bits, and how many: a key that types the next one
        /// keeps the match where it is without reading the text again.
        std::vector<uint64_t> ahead;
        std::vector<uint8_t> aheadCount;
    };

    std::u16string_view trigger(std::size_t i) const;
    std::u16string_view body(std::size_t i) const;
    /// Ranks every snippet for the needle; with `shorter`, the search of a
    /// needle this one begins with, only those it matched, each from where
    /// it matched.
    Searched search(const std::u16string& needle, const Searched* shorter) const;
    /// Records a match of a needle of `length` at `at` in `field`.
    static void found(Searched& searched, std::size_t i, Rank rank, std::u16string_view field, std::size_t at,
                      std::size_t length);

    /// Triggers and bodies, lower-cased, one after another.
    std::u16string m_text;
    /// Snippet i's trigger starts at m_offsets[2i], its body at
    /// m_offsets[2i + 1]; each ends where the next begins.
    std::vector<std::size_t> m_offsets;
    /// The answers for the needles of the current query's prefixes, shortest
    /// first: what typing on narrows and deleting goes back to.
    std::vector<Searched> m_searched;
};

} // namespace quillon
