// What the real quillon stores is its user's only, whatever the umask it was
// started under, and a history it cannot save is told at the notch, once.
#include "common/ClipboardOwner.h"
#include "common/Desktop.h"
#include "common/FileModes.h"
#include "common/HeldKeys.h"
#include "common/LineEditRun.h"
#include "common/Typist.h"
#include "common/XKeys.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace {

using namespace quillon::testing;

// X key codes of the physical keys (evdev code + 8).
using namespace quillon::testing::xkeys;

const QByteArray clipboardOn = R"({"diagnostics.logging": {"type": "bool", "value": true},
                                   "clipboard.isEnabled": {"type": "bool", "value": true}})";

class StoredFilesDesktop : public ::testing::Test {
protected:
    /// Quillon over the line edit, both started under `mask`.
    void start(mode_t mask)
    {
        ScopedUmask umask(mask);
        ASSERT_TRUE(startOverLineEdit(home, clipboardOn, "Clipboard activated", quillon, edit));
    }
    int logCount(const QString& line) const { return int(quillon->log().count(line)); }
    /// Ctrl and a key, once the clipboard's key tap is armed.
    void chord(uint8_t key)
    {
        const int armed = logCount("Clipboard: paste tap armed");
        HeldKeys ctrl(typist, {xCtrl});
        ASSERT_TRUE(waitFor([&] { return logCount("Clipboard: paste tap armed") > armed; }))
            << quillon->log().toStdString();
        typist.tap(key);
    }
    /// Types the text (made of h and i) over what the line edit holds, then
    /// copies it and waits until it joined the history (saved or not).
    void copy(const char* text)
    {
        chord(xA);
        for (const char* c = text; *c; ++c)
            typist.tap(*c == 'h' ? xH : xI);
        ASSERT_TRUE(waitFor([&] { return edit->text == text; })) << edit->text.toStdString();
        const int joined = logCount("Clipboard: a copy joined the history");
        chord(xA);
        chord(xC);
        ASSERT_TRUE(waitFor([&] { return logCount("Clipboard: a copy joined the history") > joined; }))
            << quillon->log().toStdString();
    }
    /// Quillon's peak resident memory so far (VmHWM), in KiB.
    qint64 peakKiB() const
    {
        QFile status(QString("/proc/%1/status").arg(quillon->process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong();
        return -1;
    }
    QString folder(const char* base) const { return home.path() + "/" + base + "/Quillon"; }
    QString historyFile() const { return folder("data") + "/Clipboard.json"; }
    QStringList history() const
    {
        QFile file(historyFile());
        QStringList texts;
        if (!file.open(QIODevice::ReadOnly))
            return texts;
        for (const QJsonValue& entry : QJsonDocument::fromJson(file.readAll()).array())
            texts << entry.toObject().value("text").toString();
        return texts;
    }

    QTemporaryDir home;
    std::optional<QuillonRun> quillon;
    std::optional<LineEdit> edit;
    Typist typist;
};

class StoredFilesUnderUmask : public StoredFilesDesktop, public ::testing::WithParamInterface<mode_t> {};

// The settings the run starts from were written under the test's umask; a
// start narrows them, and what quillon writes itself is private from the
// first byte.
TEST_P(StoredFilesUnderUmask, ACopyIsKeptForItsUserOnly)
{
    QUILLON_REQUIRE_DESKTOP();
    start(GetParam());
    copy("hi");
    ASSERT_TRUE(waitFor([&] { return history() == QStringList{"hi"}; })) << quillon->log().toStdString();
    EXPECT_EQ(modeOf(folder("data")), 0700);
    EXPECT_EQ(modeOf(historyFile()), 0600);
    EXPECT_EQ(openToOthers(folder("data")), (QMap<QString, int>{}));
    EXPECT_EQ(openToOthers(folder("state")), (QMap<QString, int>{}));
    EXPECT_TRUE(waitFor([&] { return openToOthers(folder("config")).isEmpty(); }))
        << "left open: " << QStringList(openToOthers(folder("config")).keys()).join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Umasks, StoredFilesUnderUmask, ::testing::Values(mode_t(022), mode_t(077)),
                         [](const auto& info) {
                             return "umask0" + QString::number(info.param, 8).toStdString();
                         });

TEST_F(StoredFilesDesktop, AHistoryThatCannotBeSavedIsToldAtTheNotchOnce)
{
    QUILLON_REQUIRE_DESKTOP();
    start(022);
    ASSERT_TRUE(waitFor([&] { return quillon->log().contains("Feature Notch: ON"); }))
        << quillon->log().toStdString();
    // After the history was read: a folder found there at start is moved aside.
    QDir().mkpath(historyFile());
    const QString notice = "Notice at the notch: Clipboard history can't be saved to " + historyFile() +
                           ": it cannot be replaced (Is a directory)";
    copy("hi");
    ASSERT_TRUE(waitFor([&] { return quillon->log().contains(notice); })) << quillon->log().toStdString();

    // A second copy fails the same way, untold; once the way is clear the
    // next copy saves the whole history.
    copy("ih");
    QDir(historyFile()).removeRecursively();
    copy("hih");
    ASSERT_TRUE(waitFor([&] {
        return history() == QStringList({"hih", "ih", "hi"});
    })) << quillon->log().toStdString();
    EXPECT_EQ(quillon->log().count(notice), 1);
}

// A history that cannot be read at start is moved aside and told; the first
// copy starts a new one, its owner's to read and write.
TEST_F(StoredFilesDesktop, AHistoryThatCannotBeReadIsMovedAsideAndToldAtStart)
{
    QUILLON_REQUIRE_DESKTOP();
    QDir().mkpath(historyFile() + "/inside"); // a folder where the file should be
    start(022);
    const QString notice = "Clipboard.json can't be read (a folder stands in its place); moved aside as "
                           "Clipboard.json.corrupt-";
    ASSERT_TRUE(waitFor([&] { return quillon->log().contains("Notice at the notch: " + notice); }))
        << quillon->log().toStdString();
    const QStringList aside = QDir(folder("data")).entryList({"Clipboard.json.corrupt-*"}, QDir::Dirs);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(QFileInfo(folder("data") + "/" + aside.first() + "/inside").isDir());
    copy("hi");
    ASSERT_TRUE(waitFor([&] { return history() == QStringList{"hi"}; })) << quillon->log().toStdString();
    EXPECT_EQ(modeOf(historyFile()), 0600);
    EXPECT_EQ(quillon->log().count(notice), 1);
}

// The pins and the snippets tell at start as the history does, one notice
// after the other: neither hides the other.
TEST_F(StoredFilesDesktop, PinsAndSnippetsThatCannotBeReadAreToldAtStart)
{
    QUILLON_REQUIRE_DESKTOP();
    const QStringList files = {"ClipboardPins.json", "Snippets.json"};
    for (const QString& file : files)
        QDir().mkpath(folder("data") + "/" + file + "/inside");
    quillon.emplace(home, QByteArray(R"({"diagnostics.logging": {"type": "bool", "value": true},
                                         "clipboard.isEnabled": {"type": "bool", "value": true},
                                         "snippets.isEnabled": {"type": "bool", "value": true}})"));
    ASSERT_TRUE(quillon->start());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString notice = "Notice at the notch: " + file +
                               " can't be read (a folder stands in its place); moved aside as " + file +
                               ".corrupt-";
        ASSERT_TRUE(waitFor([&] { return quillon->log().contains(notice); })) << quillon->log().toStdString();
        EXPECT_EQ(quillon->log().count(notice), 1);
        const QStringList aside = QDir(folder("data")).entryList({file + ".corrupt-*"}, QDir::Dirs);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(QFileInfo(folder("data") + "/" + aside.first() + "/inside").isDir());
    }
}

// Links put in place of the files quillon writes that it does not follow
// (the log's, always; the history's, into a folder others can write) lead
// nowhere: the files they name stay as they were through a start, logging,
// a copy and a crash.
TEST_F(StoredFilesDesktop, NothingIsWrittenThroughALink)
{
    QUILLON_REQUIRE_DESKTOP();
    QTemporaryDir elsewhere;
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0777), 0);
    const QByteArray precious = "a file of the user's, with no line break at its end";
    const QStringList linked = {folder("state") + "/debug.log", historyFile()};
    for (int i = 0; i < linked.size(); ++i) {
        QFile target(elsewhere.filePath(QString::number(i)));
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write(precious);
        target.close();
        QDir().mkpath(QFileInfo(linked[i]).path());
        ASSERT_TRUE(QFile::link(target.fileName(), linked[i]));
    }
    start(022);
    copy("hi");
    ASSERT_TRUE(waitFor([&] { return history() == QStringList{"hi"}; })) << quillon->log().toStdString();
    EXPECT_TRUE(quillon->log().contains("debug.log was a link, not a plain file; moved aside as "))
        << quillon->log().toStdString();

    // The crash reporter writes through the descriptor it took at start.
    ::kill(pid_t(quillon->process.processId()), SIGSEGV);
    ASSERT_TRUE(quillon->process.waitForFinished(20000));
    EXPECT_TRUE(quillon->log().contains("=== CRASH signal 11")) << quillon->log().toStdString();
    for (int i = 0; i < linked.size(); ++i) {
        SCOPED_TRACE(linked[i].toStdString());
        QFile target(elsewhere.filePath(QString::number(i)));
        ASSERT_TRUE(target.open(QIODevice::ReadOnly));
        EXPECT_EQ(target.readAll(), precious);
        EXPECT_FALSE(QFileInfo(linked[i]).isSymLink());
        EXPECT_EQ(modeOf(linked[i]), 0600);
    }
}

