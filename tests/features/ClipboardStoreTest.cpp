/*
 * Tests the clipboard store, which keeps a history list and a pin list in two JSON files under the
 * app folder. ingest puts new text first, folds duplicates and equivalent text into one entry,
 * drops blank and oversize text, keeps twenty entries, and writes only the list that changed.
 * setPinned and clearHistory write their own file, and load reads both, moving damaged files aside
 * and removing the store's leftover temporary files. The fake platform's queue gives the clock and
 * runs deferred work, and its log records what the store reports.
 */
#include "features/clipboard/ClipboardStore.h"
#include "common/FileModes.h"
#include "fakes/FakePlatform.h"
#include "support/AppFiles.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include <sys/resource.h>

namespace quillon {
namespace {

QStringList textsOf(const std::vector<ClipboardEntry>& list)
{
    QStringList texts;
    for (const ClipboardEntry& entry : list)
        texts << entry.text;
    return texts;
}

// Every entry gets the same date, so the date checks compare against one known timestamp.
std::vector<ClipboardEntry> entriesOf(const QStringList& texts, const QDateTime& at)
{
    std::vector<ClipboardEntry> list;
    for (const QString& text : texts)
        list.push_back({text, at});
    return list;
}

// A file that can't be opened reads as an empty array, the same as an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ClipboardStoreTest : public ::testing::Test {
protected:
    QString historyPath() const { return AppFiles::root() + "/Clipboard.json"; }
    QString pinsPath() const { return AppFiles::root() + "/ClipboardPins.json"; }
    ClipboardStore makeStore() const { return ClipboardStore(historyPath(), pinsPath()); }
    void writeFile(const QString& path, const QByteArray& data)
    {
        // The folder is created first because some tests delete the whole root between rows.
        QDir().mkpath(AppFiles::root());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    // Files that load moves aside carry ".corrupt-" in their names, so counting them tells how
    // many files were found damaged.
    QStringList asideFiles() const { return QDir(AppFiles::root()).entryList({"*.corrupt-*"}, QDir::Files); }

    fakes::FakePlatform fake;
};

TEST_F(ClipboardStoreTest, IngestTable)
{
    struct Row {
        const char* name;
        QStringList history;
        QStringList pins;
        bool manual;
        QString text;
        QStringList historyAfter;
        QStringList pinsAfter;
        bool historyWritten;
        bool pinsWritten;
    };
    // With the limit at 100000, big is exactly 100000 one-byte characters. 50000 two-byte é plus
    // one x come to 100001 bytes in far fewer UTF-16 units, so the limit counts UTF-8 bytes, not
    // characters.
    const QString big(ClipboardStore::maxTextBytes, 'x');
    const QString tooBig = QString(ClipboardStore::maxTextBytes / 2, QChar(0x00e9)) + "x"; // é is two bytes
    QStringList twenty;
    for (int i = 0; i < 20; ++i)
        twenty << QString("t%1").arg(i);
    // Each row gives the files before the ingest, the lists after it, and which file got written.
    // A pin is moved to the front only when it isn't already first and the order isn't manual. The
    // decomposed and precomposed é count as one entry, and the form already stored is kept.
    const Row table[] = {
        {"new text goes first", {"a", "b"}, {}, false, "c", {"c", "a", "b"}, {}, true, false},
        {"same as newest writes nothing", {"a", "b"}, {}, false, "a", {"a", "b"}, {}, false, false},
        {"older text moves up", {"a", "b", "c"}, {}, false, "c", {"c", "a", "b"}, {}, true, false},
        {"spaces are kept", {}, {}, false, "  word  ", {"  word  "}, {}, true, false},
        {"blank ignored", {"a"}, {}, false, " \n\t ", {"a"}, {}, false, false},
        {"empty ignored", {"a"}, {}, false, "", {"a"}, {}, false, false},
        {"100000 bytes kept", {}, {}, false, big, {big}, {}, true, false},
        {"100001 bytes ignored", {}, {}, false, tooBig, {}, {}, false, false},
        {"21st drops the oldest",
         twenty,
         {},
         false,
         "new",
         QStringList{"new"} + twenty.mid(0, 19),
         {},
         true,
         false},
        {"third pin refronts", {"a"}, {"p", "q", "c"}, false, "c", {"c", "a"}, {"c", "p", "q"}, true, true},
        {"refronts even when newest",
         {"c"},
         {"p", "q", "c"},
         false,
         "c",
         {"c"},
         {"c", "p", "q"},
         false,
         true},
        {"manual order stays", {"a"}, {"p", "q", "c"}, true, "c", {"c", "a"}, {"p", "q", "c"}, true, false},
        {"first pin stays", {"a"}, {"c", "q"}, false, "c", {"c", "a"}, {"c", "q"}, true, false},
        {"equivalent text is one entry",
         {QString::fromUtf8("cafe\xcc\x81"), "b"},
         {},
         false,
         QString::fromUtf8("caf\xc3\xa9"),
         {QString::fromUtf8("cafe\xcc\x81"), "b"},
         {},
         false,
         false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // The setup dates lie an hour before the fake now, so a kept first date can't be mistaken
        // for a fresh one.
        const QDateTime earlier = fake.queue.now().addSecs(-3600);
        {
            // The setup store writes both files in its own scope, before the store under test
            // loads them.
            ClipboardStore setup = makeStore();
            setup.pinned = entriesOf(row.pins, earlier);
            setup.pinsManualOrder = row.manual;
            ASSERT_TRUE(setup.write(entriesOf(row.history, earlier), historyPath()));
            ASSERT_TRUE(setup.writePins());
        }
        ClipboardStore store = makeStore();
        store.load();
        // The files are deleted after the load, so their presence after ingest shows exactly which
        // lists ingest wrote.
        QFile::remove(historyPath());
        QFile::remove(pinsPath());
        store.ingest(row.text);
        EXPECT_EQ(textsOf(store.entries), row.historyAfter);
        EXPECT_EQ(textsOf(store.pinned), row.pinsAfter);
        EXPECT_EQ(QFile::exists(historyPath()), row.historyWritten);
        EXPECT_EQ(QFile::exists(pinsPath()), row.pinsWritten);
        // A text seen before keeps its first date; a new one is dated now.
        if (!store.entries.empty()) {
            const bool seen = row.history.contains(store.entries.front().text);
            EXPECT_EQ(store.entries.front().firstCopiedAt, seen ? earlier : fake.queue.now());
        }
        // Reloading what was written must give entries equal to those in memory, dates included.
        if (row.historyWritten) {
            ClipboardStore reader = makeStore();
            reader.load();
            EXPECT_EQ(reader.entries, store.entries);
        }
    }
}

TEST_F(ClipboardStoreTest, OrderedListsAndMoves)
{
    ClipboardStore store = makeStore();
    const QDateTime at = fake.queue.now();
    store.entries = entriesOf({"A", "B", "C"}, at);
    store.pinned = entriesOf({"B", "D"}, at);
    // In picker order, history entry A (slot 1, the current one) stays first, then the pins B and
    // D, then the unpinned history C. ordered() puts all pins first. With no history, the picker
    // shows only the pins.
    EXPECT_EQ(textsOf(store.pickerOrdered()), QStringList({"A", "B", "D", "C"}));
    EXPECT_EQ(textsOf(store.ordered()), QStringList({"B", "D", "A", "C"}));
    store.entries.clear();
    EXPECT_EQ(textsOf(store.pickerOrdered()), QStringList({"B", "D"}));

    struct Move {
        std::set<int> from;
        int to;
        std::vector<char> result;
    };
    // moved lifts the given offsets out of the list and puts them before the target index counted
    // in the original list. For example, {1,2} to 0 puts b and c before a, and -5 or 99 clamp to 0
    // or 4.
    const std::vector<char> list{'a', 'b', 'c', 'd'};
    const Move moves[] = {
        {{0}, 3, {'b', 'c', 'a', 'd'}},
        {{1, 2}, 0, {'b', 'c', 'a', 'd'}},
        {{0}, 4, {'b', 'c', 'd', 'a'}},
        {{0, 9, -1}, 2, {'b', 'a', 'c', 'd'}}, // offsets outside the list are ignored
        {{3}, 99, {'a', 'b', 'c', 'd'}},       // the target is clamped
        {{3}, -5, {'d', 'a', 'b', 'c'}},
    };
    for (const Move& move : moves)
        EXPECT_EQ(ClipboardStore::moved(list, move.from, move.to), move.result);
}

TEST_F(ClipboardStoreTest, SetPinnedWritesPinsAndResetsManualOrder)
{
    ClipboardStore store = makeStore();
    store.load();
    const ClipboardEntry a{"a", fake.queue.now()};
    const ClipboardEntry b{"b", fake.queue.now().addSecs(5)};
    store.setPinned(a, true);
    store.setPinned(b, true);
    // After a and then b are pinned the list is b, a, so pinning a again turns it into a, b.
    store.setPinned(a, true); // pinned again: moves to the front
    EXPECT_EQ(textsOf(store.pinned), QStringList({"a", "b"}));
    store.pinsManualOrder = true;
    // Unpinning keeps manual order while pins remain. Removing the last pin turns it off and
    // rewrites the file as an object holding an empty list.
    store.setPinned(a, false);
    EXPECT_TRUE(store.pinsManualOrder);
    store.setPinned(b, false);
    EXPECT_FALSE(store.pinsManualOrder);
    EXPECT_EQ(readAll(pinsPath()), QByteArray(R"({"manualOrder":false,"pins":[]})"));
    EXPECT_TRUE(store.entries.empty()); // pinning leaves the history alone
}

TEST_F(ClipboardStoreTest, FilesAsWrittenAndRead)
{
    ClipboardStore store = makeStore();
    // at is 1.5 seconds after 978307200000 ms from the Unix epoch and is written as 1.5, so stored
    // dates count seconds from that moment. The read below places that moment at 2001-01-01 UTC. A
    // slash is written escaped as \/.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(978307200000LL + 1500, Qt::UTC);
    ASSERT_TRUE(store.write({{"a/b", at}}, historyPath()));
    EXPECT_EQ(readAll(historyPath()), QByteArray(R"([{"firstCopiedAt":1.5,"text":"a\/b"}])"));
    EXPECT_EQ(QFile(AppFiles::root()).permissions() & QFileDevice::ReadOther, 0);

    // Unescaped slashes, other keys and any key order are read; extra entries cut.
    QByteArray history = "[";
    // There are 25 entries here, with an extra key and the date before the text. load keeps only
    // the first twenty, and entry 1's stored value 1 reads as one second past 2001-01-01.
    for (int i = 0; i < 25; ++i)
        history += QByteArray(i ? "," : "") + R"({"x":1,"firstCopiedAt":)" + QByteArray::number(i) +
                   R"(,"text":"e/)" + QByteArray::number(i) + "\"}";
    writeFile(historyPath(), history + "]");
    // A bare array of pins is accepted, read with manual order off, and not moved aside.
    writeFile(pinsPath(), R"([{"text":"old","firstCopiedAt":0}])"); // the older form
    store.load();
    ASSERT_EQ(store.entries.size(), 20u);
    EXPECT_EQ(store.entries[19].text, "e/19");
    EXPECT_EQ(store.entries[1].firstCopiedAt, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1), Qt::UTC));
    EXPECT_EQ(textsOf(store.pinned), QStringList{"old"});
    EXPECT_FALSE(store.pinsManualOrder);
    EXPECT_TRUE(asideFiles().isEmpty());

