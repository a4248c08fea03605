#include "notch/NoticeFit.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace quillon {

namespace {

const QString ellipsis = QStringLiteral("…");

/// A name as far as it is shortened. A path gives up the middles of its
/// folders and of its file's name, whichever is longer at each step, so the
/// path's start, the name's start and its ending stay longest; at the end
/// it is "…" alone.
class ShortName {
public:
    explicit ShortName(const QString& name)
    {
        const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
        m_folders = slash > 0 ? name.left(slash) : QString();
        m_file = slash > 0 ? name.mid(slash + 1) : name;
        m_isPath = slash > 0;
    }

    bool spent() const { return m_gone; }
    qsizetype size() const { return m_gone ? 1 : foldersLeft() + fileLeft() + (m_isPath ? 1 : 0); }
    void advance(qsizetype by)
    {
        for (; by > 0 && !m_gone; --by) {
            if (foldersLeft() > fileLeft() && foldersLeft() > 1)
                ++m_foldersCut;
            else if (fileLeft() > 0)
                ++m_fileCut;
            else if (foldersLeft() > 0)
                ++m_foldersCut;
            else
                m_gone = true;
        }
    }

    QString text() const
    {
        if (m_gone)
            return ellipsis;
        if (!m_isPath)
            return middleOut(m_file, m_fileCut);
        const qsizetype keep = foldersLeft();
        const QString folders = m_foldersCut == 0 ? m_folders
                                : keep > 0
                                    ? m_folders.left((keep + 1) / 2) + ellipsis + m_folders.right(keep / 2)
                                    : ellipsis;
        return folders + QLatin1Char('/') + middleOut(m_file, m_fileCut);
    }

private:
    qsizetype foldersLeft() const { return m_folders.size() - m_foldersCut; }
    qsizetype fileLeft() const { return m_file.size() - m_fileCut; }

    /// `name` without `cut` characters from its middle; its ending (".pdf")
    /// stays while anything of the name does.
    static QString middleOut(const QString& name, qsizetype cut)
    {
        if (cut <= 0)
            return name;
        const qsizetype keep = name.size() - cut;
        if (keep <= 0)
            return ellipsis;
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const qsizetype ending = dot > 0 && name.size() - dot <= 8 ? name.size() - dot : 0;
        const qsizetype right = std::min(keep, std::max(keep / 2, ending));
        return name.left(keep - right) + ellipsis + name.right(right);
    }

    QString m_folders;
    QString m_file;
    bool m_isPath = false;
    qsizetype m_foldersCut = 0;
    qsizetype m_fileCut = 0;
    bool m_gone = false;
};

bool overlaps(const QList<NoticeFit::Name>& names, qsizetype from, qsizetype to)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const NoticeFit::Name& n) { return from < n.from + n.length && n.from < to; });
}

} // namespace

QList<NoticeFit::Name> NoticeFit::names(const QString& text)
{
    QList<Name> found;
    // A path runs from its "/" (or "~/") to where the sentence goes on: a
    // colon, a semicolon or a verb (a name may hold commas and brackets).
    static const QRegularExpression pathStart(QStringLiteral("(?:^|[\\s\"'(])(~?/)"));
    static const QRegularExpression goesOn(QStringLiteral(
        "(?:: |; | (?:belongs|can't|cannot|can|could|couldn't|is|isn't|was|wasn't|nor|has|holds|"
        "stands|will|won't|are)\\b|$)"));
    for (auto it = pathStart.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch start = it.next();
        const qsizetype from = start.capturedStart(1);
        if (!found.isEmpty() && from < found.back().from + found.back().length)
            continue;
        const QRegularExpressionMatch end = goesOn.match(text, from + 1);
        const qsizetype to = end.hasMatch() ? end.capturedStart() : text.size();
        if (to - from > 1)
            found.push_back({from, to - from});
    }
    // The name a file was moved aside as, ending the sentence.
    static const QRegularExpression asideAs(
        QStringLiteral("(?:aside|unread|kept),? as ([^/;:]+?)(?=; |: |$)"));
    for (auto it = asideAs.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!overlaps(found, m.capturedStart(1), m.capturedEnd(1)))
            found.push_back({m.capturedStart(1), m.capturedLength(1)});
    }
    // A file's or a setting's name: no word holds a dot or an underscore
    // between its letters.
    static const QRegularExpression token(
        QStringLiteral("[^\\s,;:()\"']*[^\\s,;:()\"'.][._][^\\s,;:()\"']+"));
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength() >= 8 && !overlaps(found, m.capturedStart(), m.capturedEnd()))
            found.push_back({m.capturedStart(), m.capturedLength()});
    }
    std::sort(found.begin(), found.end(), [](const Name& a, const Name& b) { return a.from < b.from; });
    return found;
}

QString NoticeFit::fitted(const QString& text, double maxWidth,
                          const std::function<double(const QString&)>& width)
{
    if (width(text) <= maxWidth)
        return text;
    const QList<Name> found = names(text);
    std::vector<ShortName> shortened;
    for (const Name& name : found)
        shortened.emplace_back(text.mid(name.from, name.length));
    const auto compose = [&] {
        QString out;
        qsizetype at = 0;
        for (qsizetype i = 0; i < found.size(); ++i) {
            out += text.mid(at, found[i].from - at) + shortened[size_t(i)].text();
            at = found[i].from + found[i].length;
        }
        return out + text.mid(at);
    };
    // The longest name gives a little at a time, so that names share the
    // cut and the notice comes out as long as fits.
    for (;;) {
        const QString now = compose();
        const double wide = width(now);
        if (wide <= maxWidth)
            return now;
        ShortName* longest = nullptr;
        for (ShortName& name : shortened)
            if (!name.spent() && (!longest || name.size() > longest->size()))
                longest = &name;
        if (!longest)
            break;
        // No character is narrower than 3 points: a large excess goes in
        // larger steps without cutting more than it must.
        longest->advance(std::max<qsizetype>(1, qsizetype((wide - maxWidth) / 12)));
    }
    // Too long even with every name gone: the sentence's middle gives way.
    const QString all = compose();
    for (qsizetype keep = all.size() - 1; keep > 0; --keep) {
        const QString cut = all.left((keep + 1) / 2) + ellipsis + all.right(keep / 2);
        if (width(cut) <= maxWidth)
            return cut;
    }
    return ellipsis;
}

} // namespace quillon
