// Files as people keep them, in the real quillon run as an unprivileged
// account (modes deny root nothing; making the layouts takes root, as CI
// runs): settings and history that GNU stow linked into a dotfiles folder
// are read through their links and saved into the dotfiles, the links kept;
// and an old log others could read, held open by another account before
// the start, gets no line of the session.
#include "common/AccountRun.h"
#include "common/ClipboardOwner.h"
#include "common/Desktop.h"
#include "common/FileModes.h"
#include "common/HeldKeys.h"
#include "common/QuillonRun.h"
#include "common/Typist.h"
#include "common/XKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace {

using namespace quillon::testing;
using namespace quillon::testing::xkeys;
namespace fs = std::filesystem;

// Being void lets it use ASSERT_* macros. A failed assertion returns from this helper only, so the
// calling test goes on unless it checks for fatal failures. Missing parent folders are made first,
// and an existing file is truncated.
void writeFile(const QString& path, const QByteArray& content)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// An unopenable or missing file reads as an empty array, the same as an empty file. The polling
// checks below then see no match and keep waiting instead of failing.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// lchown changes the owner of a link itself, not its target, so the relative links made below end
// up owned by the account. Their targets under dotfiles are reached by the walk as ordinary
// entries. The root gets its own call because the iterator yields only what lies beneath it.
void chownTree(const QString& root, const Account& account)
{
    ASSERT_EQ(::lchown(QFile::encodeName(root).constData(), account.uid, account.gid), 0);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root.toStdString()))
        ASSERT_EQ(::lchown(entry.path().c_str(), account.uid, account.gid), 0) << entry.path();
}

// Keeps each entry's "text" in file order. Unparsable or missing content gives an empty list, and
// the seeded file gives {"kept in the dotfiles"}.
QStringList historyIn(const QString& path)
{
    QStringList texts;
    for (const QJsonValue& entry : QJsonDocument::fromJson(contentOf(path)).array())
        texts << entry.toObject().value("text").toString();
    return texts;
}

// Gives nullopt when the key is absent or not an object, so the wait for profile 1 keeps polling
// until a save writes it. A missing "value" inside the object gives toInteger()'s 0.
std::optional<qint64> activeProfileIn(const QString& path)
{
    const QJsonValue value = QJsonDocument::fromJson(contentOf(path)).object().value("settings.activeProfile");
    if (!value.isObject())
        return std::nullopt;
    // Kept as text, whole for any 64-bit value; a hand may write a number.
    const QJsonValue number = value.toObject().value("value");
    return number.isString() ? number.toString().toLongLong() : number.toInteger();
}

