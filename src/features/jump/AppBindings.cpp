/*
 * Assigns letters to running applications and orders them, all as functions of their arguments
 * alone. eligibleLetters reduces a name to its candidate letters, firstFreeLetter picks the first
 * untaken one, and two builders use it: firstLetterGroups files every application under its first
 * letter, while rebuildAuto gives each application its own letter and keeps the letters an earlier
 * result gave. Pinned ids, the values of the forced map, are left out of both. nameLess is the
 * name order behind the sorts; lruOrder orders ids by a recency list whose front is the most
 * recent.
 */
#include "features/jump/AppBindings.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <limits>

namespace quillon::AppBindings {

namespace {

// Lower-cases first, then walks grapheme boundaries; a cluster counts only when it is a single
// UTF-16 unit in a–z. "Écran" yields c, r, a, n: the É is skipped whether it is precomposed or an
// e with a combining accent. Repeated letters stay repeated.
std::vector<QChar> eligibleLetters(const QString& name)
{
    const QString lower = name.toLower();
    std::vector<QChar> letters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, lower);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end - start == 1) {
            const QChar c = lower.at(start);
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                letters.push_back(c);
        }
        start = end;
    }
    return letters;
}

// The ids that hold a forced letter; an id pinned under several letters appears once.
std::set<QString> pinnedIds(const Bindings& forced)
{
    std::set<QString> ids;
    for (const auto& pair : forced)
        ids.insert(pair.second);
    return ids;
}

} // namespace

// Comparing code points of the NFC forms makes precomposed and decomposed spellings sort alike,
// and puts capitals before lower case: "Zed" sorts before "apple".
bool nameLess(const QString& a, const QString& b)
{
    const auto left = a.normalized(QString::NormalizationForm_C).toUcs4();
    const auto right = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

// Stable, so equal names keep their input order.
void sortByName(std::vector<Entry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return nameLess(a.name, b.name); });
}

std::optional<QChar> firstLetter(const QString& name)
{
    return firstFreeLetter(name, {});
}

std::optional<QChar> firstFreeLetter(const QString& name, const std::set<QChar>& taken)
{
    // Letters are tried in the order they appear in the name: for "Mail" with m taken, a is
    // returned, then i, then l as more are taken.
    for (const QChar letter : eligibleLetters(name)) {
        if (!taken.contains(letter))
            return letter;
    }
    return std::nullopt;
}

// Sorting first leaves each group's list in name order. Taken letters are not considered, so
// several applications can share a letter.
Groups firstLetterGroups(const std::vector<Entry>& runningApps, const Bindings& forced,
                         const std::set<QString>& ignored)
{
    const auto pinned = pinnedIds(forced);
    auto sorted = runningApps;
    sortByName(sorted);
    Groups groups;
    for (const Entry& entry : sorted) {
        if (ignored.contains(entry.appId) || pinned.contains(entry.appId))
            continue;
        if (const auto letter = firstLetter(entry.name))
            groups[*letter].append(entry.appId);
    }
    return groups;
}

// Two rounds. First, a letter from `previous` is kept when its id still runs, is neither ignored
// nor pinned, and no pin holds that letter. Then every other application, in `runningApps` order,
// takes its first free letter. An application with no free letter gets none. Example: previous
// m→Mail, with Mail and Maps running: Mail keeps m, and Maps takes a.
Bindings rebuildAuto(const std::vector<Entry>& runningApps, const Bindings& forced,
                     const std::set<QString>& ignored, const Bindings& previous)
{
    const auto pinned = pinnedIds(forced);
    std::set<QString> running;
    for (const Entry& entry : runningApps)
        running.insert(entry.appId);
    std::set<QChar> taken;
    for (const auto& pair : forced)
        taken.insert(pair.first);

    Bindings result;
    std::set<QString> carried;
    for (const auto& [letter, id] : previous) {
        if (running.contains(id) && !ignored.contains(id) && !pinned.contains(id) &&
            !taken.contains(letter)) {
            result[letter] = id;
            taken.insert(letter);
            carried.insert(id);
        }
    }
    for (const Entry& entry : runningApps) {
        if (ignored.contains(entry.appId) || pinned.contains(entry.appId) || carried.contains(entry.appId))
            continue;
        if (const auto letter = firstFreeLetter(entry.name, taken)) {
            result[*letter] = entry.appId;
            taken.insert(*letter);
            carried.insert(entry.appId);
        }
    }
    return result;
}

// Recent ids rank by their index in `recent`, unseen ones by the largest value. A higher rank
// sorts first, and ties are broken by name. With recent [b, a] and entries a, b, c, the order is c
// (unseen), a, b.
QStringList lruOrder(const std::vector<Entry>& entries, const QStringList& recent)
{
    constexpr qsizetype unseen = std::numeric_limits<qsizetype>::max();
    const auto rank = [&recent](const QString& id) {
        const qsizetype at = recent.indexOf(id);
        return at < 0 ? unseen : at;
    };
    auto sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Entry& a, const Entry& b) {
        const qsizetype left = rank(a.appId);
        const qsizetype right = rank(b.appId);
        if (left != right)
            return left > right;
        return nameLess(a.name, b.name);
    });
    QStringList ids;
    for (const Entry& entry : sorted)
        ids.append(entry.appId);
    return ids;
}

} // namespace quillon::AppBindings
