#include "support/AsideNotices.h"

#include <QCollator>
#include <QRegularExpression>

#include <algorithm>

namespace quillon {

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
        QCollator collator;
        collator.setNumericMode(true);
        std::sort(sorted.begin(), sorted.end(), collator);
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
