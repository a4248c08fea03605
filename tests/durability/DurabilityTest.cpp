// Stored files survive the process being killed at any moment. A helper
// (tests/tools/quillon-test-durability) writes one stored file in a loop
// through the product's store code; this test kills it with SIGKILL at
// random moments and, after each kill, reads what is on disk.
//
// Adding a stored file: one writer in the helper and one row in `storedFiles`
// below, with a reader that says which sequence number the file holds (a
// log: those of its lines) and whether what is there is whole. The writer
// opens its store as a start does, which must clear the temporary files a
// kill left.
// QUILLON_DURABILITY_SEED=N repeats the moments of an earlier run.

#include "common/FileModes.h"
#include "features/clipboard/ClipboardStore.h"
#include "features/snippets/SnippetStore.h"
#include "linux/AutostartLoginItem.h"
#include "platform/PlistValue.h"
#include "settings/SettingsDocument.h"
#include "shelf/ShelfStore.h"
#include "support/AtomicFile.h"
#include "ui/panes/SettingsBackup.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace quillon;
using platform::PlistValue;

namespace {

constexpr int kills = 200;
// A loaded machine can take most of a second to start the helper; past this
// budget a run ends early, once it has killed enough times and at least once
// inside a write.
constexpr int fewestKills = 40;
constexpr std::chrono::seconds budget{45};

/// Where the stores live for the run. A kill ends the process, not the
/// machine, so what the page cache holds counts as written: a memory-backed
/// folder keeps the disk's sync times (long on a busy machine) out of the run.
QString folderTemplate()
{
    const QString shared = QStringLiteral("/dev/shm");
    const QString base = QFileInfo(shared).isDir() && QFileInfo(shared).isWritable() ? shared : QDir::tempPath();
    return base + QStringLiteral("/quillon-durability-XXXXXX");
}

/// What a reader found in a stored file: nothing yet, a complete document
/// carrying a sequence number, or a problem.
struct Found {
    bool exists = false;
    std::optional<qint64> sequence;
    QString problem;
    /// For a log, whose `sequence` is its newest line: the sequence numbers
    /// of all its lines, among which the last acknowledged one must be.
    QSet<qint64> lines;
};

/// A settings domain file: a JSON object of type-tagged values whose
/// "durability.sequence" and every "durability.partNN" agree.
Found readSettingsDomain(const QString& path)
{
    Found found;
    QFile file(path);
    if (!file.exists())
        return found;
    found.exists = true;
    if (!file.open(QIODevice::ReadOnly)) {
        found.problem = QStringLiteral("cannot be read");
        return found;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        found.problem = QStringLiteral("does not parse: ") + error.errorString();
        return found;
    }
    const QJsonObject values = doc.object();
    const auto sequence = PlistValue::fromTaggedJson(values.value(QStringLiteral("durability.sequence")));
    if (!sequence || !sequence->asInt()) {
        found.problem = QStringLiteral("holds no sequence number");
        return found;
    }
    const QString prefix = QString::number(*sequence->asInt()) + QLatin1Char(':');
    for (int i = 0; i < 64; ++i) {
        const QString key = QStringLiteral("durability.part%1").arg(i, 2, 10, QLatin1Char('0'));
        const auto part = PlistValue::fromTaggedJson(values.value(key));
        if (!part || !part->asString() || !part->asString()->startsWith(prefix)) {
            found.problem = QStringLiteral("is not one whole document (%1 disagrees)").arg(key);
            return found;
        }
    }
    found.sequence = *sequence->asInt();
    return found;
}

/// The settings file a stow link leads to ("dotfiles/<name>"), with the
/// link beside the dotfiles folder still in its place.
Found readLinkedSettings(const QString& path)
{
    const QFileInfo target(path);
    const QString link = target.dir().absoluteFilePath(QStringLiteral("../") + target.fileName());
    if (QFileInfo::exists(path) && QFile::symLinkTarget(link) != target.absoluteFilePath()) {
        Found found;
        found.exists = true;
        found.problem = QStringLiteral("the link is gone or changed");
        return found;
    }
    return readSettingsDomain(path);
}

/// The bytes of a stored file, or why there are none.
std::optional<QByteArray> readBytes(const QString& path, Found& found)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    found.exists = true;
    if (!file.open(QIODevice::ReadOnly)) {
        found.problem = QStringLiteral("cannot be read");
        return std::nullopt;
    }
    return file.readAll();
}