    // The next pin write replaces the older form with the current one.
    store.setPinned({"new", at}, true);
    EXPECT_TRUE(readAll(pinsPath()).startsWith(R"({"manualOrder":false,"pins":[{)"));
}

TEST_F(ClipboardStoreTest, DamagedFilesAreMovedAsideAndReadEmpty)
{
    const QByteArray good = R"([{"text":"a","firstCopiedAt":1}])";
    // Damage past the entries kept is damage all the same.
    QByteArray damagedLate = "[";
    for (int i = 0; i < 30; ++i)
        damagedLate += R"({"text":"e)" + QByteArray::number(i) + R"(","firstCopiedAt":1},)";
    damagedLate += R"({"text":7,"firstCopiedAt":1}])";
    struct Row {
        const char* name;
        QByteArray history;
        QByteArray pins;
        int history_count;
        int pins_count;
        int aside;
    };
    // A single bad element damages the whole file, and an empty file counts as damaged. In the
    // object form of the pins file, both pins and a boolean manualOrder are required. aside counts
    // how many of the two files were moved.
    const Row table[] = {
        {"not json", "{[", "nope", 0, 0, 2},
        {"wrong member types", R"([{"text":1,"firstCopiedAt":1}])", R"({"pins":[],"manualOrder":"yes"})", 0,
         0, 2},
        {"missing key", R"([{"text":"a"}])", R"({"pins":[{"text":"a","firstCopiedAt":1}]})", 0, 0, 2},
        {"one bad element", R"([{"text":"a","firstCopiedAt":1},3])", good, 0, 1, 1},
        {"a bad element past the twentieth", damagedLate, good, 0, 1, 1},
        {"empty file", "", good, 0, 1, 1},
        {"both good", good, R"({"pins":[{"text":"a","firstCopiedAt":1}],"manualOrder":true})", 1, 1, 0},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // Each row starts from an empty root, so aside files left by earlier rows aren't counted.
        QDir(AppFiles::root()).removeRecursively();
        writeFile(historyPath(), row.history);
        writeFile(pinsPath(), row.pins);
        ClipboardStore store = makeStore();
        store.load();
        EXPECT_EQ(int(store.entries.size()), row.history_count);
        EXPECT_EQ(int(store.pinned.size()), row.pins_count);
        EXPECT_EQ(asideFiles().size(), row.aside);
        if (row.aside) {
            EXPECT_TRUE(fake.log.contains("moved"));
        }
    }
}