TEST(LinkedFilesDesktop, StowLinkedSettingsAndHistoryAreReadAndSavedThroughTheirLinks)
{
    QUILLON_REQUIRE_DESKTOP();
    // Making these layouts means handing the tree to another account with lchown, which only root
    // may do, so without root the test skips instead of failing.
    if (::geteuid() != 0)
        GTEST_SKIP() << "running quillon as daemon needs root";
    const std::optional<Account> account = Account::named("daemon");
    ASSERT_TRUE(account);

    QTemporaryDir home;
    ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
    QuillonRun quillon(home, QuillonRun::keepSettings());
    // Whatever file sits at the settings path is cleared so the link can take that name;
    // QFile::link does not replace an existing file.
    QFile::remove(home.path() + "/config/Quillon/" QUILLON_APP_ID ".json");
    // Profile one logs and points at profile two; only profile two has the
    // clipboard on: "Clipboard activated" in the log says both were read.
    const QString dotfiles = home.path() + "/dotfiles/quillon";
    const QString settings = "config/Quillon/" QUILLON_APP_ID ".json";
    const QString profile2 = "config/Quillon/" QUILLON_APP_ID ".profile2.json";
    const QString history = "data/Quillon/Clipboard.json";
    writeFile(dotfiles + "/" + settings, R"({"diagnostics.logging": {"type": "bool", "value": true},
                                             "settings.activeProfile": {"type": "int", "value": 2}})");
    writeFile(dotfiles + "/" + profile2, R"({"diagnostics.logging": {"type": "bool", "value": true},
                                             "clipboard.isEnabled": {"type": "bool", "value": true}})");
    writeFile(dotfiles + "/" + history, R"([{"text":"kept in the dotfiles","firstCopiedAt":1}])");
    // As stow links them: relative, from inside the user's own folders.
    for (const QString& file : {settings, profile2, history}) {
        QDir().mkpath(QFileInfo(home.path() + "/" + file).path());
        // The target is relative to the link's own folder, and every file here is two folders
        // deep. For example, home/config/Quillon/X.json points to
        // ../../dotfiles/quillon/config/Quillon/X.json, which resolves inside home.
        ASSERT_TRUE(QFile::link("../../dotfiles/quillon/" + file, home.path() + "/" + file));
    }
    // Wrapping the helper makes a failed lchown inside it stop this test as well.
    ASSERT_NO_FATAL_FAILURE(chownTree(home.path(), *account));

    runAs(quillon, home, *account);
    ASSERT_TRUE(quillon.start());
    ASSERT_TRUE(waitFor([&] { return quillon.log().contains("Clipboard activated"); }))
        << quillon.log().toStdString();

    // A copy (Ctrl+C over what xclip holds) lands in the dotfiles' history,
    // after what was there.
    ClipboardOwner owner;
    ASSERT_TRUE(owner.holdText("copied through the link"));
    Typist typist;
    {
        // The count only grows. Taking it before Ctrl goes down and waiting for it to rise ties
        // the arming to this press rather than to an earlier one. C is then tapped while ctrl is
        // still in scope.
        const auto armedCount = [&] { return quillon.log().count("Clipboard: paste tap armed"); };
        const qsizetype armed = armedCount();
        HeldKeys ctrl(typist, {xCtrl});
        ASSERT_TRUE(waitFor([&] { return armedCount() > armed; })) << quillon.log().toStdString();
        typist.tap(xC);
    }
    // The expected order puts the new copy before the seeded entry. The file checked is the one in
    // dotfiles, so the check passes only if the save went through the link.
    ASSERT_TRUE(waitFor([&] {
        return historyIn(dotfiles + "/" + history) ==
               QStringList({"copied through the link", "kept in the dotfiles"});
    })) << contentOf(dotfiles + "/" + history).toStdString()
        << quillon.log().toStdString();

    // A settings change (the profile chord) lands in the dotfiles' settings.
    const auto hintCount = [&] { return quillon.log().count("LeaderWatcher: hint tiles:"); };
    // Same baseline trick for the hint tiles the leader chord brings up. Tapping 1 then should
    // replace the seeded profile 2 with 1 in the dotfiles settings.
    const qsizetype hints = hintCount();
    {
        HeldKeys leader(typist, {xRightCtrl, xRightAlt});
        ASSERT_TRUE(waitFor([&] { return hintCount() > hints; })) << quillon.log().toStdString();
        typist.tap(x1);
        ASSERT_TRUE(waitFor([&] { return activeProfileIn(dotfiles + "/" + settings) == 1; }))
            << contentOf(dotfiles + "/" + settings).toStdString() << quillon.log().toStdString();
    }
    // The process is stopped before the folders are listed, so the checks see the state it left
    // behind.
    quillon.process.terminate();
    ASSERT_TRUE(quillon.process.waitForFinished(10000));

    for (const QString& file : {settings, profile2, history}) {
        SCOPED_TRACE(file.toStdString());
        // A save that replaced the link with a plain file would fail here.
        EXPECT_TRUE(QFileInfo(home.path() + "/" + file).isSymLink()) << "the link is gone";
        EXPECT_EQ(QFileInfo(dotfiles + "/" + file).ownerId(), account->uid);
        const QFileInfo place(home.path() + "/" + file);
        // Any name made of the file's name plus a dot suffix beside the link, such as X.json.bak,
        // counts as something set aside; the list must be empty.
        EXPECT_EQ(QDir(place.path()).entryList({place.fileName() + ".*"}, QDir::AllEntries | QDir::System),
                  QStringList())
            << "something was set aside";
        // Hidden is included so dot-prefixed temporary leftovers beside the real files count too.
        EXPECT_EQ(QDir(QFileInfo(dotfiles + "/" + file).path())
                      .entryList({"*.tmp-*"}, QDir::AllEntries | QDir::Hidden | QDir::System),
                  QStringList());
    }
    // profile2 gets no mode check: nothing in this run changes it.
    EXPECT_EQ(modeOf(dotfiles + "/" + settings), 0600);
    EXPECT_EQ(modeOf(dotfiles + "/" + history), 0600);
    EXPECT_FALSE(quillon.log().contains("can't be read")) << quillon.log().toStdString();
}