/// The parts of one document written by the helper: `count` texts that all
/// start with the same "<sequence>:".
Found wholeDocument(Found found, const QStringList& parts, int count)
{
    if (parts.size() != count) {
        found.problem = QStringLiteral("holds %1 parts, not %2").arg(parts.size()).arg(count);
        return found;
    }
    bool isNumber = false;
    const qint64 sequence = parts.front().section(QLatin1Char(':'), 0, 0).toLongLong(&isNumber);
    if (!isNumber) {
        found.problem = QStringLiteral("holds no sequence number");
        return found;
    }
    const QString prefix = QString::number(sequence) + QLatin1Char(':');
    for (const QString& part : parts) {
        if (!part.startsWith(prefix)) {
            found.problem = QStringLiteral("is not one whole document (\"%1\" disagrees)").arg(part.left(20));
            return found;
        }
    }
    found.sequence = sequence;
    return found;
}

QStringList textsOf(const std::vector<ClipboardEntry>& entries)
{
    QStringList texts;
    for (const ClipboardEntry& entry : entries)
        texts << entry.text;
    return texts;
}

/// "Clipboard.json": a full history whose every entry carries the sequence.
Found readClipboardHistory(const QString& path)
{
    Found found;
    const auto bytes = readBytes(path, found);
    if (!bytes)
        return found;
    const auto entries = ClipboardStore::decode(*bytes);
    if (!entries) {
        found.problem = QStringLiteral("does not decode as a history");
        return found;
    }
    return wholeDocument(found, textsOf(*entries), int(ClipboardStore::maxEntries));
}

/// "ClipboardPins.json": a full list of pins in manual order.
Found readClipboardPins(const QString& path)
{
    Found found;
    const auto bytes = readBytes(path, found);
    if (!bytes)
        return found;
    const auto pins = ClipboardStore::decodePins(*bytes);
    if (!pins || !pins->second) {
        found.problem = QStringLiteral("does not decode as pins in manual order");
        return found;
    }
    return wholeDocument(found, textsOf(pins->first), int(ClipboardStore::maxEntries));
}

/// "Snippets.json": 64 snippets whose every body carries the sequence.
Found readSnippets(const QString& path)
{
    Found found;
    const auto bytes = readBytes(path, found);
    if (!bytes)
        return found;
    const auto snippets = SnippetStore::decode(*bytes);
    if (!snippets) {
        found.problem = QStringLiteral("does not decode as snippets");
        return found;
    }
    QStringList bodies;
    for (const Snippet& snippet : *snippets)
        bodies << snippet.body;
    return wholeDocument(found, bodies, 64);
}

/// What a stash or removal cut short leaves inside the shelf folder.
int shelfStaging(const QString& path)
{
    int staging = 0;
    for (const QString& name : QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        if (name.endsWith(QLatin1String(".partial")) || name.endsWith(QLatin1String(".removing")))
            ++staging;
    return staging;
}

/// The shelf folder, as a fresh load finds it: only whole items, each two
/// files of one sequence with their origins, and no staging folder left.
Found readShelf(const QString& path)
{
    Found found;
    if (!QFileInfo(path).isDir())
        return found;
    found.exists = true;
    ShelfStore store(path);
    store.load();
    for (const QString& name : QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!ShelfStore::idOfFolderName(name)) {
            found.problem = QStringLiteral("%1 is left after a load").arg(name);
            return found;
        }
    }
    for (const ShelfItem& item : store.items()) {
        QStringList parts;
        for (const QUrl& url : item.urls) {
            QFile file(url.toLocalFile());
            if (!file.open(QIODevice::ReadOnly)) {
                found.problem = QStringLiteral("%1 cannot be read").arg(url.toLocalFile());
                return found;
            }
            const QByteArray bytes = file.readAll();
            const QByteArray line = bytes.left(bytes.indexOf('\n') + 1);
            if (line.isEmpty() || bytes != line.repeated(64)) {
                found.problem = QStringLiteral("%1 is not a whole copy").arg(url.toLocalFile());
                return found;
            }
            parts << QString::fromUtf8(line);
        }
        const Found one = wholeDocument({}, parts, 2);
        if (!one.problem.isEmpty()) {
            found.problem = QStringLiteral("item %1 ").arg(item.id.toString()) + one.problem;
            return found;
        }
        const QString made = QStringLiteral("/s%1/").arg(*one.sequence);
        if (item.origins.size() != 2 || !item.origins[0].contains(made) || !item.origins[1].contains(made)) {
            found.problem = QStringLiteral("item %1 has origins %2")
                                .arg(item.id.toString(), item.origins.join(QLatin1Char(',')));
            return found;
        }
        found.sequence = std::max(found.sequence.value_or(0), *one.sequence);
    }
    return found;
}

