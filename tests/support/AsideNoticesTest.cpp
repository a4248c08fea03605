// Entries of another account's moved aside in one pass are told as one
// notice per folder; one alone, and any other notice, as it came.
#include "support/AsideNotices.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// Builds the notice for one entry moved aside: the path, a fixed sentence, then the entry's last
// path part with a suffix.
QString movedAside(const QString& path)
{
    return path + " belongs to another account; Quillon moved it aside unread, as " + path.section('/', -1) +
           ".foreign-20261214-014500";
}

TEST(AsideNotices, OneNoticePerFolderWithTheFirstNamesAndHowManyMore)
{
    const QString item = "/home/ann/.local/share/Quillon/Shelf/0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
    const QString stuck =
        "/home/ann/.config/Quillon/x.json belongs to another account and can't be moved aside "
        "(Operation not permitted); Quillon leaves it alone";
    struct Case {
        const char* name;
        QStringList added;
        QStringList told;
    };
    // The names are added from 30 down to 1, yet told as planted 1, 2, 3. So names are ordered
    // with numbers compared by value, since plain character order would put planted 10.txt second.
    // The 27 more is 30 minus the three names shown.
    QStringList thirty;
    for (int i = 30; i >= 1; --i)
        thirty << movedAside(item + QStringLiteral("/planted %1.txt").arg(i));
    const QString tail = " belong to another account; Quillon moved them aside unread, each as "
                         "<name>.foreign-<time>";
    // Two notices from one folder merge into one, and a name containing a comma is listed as it
    // is.
    const Case cases[] = {
        {"one", {movedAside(item + "/a.txt")}, {movedAside(item + "/a.txt")}},
        {"two",
         {movedAside(item + "/a.txt"), movedAside(item + "/b, c.txt")},
         {item + ": a.txt and b, c.txt" + tail}},
        {"thirty in one folder",
         thirty,
         {item + ": planted 1.txt, planted 2.txt, planted 3.txt and 27 more" + tail}},
        {"two folders, a stuck one between",
         {movedAside(item + "/a.txt"), stuck, movedAside("/home/ann/.config/Quillon/y.json"),
          movedAside(item + "/b.txt"), movedAside(item + "/c.txt"), movedAside(item + "/d.txt")},
         {item + ": a.txt, b.txt, c.txt and 1 more" + tail, stuck,
          movedAside("/home/ann/.config/Quillon/y.json")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AsideNotices notices;
        for (const QString& text : c.added)
            notices.add(text);
        // take() hands over each notice once and leaves the list empty.
        EXPECT_FALSE(notices.isEmpty());
        EXPECT_EQ(notices.take(), c.told);
        EXPECT_TRUE(notices.isEmpty());
        EXPECT_EQ(notices.take(), QStringList()) << "each told once";
    }
}

} // namespace
} // namespace quillon
