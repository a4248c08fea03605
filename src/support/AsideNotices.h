#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace quillon {

/// Entries of another account's found together are told together: the
/// notices `OwnFile` gives as it moves each aside become one per folder,
/// naming the first few and how many more ("…/Shelf/0F1E…: a.txt, b.txt,
/// c.txt and 27 more belong to another account; …"). A single entry keeps
/// its own notice, and any other notice passes as it came. Main thread.
class AsideNotices {
public:
    /// How many names a folder's notice gives before "and N more".
    static constexpr int namesShown = 3;

    void add(const QString& notice);
    /// What was added since the last take, folders in the order first met.
    QStringList take();
    bool isEmpty() const { return m_told.empty(); }

private:
    struct Told {
        /// The folder of the entries moved aside; empty for a notice that
        /// passes as it came.
        QString folder;
        QStringList names;
        QString notice;
    };
    std::vector<Told> m_told;
};

} // namespace quillon
