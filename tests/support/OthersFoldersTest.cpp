// Quillon's folders that another account owns, themselves or through a link
// in their place, are left alone for the run: nothing is read from them,
// written into them or narrowed in them, and each is told once. Making a
// folder another account owns takes root (as CI runs); modes would deny
// nothing to root, so what keeps it untouched here is Quillon alone.
#include "common/FileModes.h"
#include "common/QtPrint.h"
#include "common/RefusalsJudgedAfresh.h"
#include "fakes/FakePlatform.h"
#include "features/clipboard/ClipboardStore.h"
#include "features/snippets/SnippetStore.h"
#include "linux/JsonUserDefaults.h"
#include "shelf/ShelfStore.h"
#include "support/AppFiles.h"
#include "support/AtomicFile.h"
#include "support/FileLog.h"
#include "support/OpenFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quillon {
namespace {

using testing::modeOf;
using testing::RefusalsJudgedAfresh;

// What the other account keeps in its folder: a file under each name a
// store of Quillon's would read or replace.
const QStringList theirFiles = {"Clipboard.json", "Snippets.json", "app.json", "debug.log"};
// Every one of their files gets this same one-entry history, so any read of one would leave a
// store that is not empty.
const QByteArray theirHistory = R"([{"text":"theirs","firstCopiedAt":1}])";

/// Every entry below `folder` with its mode and content, links as links.
QStringList snapshot(const QString& folder)
{
    // Each line is "path mode content", with the mode in octal (0666 shows as "666"). Content is
    // read only for regular files; other entries get an empty content.
    QStringList seen;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder.toStdString())) {
        const QString path = QString::fromStdString(entry.path().string());
        QFile file(path);
        const QByteArray content =
            entry.is_regular_file() && file.open(QIODevice::ReadOnly) ? file.readAll() : "";
        seen << QStringLiteral("%1 %2 %3").arg(path).arg(modeOf(path), 0, 8).arg(QString::fromUtf8(content));
    }
    // The list is sorted so that the iteration order cannot make two equal trees compare unequal.
    seen.sort();
    // The folder's own mode is appended last, so a narrowed mode on the top folder shows up in the
    // comparison too.
    return seen << QString::number(modeOf(folder), 8);
}

