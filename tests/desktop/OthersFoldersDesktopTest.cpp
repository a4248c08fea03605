// One of quillon's folders that is a link to a folder another account owns
// (mode 0777, with that account's file in it) is left as it is for the whole
// run, and quillon says so. quillon runs as nobody, since modes deny root
// nothing; root owns the other folder, and making both takes root (as CI runs).
#include "common/AccountRun.h"
#include "common/Desktop.h"
#include "common/FileModes.h"
#include "common/QtPrint.h"
#include "common/QuillonRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <pwd.h>
#include <unistd.h>

namespace {

using namespace quillon::testing;
namespace fs = std::filesystem;

/// Every entry below `folder` (and the folder) with its owner, mode and content.
QStringList folderSnapshot(const QString& folder)
{
    QStringList seen{QStringLiteral("%1 %2").arg(QFileInfo(folder).ownerId()).arg(modeOf(folder), 0, 8)};
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder.toStdString())) {
        const QString path = QString::fromStdString(entry.path().string());
        QFile file(path);
        const QByteArray content =
            entry.is_regular_file() && file.open(QIODevice::ReadOnly) ? file.readAll() : "";
        seen << QStringLiteral("%1 %2 %3 %4")
                    .arg(path)
                    .arg(QFileInfo(path).ownerId())
                    .arg(modeOf(path), 0, 8)
                    .arg(QString::fromUtf8(content));
    }
    std::sort(seen.begin() + 1, seen.end());
    return seen;
}

void chownTreeTo(const QString& root, const passwd& account)
{
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root.toStdString()))
        ASSERT_EQ(::lchown(entry.path().c_str(), account.pw_uid, account.pw_gid), 0) << entry.path();
    ASSERT_EQ(::chown(QFile::encodeName(root).constData(), account.pw_uid, account.pw_gid), 0);
}

const QByteArray loggingOnly = R"({"diagnostics.logging": {"type": "bool", "value": true}})";

TEST(OthersFoldersDesktop, AFolderLinkedToAnotherAccountsIsLeftAloneAndTold)
{
    QUILLON_REQUIRE_DESKTOP();
    if (::geteuid() != 0)
        GTEST_SKIP() << "making another account's folder and running quillon as nobody needs root";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_TRUE(nobody);
    const passwd account = *nobody;

    struct Row {
        const char* base;
        /// What the other account keeps there, under a name quillon reads.
        const char* file;
        QByteArray content;
        /// Whether the debug log is there to show the notice at the notch
        /// (a refused settings folder leaves logging off, its default).
        bool logged;
    };
    const Row rows[] = {
        {"state", "debug.log", "their log line\n", false},
        {"data", "Clipboard.json", R"([{"text":"their secret","firstCopiedAt":1}])", true},
        {"config", QUILLON_APP_ID ".json", loggingOnly, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.base);
        QTemporaryDir home, outside;
        ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(outside.path()).constData(), 0755), 0);
        const QString theirs = outside.path() + "/theirs";
        ASSERT_TRUE(QDir().mkpath(theirs));
        {
            QFile file(theirs + "/" + row.file);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.content);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(theirs + "/" + row.file).constData(), 0666), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(theirs).constData(), 0777), 0);

        QuillonRun quillon(home, loggingOnly);
        const QString ours = home.path() + "/" + row.base + "/Quillon";
        QDir(ours).removeRecursively();
        QDir().mkpath(home.path() + "/" + row.base);
        fs::create_symlink(theirs.toStdString(), ours.toStdString());
        // The data folder, open to others until the start's narrowing has
        // been through every folder: the sign that it is over.
        const QString data = home.path() + "/data/Quillon";
        const bool dataIsOurs = QString(row.base) != "data";
        if (dataIsOurs) {
            ASSERT_TRUE(QDir().mkpath(data));
        }
        chownTreeTo(home.path(), account);
        if (dataIsOurs) {
            ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0755), 0);
        }
        const QStringList before = folderSnapshot(theirs);

        runAs(quillon, home, *Account::named("nobody"));
        ASSERT_TRUE(quillon.start());

        // Told in the system log, and at the notch (which the debug log
        // shows where it is kept).
        const QString notice = ours + " belongs to another account, so Quillon leaves it alone";
        SystemLogOf systemLog(quillon.process);
        ASSERT_TRUE(waitFor([&] { return systemLog.text().contains(notice); }))
            << systemLog.text().toStdString();
        if (row.logged) {
            ASSERT_TRUE(waitFor([&] { return quillon.log().contains("File modes checked"); }))
                << quillon.log().toStdString();
            EXPECT_EQ(quillon.log().count("Notice at the notch: " + notice), 1)
                << quillon.log().toStdString();
        } else {
            ASSERT_TRUE(waitFor([&] { return modeOf(data) == 0700; })) << systemLog.text().toStdString();
        }
        quillon.process.terminate();
        ASSERT_TRUE(quillon.process.waitForFinished(10000));

        EXPECT_EQ(folderSnapshot(theirs), before);
        EXPECT_TRUE(QFileInfo(ours).isSymLink());
        EXPECT_EQ(systemLog.text().count(notice), 1) << systemLog.text().toStdString();
    }
}

} // namespace
