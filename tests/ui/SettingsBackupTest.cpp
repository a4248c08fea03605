/*
 * Tests SettingsBackup export and import with services the fixture controls: the settings, a
 * snippet store in a temporary folder, a shelf whose activity and copy result the test decides, a
 * Desktop path, a temporary folder and a refresh counter. Export goes either to the shelf or to
 * the Desktop. The shelf's asynchronous answer is kept in `stashDone` for the test to call, while
 * a Desktop save is revealed. Import runs on the fake queue, so `importing` drains the queue
 * before reading the status. `document` builds export text with a chosen number of snippets and
 * clipboard value, and leaves the live setting as it was.
 */
#include "UiFixture.h"

#include "features/snippets/SnippetStore.h"
#include "settings/SettingsDocument.h"
#include "ui/panes/SettingsBackup.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace quillon {
namespace {

struct SettingsBackupTest : ::testing::Test, testing::UiFixture {
    SettingsBackupTest()
    {
        // The shelf starts off, so saves go to the Desktop unless a test turns it on.
        settings().setShelfEnabled(false);
        backup = std::make_unique<SettingsBackup>(
            SettingsBackup::Services{settings(), store, [this] { return shelfActive; },
                                     [this](const QList<QUrl>& urls, SettingsBackup::Services::Stashed done) {
                                         // Records the files, and their modes at the moment the
                                         // shelf receives them, then keeps the completion callback
                                         // so the test decides when and how the copy ends.
                                         shelve(urls);
                                         stashDone = std::move(done);
                                     },
                                     desktop, dir.path() + "/tmp", [this] { ++refreshes; }});
    }
    /// What the shelf takes: the files as they are while it copies them.
    void shelve(const QList<QUrl>& urls)
    {
        shelved += urls;
        for (const QUrl& url : urls) {
            const QFileInfo file(url.toLocalFile());
            // Stores the folder's mode and then the file's, for example {0700, 0600} for a private
            // folder holding a private file.
            shelvedModes.push_back({int(modeOf(file.path())), int(modeOf(file.filePath()))});
        }
    }
    static mode_t modeOf(const QString& path)
    {
        struct stat info {};
        // Keeps only the permission and special bits; a path that cannot be stat'ed reports 0.
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
    QString write(const QString& name, const QByteArray& data)
    {
        const QString path = dir.path() + "/" + name;
        QFile file(path);
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return path;
    }
    /// A document of ours with "clipboard.isEnabled" on and `snippets` in it.
    QByteArray document(int snippets, bool clipboard = true)
    {
        // The clipboard setting is switched only long enough to export it with the chosen value,
        // then put back, so the document can differ from the live settings.
        const bool before = settings().isClipboardEnabled();
        settings().setClipboardEnabled(clipboard);
        QJsonArray entries;
        for (int i = 0; i < snippets; ++i)
            entries.append(QJsonObject{{"trigger", QString("t%1").arg(i)}, {"body", "text"}});
        // Extra top-level entries are passed to exportJSON: here a "snippets" array with triggers
        // t0, t1 and so on, each with the body "text".
        const QByteArray text = settings().exportJSON({{"snippets", entries}}).toUtf8();
        settings().setClipboardEnabled(before);
        return text;
    }
    std::optional<SettingsBackup::Status> importing(const QString& path)
    {
        backup->importFile(path);
        // The import finishes on the fake queue, and draining runs it before the status is read.
        fake.queue.drain();
        return backup->status();
    }

    QTemporaryDir dir;
    // Depends on `dir` being declared before it, since members are initialised in order. This
    // keeps the Desktop under the temporary folder, where tests can delete or block "home".
    QString desktop = dir.path() + "/home/Desktop";
    SnippetStore store{dir.path() + "/data/Snippets.json"};
    bool shelfActive = true;
    QList<QUrl> shelved;
    /// The shelf's answer, once its copy has ended.
    SettingsBackup::Services::Stashed stashDone;
    /// The folder's and the file's modes, for each file shelved.
    std::vector<std::pair<int, int>> shelvedModes;
    int refreshes = 0;
    // Declared last, so it is destroyed first, before the store and the folder it was given.
    std::unique_ptr<SettingsBackup> backup;
};

using Status = SettingsBackup::Status;

} // namespace

// A failing comparison shows the status as a person reads it.
void PrintTo(const SettingsBackup::Status& status, std::ostream* out)
{
    *out << '"' << status.text.toStdString() << '"' << (status.ok ? " (ok)" : " (failed)");
}

namespace {

TEST_F(SettingsBackupTest, SavesWhereTheFileCanBeFound)
{
    struct Case {
        const char* name;
        bool shelfOn;
        bool active;
        bool desktopBelowAFile;
        Status status;
        bool onShelf;
    };
    // "shelf running" saves to the shelf, and the copy result decides the final status. A shelf
    // that is on but not running, or a shelf that is off, means a Desktop save. If "home" is a
    // file, the Desktop cannot be made and the save fails.
    const Case cases[] = {
        {"shelf running", true, true, false, {"Saved to the shelf", true}, true},
        {"shelf running, its copy failed",
         true,
         true,
         false,
         {"Couldn’t save to the shelf: the disk is full", false},
         true},
        // A file in a hidden temporary folder that no shelf takes is lost.
        {"shelf on but not running", true, false, false, {"Saved to the Desktop", true}, false},
        {"shelf off", false, true, false, {"Saved to the Desktop", true}, false},
        {"desktop cannot be made", false, true, true, {"Couldn’t save", false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts with no "home" and no temporary folder. The blocking case then writes
        // "home" as a plain file, so no Desktop folder can be made under it.
        QDir(dir.path() + "/home").removeRecursively();
        QDir(dir.path() + "/tmp").removeRecursively();
        if (c.desktopBelowAFile)
            write("home", "a file where a folder should be");
        shelved.clear();
        shelvedModes.clear();
        fake.workspaceImpl.revealed.clear();
        settings().setShelfEnabled(c.shelfOn);
        shelfActive = c.active;
        // Across these cases, savesToShelf is true only when the shelf is both enabled and active.
        EXPECT_EQ(backup->savesToShelf(), c.onShelf);
        stashDone = nullptr;
        // An earlier message is flashed so the shelf path can check that nothing new is shown
        // until the copy callback runs.
        backup->flash("earlier", true);

        backup->exportToFile();

        const QString onDesktop = desktop + "/Quillon-Settings.json";
        if (c.onShelf) {
            ASSERT_EQ(shelved.size(), 1);
            const QString path = shelved.first().toLocalFile();
            EXPECT_TRUE(path.startsWith(dir.path() + "/tmp/"));
            EXPECT_EQ(QFileInfo(path).fileName(), "Quillon-Settings.json");
            // Private while the shelf copies it, there until the copy has
            // ended, and nothing said before then.
            EXPECT_EQ(shelvedModes, (std::vector<std::pair<int, int>>{{0700, 0600}}));
            EXPECT_TRUE(QFile::exists(path)) << "gone before the shelf copied it";
            EXPECT_EQ(backup->status(), (Status{"earlier", true}));
            ASSERT_TRUE(stashDone);
            // An empty error list reports success. A list with an error becomes the message
            // "Couldn’t save to the shelf: the disk is full".
            stashDone(c.status.ok ? QStringList() : QStringList{"Quillon-Settings.json: the disk is full"});
            EXPECT_EQ(backup->status(), c.status);
            // Once the shelf has answered, the temporary copy is removed whether the copy worked
            // or failed.
            EXPECT_TRUE(QDir(dir.path() + "/tmp").isEmpty()) << "a copy left behind";
            EXPECT_FALSE(QFile::exists(onDesktop));
            EXPECT_TRUE(fake.workspaceImpl.revealed.empty());
            continue;
        }
        EXPECT_EQ(backup->status(), c.status);
        if (c.status.ok) {
            EXPECT_TRUE(shelved.isEmpty());
            EXPECT_TRUE(QFile::exists(onDesktop));
            EXPECT_EQ(fake.workspaceImpl.revealed, std::vector<QString>{onDesktop});
        } else {
            EXPECT_TRUE(shelved.isEmpty());
            EXPECT_TRUE(fake.workspaceImpl.revealed.empty());
        }
        // Removes the file that blocked the Desktop. In the other cases "home" is a folder or
        // absent, so this removes nothing.
        QFile::remove(dir.path() + "/home");
    }
}

TEST_F(SettingsBackupTest, SavedFileRestoresTheSettingsAndSnippets)
{
    store.save({QUuid::createUuid(), "sig", "Best regards"});
    settings().setClipboardEnabled(true);
    QDir().mkpath(desktop);
    // An older backup already on the Desktop must be replaced by the save.
    write("home/Desktop/Quillon-Settings.json", "an older backup");
    backup->exportToFile();
    ASSERT_EQ(backup->status(), (Status{"Saved to the Desktop", true}));

    settings().setClipboardEnabled(false);
    // Both changes are undone before the import, so the import has to restore them; one refresh is
    // expected for it.
    store.remove(store.all().front().id);
    EXPECT_EQ(importing(desktop + "/Quillon-Settings.json"), (Status{"Settings imported · 1 snippet", true}));
    EXPECT_TRUE(settings().isClipboardEnabled());
    ASSERT_EQ(store.all().size(), 1u);
    EXPECT_EQ(store.all().front().body, "Best regards");
    EXPECT_EQ(refreshes, 1);
}

// Nothing clears the Desktop at start; the next save removes what a save cut
// short by a crash left there, and only that.
TEST_F(SettingsBackupTest, ASaveClearsWhatASaveCutShortLeftOnTheDesktop)
{
    settings().setShelfEnabled(false);
    QDir().mkpath(desktop);
    // Only the two names made of "Quillon-Settings.json.tmp-" and a short letters-and-digits
    // suffix should go. Another file's temporary copy and a longer suffix must remain.
    const QStringList names = {"Quillon-Settings.json.tmp-a1B2c3", "Quillon-Settings.json.tmp-Zz9Yy8",
                               "Notes.json.tmp-a1B2c3", "Quillon-Settings.json.tmp-mine.txt"};
    for (const QString& name : names)
        write("home/Desktop/" + name, "settings and snippets");

    backup->exportToFile();

    ASSERT_EQ(backup->status(), (Status{"Saved to the Desktop", true}));
    // Hidden entries are listed as well, so a leftover hidden file would also be caught.
    EXPECT_EQ(QDir(desktop).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"Notes.json.tmp-a1B2c3", "Quillon-Settings.json",
                           "Quillon-Settings.json.tmp-mine.txt"}));
}

TEST_F(SettingsBackupTest, ImportTellsWhatItTook)
{
    QByteArray oversized = document(1);
    // Appending maxBytes spaces keeps the JSON valid but pushes the file over the size limit.
    oversized.append(QByteArray(SettingsDocument::maxBytes, ' '));
    QJsonObject junkDocument = QJsonDocument::fromJson(document(0)).object();
    // Three items, none of them a valid snippet: a number, a string, and an object whose trigger
    // is a number.
    junkDocument.insert("snippets", QJsonArray{1, "x", QJsonObject{{"trigger", 3}}});
    const QByteArray junk = QJsonDocument(junkDocument).toJson();
    // Four values of the wrong type (a number stands for a switch, as the
    // store keeps both alike, so none is one) beside a good one, and a
    // snippets section that is no list.
    QJsonObject wrongDocument = QJsonDocument::fromJson(document(0)).object();
    QJsonObject wrongValues = wrongDocument.value("values").toObject();
    wrongValues.insert("snap.isEnabled", "yes");
    wrongValues.insert("sweep.delay", "soon");
    wrongValues.insert("focus.alpha", QJsonArray{0.5});
    wrongValues.insert("autoQuit.minutes", QJsonObject{{"minutes", 45}});
    wrongDocument.insert("values", wrongValues);
    wrongDocument.insert("snippets", QJsonObject{{"trigger", "sig"}, {"body", "Best regards"}});
    const QByteArray wrong = QJsonDocument(wrongDocument).toJson();
    // Two good snippets plus one string, and one switch given a string. Expected: 2 snippets, 1
    // value skipped and 1 snippet skipped.
    QJsonObject oneWrongDocument = QJsonDocument::fromJson(document(2)).object();
    QJsonObject oneWrongValues = oneWrongDocument.value("values").toObject();
    oneWrongValues.insert("snap.isEnabled", "on");
    oneWrongDocument.insert("values", oneWrongValues);
    QJsonArray someSnippets = oneWrongDocument.value("snippets").toArray();
    someSnippets.append("not a snippet");
    oneWrongDocument.insert("snippets", someSnippets);
    const QByteArray oneWrong = QJsonDocument(oneWrongDocument).toJson();
    QJsonObject emptyDocument = QJsonDocument::fromJson(document(0)).object();
    // No values and no snippets: the import is reported but writes nothing, so the clipboard stays
    // off.
    emptyDocument.insert("values", QJsonObject{});
    emptyDocument.remove("snippets");
    const QByteArray empty = QJsonDocument(emptyDocument).toJson();
    const Status tooLarge{"Not imported: the file is over 1 MB, the most a Quillon settings file can be",
                          false};
    struct Case {
        const char* name;
        std::function<QString()> file;
        Status status;
        bool written;
    };
    // `written` says whether the clipboard setting, switched off before each case, ends up on.
    // Every document that imports values turns it on.
    const Case cases[] = {
        {"missing file",
         [&] { return dir.path() + "/none.json"; },
         {"Not a Quillon settings file", false},
         false},
        {"a folder",
         [&] {
             QDir().mkpath(dir.path() + "/folder.json");
             return dir.path() + "/folder.json";
         },
         {"Not a Quillon settings file", false},
         false},
        {"empty", [&] { return write("empty.json", ""); }, {"Not a Quillon settings file", false}, false},
        {"not JSON",
         [&] { return write("notes.json", "just some text"); },
         {"Not a Quillon settings file", false},
         false},
        {"another program's JSON",
         [&] {
             // Valid JSON from another app is refused in the same way as text that is not JSON.
             return write("other.json",
                          R"({"app": "Other", "schema": 1, "values": {"clipboard.isEnabled": true}})");
         },
         {"Not a Quillon settings file", false},
         false},
        {"not UTF-8",
         [&] { return write("latin.json", "{\"app\": \"Quillon\xe9\"}"); },
         {"Not a Quillon settings file", false},
         false},
        {"over the import limit", [&] { return write("big.json", oversized); }, tooLarge, false},
        {"over the import limit and no JSON",
         [&] { return write("big.bin", QByteArray(SettingsDocument::maxBytes + 1, '\xff')); }, tooLarge,
         false},
        {"no snippets section",
         [&] {
             // A plain export has no snippets section. The clipboard value is flipped in the text
             // so the import has something to write.
             QByteArray text = settings().exportJSON().toUtf8();
             text.replace("\"clipboard.isEnabled\": false", "\"clipboard.isEnabled\": true");
             return write("plain.json", text);
         },
         {"Settings imported", true},
         true},
        {"empty snippets section",
         [&] { return write("zero.json", document(0)); },
         {"Settings imported", true},
         true},
        {"junk snippets",
         [&] { return write("junk.json", junk); },
         {"Settings imported · 3 snippets skipped", true},
         true},
        {"wrong-typed values and a snippets section that is no list",
         [&] { return write("wrong.json", wrong); },
         {"Settings imported · 4 values skipped · snippets skipped", true},
         true},
        {"one wrong value, one wrong snippet",
         [&] { return write("onewrong.json", oneWrong); },
         {"Settings imported · 2 snippets · 1 value skipped · 1 snippet skipped", true},
         true},
        {"nothing in it", [&] { return write("nothing.json", empty); }, {"Settings imported", true}, false},
        {"one snippet",
         [&] { return write("one.json", document(1)); },
         {"Settings imported · 1 snippet", true},
         true},
        {"three snippets",
         [&] { return write("three.json", document(3)); },
         {"Settings imported · 3 snippets", true},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before each case, so a written import shows up as the clipboard turning on.
        settings().setClipboardEnabled(false);
        const QString path = c.file();
        EXPECT_EQ(importing(path), c.status);
        EXPECT_EQ(settings().isClipboardEnabled(), c.written);
    }
}

TEST_F(SettingsBackupTest, ImportWritesOnlyTheActiveProfile)
{
    // The backup holds the clipboard on. Importing under profile two turns it on only there, and
    // profile one keeps its off.
    const QString path = write("backup.json", document(0, true));
    settings().setClipboardEnabled(false);
    settings().setProfile(Settings::Profile::two);
    ASSERT_EQ(settings().profile(), Settings::Profile::two);
    // Set off in profile two as well, since each profile holds its own value.
    settings().setClipboardEnabled(false);
    EXPECT_EQ(importing(path), (Status{"Settings imported", true}));
    EXPECT_TRUE(settings().isClipboardEnabled());
    settings().setProfile(Settings::Profile::one);
    EXPECT_FALSE(settings().isClipboardEnabled());
}

TEST_F(SettingsBackupTest, DropTakesTheFirstLocalFile)
{
    const QString good = write("good.json", document(0));
    const QString bad = write("bad.json", "not ours");
    // A drop with no local file is refused and sets no status.
    EXPECT_FALSE(backup->handleDrop({QUrl("https://example.com/a.json")}));
    EXPECT_FALSE(backup->status());
    // The status shows the good file's import, not the bad file's failure, so only the first local
    // file counts.
    EXPECT_TRUE(backup->handleDrop(
        {QUrl("https://example.com/a.json"), QUrl::fromLocalFile(good), QUrl::fromLocalFile(bad)}));
    fake.queue.drain();
    EXPECT_EQ(backup->status(), (Status{"Settings imported", true}));
}

TEST_F(SettingsBackupTest, ABackupTooLargeToImportIsNotSaved)
{
    // One snippet body of maxBytes characters pushes the export past the import limit. The save is
    // refused, and nothing appears on or is revealed from the Desktop.
    store.save({QUuid::createUuid(), "huge", QString(SettingsDocument::maxBytes, 'x')});
    backup->exportToFile();
    EXPECT_EQ(backup->status(), (Status{"Couldn’t save", false}));
    EXPECT_FALSE(QFile::exists(desktop + "/Quillon-Settings.json"));
    EXPECT_TRUE(fake.workspaceImpl.revealed.empty());
}

TEST_F(SettingsBackupTest, AMessageStaysUntilANewerOneReplacesIt)
{
    int changes = 0;
    QObject::connect(backup.get(), &SettingsBackup::statusChanged, [&] { ++changes; });
    backup->exportToFile();
    // Advancing the fake clock by 60 does not clear the message. Each of the two status changes
    // signals once.
    fake.queue.advance(60);
    EXPECT_EQ(backup->status(), (Status{"Saved to the Desktop", true}));
    backup->flash("Settings imported", true);
    fake.queue.advance(60);
    EXPECT_EQ(backup->status(), (Status{"Settings imported", true}));
    EXPECT_EQ(changes, 2);
}

} // namespace
} // namespace quillon
