// Stored files a store cannot read are moved aside and told, never replaced.
// Modes deny nothing to root, and CI runs as root: there the test runs itself
// again as an unprivileged account.
#include "common/FileModes.h"
#include "fakes/FakePlatform.h"
#include "features/clipboard/ClipboardStore.h"
#include "features/snippets/SnippetStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {
namespace {

using testing::modeOf;

const char* const unprivilegedRun = "QUILLON_UNPRIVILEGED_RUN";

// Runs this test again as nobody; false (with the reason) when it cannot.
bool rerunUnprivileged(const std::string& test, QString* problem)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(unprivilegedRun, "1");
    // The one test named below runs whole, not as a part of a ctest shard.
    for (const char* name : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE", "GTEST_OUTPUT"})
        env.remove(name);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start("setpriv",
                {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                 QFile::symLinkTarget("/proc/self/exe"), QString::fromStdString("--gtest_filter=" + test)});
    if (!child.waitForFinished(120000)) {
        *problem = "setpriv did not run: " + child.errorString();
        return false;
    }
    const QString out = QString::fromUtf8(child.readAll());
    if (child.exitCode() != 0 || !out.contains("[  PASSED  ] 1 test")) {
        *problem = out;
        return false;
    }
    return true;
}

// True when the caller should go on with the test as an unprivileged user.
bool asUnprivileged()
{
    if (::geteuid() != 0)
        return true;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString problem;
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    EXPECT_TRUE(rerunUnprivileged(name, &problem)) << problem.toStdString();
    return false;
}

struct StoreCase {
    const char* name;
    QString file;
    /// Opens the store (loads it) and tells the handler what it says.
    std::function<void(const QString& folder, const std::function<void(const QString&)>& told)> load;
    /// Makes the store write its file.
    std::function<void(const QString& folder, const std::function<void(const QString&)>& told)> loadAndWrite;
};

std::vector<StoreCase> storeCases()
{
    const auto clipboard = [](const QString& folder, const std::function<void(const QString&)>& told,
                              bool write) {
        ClipboardStore store(folder + "/Clipboard.json", folder + "/ClipboardPins.json");
        store.saveReport().setHandler(told);
        store.load();
        if (write) {
            store.ingest("new");
            store.setPinned({"pin", QDateTime::currentDateTimeUtc()}, true);
        }
    };
    const auto snippets = [](const QString& folder, const std::function<void(const QString&)>& told,
                             bool write) {
        SnippetStore store(folder + "/Snippets.json");
        store.saveReport().setHandler(told);
        store.all();
        if (write)
            store.save({QUuid::createUuid(), "new", "body"});
    };
    using namespace std::placeholders;
    return {
        {"history", "Clipboard.json", std::bind(clipboard, _1, _2, false),
         std::bind(clipboard, _1, _2, true)},
        {"pins", "ClipboardPins.json", std::bind(clipboard, _1, _2, false),
         std::bind(clipboard, _1, _2, true)},
        {"snippets", "Snippets.json", std::bind(snippets, _1, _2, false), std::bind(snippets, _1, _2, true)},
    };
}

QByteArray contentOf(const QString& path)
{
    ::chmod(QFile::encodeName(path).constData(), 0600);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

TEST(UnreadableStores, AreMovedAsideToldAndNeverReplaced)
{
    if (!qEnvironmentVariableIsSet(unprivilegedRun) && !asUnprivileged())
        return;
    fakes::FakePlatform fake;
    const QByteArray old = R"([{"text":"kept","firstCopiedAt":1}])";
    for (const StoreCase& c : storeCases()) {
        for (const bool folderInPlace : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (folderInPlace ? ", a folder in its place" : ", mode 0000"));
            QTemporaryDir dir;
            const QString path = dir.path() + "/" + c.file;
            if (folderInPlace) {
                ASSERT_TRUE(QDir().mkpath(path + "/inside"));
            } else {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(old);
                file.close();
                ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
            }
            QStringList told;
            c.loadAndWrite(dir.path(), [&](const QString& text) { told << text; });

            const QStringList aside = QDir(dir.path()).entryList({c.file + ".corrupt-*"}, QDir::AllEntries);
            ASSERT_EQ(aside.size(), 1) << QDir(dir.path()).entryList().join(", ").toStdString();
            const QString asidePath = dir.path() + "/" + aside.first();
            if (folderInPlace)
                EXPECT_TRUE(QFileInfo(asidePath + "/inside").isDir());
            else
                EXPECT_EQ(contentOf(asidePath), old) << "moved aside as it was";
            ASSERT_EQ(told.size(), 1) << told.join("\n").toStdString();
            EXPECT_TRUE(told.first().startsWith(c.file + " can't be read (")) << told.first().toStdString();
            EXPECT_TRUE(told.first().endsWith("; moved aside as " + aside.first()))
                << told.first().toStdString();
            EXPECT_EQ(modeOf(path), 0600) << "the new file is the owner's to read";

            // The next start finds a readable file and says nothing.
            told.clear();
            c.load(dir.path(), [&](const QString& text) { told << text; });
            EXPECT_TRUE(told.isEmpty()) << told.join("\n").toStdString();
        }
    }
}

// Where the file cannot even be moved aside, it stays as it was: nothing is
// written over it for as long as the store runs, and that is told.
TEST(UnreadableStores, StayUntouchedWhereTheyCannotBeMoved)
{
    if (!qEnvironmentVariableIsSet(unprivilegedRun) && !asUnprivileged())
        return;
    fakes::FakePlatform fake;
    const QByteArray old = "[]";
    for (const StoreCase& c : storeCases()) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.path() + "/" + c.file;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0500), 0);
        QStringList told;
        c.loadAndWrite(dir.path(), [&](const QString& text) { told << text; });
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0700), 0);

        ASSERT_FALSE(told.isEmpty());
        EXPECT_TRUE(told.first().contains("nor moved aside")) << told.join("\n").toStdString();
        EXPECT_EQ(modeOf(path), 0);
        EXPECT_EQ(contentOf(path), old);
    }
}

} // namespace
} // namespace quillon