/// A line of the debug log: a time stamp, then either a line the helper
/// wrote ("durability N xx…x N") or the line a roll leaves.
const QRegularExpression& logLine()
{
    static const QRegularExpression line(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z "
                       "(?:durability (\\d+) x{120} (\\d+)|\u2014 rolled: \\d+ older line\\(s\\) dropped, "
                       "keeping the last 24h \u2014)$"));
    return line;
}

/// The debug log: "debug.log" and "debug-previous.log" beside it, each the
/// owner's only and made of whole lines in the order written. Only the last
/// line of "debug.log" may be cut short, by a kill inside a write (most often
/// a roll's rewrite, whose lines are all in "debug-previous.log"); the next
/// start trims it, and a line run on from it would show as a broken line.
Found readDebugLog(const QString& path)
{
    Found found;
    const QString previous = QFileInfo(path).dir().filePath(QStringLiteral("debug-previous.log"));
    for (const QString& file : {previous, path}) {
        Found one;
        const auto bytes = readBytes(file, one);
        if (!one.problem.isEmpty())
            return one;
        if (!bytes)
            continue;
        found.exists = true;
        const QString name = QFileInfo(file).fileName();
        if (quillon::testing::modeOf(file) != 0600) {
            found.problem =
                QStringLiteral("%1 has mode %2").arg(name).arg(quillon::testing::modeOf(file), 0, 8);
            return found;
        }
        QStringList lines = QString::fromUtf8(*bytes).split(QLatin1Char('\n'));
        // What follows the last line break: nothing, or a line cut short.
        const QString cut = lines.takeLast();
        const QRegularExpressionMatch cutMatch =
            logLine().match(cut, 0, QRegularExpression::PartialPreferCompleteMatch);
        if (!cut.isEmpty() && (file == previous || !(cutMatch.hasMatch() || cutMatch.hasPartialMatch()))) {
            found.problem = QStringLiteral("%1 ends in a broken line \"%2\"").arg(name, cut.left(60));
            return found;
        }
        qint64 before = 0;
        for (const QString& line : std::as_const(lines)) {
            // A roll ends what it keeps with an empty line.
            if (line.isEmpty())
                continue;
            const QRegularExpressionMatch match = logLine().match(line);
            if (!match.hasMatch() || match.captured(1) != match.captured(2)) {
                found.problem = QStringLiteral("%1 holds a broken line \"%2\"").arg(name, line.left(60));
                return found;
            }
            if (match.captured(1).isEmpty())
                continue;
            const qint64 sequence = match.captured(1).toLongLong();
            if (sequence <= before) {
                found.problem =
                    QStringLiteral("%1 holds line %2 after line %3").arg(name).arg(sequence).arg(before);
                return found;
            }
            before = sequence;
            found.lines.insert(sequence);
            found.sequence = std::max(found.sequence.value_or(0), sequence);
        }
    }
    return found;
}