TEST_F(ClipboardStoreTest, NeverLoadedStoreKeepsFilesOnIngestAndPin)
{
    writeFile(historyPath(), R"([{"text":"kept","firstCopiedAt":1}])");
    writeFile(pinsPath(), R"({"pins":[{"text":"pin","firstCopiedAt":1}],"manualOrder":true})");
    // A store that was never loaded still keeps what is on disk. The new text and the new pin go
    // in front of the stored ones, and the stored manual order survives.
    ClipboardStore store = makeStore();
    store.ingest("new");
    store.setPinned({"other", fake.queue.now()}, true);
    ClipboardStore reader = makeStore();
    reader.load();
    EXPECT_EQ(textsOf(reader.entries), QStringList({"new", "kept"}));
    EXPECT_EQ(textsOf(reader.pinned), QStringList({"other", "pin"}));
    EXPECT_TRUE(reader.pinsManualOrder);
}

// Each failed write is a change lost, so each goes to the notices (which
// show one again only once the last has left); the log hears of a run of
// failures once.
TEST_F(ClipboardStoreTest, FailedWritesAreEachToldAndLoggedOnceUntilOneWorks)
{
    ClipboardStore store = makeStore();
    QStringList notices;
    store.saveReport().setHandler([&](const QString& notice) { notices << notice; });
    store.load();
    // After the load, which would move a folder found there aside.
    QDir().mkpath(historyPath()); // a folder where the file should be
    EXPECT_FALSE(store.write({{"a", fake.queue.now()}}, historyPath()));
    store.ingest("b");
    store.ingest("c");
    fake.queue.drain();
    // Three failed writes (the direct write and two ingests) give three notices once the queue
    // drains, but the run gives only one log line.
    EXPECT_EQ(textsOf(store.entries), (QStringList{"c", "b"}));
    EXPECT_EQ(notices, QStringList(3, "Clipboard history can't be saved to " + historyPath() +
                                          ": it cannot be replaced (Is a directory)"));
    const auto logged = [&] {
        return std::count_if(fake.log.lines.begin(), fake.log.lines.end(),
                             [](const auto& line) { return line.message.startsWith("Could not write"); });
    };
    EXPECT_EQ(logged(), 1);

    // Once a write works again, the next failure is a new one.
    QDir(historyPath()).removeRecursively();
    // With the folder gone the write works and holds the whole list d, c, b. That ends the run of
    // failures, so the next failure is logged again.
    store.ingest("d");
    // decode parses the file bytes, and value_or turns a failed decode into an empty list.
    EXPECT_EQ(textsOf(ClipboardStore::decode(readAll(historyPath())).value_or(std::vector<ClipboardEntry>{})),
              (QStringList{"d", "c", "b"}));
    QFile::remove(historyPath());
    QDir().mkpath(historyPath());
    store.ingest("e");
    EXPECT_EQ(notices.size(), 4);
    EXPECT_EQ(logged(), 2);
}

