/*
 * Tests `ShelfStore` against a `FakePlatform` and real temporary folders. Adding copies the
 * offered files into a folder named by the new item's uppercase id, with an `.origins` file that
 * lists the source paths. Loading rebuilds items from those folders, clears leftovers from
 * cut-short stashes and removals, and leaves anything else in the shelf folder untouched and
 * logged. Duplicates are matched by standardized source path, not by content. Other tests cover
 * the stash on a held worker, failure notices, file modes, foreign owners, non-UTF-8 names and the
 * narrowing of modes at start.
 */
#include "shelf/ShelfStore.h"

#include "common/FileModes.h"
#include "common/QtPrint.h"
#include "fakes/FakePlatform.h"
#include "platform/UriList.h"
#include "support/AppFiles.h"
#include "support/Log.h"
#include "support/OwnFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quillon {
namespace {

class ShelfStoreTest : public ::testing::Test {
protected:
    // Debug logging is on for each test and reset in the destructor, so it is off again once the
    // test ends.
    ShelfStoreTest() { Log::isDebugEnabled = true; }
    ~ShelfStoreTest() override { Log::isDebugEnabled = false; }

    // Writes a file below `sources`, making its parent folders, and returns its absolute path.
    // Passing an empty `content` writes the relative path as the content.
    QString source(const QString& relative, const QByteArray& content = "data")
    {
        const QString path = sources.path() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that
        // return void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.isEmpty() ? relative.toUtf8() : content);
        return path;
    }
    static QList<QUrl> urls(const QStringList& paths)
    {
        QList<QUrl> list;
        for (const QString& path : paths)
            list.push_back(QUrl::fromLocalFile(path));
        return list;
    }
    static QStringList names(const ShelfItem& item)
    {
        QStringList list;
        for (const QUrl& url : item.urls)
            list.push_back(QFileInfo(url.toLocalFile()).fileName());
        return list;
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // A missing file reads as a marker rather than as an empty array, so it cannot pass for an
        // empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList shelfEntries() const
    {
        // Hidden and system entries are listed too, so `.DS_Store` files, links and staging
        // folders all show. Entries are sorted by name.
        return QDir(shelf).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                     QDir::Name);
    }
    static QString folderOf(const ShelfItem& item)
    {
        // This takes the parent of the first url, so the item must hold at least one url.
        return QFileInfo(item.urls.first().toLocalFile()).path();
    }
    /// Every entry below `root`, links not followed: a link's target, a
    /// file's content, or "folder".
    static QMap<QString, QByteArray> tree(const QString& root)
    {
        // The keys are full paths in a sorted map, so comparing two trees compares every entry and
        // its content at once.
        QMap<QString, QByteArray> entries;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            // Links are tested first, because `isDir` follows a link. Without FollowSymlinks,
            // QDirIterator does not descend into a linked folder.
            if (info.isSymLink())
                entries.insert(info.filePath(), "link to " + info.symLinkTarget().toUtf8());
            else if (info.isDir())
                entries.insert(info.filePath(), "folder");
            else
                entries.insert(info.filePath(), read(info.filePath()));
        }
        return entries;
    }

    fakes::FakePlatform fake;
    QTemporaryDir sources;
    // `fake` is declared earlier, so it is constructed before this initializer calls
    // `AppFiles::root()`.
    QString shelf = AppFiles::root() + QStringLiteral("/Shelf");
};