/// The autostart entry, as the product reads it (switched on), whole: the
/// entry the product writes for the program "/opt/Quillon N/quillon".
Found readAutostartEntry(const QString& path)
{
    using platform::linux_::AutostartLoginItem;
    Found found;
    const auto bytes = readBytes(path, found);
    if (!bytes)
        return found;
    if (AutostartLoginItem::statusOf(*bytes) != platform::LoginItem::Status::enabled) {
        found.problem = QStringLiteral("does not switch launch at login on");
        return found;
    }
    static const QRegularExpression exec(QStringLiteral("^Exec=\"/opt/Quillon (\\d+)/quillon\"$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = exec.match(QString::fromUtf8(*bytes));
    if (!match.hasMatch()) {
        found.problem = QStringLiteral("holds no Exec line of one sequence");
        return found;
    }
    const qint64 sequence = match.captured(1).toLongLong();
    if (*bytes != AutostartLoginItem::entry(QStringLiteral("/opt/Quillon %1/quillon").arg(sequence))) {
        found.problem = QStringLiteral("is not one whole entry");
        return found;
    }
    found.sequence = sequence;
    return found;
}

/// The tour's sample: a whole PNG (its closing chunk last) of 640×400.
Found readTourSample(const QString& path)
{
    Found found;
    const auto bytes = readBytes(path, found);
    if (!bytes)
        return found;
    static const QByteArray closing = QByteArray::fromHex("0000000049454e44ae426082");
    const QImage image = QImage::fromData(*bytes, "PNG");
    if (!bytes->endsWith(closing) || image.size() != QSize(640, 400))
        found.problem = QStringLiteral("is not a whole picture of 640x400");
    return found;
}

/// A settings backup, as an import reads and accepts it, whose 64 snippets
/// carry one sequence.
Found readSettingsBackup(const QString& path)
{
    Found found;
    if (!QFileInfo::exists(path))
        return found;
    found.exists = true;
    const auto text = SettingsBackup::readImport(path).text;
    const auto document = text ? SettingsDocument::accept(*text) : std::nullopt;
    if (!document || !document->value(QStringLiteral("values")).isObject()) {
        found.problem = QStringLiteral("is not a backup an import takes");
        return found;
    }
    QStringList bodies;
    for (const QJsonValue& entry : document->value(QStringLiteral("snippets")).toArray())
        bodies << entry.toObject().value(QStringLiteral("body")).toString();
    return wholeDocument(found, bodies, 64);
}

struct StoredFile {
    const char* writer;   ///< the helper's name for it
    /// The file (or folder) under the folder the helper is given. Only what
    /// the folder it is in holds is checked for leftovers.
    const char* fileName;
    Found (*read)(const QString& path);
    /// For a folder store: how many staging entries a write cut short left
    /// inside it, counted before the reader loads it.
    int (*staging)(const QString& path) = nullptr;
    /// Another name the helper keeps beside the file: what it stashes from,
    /// or a second file of the same store.
    const char* besides = nullptr;
    /// The name written through a temporary file when it is not the file's:
    /// the debug log is appended to in place, and only the file it rolls
    /// into is replaced whole.
    const char* replaced = nullptr;
    /// The file carries no sequence number (the helper removes it and has it
    /// made again each time): only that what is there is whole is checked.
    bool numbered = true;
    /// What a kill left goes at the next write rather than at start: the
    /// Desktop is not Quillon's to look through at start.
    bool clearedByTheNextWrite = false;
};

const StoredFile storedFiles[] = {
    {"settings", "app.quillon.Quillon.json", readSettingsDomain},
    {"settings-profile2", "app.quillon.Quillon.profile2.json", readSettingsDomain},
    {"settings-linked", "dotfiles/app.quillon.Quillon.json", readLinkedSettings},
    {"clipboard", "Clipboard.json", readClipboardHistory},
    {"clipboard-pins", "ClipboardPins.json", readClipboardPins},
    {"snippets", "Snippets.json", readSnippets},
    {"shelf", "Shelf", readShelf, shelfStaging, "sources"},
    {.writer = "debug-log",
     .fileName = "debug.log",
     .read = readDebugLog,
     .besides = "debug-previous.log",
     .replaced = "debug-previous.log"},
    {.writer = "autostart", .fileName = "app.quillon.Quillon.desktop", .read = readAutostartEntry},
    {.writer = "onboarding-sample",
     .fileName = "Onboarding/Quillon Sample.png",
     .read = readTourSample,
     .numbered = false},
    {.writer = "settings-backup",
     .fileName = "Desktop/Quillon-Settings.json",
     .read = readSettingsBackup,
     .clearedByTheNextWrite = true},
};

/// The helper, running, with its standard output on a pipe. Its fake
/// platform makes a folder of its own in the temporary folder, which a kill
/// never lets it remove: it is given `scratch` as its temporary folder.
class Writer {
public:
    Writer(const char* file, const QString& folder, qint64 first, const QString& scratch)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        const std::string program = QUILLON_TEST_BIN_DIR "/quillon-test-durability";
        const QByteArray folderArg = QFile::encodeName(folder);
        const std::string firstArg = std::to_string(first);
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(file),
                        const_cast<char*>(folderArg.constData()), const_cast<char*>(firstArg.c_str()),
                        nullptr};
        std::vector<std::string> variables{"TMPDIR=" + QFile::encodeName(scratch).toStdString()};
        for (char** variable = environ; *variable; ++variable)
            if (std::strncmp(*variable, "TMPDIR=", 7) != 0)
                variables.emplace_back(*variable);
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        if (::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        m_out = ::fdopen(fds[0], "r");
    }
    ~Writer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out)
            std::fclose(m_out);
    }

    bool started() const { return m_pid > 0 && m_out; }

    /// The next line it printed; empty at its end.
    std::string line()
    {
        char buffer[256];
        if (!std::fgets(buffer, sizeof buffer, m_out))
            return {};
        return buffer;
    }

    /// Stops it at moments spread over `spread` until it is caught inside a
    /// write, a file named from `prefix` in `folder`, and leaves it stopped
    /// there. A write's temporary lives for a small part of each write (much
    /// of the time goes to encoding, the more so under sanitizers), so random
    /// kills alone can miss it for hundreds of tries. False, and running,
    /// when no stop caught one.
    bool stopInsideAWrite(const QString& folder, const QString& prefix, std::mt19937& random,
                          std::chrono::microseconds spread)
    {
        std::uniform_int_distribution<long> pause(0, std::max<long>(spread.count(), 50));
        const QDir dir(folder);
        for (int attempt = 0; attempt < 2000; ++attempt) {
            std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
            if (::kill(m_pid, SIGSTOP) != 0)
                return false;
            int status = 0;
            if (::waitpid(m_pid, &status, WUNTRACED) != m_pid || !WIFSTOPPED(status))
                return false;
            for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
                if (name.startsWith(prefix))
                    return true;
            }
            ::kill(m_pid, SIGCONT);
        }
        return false;
    }

    /// Kills it and returns the last sequence number it acknowledged.
    std::optional<qint64> kill()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        std::optional<qint64> last;
        for (std::string text = line(); !text.empty(); text = line()) {
            if (text.rfind("ack ", 0) == 0)
                last = std::strtoll(text.c_str() + 4, nullptr, 10);
        }
        return last;
    }