TEST(LinkedFilesDesktop, AnOldLogHeldOpenByAnotherAccountGetsNoLineOfTheSession)
{
    QUILLON_REQUIRE_DESKTOP();
    if (::geteuid() != 0)
        GTEST_SKIP() << "running quillon as daemon and a reader as nobody needs root";
    // Two distinct accounts: daemon runs quillon, and nobody plays the outside reader.
    const std::optional<Account> user = Account::named("daemon"), other = Account::named("nobody");
    ASSERT_TRUE(user && other);

    QTemporaryDir home;
    ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
    QuillonRun quillon(home, true);
    const QString old = "2026-01-01T00:00:00.000Z an older version's line, left 0644\n";
    // This line is the only content the reader should ever get.
    writeFile(quillon.logPath, old.toUtf8());
    ASSERT_NO_FATAL_FAILURE(chownTree(home.path(), *user));
    // Opening both folders to 0755 and the log to 0644 lets nobody reach and open the log;
    // otherwise the reader's open fails and the check on "holding" stops the test.
    for (const QString& folder : {home.path() + "/state", home.path() + "/state/Quillon"})
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(quillon.logPath).constData(), 0644), 0);

    // Another account opens the log before the start, as `tail -f` would, and
    // reads all it got once told to.
    QProcess reader;
    // $0 is the log path passed after the script. fd 3 opens before "holding" is printed, so it
    // predates quillon's start. `read more` blocks until "now" is written later, and then cat
    // prints all fd 3 can reach. If quillon appended to the same file, cat would print the old
    // line plus session lines.
    reader.start("setpriv", {"--reuid=" + other->name, "--regid=" + other->group, "--clear-groups", "sh",
                             "-c", "exec 3<\"$0\" || exit 1; echo holding; read more; cat <&3",
                             quillon.logPath});
    ASSERT_TRUE(reader.waitForStarted(5000));
    // Waits for a line or for the shell to exit, so a failed open (exit 1) shows up at the
    // readLine check with its stderr rather than as a timeout.
    ASSERT_TRUE(waitFor([&] {
        reader.waitForReadyRead(100);
        return reader.canReadLine() || reader.state() == QProcess::NotRunning;
    }));
    ASSERT_EQ(reader.readLine(), "holding\n") << reader.readAllStandardError().toStdString();

    runAs(quillon, home, *user);
    ASSERT_TRUE(quillon.start());
    // Stopping only after this line appears ensures the mode check ran before the reader is
    // released.
    ASSERT_TRUE(waitFor([&] { return quillon.log().contains("File modes checked"); }))
        << quillon.log().toStdString();
    quillon.process.terminate();
    ASSERT_TRUE(quillon.process.waitForFinished(10000));

    reader.write("now\n");
    reader.closeWriteChannel();
    ASSERT_TRUE(reader.waitForFinished(10000));
    const QByteArray got = reader.readAllStandardOutput();
    // Equal to old means zero bytes of the session reached the held descriptor.
    EXPECT_EQ(got, old.toUtf8()) << "the reader got lines of the session";

    const QString log = quillon.log();
    EXPECT_FALSE(log.contains("an older version's line"));
    EXPECT_TRUE(log.contains("debug.log could be read by others (mode 0644); moved aside as ")) << log.toStdString();
    EXPECT_EQ(modeOf(quillon.logPath), 0600);
    // Exactly one moved-aside file must exist; it must hold only the old line and have been
    // tightened to 0600.
    const QStringList aside =
        QDir(QFileInfo(quillon.logPath).path()).entryList({"debug.log.exposed-*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(contentOf(QFileInfo(quillon.logPath).path() + "/" + aside.first()), old.toUtf8());
    EXPECT_EQ(modeOf(QFileInfo(quillon.logPath).path() + "/" + aside.first()), 0600);
    // When the test passes, the first number printed is 0.
    std::printf("old 0644 log held open by %s: %lld bytes read after the start (%lld before it)\n",
                qPrintable(other->name), (long long)(got.size() - old.toUtf8().size()),
                (long long)old.toUtf8().size());
}

} // namespace