TEST_F(ShelfStoreTest, AddingStashesFreshFilesAndTellsDuplicates)
{
    ShelfStore store(shelf);
    int changes = 0;
    store.onChange = [&] { ++changes; };
    const QString photoA = source("a/photo.png", "A"), photoB = source("b/photo.png", "B");
    const QString photoC = source("c/photo.png", "C"), readmeA = source("a/README"),
                  readmeB = source("b/README");
    const QString text = source("x.txt"), loose = source("loose.txt");

    struct Step {
        const char* what;
        QStringList offered;
        QStringList stored; // names in the new item; empty: nothing added
        // This is an index into `ids`, the items made by earlier steps; -1 means no duplicates are
        // expected.
        int duplicatesOfItem = -1;
    };
    // Clashing names take " 2", " 3" before the extension, or at the end when there is none.
    // `readmeA` and `readmeB` hold the same content, yet both are stored, because duplicates go by
    // path. One path spelled two ways within a single drop is stored twice. An empty drop adds
    // nothing and fires no change.
    const Step steps[] = {
        {"same names from different folders",
         {photoA, photoB, photoC, readmeA, readmeB},
         {"photo.png", "photo 2.png", "photo 3.png", "README", "README 2"}},
        {"a second drop of a stashed file", {photoA}, {}, 0},
        {"a stashed file beside a new one", {readmeB, text}, {"x.txt"}, 0},
        {"one path twice, spelled two ways",
         {loose, sources.path() + "/a/../loose.txt"},
         {"loose.txt", "loose 2.txt"}},
        {"nothing", {}, {}},
    };
    QList<QUuid> ids;
    int expectedChanges = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The snapshot shows that a step which adds nothing also leaves the existing items as they
        // were.
        const auto before = store.items();
        const ShelfStore::AddResult result = store.add(urls(step.offered));
        if (step.stored.isEmpty()) {
            EXPECT_TRUE(result.added.isEmpty());
            EXPECT_EQ(store.items(), before);
        } else {
            ASSERT_EQ(result.added.size(), 1);
            const ShelfItem& item = result.added.first();
            ++expectedChanges;
            ids.push_back(item.id);
            EXPECT_EQ(store.items().last(), item);
            EXPECT_EQ(names(item), step.stored);
            // The item folder's name is the id, uppercase and without braces.
            EXPECT_EQ(QFileInfo(folderOf(item)).fileName(), item.id.toString(QUuid::WithoutBraces).toUpper());
            // `urls[i]` pairs with `origins[i]`, and each copy holds its origin's content.
            for (int i = 0; i < item.urls.size(); ++i)
                EXPECT_EQ(read(item.urls[i].toLocalFile()), read(item.origins[i]));
            // The origins are joined by newlines, with no trailing newline.
            EXPECT_EQ(read(folderOf(item) + "/.origins"), item.origins.join('\n').toUtf8());
        }
        EXPECT_EQ(changes, expectedChanges);
        if (step.duplicatesOfItem >= 0)
            EXPECT_EQ(result.duplicates, QSet<QUuid>{ids[step.duplicatesOfItem]});
        else
            EXPECT_TRUE(result.duplicates.isEmpty());
    }
    // Item 2 comes from the fourth step. The `../` spelling was standardized, so both origins read
    // the same.
    EXPECT_EQ(store.items()[2].origins, (QStringList{loose, loose}));

    // A stashed file moved since is a new file at its new path.
    const QString moved = sources.path() + "/moved.txt";
    // Duplicates are matched by path, so the same file at a new path stashes again.
    ASSERT_TRUE(QFile::rename(text, moved));
    EXPECT_EQ(store.add(urls({moved})).added.size(), 1);
    // Nothing but items in the shelf folder, and the application folder private.
    for (const QString& entry : shelfEntries())
        EXPECT_TRUE(ShelfStore::idOfFolderName(entry)) << entry.toStdString();
    // The application root must have neither group nor other read permission.
    EXPECT_EQ(QFileInfo(AppFiles::root()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST_F(ShelfStoreTest, TouchesNothingBeforeTheFirstAdd)
{
    ShelfStore store(shelf);
    // Loading a shelf folder that does not exist gives no items and creates nothing. An empty add
    // creates nothing either.
    store.load();
    EXPECT_TRUE(store.items().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(shelf));
    EXPECT_TRUE(store.add({}).added.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(shelf));
}

TEST_F(ShelfStoreTest, CopiesKeepLinksAsLinksAndRefuseWhatCannotEnd)
{
    ShelfStore store(shelf);
    const QString target = source("docs/target.txt", "target");
    QDir().mkpath(sources.path() + "/folder/sub");
    source("folder/sub/inner.txt", "inner");
    // One link sits inside a stashed folder and one is offered directly, and both point at
    // `target`.
    fs::create_symlink(target.toStdString(), (sources.path() + "/folder/link").toStdString());
    fs::create_symlink(target.toStdString(), (sources.path() + "/alias").toStdString());
    const QString fifo = sources.path() + "/pipe";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // The home folder holding the shelf would copy into itself for ever; a
    // pipe has no end to copy up to. Both are refused, the rest stashed.
    const ShelfStore::AddResult result =
        store.add(urls({AppFiles::root(), fifo, sources.path() + "/folder", sources.path() + "/alias"}));
    ASSERT_EQ(result.added.size(), 1);
    const ShelfItem& item = result.added.first();
    EXPECT_EQ(names(item), (QStringList{"folder", "alias"}));
    // An item of more than one url is shown as its count of files.
    EXPECT_EQ(item.displayName(), "2 files");
    const QString copy = folderOf(item);
    EXPECT_TRUE(QFileInfo(copy + "/alias").isSymLink());
    EXPECT_TRUE(QFileInfo(copy + "/folder/link").isSymLink());
    // The copied link keeps the same target path, so it still points at the original file.
    EXPECT_EQ(QFileInfo(copy + "/folder/link").symLinkTarget(), target);
    EXPECT_EQ(read(copy + "/folder/sub/inner.txt"), "inner");
    EXPECT_TRUE(fake.log.contains("ShelfStore: failed to stash Quillon: "));
    EXPECT_TRUE(fake.log.contains("ShelfStore: failed to stash pipe: "));

    // A single-url item is shown by its file name. `sub` lies inside an already stashed folder,
    // but its path differs, so it is not a duplicate.
    EXPECT_EQ(store.add(urls({sources.path() + "/folder/sub"})).added.first().displayName(), "sub");

    // Removing the item removes its links, never what they point at.
    store.remove({item.id});
    // Removing the item deletes its folder and the links in it, while `target` keeps its content.
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(read(target), "target");
}

// Copies keep their originals' content, not their openness: in the shelf they
// are the user's only, whatever the umask.
TEST_F(ShelfStoreTest, StashedCopiesAreTheirOwnersOnly)
{
    const QString script = source("tools/run.sh", "#!/bin/sh");
    source("tools/notes.txt", "notes");
    ASSERT_EQ(::chmod(QFile::encodeName(script).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(sources.path() + "/tools").constData(), 0755), 0);
    // Each umask round deletes the whole root first, so the round starts without the earlier
    // copies.
    for (const mode_t mask : {mode_t(022), mode_t(077)}) {
        SCOPED_TRACE(::testing::Message() << "umask " << std::oct << mask);
        QDir(AppFiles::root()).removeRecursively();
        testing::ScopedUmask umask(mask);
        ShelfStore store(shelf);
        const ShelfItem item =
            store.add(urls({sources.path() + "/tools", source("loose.txt")})).added.first();
        // `openToOthers` maps each entry below the root that others can reach; an empty map means
        // none.
        EXPECT_EQ(testing::openToOthers(AppFiles::root()), (QMap<QString, int>{}));
        // 0755 on the source becomes 0700: the owner's bits stay, and group and other lose
        // everything under either umask.
        EXPECT_EQ(testing::modeOf(folderOf(item) + "/tools/run.sh"), 0700) << "the owner keeps what they had";
        EXPECT_EQ(read(folderOf(item) + "/tools/run.sh"), "#!/bin/sh");
    }
}

TEST_F(ShelfStoreTest, LoadingRestoresItemsAndClearsOnlyWhatAStashLeft)
{
    ShelfStore store(shelf);
    const ShelfItem first =
        store.add(urls({source("b.txt"), source("A.txt"), source("a.txt"), source(".hidden")})).added.first();
    const ShelfItem second = store.add(urls({source("two.txt")})).added.first();
    const ShelfItem third = store.add(urls({source("three.txt")})).added.first();
    // A `.DS_Store` inside an item folder is left out of the reloaded names.
    QFile::copy(first.urls.first().toLocalFile(), folderOf(first) + "/.DS_Store");

    // What a stash or removal cut short left, an item whose files are gone,
    // and names that are no item, which stay.
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Staging folders cut short end in `.partial` or `.removing`, whatever the id's case. A load
    // clears both, as the expected list leaves them out.
    QDir().mkpath(shelf + "/" + uuid + ".partial");
    QFile::copy(source("partial.txt"), shelf + "/" + uuid + ".partial/partial.txt");
    QDir().mkpath(shelf + "/" + uuid.toLower() + ".removing");
    QFile::copy(source("removing.txt"), shelf + "/" + uuid.toLower() + ".removing/removing.txt");
    // A folder holding only `.origins` is an item whose files are gone. It is cleared, not loaded.
    const QString onlyOrigins = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QDir().mkpath(shelf + "/" + onlyOrigins);
    QFile::copy(folderOf(second) + "/.origins", shelf + "/" + onlyOrigins + "/.origins");
    // A braced uuid is not an item name, so it stays and is logged.
    const QString braces = QUuid::createUuid().toString();
    QDir().mkpath(shelf + "/" + braces);
    QFile::copy(source("ds"), shelf + "/.DS_Store");
    // A lower-case name is an item like any other.
    const QString lower = shelf + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    QDir().mkpath(lower);
    QFile::copy(source("lower.txt"), lower + "/lower.txt");

    ShelfStore reloaded(shelf);
    reloaded.load();
    // The four items are the three added plus the lowercase-named one.
    ASSERT_EQ(reloaded.items().size(), 4);
    // Names come back in byte order, so the dot sorts first and uppercase before lowercase. The
    // origins still match the written file.
    EXPECT_EQ(names(reloaded.items()[0]), (QStringList{".hidden", "A.txt", "a.txt", "b.txt"}));
    EXPECT_EQ(reloaded.items()[0].origins, first.origins);
    EXPECT_EQ(reloaded.items()[1], second);
    EXPECT_EQ(reloaded.items()[2], third);
    EXPECT_EQ(names(reloaded.items()[3]), QStringList{"lower.txt"});
    QStringList expected{".DS_Store", braces, QFileInfo(lower).fileName()};
    for (const ShelfItem& item : {first, second, third})
        expected << QFileInfo(folderOf(item)).fileName();
    expected.sort();
    EXPECT_EQ(shelfEntries(), expected);
    EXPECT_TRUE(fake.log.contains("Shelf: left in " + shelf + ", not being shelf items: " + braces));
    // The duplicates of a reloaded shelf are those of the stored one.
    EXPECT_EQ(reloaded.add(urls({second.origins.first()})).duplicates, QSet<QUuid>{second.id});
}

// Every way the shelf folder can hold what Quillon did not put there: a load
// and a stash touch none of it, and tell of it once.
TEST_F(ShelfStoreTest, NothingButItsOwnItemsIsEverTouched)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    struct Row {
        const char* name;
        /// Puts the case in place, given the shelf path and a folder outside it.
        std::function<void(const QString& shelf, const QString& outside)> make;
        /// The shelf folder cannot be used at all.
        bool refused;
        /// Names in the shelf folder that a load clears.
        QStringList cleared;
        /// What the log says, once.
        QString logged;
    };
    const auto file = [](const QString& path, const QByteArray& content) {
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    };
    const auto link = [](const QString& target, const QString& at) {
        QDir().mkpath(QFileInfo(at).path());
        fs::create_symlink(target.toStdString(), at.toStdString());
    };
    // A link or a non-folder at the shelf path refuses the whole folder. Unknown names, and item
    // names on links or files, are kept and logged. Stale `.partial` and `.removing` folders under
    // item names are cleared, but a link named `.partial` is not.
    const Row rows[] = {
        {"the shelf folder is a link to a folder with files",
         [&](const QString& shelf, const QString& outside) {
             file(outside + "/report.odt", "report");
             file(outside + "/Photos/a.jpg", "jpeg");
             link(outside, shelf);
         },
         true,
         {},
         "is left as it is and not used: it is a link"},
        {"the shelf folder is a link to a file",
         [&](const QString& shelf, const QString& outside) {
             file(outside + "/notes.txt", "notes");
             link(outside + "/notes.txt", shelf);
         },
         true,
         {},
         "is left as it is and not used: it is a link"},
        {"the shelf folder is a file",
         [&](const QString& shelf, const QString&) { file(shelf, "not a folder"); },
         true,
         {},
         "is left as it is and not used: it is not a folder"},
        {"an unknown file",
         [&](const QString& shelf, const QString&) { file(shelf + "/report.odt", "report"); },
         false,
         {},
         "not being shelf items: report.odt"},
        {"an unknown folder",
         [&](const QString& shelf, const QString&) { file(shelf + "/Photos/a.jpg", "jpeg"); },
         false,
         {},
         "not being shelf items: Photos"},
        {"an item's name on a link to a folder",
         [&](const QString& shelf, const QString& outside) {
             file(outside + "/Photos/a.jpg", "jpeg");
             link(outside + "/Photos", shelf + "/" + id);
         },
         false,
         {},
         "not being shelf items: " + id},
        {"an item's name on a file",
         [&](const QString& shelf, const QString&) { file(shelf + "/" + id, "file"); },
         false,
         {},
         "not being shelf items: " + id},
        {"a stale .partial",
         [&](const QString& shelf, const QString&) { file(shelf + "/" + id + ".partial/copy.txt", "copy"); },
         false,
         {id + ".partial"},
         ""},
        {"a stale .removing holding a link",
         [&](const QString& shelf, const QString& outside) {
             file(outside + "/kept.txt", "kept");
             // Clearing this `.removing` deletes the link only; `kept.txt` outside stays in the
             // expected tree.
             link(outside + "/kept.txt", shelf + "/" + id + ".removing/kept.txt");
         },
         false,
         {id + ".removing"},
         ""},
        {".partial on a link to a folder",
         [&](const QString& shelf, const QString& outside) {
             file(outside + "/Photos/a.jpg", "jpeg");
             link(outside + "/Photos", shelf + "/" + id + ".partial");
         },
         false,
         {},
         "not being shelf items: " + id + ".partial"},
        {"a .partial not named for an item",
         [&](const QString& shelf, const QString&) { file(shelf + "/draft.partial/a.txt", "draft"); },
         false,
         {},
         "not being shelf items: draft.partial"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own sandbox, holding the app home and a folder outside it.
        QTemporaryDir sandbox;
        const QString home = sandbox.path() + "/Quillon", outside = sandbox.path() + "/outside";
        const QString folder = home + "/Shelf";
        QDir().mkpath(home);
        QDir().mkpath(outside);
        row.make(folder, outside);
        const auto before = tree(sandbox.path());
        // The log is cleared here, so the count below sees only this row's lines.
        fake.log.lines.clear();

        ShelfStore store(folder);
        int refusals = 0;
        store.onFolderRefused = [&](const QString&) { ++refusals; };
        // Loading twice and then adding lets the checks below show that each case is told once and
        // refused once, not once per call.
        store.load();
        store.load();
        EXPECT_TRUE(store.items().isEmpty());
        EXPECT_EQ(store.add(urls({source("new.txt")})).added.isEmpty(), row.refused);

        auto after = tree(sandbox.path());
        // Only the stash just made, and what the row clears, differ.
        for (const ShelfItem& item : store.items())
            for (auto it = after.begin(); it != after.end();)
                it = it.key().startsWith(folderOf(item)) ? after.erase(it) : std::next(it);
        auto expected = before;
        for (const QString& name : row.cleared)
            for (auto it = expected.begin(); it != expected.end();)
                it = it.key().startsWith(folder + "/" + name) ? expected.erase(it) : std::next(it);
        // If the add had to make the shelf folder, it appears as a plain folder.
        if (!row.refused && !before.contains(folder))
            expected.insert(folder, "folder");
        EXPECT_EQ(after, expected);
        EXPECT_EQ(refusals, row.refused ? 1 : 0);
        int lines = 0;
        for (const auto& line : fake.log.lines)
            lines += line.message.startsWith("Shelf: ");
        if (row.logged.isEmpty()) {
            EXPECT_EQ(lines, 0);
        } else {
            EXPECT_EQ(lines, 1) << "logged once";
            EXPECT_TRUE(fake.log.contains(row.logged));
        }
    }
}

// What another account put into the shelf's folder is never shown as the
// user's: an item folder of theirs, a file of theirs inside the user's item
// and an ".origins" of theirs each go aside unread, told once with its path,
// and stay out of the items at every later load.
TEST_F(ShelfStoreTest, AnotherAccountsItemsAndFilesGoAsideUnread)
{
    // Only root can chown files to another account.
    if (::geteuid() != 0)
        GTEST_SKIP() << "making another account's files needs root";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_TRUE(nobody);
    const uid_t other = nobody->pw_uid;
    const gid_t otherGroup = nobody->pw_gid;
    QStringList told;
    // The teller collects what `OwnFile` reports, so the messages can be counted after both loads.
    OwnFile::setTeller([&](const QString& text) { told << text; });

    ShelfStore store(shelf);
    ASSERT_EQ(store.add(urls({source("mine.txt", "mine")})).added.size(), 1);
    const QString mine = folderOf(store.items().first());
    const QString theirItem = shelf + "/0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
    QDir().mkpath(theirItem);
    // Each planted file is written first and then handed to the other account.
    const auto plant = [&](const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), other, otherGroup), 0);
    };
    plant(theirItem + "/their.txt", "their stash");
    ASSERT_EQ(::chown(QFile::encodeName(theirItem).constData(), other, otherGroup), 0);
    plant(mine + "/planted.txt", "planted");
    plant(mine + "/" + ShelfStore::originsName, "/their/secret.txt\n");

    // The second load must neither show the foreign entries again nor tell of them again; `told`
    // must still hold three lines afterwards.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        store.load();
        ASSERT_EQ(store.items().size(), 1);
        EXPECT_EQ(names(store.items().first()), QStringList{"mine.txt"});
        // Origins are empty because the planted `.origins` went aside unread.
        EXPECT_EQ(store.items().first().origins, QStringList{});
    }
    const QStringList aside = {theirItem, mine + "/planted.txt", mine + "/" + ShelfStore::originsName};
    ASSERT_EQ(told.size(), aside.size()) << told.join("\n").toStdString();
    for (int i = 0; i < aside.size(); ++i) {
        // In whatever order the folders list them.
        EXPECT_EQ(
            told.filter(aside[i] + " belongs to another account; Quillon moved it aside unread, as ").size(),
            1)
            << told.join("\n").toStdString();
        const QFileInfo info(aside[i]);
        // Each entry moved aside sits beside its old path, named with the old name plus
        // `.foreign-` and a suffix, and is still owned by the other account.
        const QStringList found =
            QDir(info.path()).entryList({info.fileName() + ".foreign-*"}, QDir::AllEntries | QDir::Hidden);
        ASSERT_EQ(found.size(), 1) << aside[i].toStdString();
        EXPECT_EQ(QFileInfo(info.path() + "/" + found.first()).ownerId(), other);
    }
    // The moved folder's content is unchanged.
    EXPECT_EQ(read(shelf + "/" + QDir(shelf).entryList({"*.foreign-*"}, QDir::Dirs).first() + "/their.txt"),
              "their stash");
    OwnFile::setTeller(nullptr);
}