private:
    pid_t m_pid = -1;
    FILE* m_out = nullptr;
};

unsigned seedForThisRun()
{
    if (const char* given = std::getenv("QUILLON_DURABILITY_SEED"))
        return unsigned(std::strtoul(given, nullptr, 10));
    return std::random_device{}();
}

void PrintTo(const StoredFile& row, std::ostream* out)
{
    *out << row.writer;
}

class DurabilityTest : public ::testing::TestWithParam<StoredFile> {};

TEST_P(DurabilityTest, SurvivesAKillAtAnyMoment)
{
    const StoredFile& stored = GetParam();
    const unsigned seed = seedForThisRun();
    std::printf("durability seed for %s: %u (QUILLON_DURABILITY_SEED=%u repeats it)\n", stored.writer, seed,
                seed);
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);

    QTemporaryDir folder(folderTemplate());
    QTemporaryDir scratch(folderTemplate());
    ASSERT_TRUE(folder.isValid() && scratch.isValid());
    const QString path = folder.path() + QLatin1Char('/') + QLatin1String(stored.fileName);
    // The folder the file is in, where its temporary files go.
    const QString home = QFileInfo(path).absolutePath();
    const QString name = QFileInfo(path).fileName();
    const QString temporaryName =
        QFileInfo(AtomicFile::temporaryPrefix(home + QLatin1Char('/') +
                                              (stored.replaced ? QLatin1String(stored.replaced) : name)))
            .fileName();

    // How long one write takes here, so that the kills spread over a few
    // whole writes whatever the disk.
    std::chrono::microseconds perWrite{};
    {
        Writer writer(stored.writer, folder.path(), 1, scratch.path());
        ASSERT_TRUE(writer.started());
        ASSERT_EQ(writer.line(), "ready\n");
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(writer.line().rfind("ack ", 0), 0u);
        perWrite =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) /
            20;
    }
    std::uniform_int_distribution<long> delay(0, std::max<long>(4 * perWrite.count(), 400));

    std::optional<qint64> acknowledged;
    qint64 next = 1000;
    int leftTemporaries = 0;
    QStringList leftovers;
    const auto began = std::chrono::steady_clock::now();
    int kill = 0;
    for (; kill < kills; ++kill) {
        if (kill >= fewestKills && leftTemporaries > 0 && std::chrono::steady_clock::now() - began > budget)
            break;
        SCOPED_TRACE(::testing::Message() << "kill " << kill);
        Writer writer(stored.writer, folder.path(), next, scratch.path());
        ASSERT_TRUE(writer.started());
        ASSERT_EQ(writer.line(), "ready\n");
        if (stored.clearedByTheNextWrite && !leftovers.isEmpty()) {
            const std::string first = writer.line();
            ASSERT_EQ(first.rfind("ack ", 0), 0u);
            acknowledged = std::strtoll(first.c_str() + 4, nullptr, 10);
        }
        // A start (the helper loads its store as Quillon does), or the first
        // write, clears the temporary files the kill before it left.
        for (const QString& left : std::as_const(leftovers))
            ASSERT_FALSE(QFile::exists(home + QLatin1Char('/') + left))
                << (stored.clearedByTheNextWrite ? "the next write kept " : "a start kept ")
                << qPrintable(left);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        // Every fourth kill, while none has landed inside a write yet, waits
        // for the writer to be inside one.
        if (leftTemporaries == 0 && kill % 4 == 3)
            writer.stopInsideAWrite(home, temporaryName, random, perWrite / 4);
        if (auto last = writer.kill())
            acknowledged = last;

        if (stored.staging)
            leftTemporaries += stored.staging(path);
        const Found found = stored.read(path);
        ASSERT_TRUE(found.problem.isEmpty()) << qPrintable(found.problem);
        if (acknowledged && stored.numbered) {
            ASSERT_TRUE(found.sequence.has_value()) << "an acknowledged write is missing";
            ASSERT_GE(*found.sequence, *acknowledged);
            if (!found.lines.isEmpty()) {
                ASSERT_TRUE(found.lines.contains(*acknowledged)) << "the last acknowledged line is missing";
            }
        }
        next = std::max(next, found.sequence.value_or(0) + 1);
        if (acknowledged)
            next = std::max(next, *acknowledged + 1);

        // Only the file and, after a kill inside a write, its temporary file:
        // nothing set aside, nothing a later start would take for data.
        leftovers.clear();
        for (const QString& entry :
             QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (entry == name || (stored.besides && entry == QLatin1String(stored.besides)))
                continue;
            ASSERT_TRUE(entry.startsWith(temporaryName)) << "unexpected " << qPrintable(entry);
            ++leftTemporaries;
            leftovers << entry;
        }
    }
    EXPECT_GT(leftTemporaries, 0) << "no kill landed between a temporary's creation and its rename";
    std::printf("%s: %d kills, %d inside a write, %.1f s\n", stored.writer, kill, leftTemporaries,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
}

INSTANTIATE_TEST_SUITE_P(StoredFiles, DurabilityTest, ::testing::ValuesIn(storedFiles), [](const auto& info) {
    QString name = QString::fromLatin1(info.param.writer);
    name.remove(QLatin1Char('-'));
    return name.toStdString();
});

} // namespace
