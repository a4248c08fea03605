/*
 * Exercises the JSON-file settings store in the fake platform's config folder: typed values
 * surviving a reload, suites kept in their own files, registered defaults kept out of the file,
 * broken or unreadable files moved aside as .json.corrupt-* copies, half-written temporaries
 * thrown away, and save failures reported through the handler. Most tests open a store in an inner
 * scope so it is gone before a second store reads the same folder. The set calls themselves write
 * the file, as the corrupt-file test shows.
 */
#include "linux/JsonUserDefaults.h"
#include "fakes/FakePlatform.h"
#include "support/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quillon;
using platform::PlistValue;
using platform::linux_::JsonUserDefaults;

namespace {

// folder comes from the fake's paths, and standardFile is the standard domain's file, named after
// the app id passed to each store.
class JsonUserDefaultsTest : public ::testing::Test {
protected:
    fakes::FakePlatform fake;
    QString folder = fake.pathsImpl.configDir();
    QString standardFile = folder + "/app.quillon.Quillon.json";
};

TEST_F(JsonUserDefaultsTest, EveryKindSurvivesAReload)
{
    // One value of each kind, checked for kind as well as value, so an int 2 must not come back as
    // the double 2.0.
    const QMap<QString, PlistValue> values = {
        {"a.bool", true},
        {"a.int", qint64(2)},
        {"a.double", 2.0},
        {"a.string", "hello"},
        {"a.list", QStringList{"com.b", "com.a"}},
        {"a.dict", platform::StringDictionary{{"x", "y"}}},
    };
    {
        JsonUserDefaults defaults(folder, "app.quillon.Quillon");
        for (auto it = values.begin(); it != values.end(); ++it)
            defaults.standard().set(it.key(), it.value());
        // The suite writes its own file: after the reload it answers 5 while the standard domain
        // still answers 2.
        defaults.suite("app.quillon.Quillon.profile2")->set("a.int", qint64(5));
    }
    JsonUserDefaults reloaded(folder, "app.quillon.Quillon");
    for (auto it = values.begin(); it != values.end(); ++it) {
        auto v = reloaded.standard().storedValue(it.key());
        ASSERT_TRUE(v.has_value()) << it.key().toStdString();
        EXPECT_EQ(v->kind(), it.value().kind()) << it.key().toStdString();
        EXPECT_EQ(*v, it.value());
    }
    EXPECT_EQ(reloaded.suite("app.quillon.Quillon.profile2")->integerForKey("a.int"), 5);
    EXPECT_EQ(reloaded.standard().integerForKey("a.int"), 2);
}

// Values of a type no store knows are named in the notice, each by its key,
// so the person can find them in the file kept aside; the readable ones stay.
TEST_F(JsonUserDefaultsTest, UnreadableValuesAreNamedByTheirKeys)
{
    QDir().mkpath(folder);
    {
        QFile file(standardFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each value carries a type tag; seconds and percent are tags the store cannot read, and
        // int is one it can.
        file.write(R"({"breaks.breakSeconds": {"type": "seconds", "value": 33},
                       "a.int": {"type": "int", "value": 4},
                       "focus.alpha": {"type": "percent", "value": 30}})");
    }
    JsonUserDefaults defaults(folder, "app.quillon.Quillon");
    QStringList notices;
    // The handler is set after the file was loaded and still receives the notice from that load.
    defaults.setSaveFailureHandler([&](const QString& notice) { notices << notice; });
    // Two bad values still make only one aside copy: the whole file is kept as it was, and the
    // readable a.int stays in use.
    const QStringList aside = QDir(folder).entryList({"app.quillon.Quillon.json.corrupt-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(notices, QStringList{"Settings: breaks.breakSeconds, focus.alpha in app.quillon.Quillon.json "
                                   "can't be read; defaults stand in, and the file as it was is kept as " +
                                   aside.first()});
    EXPECT_EQ(defaults.standard().integerForKey("a.int"), 4);
}

TEST_F(JsonUserDefaultsTest, RegisteredDefaultsAnswerButAreNeverWritten)
{
    {
        JsonUserDefaults defaults(folder, "app.quillon.Quillon");
        // Registered values answer reads in this store only; after the reload neither is stored,
        // and k.other is the single stored key.
        defaults.standard().registerDefaults({{"k.flag", true}, {"k.minutes", qint64(30)}});
        EXPECT_TRUE(defaults.standard().boolForKey("k.flag"));
        EXPECT_EQ(defaults.standard().integerForKey("k.minutes"), 30);
        defaults.standard().set("k.other", "x");
    }
    JsonUserDefaults reloaded(folder, "app.quillon.Quillon");
    EXPECT_FALSE(reloaded.standard().object("k.flag").has_value());
    EXPECT_EQ(reloaded.standard().storedKeys(), QStringList{"k.other"});
}

TEST_F(JsonUserDefaultsTest, CorruptFileIsMovedAsideAndTheDomainStartsEmpty)
{
    QDir().mkpath(folder);
    QFile file(standardFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ not json");
    file.close();

    JsonUserDefaults defaults(folder, "app.quillon.Quillon");
    // The corrupt domain starts with no keys, its bytes are kept unchanged in exactly one aside
    // file, and the move is logged.
    EXPECT_TRUE(defaults.standard().storedKeys().isEmpty());
    const QStringList aside = QDir(folder).entryList({"app.quillon.Quillon.json.corrupt-*"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(folder + "/" + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{ not json"));
    EXPECT_TRUE(fake.log.contains("moved aside"));

    // A set after the move aside writes a fresh standard file.
    defaults.standard().set("k", true);
    EXPECT_TRUE(QFile::exists(standardFile));
}

TEST_F(JsonUserDefaultsTest, UnreadableFileIsKeptAsideRatherThanOverwritten)
{
    QDir().mkpath(folder);
    QFile file(standardFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"kept\": {\"type\": \"bool\", \"value\": true}}");
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(standardFile).constData(), 0), 0);

    // In a child that cannot read the file (root drops its right to read
    // past file modes), open the store and write one value.
    const pid_t pid = ::fork();
    // The child drops capabilities and leaves through _exit, so its changes never reach the test
    // process and it skips the atexit handlers and stream flushes the parent still owns.
    if (pid == 0) {
        if (::geteuid() == 0) {
            // pid 0 in the header names the calling thread; version 3 fills two data structs, and
            // both capabilities lie below 32, so only data[0] needs its effective bits cleared.
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct data[2]{};
            ::syscall(SYS_capget, &header, data);
            data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            ::syscall(SYS_capset, &header, data);
        }
        QFile probe(standardFile);
        // Exit code 2 tells the parent that this system still lets the child read the file, so the
        // test is skipped rather than failed.
        if (probe.open(QIODevice::ReadOnly))
            ::_exit(2);
        JsonUserDefaults defaults(folder, "app.quillon.Quillon");
        defaults.standard().set("k", true);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "the file stays readable here";
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // The store, unable to read the file, set the original aside with its kept value instead of
    // writing over it.
    const QStringList aside = QDir(folder).entryList({"app.quillon.Quillon.json.corrupt-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(folder + "/" + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().contains("kept"));
}

TEST_F(JsonUserDefaultsTest, AWriteCutShortLeavesNothingTheNextStartReadsOrKeeps)
{
    {
        JsonUserDefaults defaults(folder, "app.quillon.Quillon");
        defaults.standard().set("k", qint64(1));
    }
    // What a write killed before its rename leaves: a half-written temporary.
    const QString leftover = AtomicFile::temporaryPrefix(standardFile) + "a1B2c3";
    QFile partial(leftover);
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.write("{\"k\": {\"type\": \"int\", \"val");
    partial.close();

    JsonUserDefaults defaults(folder, "app.quillon.Quillon");
    // The saved 1 wins over the partial file, which is deleted without a log line, leaving only
    // the standard file.
    EXPECT_EQ(defaults.standard().integerForKey("k"), 1);
    EXPECT_FALSE(QFile::exists(leftover));
    EXPECT_TRUE(fake.log.lines.empty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"app.quillon.Quillon.json"});
}

// A file where the settings folder should be: told at start, before any
// change, to the handler set afterwards, and again at each change (the
// notices show it again once the last has left); logged once; the settings
// work in memory.
TEST_F(JsonUserDefaultsTest, AnUnusableFolderIsToldAtStartAndAtEachChange)
{
    QDir().mkpath(QFileInfo(folder).path());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    JsonUserDefaults defaults(folder, "app.quillon.Quillon");
    EXPECT_TRUE(fake.log.contains("Settings folder " + folder + " cannot hold the settings: " + folder +
                                  " is not a folder"));
    QStringList notices;
    defaults.setSaveFailureHandler([&](const QString& notice) { notices << notice; });
    // Each names the file it could not save, and why.
    const QString notAFolder = ": " + folder + " is not a folder";
    const QString standardNotice = "Settings can't be saved to " + standardFile + notAFolder;
    // The failure from the start is passed to the handler once, as soon as the handler is set.
    EXPECT_EQ(notices, QStringList{standardNotice});
    defaults.standard().set("k", qint64(1));
    defaults.suite("app.quillon.Quillon.profile2")->set("k", qint64(2));
    EXPECT_EQ(defaults.standard().integerForKey("k"), 1);
    // Each set adds a notice naming the file it failed to save: the standard file again, then the
    // suite's own profile2 file. Only one log line is written for all of them.
    EXPECT_EQ(notices, (QStringList{standardNotice, standardNotice,
                                    "Settings can't be saved to " + folder +
                                        "/app.quillon.Quillon.profile2.json" + notAFolder}));
    EXPECT_EQ(fake.log.lines.size(), 1u) << "logged once";

    // Once saving works again, a later failure is told anew.
    QFile::remove(folder);
    defaults.standard().set("k", qint64(3));
    // With the blocker gone, the set saves, and a new store reads 3 from disk.
    EXPECT_EQ(JsonUserDefaults(folder, "app.quillon.Quillon").standard().integerForKey("k"), 3);
    QFile::remove(standardFile);
    // A folder at the standard file's path makes the next save fail in a new way, and a fourth
    // notice reports it.
    QDir().mkpath(standardFile);
    defaults.standard().set("k", qint64(4));
    EXPECT_EQ(notices.size(), 4);
    EXPECT_EQ(notices.back(),
              "Settings can't be saved to " + standardFile + ": it cannot be replaced (Is a directory)");
}

TEST_F(JsonUserDefaultsTest, UnusableSuiteNamesAreRefused)
{
    JsonUserDefaults defaults(folder, "app.quillon.Quillon");
    // A suite named like the standard domain, a path leaving the folder, and an empty name each
    // get nullptr.
    EXPECT_EQ(defaults.suite("app.quillon.Quillon"), nullptr);
    EXPECT_EQ(defaults.suite("../escape"), nullptr);
    EXPECT_EQ(defaults.suite(""), nullptr);
    EXPECT_NE(defaults.suite("app.quillon.Quillon.profile2"), nullptr);
}

} // namespace