TEST_F(ShelfStoreTest, ReloadKeepsTheOrderOfAddingWithoutBirthTimes)
{
    ShelfStore store(shelf);
    QList<ShelfItem> added;
    for (const char* name : {"one", "two", "three"})
        added.push_back(store.add(urls({source(name)})).added.first());
    const auto setTimes = [](const QString& path, time_t seconds) {
        // This sets both access and modification times to the same second.
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    // Folders changed in the reverse order; the origins were written in order.
    setTimes(folderOf(added[0]) + "/.origins", 1000);
    setTimes(folderOf(added[1]) + "/.origins", 2000);
    QFile::remove(folderOf(added[2]) + "/.origins");
    setTimes(folderOf(added[0]), 9000);
    setTimes(folderOf(added[1]), 8000);
    setTimes(folderOf(added[2]), 3000);

    ShelfStore reloaded(shelf);
    // With birth times off, the reload must still give the adding order 0, 1, 2. Folder times
    // (9000, 8000, 3000) would give the reverse. The `.origins` times (1000, 2000) give the first
    // two, and the item without `.origins` comes last.
    reloaded.readsBirthTimes = false;
    reloaded.load();
    ASSERT_EQ(reloaded.items().size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(reloaded.items()[i].id, added[i].id);
    EXPECT_TRUE(reloaded.items()[2].origins.isEmpty());
}

TEST_F(ShelfStoreTest, AnUnlistableItemFolderIsKeptForTheNextLoad)
{
    // Root can list a folder of mode 0, so the case cannot arise.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root lists every folder";
    ShelfStore store(shelf);
    const ShelfItem item = store.add(urls({source("kept.txt")})).added.first();
    ASSERT_EQ(::chmod(QFile::encodeName(folderOf(item)).constData(), 0), 0);
    store.load();
    // The unlistable item is left out of this load, but its files stay on disk.
    EXPECT_TRUE(store.items().isEmpty());
    ::chmod(QFile::encodeName(folderOf(item)).constData(), 0700);
    EXPECT_TRUE(QFileInfo::exists(item.urls.first().toLocalFile()));
    store.load();
    // Once the folder can be listed again, the next load returns the same item.
    EXPECT_EQ(store.items(), QList<ShelfItem>{item});
}

TEST_F(ShelfStoreTest, RemovingDeletesOnlyTheChosenItems)
{
    ShelfStore store(shelf);
    for (const char* name : {"one", "two", "three"})
        store.add(urls({source(name)}));
    const QList<ShelfItem> all = store.items();
    int changes = 0;
    store.onChange = [&] { ++changes; };

    // An empty set and an unknown id both remove nothing and fire no change.
    store.remove({});
    store.remove({QUuid::createUuid()});
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(store.items(), all);

    // A known id mixed with an unknown one fires exactly one change.
    store.remove({all[1].id, QUuid::createUuid()});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(store.items(), (QList<ShelfItem>{all[0], all[2]}));
    EXPECT_FALSE(QFileInfo::exists(folderOf(all[1])));
    // Only the two remaining item folders are left, with no `.removing` folder behind them.
    EXPECT_EQ(shelfEntries().size(), 2);
    ShelfStore reloaded(shelf);
    reloaded.load();
    EXPECT_EQ(reloaded.items(), store.items());
}

TEST_F(ShelfStoreTest, AStashThatFailsLeavesNothingHalfMadeTellsWhyAndTouchesNoSource)
{
    ShelfStore store(shelf);
    QStringList notices;
    store.onFailure = [&](const QString& notice) { notices.push_back(notice); };
    int changes = 0;
    store.onChange = [&] { ++changes; };
    // The disk fills up at any file over 1 MiB.
    store.copyRange = [](int in, off_t* inOffset, int out, off_t* outOffset, size_t length) -> ssize_t {
        struct stat info {};
        if (::fstat(in, &info) == 0 && info.st_size > (1 << 20)) {
            errno = ENOSPC;
            return -1;
        }
        return ::copy_file_range(in, inOffset, out, outOffset, length, 0);
    };
    const QString ok = source("ok.txt");
    // `2 << 20` is 2 MiB, over the 1 MiB limit.
    const QString big = source("big.bin", QByteArray(2 << 20, 'b'));
    for (int i = 0; i < 20; ++i)
        source(QString("album/%1.txt").arg(i));
    // One big file makes the whole `album` folder fail, and it is reported under the folder's
    // name.
    source("album/video.bin", QByteArray(2 << 20, 'v'));
    QStringList fiveBig;
    for (int i = 1; i <= 5; ++i)
        fiveBig << source(QString("big%1.bin").arg(i), QByteArray(2 << 20, 'b'));
    const auto before = tree(sources.path());

    struct Step {
        const char* what;
        QStringList offered;
        QStringList stashed;
        QString notice;
    };
    // A notice names each failure as "name: reason", joined by "; ". Only the first three failures
    // are named, and the rest are counted, so five failures read as three names and "and 2 more".
    const Step steps[] = {
        {"a file and a folder that fill the disk beside one that fits",
         {ok, big, sources.path() + "/album"},
         {"ok.txt"},
         "Couldn't stash big.bin: the disk is full; album: the disk is full"},
        {"nothing that fits", {big}, {}, "Couldn't stash big.bin: the disk is full"},
        {"five that fail: three named, the rest counted",
         fiveBig,
         {},
         "Couldn't stash big1.bin: the disk is full; big2.bin: the disk is full; big3.bin: the disk is full; "
         "and 2 more"},
        {"a file that is gone", {sources.path() + "/gone.txt"}, {}, "Couldn't stash gone.txt: it is gone"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const qsizetype held = store.items().size();
        notices.clear();
        changes = 0;
        const ShelfStore::AddResult result = store.add(urls(step.offered));
        // Each add gives exactly one notice, even when several entries fail.
        EXPECT_EQ(notices, QStringList{step.notice});
        EXPECT_EQ(result.added.size(), step.stashed.isEmpty() ? 0 : 1);
        EXPECT_EQ(changes, step.stashed.isEmpty() ? 0 : 1);
        ASSERT_EQ(store.items().size(), held + result.added.size());
        if (!step.stashed.isEmpty()) {
            EXPECT_EQ(names(store.items().last()), step.stashed);
        }
        // Only whole items: no staging folder, no item of what failed.
        EXPECT_EQ(shelfEntries().size(), store.items().size()) << shelfEntries().join(", ").toStdString();
    }
    // The sources, including the failed ones, are exactly as they were before.
    EXPECT_EQ(tree(sources.path()), before);
}

TEST_F(ShelfStoreTest, AStashCopiesOnTheWorkerAndItsItemAppearsWhole)
{
    // Serial jobs are queued rather than run, until `runHeldJobs`.
    fake.tasksImpl.holdSerialJobs = true;
    ShelfStore store(shelf);
    int changes = 0;
    store.onChange = [&] { ++changes; };
    // A folder of ten thousand files, as one drop of many.
    const QString many = sources.path() + "/many";
    QDir().mkpath(many);
    for (int i = 0; i < 10000; ++i) {
        QFile file(QString("%1/%2.txt").arg(many).arg(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString note = source("note.txt");

    std::optional<ShelfStore::AddResult> done;
    // `stash` returns at once, with the id of the item still being copied in `pending`.
    const ShelfStore::AddResult started =
        store.stash(urls({many, note}), [&](const ShelfStore::AddResult& result) { done = result; });
    ASSERT_TRUE(started.pending);
    EXPECT_TRUE(store.items().isEmpty()) << "not before it is whole";
    ASSERT_EQ(store.pending().size(), 1);
    EXPECT_EQ(store.pending().first().name, "2 files");
    // The one change so far shows the pending card, before any item exists.
    EXPECT_EQ(changes, 1) << "the pending card shows";
    // A second drop of the same file while the first copies is no second item.
    const ShelfStore::AddResult again = store.stash(urls({note}));
    EXPECT_FALSE(again.pending);
    EXPECT_EQ(again.duplicates, QSet<QUuid>{*started.pending});

    // A load meanwhile (files changed behind the store's back) leaves the
    // folder being made alone.
    store.load();
    EXPECT_EQ(shelfEntries().size(), 1);
    EXPECT_TRUE(shelfEntries().first().endsWith(".partial"));

    // `runHeldJobs` runs the held copy and returns how many jobs it ran.
    EXPECT_EQ(fake.tasksImpl.runHeldJobs(), 1);
    ASSERT_TRUE(done);
    ASSERT_EQ(done->added.size(), 1);
    // The finished item keeps the id the pending card had.
    EXPECT_EQ(done->added.first().id, *started.pending);
    EXPECT_TRUE(store.pending().isEmpty());
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_EQ(names(store.items().first()), (QStringList{"many", "note.txt"}));
    EXPECT_EQ(QDir(folderOf(store.items().first()) + "/many").entryList(QDir::Files).size(), 10000);
    EXPECT_EQ(shelfEntries().size(), 1);
}

TEST_F(ShelfStoreTest, AShelfFolderThatCannotBeMadeIsToldAndNothingWaits)
{
    // A file where a folder above the shelf's should be.
    QFile blocker(sources.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The shelf path lies below a file, so its folder can never be made.
    ShelfStore store(sources.path() + "/blocker/Shelf");
    QStringList notices;
    store.onFailure = [&](const QString& notice) { notices.push_back(notice); };
    const ShelfStore::AddResult result = store.stash(urls({source("x.txt")}));
    // The failure is reported at once, so nothing is left pending.
    EXPECT_FALSE(result.pending);
    EXPECT_TRUE(store.pending().isEmpty());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().startsWith("Couldn't stash x.txt: the shelf's folder can't be made: "))
        << notices.first().toStdString();
}

TEST_F(ShelfStoreTest, NamesThatAreNotUtf8AreStashedAsTheirBytes)
{
    ShelfStore store(shelf);
    const QByteArray base = QFile::encodeName(sources.path()) + '/';
    QList<QUrl> offered;
    // Two of the names contain bytes that are not valid UTF-8.
    for (const QByteArray& name :
         {QByteArray("a\xff.txt"), QByteArray("a\xfe.txt"), QByteArray("plain.txt")}) {
        // Each file is written under a plain name, then renamed by raw bytes. Its content
        // therefore equals its own byte name.
        QFile file(QFile::decodeName(base + "tmp"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name);
        file.close();
        ASSERT_EQ(::rename((base + "tmp").constData(), (base + name).constData()), 0);
        offered.push_back(platform::fileUrl(base + name));
    }
    const ShelfStore::AddResult result = store.add(offered);
    ASSERT_EQ(result.added.size(), 1);
    ASSERT_EQ(result.added.first().urls.size(), 3) << "five dragged, five stashed";
    for (const QUrl& url : result.added.first().urls) {
        const QByteArray path = platform::localPath(url);
        QFile copy(QFile::decodeName(path));
        // Each copy is opened by its raw byte path, without a round trip through QString.
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << path.toStdString();
        char data[16] = {};
        const ssize_t got = ::read(fd, data, sizeof data);
        ::close(fd);
        // A copy whose content equals its own name shows that no two byte names collapsed into one
        // file.
        EXPECT_EQ(QByteArray(data, int(got)), path.mid(path.lastIndexOf('/') + 1))
            << "each copy is its own file";
    }
    ShelfStore reloaded(shelf);
    reloaded.load();
    ASSERT_EQ(reloaded.items().size(), 1);
    // The urls are compared as sets, because order after a reload is not checked.
    EXPECT_EQ(QSet<QUrl>(reloaded.items().first().urls.begin(), reloaded.items().first().urls.end()),
              QSet<QUrl>(result.added.first().urls.begin(), result.added.first().urls.end()));
}

TEST(ShelfStore, FolderNamesAndOrigins)
{
    const QUuid id = QUuid::createUuid();
    const QString text = id.toString(QUuid::WithoutBraces);
    EXPECT_EQ(ShelfStore::idOfFolderName(text.toUpper()), id);
    EXPECT_EQ(ShelfStore::idOfFolderName(text.toLower()), id);
    // A braced form, a `.partial` suffix, a string one character short, a plain word and an empty
    // string are all rejected as item names.
    for (const QString& bad : {id.toString(), text + ".partial", text.left(35), QString("notes"), QString()})
        EXPECT_FALSE(ShelfStore::idOfFolderName(bad)) << bad.toStdString();

    // Blank lines are dropped.
    EXPECT_EQ(ShelfStore::parseOrigins("/a\n\n/b\n"), (QStringList{"/a", "/b"}));
    // A newline splits a text into separate origins.
    EXPECT_EQ(ShelfStore::parseOrigins("/line\nbreak"), (QStringList{"/line", "break"}));
    EXPECT_TRUE(ShelfStore::parseOrigins("").isEmpty());
    // `standardPath` resolves `.` and `..` in the local path.
    EXPECT_EQ(ShelfStore::standardPath(QUrl::fromLocalFile("/a/./b/../c")), "/a/c");
}

// A start narrows what Quillon keeps in its folders; what the user put
// into the shelf's folder beside the items keeps its mode, and so does all
// inside a folder of theirs.
TEST(ShelfStoreModes, AStartNarrowsTheShelfsOwnEntriesAndLeavesTheUsersAsTheyAre)
{
    fakes::FakePlatform fake;
    const QString data = fake.pathsImpl.dataDir();
    const QString shelf = data + "/Shelf";
    const QString item = shelf + "/0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
    struct Row {
        QString path;
        bool folder;
        int before;
        int after;
    };
    // Quillon's own entries narrow to 0700 for folders and 0600 for files. The user's file, a file
    // bearing an item's name, and the `Stray` folder with its content all keep their modes.
    const Row rows[] = {
        {data, true, 0755, 0700},
        {data + "/Clipboard.json", false, 0644, 0600},
        {shelf, true, 0755, 0700},
        {item, true, 0755, 0700},
        {item + "/photo.png", false, 0644, 0600},
        {item + "/.origins", false, 0644, 0600},
        {shelf + "/0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F1.partial", true, 0755, 0700},
        {shelf + "/mynotes.txt", false, 0644, 0644},
        {shelf + "/0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F2", false, 0644, 0644}, // an item's name, not a folder
        {shelf + "/Stray", true, 0755, 0755},
        {shelf + "/Stray/inside.txt", false, 0664, 0664},
    };
    QList<testing::ModedEntry> entries;
    for (const Row& row : rows)
        entries.push_back({row.path, row.folder, row.before});
    ASSERT_TRUE(testing::makeEntries(entries));

    const AppFiles::SharedFolder shared{shelf, &ShelfStore::isOwnEntry};
    // `narrowModes` returns how many entries it changed; seven rows change mode.
    EXPECT_EQ(AppFiles::narrowModes(AppFiles::folders(), {shared}), 7);
    for (const Row& row : rows)
        EXPECT_EQ(testing::modeOf(row.path), row.after) << row.path.mid(data.size()).toStdString();
    // A second run finds nothing left to change.
    EXPECT_EQ(AppFiles::narrowModes(AppFiles::folders(), {shared}), 0) << "nothing left to narrow";
}

} // namespace
} // namespace quillon