TEST(OthersFolders, AreLeftAloneAndToldOnce)
{
    // Only an effective root can chown an entry to another account, so the test is skipped, not
    // failed, elsewhere.
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a folder another account owns needs root";
    // The nobody account stands as the other owner; without it the test cannot set anything up.
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_TRUE(nobody);

    // One row per folder Quillon uses: how to find that folder in the fake's paths, and a phrase
    // the refusal notice must contain.
    struct Row {
        const char* name;
        std::function<QString(const platform::Paths&)> folder;
        const char* says;
    };
    const Row rows[] = {
        {"data", [](const platform::Paths& p) { return p.dataDir(); }, "the Shelf are neither read nor kept"},
        {"settings", [](const platform::Paths& p) { return p.configDir(); }, "runs on its default settings"},
        {"log", [](const platform::Paths& p) { return p.logDir(); }, "no debug log or crash report"},
        {"shelf", [](const platform::Paths& p) { return p.dataDir() + "/Shelf"; }, "the Shelf keeps nothing"},
    };
    for (const Row& row : rows) {
        // Each folder runs twice: once given to the other account in place, and once as a link at
        // Quillon's path that leads to a folder of theirs elsewhere.
        for (const bool throughLink : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (throughLink ? ", a link to theirs" : ", theirs itself"));
            // The fake, the refusal judgement and the temporary folder are built anew each pass,
            // so no pass sees state these objects held in an earlier one.
            fakes::FakePlatform fake;
            const RefusalsJudgedAfresh afresh;
            QTemporaryDir outside;
            // Mode 0755 lets others enter the temporary folder but not write to it, so the only
            // foreign thing about the link case is who owns the target.
            ASSERT_EQ(::chmod(QFile::encodeName(outside.path()).constData(), 0755), 0);
            // cleanPath is applied so the path compares textually with the folder that the refusal
            // reports.
            const QString ours = QDir::cleanPath(row.folder(fake.pathsImpl));
            const QString theirs = throughLink ? outside.path() + "/theirs" : ours;
            ASSERT_TRUE(QDir().mkpath(theirs));
            // Each file is given to the other account and opened to all with 0666, so file modes
            // alone would not stop a read or a write by root.
            for (const QString& name : theirFiles) {
                QFile file(theirs + "/" + name);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(theirHistory);
                file.close();
                ASSERT_EQ(
                    ::chown(QFile::encodeName(file.fileName()).constData(), nobody->pw_uid, nobody->pw_gid),
                    0);
                ASSERT_EQ(::chmod(QFile::encodeName(file.fileName()).constData(), 0666), 0);
            }
            ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), nobody->pw_uid, nobody->pw_gid), 0);
            // Mode 0777 on the folder likewise leaves nothing for modes to deny.
            ASSERT_EQ(::chmod(QFile::encodeName(theirs).constData(), 0777), 0);
            if (throughLink) {
                // Only the parent of ours is made here, because ours itself has to be the link.
                QDir().mkpath(QFileInfo(ours).path());
                fs::create_symlink(theirs.toStdString(), ours.toStdString());
            }
            // The tree is captured before Quillon acts, so it can be compared when every store
            // below has had its turn.
            const QStringList before = snapshot(theirs);

            // There must be exactly one refusal, naming this row's folder. In the link case the
            // folder named is ours, the link's path, not the target the link leads to.
            const QList<AppFiles::Refusal> refused = AppFiles::refuseOthersFolders();
            ASSERT_EQ(refused.size(), 1);
            EXPECT_EQ(refused.first().folder, ours);
            EXPECT_TRUE(refused.first().notice.startsWith(ours + " belongs to another account"))
                << refused.first().notice.toStdString();
            EXPECT_TRUE(refused.first().notice.contains(row.says)) << refused.first().notice.toStdString();

            // Each store over the folder, loading and saving as a run does.
            QStringList told;
            // This collects whatever any save report tells. It has to stay empty, since the
            // refusal was already told once at start.
            const auto tell = [&told](const QString& notice) { told << notice; };
            ClipboardStore history(ours + "/Clipboard.json", ours + "/ClipboardPins.json");
            history.saveReport().setHandler(tell);
            // Loading has to find nothing, even though Clipboard.json holds theirHistory.
            history.load();
            EXPECT_TRUE(history.entries.empty());
            history.ingest("mine");
            history.setPinned({"pin", QDateTime::currentDateTimeUtc()}, true);
            EXPECT_FALSE(history.clearHistory());
            SnippetStore snippets(ours + "/Snippets.json");
            snippets.saveReport().setHandler(tell);
            EXPECT_TRUE(snippets.all().empty());
            snippets.save({QUuid::createUuid(), "mine", "body"});
            SaveReport settingsReport(QStringLiteral("Settings"));
            settingsReport.setHandler(tell);
            platform::linux_::JsonDefaultsStore settings("app", ours + "/app.json", &settingsReport);
            EXPECT_FALSE(settings.storedValue("text"));
            settings.set("mine", platform::PlistValue(true));
            FileLog::appendSession("a session");
            FileLog::append("a line");
            FileLog::removeLeftovers();
            // The crash log is checked only when the row's folder is the log folder; a negative
            // descriptor means nothing was opened.
            if (ours == QDir::cleanPath(fake.pathsImpl.logDir())) {
                EXPECT_LT(FileLog::openForCrashWriting(), 0);
            }
            ShelfStore shelf(ours);
            shelf.load();
            EXPECT_TRUE(shelf.items().isEmpty());
            EXPECT_FALSE(OpenFolder(ours).isOpen());
            QString error;
            EXPECT_FALSE(AtomicFile::write(ours + "/Clipboard.json", "mine", &error));
            EXPECT_EQ(AtomicFile::read(ours + "/Clipboard.json").outcome, AtomicFile::Read::Outcome::missing);
            // narrowModes runs over all of Quillon's folders, with the Shelf folder's own-entry
            // check, and must also leave their tree untouched.
            AppFiles::narrowModes(AppFiles::folders(),
                                  {{fake.pathsImpl.dataDir() + "/Shelf", ShelfStore::isOwnEntry}});

            // Every path, mode and content under their folder is identical to what it was before.
            EXPECT_EQ(snapshot(theirs), before);
            EXPECT_EQ(told, QStringList()) << "told at start, and only there";
            // A link at ours stays a link, and a folder given away in place is not replaced by
            // one.
            EXPECT_EQ(QFileInfo(ours).isSymLink(), throughLink);
        }
    }
}

} // namespace
} // namespace quillon