// A copy far over what the history keeps is never read whole: quillon's peak
// memory barely moves, the copy is skipped and the history stays as it was.
TEST_F(StoredFilesDesktop, AHugeCopyIsSkippedWithoutBeingReadWhole)
{
    QUILLON_REQUIRE_DESKTOP();
    start(022);
    copy("hi");
    ASSERT_TRUE(waitFor([&] { return history() == QStringList{"hi"}; })) << quillon->log().toStdString();
    QTemporaryDir dir;
    const QString huge = dir.filePath("huge.txt");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 20, 'h');
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(file.write(block), block.size());
    }
    const qint64 idle = peakKiB();
    ClipboardOwner owner;
    ASSERT_TRUE(owner.holdFile(huge));
    const QString skipped = "Clipboard: a copy over 100000 bytes was skipped";
    // With nothing selected in the line edit, its Ctrl+C leaves the clipboard to xclip.
    typist.tap(xEnd);
    chord(xC);
    ASSERT_TRUE(waitFor([&] { return quillon->log().contains(skipped); })) << quillon->log().toStdString();
    const qint64 peak = peakKiB();
    std::printf("100 MB copy: peak %lld KiB, before it %lld KiB (+%lld KiB)\n", (long long)peak,
                (long long)idle, (long long)(peak - idle));
    EXPECT_LT(peak - idle, 30 * 1024) << "the copy was read whole";
    EXPECT_EQ(history(), QStringList{"hi"});
}

} // namespace