// On a full disk even "[]" cannot be written, but the history can still be
// removed: it is cleared, and nothing says it can't be saved.
TEST_F(ClipboardStoreTest, ClearOnAFullDiskRemovesTheHistoryAndTellsNoFailure)
{
    ClipboardStore store = makeStore();
    QStringList notices;
    store.saveReport().setHandler([&](const QString& notice) { notices << notice; });
    store.load();
    store.ingest("a secret");
    fake.queue.drain();
    ASSERT_TRUE(QFile::exists(historyPath()));
    {
        // A file may grow to one byte: every write fails as on a full disk.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        const rlimit full{1, old.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
        // "[]" can't be written here, so clearing removes the file, counts as success, and sends
        // no notice.
        const bool cleared = store.clearHistory();
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_TRUE(cleared);
    }
    fake.queue.drain();
    EXPECT_FALSE(QFile::exists(historyPath()));
    EXPECT_TRUE(store.entries.empty());
    EXPECT_EQ(notices, QStringList());
}

TEST_F(ClipboardStoreTest, HistoryIsItsOwnersOnlyWhateverTheUmask)
{
    // The loose, strict and empty umasks must all give a 0700 folder and a 0600 history file.
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(0)}) {
        SCOPED_TRACE(::testing::Message() << "umask " << std::oct << mask);
        QDir(AppFiles::root()).removeRecursively();
        testing::ScopedUmask umask(mask);
        ClipboardStore store = makeStore();
        store.ingest("a password, say");
        store.setPinned({"pinned", fake.queue.now()}, true);
        fake.queue.drain();
        ASSERT_TRUE(QFile::exists(historyPath()));
        ASSERT_TRUE(QFile::exists(pinsPath()));
        EXPECT_EQ(testing::modeOf(AppFiles::root()), 0700);
        EXPECT_EQ(testing::modeOf(historyPath()), 0600);
        // An empty map means nothing under the root is open to other users.
        EXPECT_EQ(testing::openToOthers(AppFiles::root()), (QMap<QString, int>{}));
    }
}

