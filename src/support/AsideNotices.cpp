#include "support/AsideNotices.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace quillon {

namespace {

/// The digits from `at` on, and where they end.
std::pair<QStringView, qsizetype> digitsAt(const QString& text, qsizetype at)
{
    qsizetype end = at;
    while (end < text.size() && text[end].isDigit())
        ++end;
    QStringView digits = QStringView(text).mid(at, end - at);
    while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        digits = digits.mid(1);
    return {digits, end};
}

/// Names in a file manager's order: runs of digits by their number
/// ("2.txt" before "10.txt"), letters by case-blind order. (A collator's
/// numeric mode does nothing in the C locale.)
bool listedBefore(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const auto [x, nextI] = digitsAt(a, i);
            const auto [y, nextJ] = digitsAt(b, j);
            if (x.size() != y.size())
                return x.size() < y.size();
            if (const int order = x.compare(y); order != 0)
                return order < 0;
            i = nextI;
            j = nextJ;
            continue;
        }
        const QChar p = a[i].toCaseFolded(), q = b[j].toCaseFolded();
        if (p != q)
            return p < q;
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j))
        return a.size() - i < b.size() - j;
    return a < b;
}

} // namespace

void AsideNotices::add(const QString& notice)
{
    // As OwnFile words an entry it moved aside.
    static const QRegularExpression movedAside(
        QStringLiteral("^(/.*)/([^/]+) belongs to another account; Quillon moved it aside unread, as .+$"));
    const QRegularExpressionMatch m = movedAside.match(notice);
    if (!m.hasMatch()) {
        m_told.push_back({{}, {}, notice});
        return;
    }
    const QString folder = m.captured(1);
    for (Told& told : m_told)
        if (told.folder == folder) {
            told.names << m.captured(2);
            return;
        }
    m_told.push_back({folder, {m.captured(2)}, notice});
}

QStringList AsideNotices::take()
{
    QStringList notices;
    for (const Told& told : m_told) {
        if (told.names.size() <= 1) {
            notices << told.notice;
            continue;
        }
        // In the order a file manager lists them ("2.txt" before "10.txt").
        QStringList sorted = told.names;
        std::sort(sorted.begin(), sorted.end(), listedBefore);
        const qsizetype more = sorted.size() - namesShown;
        const QString names = more <= 0 ? sorted.mid(0, sorted.size() - 1).join(QStringLiteral(", ")) +
                                              QStringLiteral(" and ") + sorted.back()
                                        : sorted.mid(0, namesShown).join(QStringLiteral(", ")) +
                                              QStringLiteral(" and %1 more").arg(more);
        notices << QStringLiteral(
                       "%1: %2 belong to another account; Quillon moved them aside unread, each as "
                       "<name>.foreign-<time>")
                       .arg(told.folder, names);
    }
    m_told.clear();
    return notices;
}

} // namespace quillon
