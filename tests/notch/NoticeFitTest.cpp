// Notices as Quillon words them, fitted to the notch of a 1024×600 screen:
// only their paths and file names give way, each in its middle; every word
// of the sentence stays, and a name goes before a word does.
#include "notch/NoticeFit.h"

#include "fakes/FakePlatform.h"
#include "notch/NotchBarLayout.h"
#include "notch/NotchBarView.h"
#include "notch/NotchController.h"
#include "notch/NotchStates.h"
#include "support/DS.h"
#include "support/SaveReport.h"

#include "common/QtPrint.h"
#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace quillon;

namespace {

/// Whether `parts` appear in `text` in this order, none overlapping.
bool inOrder(const QString& text, const QStringList& parts, QString* missing)
{
    qsizetype at = 0;
    for (const QString& part : parts) {
        const qsizetype found = text.indexOf(part, at);
        if (found < 0) {
            *missing = part;
            return false;
        }
        at = found + part.size();
    }
    return true;
}

TEST(NoticeFit, OnlyNamesGiveWayAndEveryWordStays)
{
    fakes::FakePlatform fake;
    const QRectF screen(0, 0, 1024, 600);
    const QRectF notch(512 - 92.5, 0, 185, 32);
    const double limit = NotchStates::noticeCaptionLimit(screen, notch);
    const QFontMetricsF metrics(DS::captionFont());

    // 189 characters, the length of a saved web page's title.
    const QString longName =
        "Minutes of the meeting about the new bicycle paths along the river, with the comments of every "
        "neighbourhood council and the answers of the city's planning office, final, signed version.pdf";
    ASSERT_EQ(longName.size(), 189);
    const QString item = "/home/ann/.local/share/Quillon/Shelf/0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
    const QString config = "/home/ann/" + QString("a-folder-with-a-long-name/").repeated(6) + "Quillon";

    struct Case {
        const char* name;
        QString text;
        /// The words, in order, each whole in what shows.
        QStringList words;
        /// What shows begins and ends so: the start and ending of a name.
        QString head;
        QString tail;
    };
    const Case cases[] = {
        {"a long file name, and the name it went aside as",
         item + "/" + longName + " belongs to another account; Quillon moved it aside unread, as " +
             longName + ".foreign-20261214-014500",
         {" belongs to another account; Quillon moved it aside unread, as "},
         "/home/ann/",
         "-014500"},
        {"a long file name with no spaces",
         item + "/" + QString(longName).replace(' ', '_') +
             " belongs to another account and can't be moved aside (Operation not permitted); Quillon "
             "leaves it alone",
         {" belongs to another account and can't be moved aside (Operation not permitted); Quillon leaves it "
          "alone"},
         "/home/ann/",
         "leaves it alone"},
        {"two paths",
         SaveReport(QStringLiteral("Settings"))
             .notice(config + "/app.quillon.Quillon.profile2.json", config + " is not a folder"),
         {"Settings can't be saved to ", ".json: ", " is not a folder"},
         "Settings can't be saved to /home/",
         "/Quillon is not a folder"},
        {"no path: four unreadable values",
         "Settings: breaks.workIntervalMinutes, breaks.breakSeconds, notch.hintDelaySeconds, "
         "clipboard.historyLimit in app.quillon.Quillon.profile2.json can't be read; defaults stand in, and "
         "the file as it was is kept as app.quillon.Quillon.profile2.json.corrupt-20261214-014500",
         {"Settings: ", ", ", ", ", ", ", " in ",
          " can't be read; defaults stand in, and the file as it was is "
          "kept as "},
         "Settings: breaks",
         "014500"},
    };
    for (const double width : {limit, 600.0}) {
        SCOPED_TRACE(width);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_GT(metrics.horizontalAdvance(c.text), limit) << "too short to need fitting";
            const QString fitted = NotchStates::fittedNotice(c.text, width);
            EXPECT_LE(std::ceil(metrics.horizontalAdvance(fitted)), width) << fitted.toStdString();
            QString missing;
            EXPECT_TRUE(inOrder(fitted, c.words, &missing))
                << "lost \"" << missing.toStdString() << "\" in " << fitted.toStdString();
            if (width == limit) {
                EXPECT_TRUE(fitted.startsWith(c.head)) << fitted.toStdString();
                EXPECT_TRUE(fitted.endsWith(c.tail)) << fitted.toStdString();
                EXPECT_GT(metrics.horizontalAdvance(fitted), limit - 40) << "as long as fits";
            }
            // The bar made from it lies on the screen with room to spare.
            NotchBarView bar(NotchStates::noticeChip(c.text, width), notch.size(), NotchController::drop);
            const QRectF frame = NotchController::frameAt(bar, notch);
            EXPECT_GE(frame.left(), screen.left() + 24) << rectText(frame.toRect());
            EXPECT_LE(frame.right(), screen.right() - 24) << rectText(frame.toRect());
        }
    }
}

// The names a notice holds, where the sentence around them says where they
// end; a word is never taken for one.
TEST(NoticeFit, NamesEndWhereTheSentenceGoesOn)
{
    struct Case {
        QString text;
        QStringList names;
    };
    const Case cases[] = {
        {"/home/ann/my notes.txt belongs to another account; Quillon moved it aside unread, as my "
         "notes.txt.foreign-20261214-014500",
         {"/home/ann/my notes.txt", "my notes.txt.foreign-20261214-014500"}},
        {"Couldn't stash /tmp/a b/photo.raw: the disk is full; and 2 more", {"/tmp/a b/photo.raw"}},
        {"Settings can't be saved to ~/.config/Quillon/app.json: it cannot be replaced (Is a directory)",
         {"~/.config/Quillon/app.json"}},
        {"/srv/x is not a folder", {"/srv/x"}},
        {"Settings: focus.alpha in app.quillon.Quillon.json can't be read; defaults stand in",
         {"focus.alpha", "app.quillon.Quillon.json"}},
        {"the disk is full, and/or the folder can't be written.", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QStringList names;
        for (const NoticeFit::Name& name : NoticeFit::names(c.text))
            names << c.text.mid(name.from, name.length);
        EXPECT_EQ(names, c.names);
    }
}

} // namespace