TEST_F(ClipboardStoreTest, LeftoversOfCutShortWritesGoAtLoadAndAtClear)
{
    writeFile(historyPath(), R"([{"text":"kept","firstCopiedAt":1}])");
    writeFile(pinsPath(), R"({"pins":[{"text":"pin","firstCopiedAt":1}],"manualOrder":true})");
    const auto leave = [&] {
        // Two leftovers are named after the store's files with a ".tmp-" suffix and must go. The
        // Snippets one belongs to another file and must stay.
        for (const char* name :
             {"Clipboard.json.tmp-a1B2c3", "ClipboardPins.json.tmp-Zz9Yy8", "Snippets.json.tmp-a1B2c3"})
            writeFile(AppFiles::root() + "/" + name, R"([{"text":"old secret","firstCopiedAt":1}])");
    };
    const auto names = [&] {
        // Hidden files are listed too, and names are sorted so the comparison is stable.
        return QDir(AppFiles::root()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    };
    leave();
    ClipboardStore store = makeStore();
    store.load();
    EXPECT_EQ(textsOf(store.entries), QStringList{"kept"});
    EXPECT_EQ(names(), (QStringList{"Clipboard.json", "ClipboardPins.json", "Snippets.json.tmp-a1B2c3"}))
        << "only the store's own temporary files go";

    // Clearing removes the leftovers again, and on a writable disk the history file stays in
    // place, written empty.
    leave();
    EXPECT_TRUE(store.clearHistory());
    EXPECT_TRUE(store.entries.empty());
    EXPECT_EQ(names(), (QStringList{"Clipboard.json", "ClipboardPins.json", "Snippets.json.tmp-a1B2c3"}));
    ClipboardStore reader = makeStore();
    reader.load();
    EXPECT_TRUE(reader.entries.empty());
    EXPECT_EQ(textsOf(reader.pinned), QStringList{"pin"}) << "Clear leaves the pins";
}

TEST(ClipboardStore, Preview)
{
    const QString flag =
        QString::fromUtf8("\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa"); // one grapheme, four UTF-16 units
    struct Row {
        QString text;
        int limit;
        QString preview;
    };
    // The rows show the preview rules. It takes the first non-blank line (\r alone also ends a
    // line), turns each run of whitespace, including no-break and ideographic spaces, into one
    // space, and trims the ends. Past the limit it keeps limit minus one grapheme clusters plus an
    // ellipsis, or for a URL sixteen clusters at each end.
    const QString ellipsis(QChar(0x2026));
    const QString zalgo = "e" + QString(40, QChar(0x0301)); // one cluster of 41 units
    const QString url = "https://" + QString("abcdefghij").repeated(5);
    const Row table[] = {
        {"\n\n   two   words  \nmore\nlines", 34, "two words"},
        {QString("x").repeated(40), 34, QString("x").repeated(33) + ellipsis},
        {QString("x").repeated(34), 34, QString("x").repeated(34)},
        {url, 34, url.left(16) + ellipsis + url.right(16)},
        {"first\r\nsecond", 34, "first"},
        {"\r\n\r\nthird\rfourth", 34, "third"},
        {"\t\u00a0 tabbed \u3000", 34, "tabbed"},
        {"", 34, ""},
        {" \n ", 34, ""},
        {flag.repeated(5), 3, flag.repeated(2) + ellipsis},
        {flag.repeated(3), 3, flag.repeated(3)},
        // Long lines: clusters of many code units at either end.
        {flag.repeated(3000), 34, flag.repeated(33) + ellipsis},
        {"https://" + zalgo.repeated(40), 34, "https://" + zalgo.repeated(8) + ellipsis + zalgo.repeated(16)},
    };
    for (const Row& row : table)
        EXPECT_EQ(ClipboardStore::preview(row.text, row.limit), row.preview) << row.text.toStdString();
}

} // namespace
} // namespace quillon
